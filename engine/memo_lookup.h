// Where a table's memo file is: the name the "MemExt" list gives, else the
// name of the memo kind's default extension, each found even when the file's
// name differs from it in ASCII letter case (names written on systems that
// ignore case, such as t.dbf beside T.FPT, or T.DBF beside t.fpt).
#pragma once

#include <cstdint>

// Writes the path of the existing memo file of the table at tablePath into
// found (kMemoNameSize bytes) and answers true; false when there is none.
// list is the upper-cased "MemExt" text, or null; kind a MemoKind.
bool FindMemoFile(const char* tablePath, const char* list, uint16_t kind, char* found);
