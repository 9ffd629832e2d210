// One open DBF table: the 32-byte header image, the list of field descriptors,
// the one-record buffer with the header tail copy after it, the memo state and
// the position bookkeeping. Header and descriptors are decoded and encoded byte
// by byte. Bad input (short header, record length 0, fields past the record,
// no terminator inside the header) opens with code 2; nothing reads or
// allocates more than the header's own 16-bit lengths allow.
//
// Memory comes from the current engine heap (engine_heap.h); files go through
// the platform file layer. A DbfTable must be in the closed state (ResetTable,
// or a value-initialised DbfTable) before OpenTable or CreateTable.
#pragma once

#include <cstdint>

#include "engine/field_forms.h"
#include "platform/platform.h"

// ------------------------------------------------------------ header ------

inline constexpr uint32_t kHeaderSize = 32;
inline constexpr uint32_t kDescriptorSize = 32;
inline constexpr uint8_t kHeaderTerminator = 0x0D;

// The 32-byte table header (file offsets in the comments, little-endian).
struct DbfHeader {
  uint8_t version = 0;         // 0: version byte (selects the memo kind)
  uint8_t updateYear = 0;      // 1: year of the last update minus 1900
  uint8_t updateMonth = 0;     // 2: month of the last update, 1-12
  uint8_t updateDay = 0;       // 3: day of the last update
  uint32_t recordCount = 0;    // 4: number of records
  uint16_t headerLength = 0;   // 8: bytes before the first record
  uint16_t recordLength = 0;   // 10: bytes per record, deletion flag included
  uint8_t reserved[16] = {};   // 12-27: kept as read, copied into new tables
  uint8_t tableFlags = 0;      // 28: table flags byte
  uint8_t reservedEnd[3] = {}; // 29-31: kept as read
};

void DecodeHeader(const uint8_t bytes[kHeaderSize], DbfHeader* header);
void EncodeHeader(const DbfHeader& header, uint8_t bytes[kHeaderSize]);

// ------------------------------------------------------- descriptors ------

// fieldFlags bits.
inline constexpr uint8_t kFieldSystem = 0x01;
inline constexpr uint8_t kFieldNullable = 0x02;
inline constexpr uint8_t kFieldBinary = 0x04;

// One field: its 32-byte descriptor decoded into named parts (encoded again
// byte for byte when written), the list links and the flag bit positions.
struct FieldDesc {
  FieldDesc* prev = nullptr;
  FieldDesc* next = nullptr;
  // The descriptor image.
  char name[11] = {};          // 0: NUL-padded name
  uint8_t type = 0;            // 11: type letter
  uint32_t offset = 0;         // 12: offset within the record (computed on open)
  uint16_t length = 0;         // 16-17: length in bytes, little-endian
  uint8_t decimals = 0;        // 18: decimal places
  uint8_t fieldFlags = 0;      // 19: kFieldSystem | kFieldNullable | kFieldBinary
  uint8_t kept[12] = {};       // 20-31: kept as read
  uint8_t standardKept = 0;    // standard layout only: byte 19, kept as read
  // Bookkeeping, not part of the image.
  uint8_t matchIndex = 0;      // import only: 1-based source field, 0 = none
  uint8_t nullMask = 0;        // bit of the null flag in _NullFlags, 0 = none
  uint8_t nullByte = 0;        // byte of _NullFlags holding nullMask
  uint8_t varMask = 0;         // bit of the length flag (V, Q), 0 = none
  uint8_t varByte = 0;         // byte of _NullFlags holding varMask
  FieldForm form = kFormUnknown;  // how the bytes hold the value (field_forms.h)
};

void DecodeDescriptor(const uint8_t bytes[kDescriptorSize], FieldDesc* field);
void EncodeDescriptor(const FieldDesc& field, uint8_t bytes[kDescriptorSize]);

// True for the null-flags field: flags 0x01 and 0x04 and the name _NullFlags
// (upper-case letters in the name match too).
bool IsNullFlagsField(const FieldDesc& field);

// ------------------------------------------------------------- table ------

