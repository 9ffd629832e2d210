// Whole index files written from a sort of the table's keys: every record's
// key for each tag (where its FOR clause takes the record), sorted by key and
// record, one entry per key for unique tags, packed into full leaves with
// the inner pages above them, the headers last. The file goes through the
// file rewrite (file_rewrite.h): under the index's name stands the old file
// or the complete new one, never a part. Pack and the rebuild on request
// use it; so do the tests that need index files of every format.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/file_rewrite.h"
#include "engine/index_file.h"

// One tag of a file to write. keyLength 0 takes the expression's width (a
// text), or the format's length for numbers and dates.
struct IndexTagSpec {
  const char* name;
  const char* keyText;
  const char* forText;  // null or empty: every record
  uint8_t unique;
  uint8_t descending;
  uint16_t keyLength;
};

// Writes path as an index of table in format (kIndexCdx …; one tag except
// for .CDX and .MDX). Reads every record through ReadRecord. Codes:
// kIndexOk, kIndexNotCurrent (an expression that does not compile or has no
// key form in the format, a FOR clause where the header has no place for
// one), kIndexNoMemory, kIndexIoError (the rewrite failed; the old file
// stands). With deferred, the complete temporary file is handed over
// instead of replacing path: the caller commits it (RewriteCommit) or
// gives it up, as the pack does once its new table is complete too, so
// that the two replaces follow each other with nothing written between.
int BuildIndexFile(const char* path, uint8_t format, DbfTable& table, const char* alias,
                   const IndexTagSpec* specs, uint16_t count, uint8_t structural,
                   FileRewrite* deferred = nullptr);

// True when ix can be written again from a sort of the keys: every tag's
// key is built in the machine's collation, and the file may be written.
bool IndexFileRebuildable(const IndexFile& ix);
// Writes ix's file again from table with ix's own tags, as BuildIndexFile
// does (deferred too); ix stays open as it was, its pages those of the old
// file until it is opened again.
int BuildIndexFileLike(const IndexFile& ix, DbfTable& table, const char* alias, FileRewrite* deferred);

// Rebuilds the open file ix from table with its own tags and reopens it
// (cursors on it must be opened again). kIndexNotCurrent, with nothing
// written, when a tag's key does not compile for the table. On failure the
// old file is open again as it was.
int RebuildIndexFile(IndexFile& ix, DbfTable& table, const char* alias);
