// The bytes of the run journal (run_journal.h) and their reader. The file is
// "TABJRNL1", a file entry naming the table, then the entries of the steps
// in the order they were noted, each step opened by a begin entry. Every
// entry is framed: u32 payload length L, u8 kind, the L payload bytes, u32
// FNV-1a checksum of the length, kind and payload, and L once more, so that
// a step can be read backwards. Integers are little-endian. A reader takes
// the entries up to the first whose frame runs past the file or fails its
// checksum: what follows is a tail a crash cut short.
#pragma once

#include <cstdint>

#include "platform/platform.h"

inline constexpr uint8_t kJournalMagic[8] = {'T', 'A', 'B', 'J', 'R', 'N', 'L', '1'};
inline constexpr uint32_t kFrameSize = 13;       // the frame around a payload
inline constexpr uint32_t kFrameHead = 5;        // length and kind before the payload
inline constexpr uint32_t kTailMax = 64;         // table bytes after the last record a step keeps
inline constexpr uint32_t kChunkBytes = 256 * 1024;  // record or memo bytes in one cut entry
inline constexpr uint32_t kJournalNameMax = 255;
inline constexpr uint32_t kHeaderImage = 32;

enum EntryKind : uint8_t {
  kEntryFile = 0,       // process, the table's lengths, the table's and the memo file's names
  kEntryBegin = 1,      // a step begins: its number, what it is, the table and memo file before it
  kEntryChange = 2,     // a record's bytes that a write changes: old and new
  kEntryAppend = 3,     // the first record the step appends
  kEntryHeader = 4,     // the header as the file held it and as it was written
  kEntryMemo = 5,       // an undo cuts the memo file back or grows it again: the states before and after
  kEntryMemoBytes = 6,  // bytes of the memo file that a cut takes away (for growing it again)
  kEntryCut = 7,        // records an undo cuts off the table, with their bytes
  kEntryEnd = 8,        // a step ends: the table and memo file after it
};

// The memo file's length and next-free counter (its first four bytes).
struct MemoState {
  uint8_t known = 0;  // 0: the table had no memo file
  uint64_t size = 0;
  uint8_t counter[4] = {};
  bool operator==(const MemoState&) const = default;
};

// The table file's record count, length and the bytes after its last record
// (the end byte; an append writes over them).
struct TableState {
  uint32_t count = 0;
  uint64_t size = 0;
  uint16_t tailLength = 0;
  uint8_t tail[kTailMax] = {};
};

struct FileEntry {
  uint32_t process = 0;
  uint16_t headerLength = 0;
  uint16_t recordLength = 0;
  char table[kJournalNameMax + 1] = {};  // names without folder
  char memo[kJournalNameMax + 1] = {};   // "" when the table has no memo file
};

struct BeginEntry {
  uint32_t number = 0;  // steps are numbered from 1 in the order they begin
  uint32_t undoes = 0;  // the step an undo or redo takes back, 0 for a command
  uint8_t kind = 0;     // StepKind (run_journal.h)
  uint8_t subject = 0;  // the command kind the step is, or takes back
  TableState table;
  MemoState memo;
};

struct EndEntry {
  uint32_t count = 0;
  uint64_t tableSize = 0;
  MemoState memo;
};

// The span of a record that a write changes: from its first differing byte
// to its last.
struct ChangeEntry {
  uint32_t record = 0;
  uint16_t offset = 0;
  uint16_t length = 0;
  const uint8_t* was = nullptr;
  const uint8_t* now = nullptr;
};

struct HeaderEntry {
  uint8_t was[kHeaderImage] = {};
  uint8_t now[kHeaderImage] = {};
};

struct MemoEntry {
  MemoState from;
  MemoState to;
};

struct MemoBytesEntry {
  uint64_t at = 0;
  uint32_t length = 0;
  const uint8_t* bytes = nullptr;
};

// Records from..to + 1 of a table of from records cut back to `to`: this
// entry holds records first .. first + records - 1, and the file's bytes
// after record `from` before the cut.
struct CutEntry {
  uint32_t from = 0;
  uint32_t to = 0;
  uint32_t first = 0;
  uint32_t records = 0;
  uint16_t tailLength = 0;
  const uint8_t* tail = nullptr;
  const uint8_t* bytes = nullptr;
};