// How the descriptors and the values are laid out (table_layout.h): this
// system's own layout, or the standard one other programs write.
enum TableLayout : uint8_t {
  kLayoutSystem = 0,
  kLayoutStandard = 1,
};

// headerChanged bits: what of the header image this run changed. A header
// write takes the header as the file holds it and puts only these parts over
// it, so that another program's count, date or flags are never written back
// stale.
inline constexpr uint16_t kHeaderCountChanged = 0x01;  // records appended or taken back
inline constexpr uint16_t kHeaderDateChanged = 0x02;   // the update date set to today
inline constexpr uint16_t kHeaderEdited = 0x04;        // the header editor's version, date and flags
inline constexpr uint16_t kHeaderTorn = 0x08;          // a header write failed: its count is written again
// unsynced bits: the file written since its last flush.
inline constexpr uint8_t kUnsyncedTable = 0x01;
inline constexpr uint8_t kUnsyncedMemo = 0x02;

// Byte ranges of the table file locked for one write (table_locks.h).
// Four ranges of the families' locks, and the pieces they leave once the
// ranges the table holds through its other sets are taken out (TakeLocks).
inline constexpr uint32_t kMaxLockRanges = 8;
struct LockRanges {
  uint64_t offset[kMaxLockRanges] = {};
  uint64_t length[kMaxLockRanges] = {};
  uint8_t count = 0;  // ranges listed, sorted, none overlapping another
  uint8_t held = 0;   // nonzero while this table holds them all
  uint8_t taken = 0;  // bit i: piece i locked by this set (ranges held through another set are left out)
};

// Why a table is open for reading only.
enum ReadOnlyReason : uint8_t {
  kWritable = 0,
  kReadOnlyAsked = 1,    // the caller asked for it
  kReadOnlyInUse = 2,    // another program holds the file and shares no writing (its use alone)
  kReadOnlyDenied = 3,   // the file or its medium may not be written
  kReadOnlyUnknown = 4,  // the open for writing failed otherwise
};

// One record write of a batch: the record as the caller read it (was) and
// as it is to be written (now); both images stay as they are until the
// batch's writes are done.
struct RecordChange {
  uint32_t record;
  const uint8_t* was;
  const uint8_t* now;
};

// Watches a table's record writes: the run's undo journal and the indexes
// kept current are told of every record the engine writes or appends. before
// runs under the write's locks with the record as the file holds it (null
// for an append) and as it is about to be written; an answer other than
// kRecordOk refuses the write, which then writes nothing and answers it.
// after runs once the bytes were written. A refused or failed write has no
// after. header runs before FlushHeader writes the header, with the 32 bytes
// as the file holds them and as they are to be written; a refusal leaves
// the header unwritten (headerChanged stays). prepare is told of a batch of
// record writes before the first of them (PrepareRecordWrites), so that what
// each write needs can be made ready once for all; a refusal writes none of
// them. Each of the four may be null. The table's own writes (its header, a
// rollback of a failed append) are not records a caller changed and are not
// told; appended records that TruncateRecords takes back are told after as
// gone (the record, then null), once the file no longer holds them.
struct RecordObserver {
  void* context = nullptr;
  int (*before)(void* context, const struct DbfTable& table, uint32_t record, const uint8_t* was,
                const uint8_t* now) = nullptr;
  void (*after)(void* context, const struct DbfTable& table, uint32_t record, const uint8_t* was,
                const uint8_t* now) = nullptr;
  int (*header)(void* context, const struct DbfTable& table, const uint8_t* was, const uint8_t* now) = nullptr;
  int (*prepare)(void* context, const struct DbfTable& table, const RecordChange* changes, uint32_t count) = nullptr;
};
inline constexpr uint32_t kMaxRecordObservers = 2;

