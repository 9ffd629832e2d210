// The index files of a browse run: the set found beside the table
// (engine/index_open.h), the keeper that keeps the kept ones current through
// every record write (engine/index_keeper.h), and the order the grid follows
// (record order, or a tag's, walked by one cursor). Opened after the table,
// closed before it; a pack closes and opens them around its replace.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/index_cursor.h"
#include "engine/index_keeper.h"
#include "engine/index_open.h"
#include "shell/browser.h"

struct BrowseIndexes {
  TableIndexes set;
  IndexKeeper keeper;
  uint8_t watching = 0;        // the keeper is attached to the table
  int16_t orderFile = -1;      // file of the order's tag; -1: record order
  uint16_t orderTag = 0;
  uint8_t backwards = 0;       // the order walks its tag from the last entry (descending, stored ascending)
  IndexCursor cursor;          // on the order's tag while there is one
};

// Bits of Browser::indexPolicy (the settings "IndexStale" and "IndexFlag").
enum IndexPolicy : uint8_t {
  kAcceptStaleIndex = 0x01,    // a change an index cannot follow is made, the index left behind
  kClearIndexFlag = 0x02,      // and then byte 28's index bit is cleared
};

// Opens the table's index files and, on a writable table, keeps them current
// (b.indexes; null when the table has none and none is expected). A
// structural index that cannot be opened is told to the user.
void OpenBrowseIndexes(Browser& b);
// Stops keeping them, leaves the order and closes them (b.indexes null).
void CloseBrowseIndexes(Browser& b);
// The user's choice of the files found beside the table and the grid's
// order, by path and tag name: kept across a close and open of the files.
struct IndexChoice {
  char kept[kTableIndexMax][sizeof IndexFile::path];
  char orderPath[sizeof IndexFile::path];
  char orderTag[kIndexNameMax + 1];
};
// Before a job that closes the files (the pack): the choice saved, the
// keeper stopped, the order's cursor closed; the set stays open for the job.
void SuspendBrowseIndexes(Browser& b, IndexChoice* choice);
// Closes what is left of the files and opens them again for the table as it
// is now, with the choice saved before.
void ReopenBrowseIndexes(Browser& b, const IndexChoice& choice);
// When another program put new index files in the places of the open ones
// (its pack, its rebuild) or removed them: the files opened again, the
// user's choice and the order kept, so that no change goes to a file that
// no longer stands under its name. True when they were.
bool FollowIndexFiles(Browser& b);
// The policy of the settings given to the keeper.
void ApplyIndexPolicy(Browser& b);
// The grid's order: tag of file, or record order for file -1 (the cursor
// opened on the tag, the title's label set). False without memory (record
// order then).
bool SelectIndexOrder(Browser& b, int16_t file, uint16_t tag);

// True, after the box that says which index and why, when a change of the
// table would be refused: a command calls it before it writes anything.
bool RefuseIndexChange(Browser& b);
// The box of a write the keeper refused (kRecordRefused).
void ReportIndexRefusal(const Browser& b);
// After a command: a clearing of byte 28's index bit that a change left in
// the header image is written to the file.
void FlushIndexFlag(Browser& b);

// The file name (no folder) of file i of the set as the screen shows it
// (ShownFileName).
const char* IndexFileName(const BrowseIndexes& x, uint16_t file, char* shown, size_t size);