// Payload encoders: each writes at p and answers the payload length; the
// Max constants bound what they write.
inline constexpr uint32_t kFileEntryMax = 8 + 2 * (2 + kJournalNameMax);
inline constexpr uint32_t kBeginMax = 10 + 14 + kTailMax + 13;
inline constexpr uint32_t kEndMax = 12 + 13;
uint32_t PutFileEntry(uint8_t* p, const FileEntry& e);
uint32_t PutBegin(uint8_t* p, const BeginEntry& e);
uint32_t PutEnd(uint8_t* p, const EndEntry& e);
uint32_t PutChange(uint8_t* p, const ChangeEntry& e);
uint32_t PutAppend(uint8_t* p, uint32_t record);
uint32_t PutHeader(uint8_t* p, const HeaderEntry& e);
uint32_t PutMemo(uint8_t* p, const MemoEntry& e);
uint32_t PutMemoBytes(uint8_t* p, const MemoBytesEntry& e);
uint32_t PutCut(uint8_t* p, const CutEntry& e, uint32_t recordLength);
// Puts the frame around the payload of length bytes at out + kFrameHead;
// answers the entry's whole size.
uint32_t FrameEntry(uint8_t* out, uint8_t kind, uint32_t length);

// One entry as read: its payload stays valid until the reader's next call.
struct Entry {
  uint8_t kind = 0;
  uint64_t offset = 0;  // where its frame starts
  uint64_t end = 0;     // where the next one starts
  uint32_t length = 0;
  const uint8_t* payload = nullptr;
};

// Payload decoders: false when the payload does not have the kind's form.
bool GetFileEntry(const Entry& e, FileEntry* out);
bool GetBegin(const Entry& e, BeginEntry* out);
bool GetEnd(const Entry& e, EndEntry* out);
bool GetChange(const Entry& e, ChangeEntry* out);
bool GetAppend(const Entry& e, uint32_t* record);
bool GetHeader(const Entry& e, HeaderEntry* out);
bool GetMemo(const Entry& e, MemoEntry* out);
bool GetMemoBytes(const Entry& e, MemoBytesEntry* out);
bool GetCut(const Entry& e, uint32_t recordLength, CutEntry* out);

// Reads a journal file through a window of its bytes (engine heap).
struct JournalReader {
  PlatFile file = kNoFile;
  uint64_t size = 0;  // the bytes the reader may read
  uint8_t* window = nullptr;
  uint64_t windowStart = 0;
  uint32_t windowLength = 0;
  uint32_t capacity = 0;
};
bool ReaderBegin(JournalReader& r, PlatFile file, uint64_t size);
void ReaderEnd(JournalReader& r);
// The entry at offset; false past the end or at a bad frame.
bool EntryAt(JournalReader& r, uint64_t offset, Entry* out);
// The entry that ends at end and begins at or after floor; false when none.
bool EntryBefore(JournalReader& r, uint64_t end, uint64_t floor, Entry* out);
// The file entry after the magic; *first gets where the first step begins.
bool ReadFileEntry(JournalReader& r, FileEntry* out, uint64_t* first);

// What one step holds, from a pass over its entries.
struct StepScan {
  BeginEntry begin;
  uint64_t offset = 0;        // of its begin entry
  uint64_t entries = 0;       // where the entries after the begin entry start
  uint64_t end = 0;           // past its last good entry
  bool ended = false;
  EndEntry last;              // the end entry, when ended
  uint32_t changes = 0;       // change entries
  uint32_t firstAppended = 0; // the append entry's record, 0 none
  bool header = false;
  uint8_t headerWas[kHeaderImage] = {};  // of its first header entry
  uint8_t headerNow[kHeaderImage] = {};  // of its last
  bool memo = false;          // an explicit memo change (an undo's)
  MemoEntry memoChange;
  bool cut = false;           // records cut back
  uint32_t cutFrom = 0, cutTo = 0;
  uint16_t cutTailLength = 0;
  uint8_t cutTail[kTailMax] = {};
};
// Scans the step whose begin entry is at offset, up to the next begin entry,
// limit, or the first bad entry; false when no begin entry is there.
bool ScanStep(JournalReader& r, uint64_t offset, uint64_t limit, uint32_t recordLength, StepScan* out);