struct DbfTable {
  PlatFile file = kNoFile;             // the table file, kNoFile when closed
  PlatFile memoFile = kNoFile;         // the memo file, kNoFile when none
  char* memoPath = nullptr;            // its path (engine heap), null when none
  const uint8_t* dateMask = nullptr;   // compiled D mask of the caller's choice
  const uint8_t* dateTimeMask = nullptr;  // compiled T mask likewise
  DbfHeader header;                    // the header image
  FieldDesc* firstField = nullptr;     // null when the table has no fields
  FieldDesc* currentField = nullptr;   // field the value operations act on
  int64_t filePosition = 0;            // offset just after the buffered record
  uint32_t bufferedRecord = 0;         // 1-based record in recordBuffer, 0 = none
  uint8_t* recordBuffer = nullptr;     // the one-record buffer
  uint16_t fieldCount = 0;
  uint16_t memoKind = 0;               // memo_file.h
  uint16_t memoBlockSize = 0;          // memo_file.h
  uint8_t* nullFlags = nullptr;        // the _NullFlags bytes in recordBuffer
  uint8_t* headerTail = nullptr;       // copy of the header tail (0x0D first)
  uint16_t tailLength = 0;
  uint16_t headerChanged = 0;          // kHeaderCountChanged, kHeaderDateChanged, kHeaderEdited, kHeaderTorn
  uint16_t memoReadOnly = 0;           // nonzero: the memo file opened for reading only
  uint8_t layout = kLayoutSystem;      // chosen once by OpenTable; CreateTable writes it
  uint8_t unsynced = 0;                // kUnsyncedTable, kUnsyncedMemo
  uint32_t fileCount = 0;              // the record count the header on the file holds
  // Sharing the file with other programs (table_writes.cpp).
  char* path = nullptr;                // the path opened (engine heap): a replaced file is followed
  uint32_t openFlags = 0;              // the PlatOpenFlag word the file was opened with
  uint8_t* storedRecord = nullptr;     // the buffered record as the file held it when read or written
  uint8_t* priorRecord = nullptr;      // a record as the file held it right before a write (for the observers)
  uint8_t* freshRecord = nullptr;      // recordLength + 1 bytes: a record read again, or one with its end byte
  LockRanges appendLocks;              // held from the first append of a run until its count is written
  LockRanges tableLocks;               // every family's file lock, held by a whole-table run (TakeTableLocks)
  uint32_t foreignRecords = 0;         // while appended records wait for their count: those before them
  uint32_t claimedCount = 0;           // the header's count at open when the file held fewer records, else 0
  uint32_t unsureRecord = 0;           // a record a failed write left unknown on the file: written whole next
  uint32_t terminatorOffset = 0;       // where the field list ends
  uint8_t terminatorByte = kHeaderTerminator;  // its byte as the file holds it (0x0A in some old files)
  uint8_t readOnlyWhy = kWritable;     // ReadOnlyReason
  uint8_t dateStamped = 0;             // a write of this run has set the update date to today
  uint8_t createdHere = 0;             // made by CreateTable: no other program writes it meanwhile
  PlatFileStamp seenStamp{};           // the file's size and time of change at the last RefreshTable
  RecordObserver observers[kMaxRecordObservers];  // told of each record write (AddRecordObserver)
  uint8_t observerCount = 0;
};

// Puts a table into the closed state without touching files or memory: for
// records that were zero-filled rather than constructed.
void ResetTable(DbfTable& table);

// OpenTable codes. A code whose low four bits are nonzero is a failure.
enum OpenCode : int {
  kOpenReadWrite = 0,    // open for reading and writing
  kOpenReadOnly = 16,    // open for reading only
  kOpenNoFile = 1,       // cannot be opened at all; file stays kNoFile
  kOpenBadTable = 2,     // read error or invalid header/descriptors/tail/record 1
  kOpenAlreadyOpen = 3,  // the table already holds a file; unchanged
  kOpenNoMemory = 4,     // no memory for the fields or the record buffer
  kOpenDbase7 = 5,       // a dBase 7 table (48-byte descriptors): not read; file open
  kOpenNoLayout = 6,     // descriptors read, but neither layout's lengths explain the record length; file open
};
inline bool OpenFailed(int code) { return (code & 0x0F) != 0; }

// The deletion flag, byte 0 of a record: '*' flags it deleted, and every
// other byte reads as live (the grid shows it blank; marks, searches, the
// export's skipping and the pack pass it as live). A writer that makes a
// record from another one (import, pack, DBF export) stores the flag as
// StoredFlag gives it, so that no other byte reaches a file it writes.
inline constexpr uint8_t kFlagDeleted = '*';
inline constexpr uint8_t kFlagLive = ' ';
inline uint8_t StoredFlag(uint8_t flag) { return flag == kFlagDeleted ? kFlagDeleted : kFlagLive; }

