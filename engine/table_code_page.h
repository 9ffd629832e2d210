// The code page a table's text is in: a code page file beside the table (its
// name with the extension .cpg, in any letter case) names it, else the
// header's mark (byte 29). A mark of a page of its own wins; a .cpg wins over
// no mark and over the mark that only says "the system's ANSI page". A .cpg
// that cannot be read or names nothing known is as if it were not there.
#pragma once

#include <cstddef>

#include "engine/dbf_table.h"

struct NamedCodePage {
  int page;       // 0 none named; kPlatUtf8CodePage for UTF-8
  bool fromFile;  // named by the .cpg beside the table
};

NamedCodePage FindTableCodePage(const char* tablePath, const DbfHeader& header, int oemCodePage,
                                int ansiCodePage);
// The .cpg path of a table path: its extension (after the last dot of the
// name) replaced, or .cpg appended. False when it does not fit size bytes.
bool CodePageFilePath(const char* tablePath, char* out, size_t size);
// Writes the .cpg for codePage beside tablePath ("UTF-8", or "CP" and the
// number), replacing one that is there. False when it could not be written.
bool WriteCodePageFile(const char* tablePath, int codePage);