// Record operation codes. The writes answer the last four without writing
// anything.
enum RecordCode : int {
  kRecordOk = 0,
  kRecordNone = 1,      // ReadRecord: no such record; WriteRecord: none buffered
  kRecordIoError = 2,   // failed or short seek, read or write
  kRecordLocked = 3,    // another program holds a lock the write needs
  kRecordGone = 4,      // the record is not where it was read: another program removed
                        // records or put another file in the table's place
  kRecordConflict = 5,  // another program changed a value this write changes since it was read
  kRecordRefused = 6,   // an observer of the writes refused it (an index that cannot be kept current)
};

// Opens path (read-only when readOnly is nonzero, or when the read/write open
// fails, readOnlyWhy saying why) and buffers record 1. After codes 2 and 4
// only CloseTable may follow. Opened as other readers open them: a field
// list ended by 0x0A, and a count beyond the file (then the records the file
// holds, claimedCount the count claimed; nothing is written for it).
int OpenTable(DbfTable& table, const char* path, uint8_t readOnly);
// The same with the layout decided as choice says (LayoutChoice of
// table_layout.h: the table decides, or one layout forced).
int OpenTableAs(DbfTable& table, const char* path, uint8_t readOnly, uint8_t choice);
// Writes the header back when it changed, makes what the table wrote durable
// (SyncTable), closes both files, frees everything and leaves the table
// closed. Harmless on a closed table.
void CloseTable(DbfTable& table);
// Writes the parts of the header this run changed (headerChanged) over the
// header as the file holds it now; clears headerChanged on a complete write.
// A count written leaves the end byte 0x1A after the last record. A count
// above the one the file holds is written only after the table and its memo
// file were flushed (D2); when that flush fails, nothing is written and
// headerChanged stays set.
// A caller that changes the version byte decides the fields' forms again
// (ClassifyFields): some forms follow it.
void FlushHeader(DbfTable& table);
// Flushes the files of which (kUnsyncedTable, kUnsyncedMemo) that were
// written since their last flush; false when a flush failed (its bit stays).
bool SyncTable(DbfTable& table, uint8_t which = kUnsyncedTable | kUnsyncedMemo);
// Adds an observer of the record writes (RecordObserver); false when
// kMaxRecordObservers watch already or no memory is left. The observers go
// with CloseTable.
bool AddRecordObserver(DbfTable& table, const RecordObserver& observer);
// Removes the observers whose context is context.
void RemoveRecordObserver(DbfTable& table, void* context);
// Buffers record n (1-based); n == bufferedRecord costs nothing.
int ReadRecord(DbfTable& table, uint32_t n);
// Buffers record n as the file holds it now, for an editor about to change
// it: what was read ahead is dropped and the count read again. kRecordGone
// when records were removed since the count was last taken (what the caller
// showed as record n may lie elsewhere now; the caller shows the table
// again), kRecordNone when n is past the records.
int ReadRecordFresh(DbfTable& table, uint32_t n);
// Writes what the caller changed in the buffered record since it was read
// (the deletion flag, fields with their null and length bits) over the
// record as the file holds it now, under the record's locks; the buffer then
// holds the record as written. Fields of unknown types and autoincrement
// counters are never written. Nothing changed: nothing written. Any failure
// (kRecordLocked, kRecordGone, kRecordConflict, kRecordRefused,
// kRecordIoError) writes nothing and forgets the buffered record, so the
// next ReadRecord reads it from the file. The first write of a run also
// sets the update date.
int WriteRecord(DbfTable& table);
// Writes now as record n's change from was, the record as the caller read
// it: WriteRecord with was in the place of the record as read and now in the
// buffer, so that only what differs between them is put over what the file
// holds now (a value another program changed since in a part that differs
// answers kRecordConflict, or with overwrite takes now's value). The buffer
// holds record n afterwards as WriteRecord leaves it.
int WriteRecordChange(DbfTable& table, uint32_t n, const uint8_t* was, const uint8_t* now, bool overwrite = false);
// Tells the observers of a batch of record writes that follow (each one then
// made with WriteRecordChange); kRecordOk, or the first observer's refusal,
// and then none of them may be written.
int PrepareRecordWrites(DbfTable& table, const RecordChange* changes, uint32_t count);
// Writes the record buffer as a new record after the records the file holds
// (the count read again, under the append locks, at the first append of a
// run) and buffers it; the new count is written with the header later
// (FlushHeader, CloseTable), and the append locks are held until then.
int AppendRecord(DbfTable& table);
// A record the user adds: AppendRecord with the next autoincrement values
// taken (their counters advanced in the descriptors), fields of unknown
// types blank, and the new count written at once, where a failure can no
// longer be shown. When the header cannot be written the record is taken
// back (TruncateRecords) and kRecordIoError answered: the table is as it was.
int AppendRecordAndCount(DbfTable& table);
// A blank record (BlankRecord) added as AppendRecordAndCount adds one.
int AppendBlankRecord(DbfTable& table);
// Takes back records appended past the first count ones: the count becomes
// count and the file is cut right after record count, so that no partial
// record stays behind a failed append. The header is marked for writing when
// count is not the count the file's header holds, and its count no longer
// when it is (appends taken back before their count reached the file leave
// nothing to write); a mark for other header bytes stays. A buffered record
// past count is forgotten. Answers
// kRecordNone when count is above the record count (nothing changes),
// kRecordIoError when the file could not be cut (the count is lowered all
// the same: the header never claims a record that is not complete). Records
// another program had when this run's appends began are never cut. The end
// byte 0x1A follows the last record. The observers are told of each record
// cut (RecordObserver).
int TruncateRecords(DbfTable& table, uint32_t count);
// Forgets what was read of the file before, the read-ahead window and the
// buffered record, so that the next reads see what the file holds now (also
// after another program cut or changed it). Harmless on a closed table.
void ForgetReads(DbfTable& table);
// ForgetReads, and the record count taken from what is there: the count the
// header claims (read from the file again while no header write of this
// table is pending), but never more than the complete records the file
// holds. A file another program put in the table's place (a pack by rename)
// with the same header and fields is opened instead, its memo file too; the
// autoincrement counters are read again. Nothing is written for it. True
// when the count changed.
bool RefreshTable(DbfTable& table);
// True when the table file changed since the last RefreshTable (its size or
// its time of change) or another file stands under its path: one look at the
// file, cheap enough for every key.
bool TableFileChanged(const DbfTable& table);
// The year of the last update: the year byte plus 1900, or plus 2000 when it
// is below 80 in a table in the standard layout (writers of that layout that
// store the year as its last two digits).
int UpdateYear(const DbfHeader& header, uint8_t layout);
// The year byte for year as the header writes its year already: the last two
// digits where UpdateYear reads them so, else year - 1900.
uint8_t YearByte(const DbfHeader& header, uint8_t layout, int year);
// Frees every node of the list that node belongs to (null is ignored).
void FreeFields(FieldDesc* node);

// The record block of OpenTable and CreateTable: the record buffer first,
// the header tail copy at *tailOffset. Answers the block size.
uint32_t RecordBlockLayout(uint32_t fieldBytes, uint32_t recordLength, uint32_t tailLength,
                           uint32_t* tailOffset);

// The two record images of the writes (storedRecord, freshRecord) in one
// block; false when no memory is left.
bool AllocateWriteImages(DbfTable& table);
// The complete records the file holds, but at most claimed.
uint32_t CompleteRecords(const DbfTable& table, uint32_t claimed);

// The field at 0-based index in the list, or null.
FieldDesc* FieldAt(const DbfTable& table, uint32_t index);

// Gives every field of the list its length bit (V and Q fields) and null bit
// (fields with kFieldNullable), in list order from bit 0x01 of byte 0; the
// null-flags field itself gets none. Answers the number of bits assigned.
uint32_t AssignFlagBits(FieldDesc* first);
// Finds _NullFlags (the last one wins), points nullFlags at it in the record
// buffer and gives the fields their bits.
void FindNullFlags(DbfTable& table);
