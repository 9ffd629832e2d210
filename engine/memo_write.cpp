// Storing edited text as a memo, in the layout of the memo file's own kind:
//   kind 0: the text, then 0x1A (0x1A 0x1A for a table in the standard
//           layout, as the programs that write those read up to);
//   kind 1: FF FF 08 00, the text length + 8 (u32 little-endian), the text;
//   kind 2: type 1 and the text length (u32 big-endian each), the text.
// The text always goes to fresh blocks at the end of the memo file, even
// when it would fit the old memo's blocks: a text written over the old one
// that failed halfway would leave neither text (the old length over new
// bytes), while the old memo, untouched, stands whole until the field takes
// the new block number. The old blocks are then no longer referenced.
// A new memo file (CreateMemoFile) is filled by CopyMemoFrom, which hands
// the block number back instead of writing a record.
//
// Invariants of this writer (the fault-injection tests cite them):
//  W1. Nothing is written before the text is known to fit its layout: a
//      kind 0 text holding 0x1A, a length or block span beyond 32 bits, an
//      unusable block size, a memo file opened for reading only, or a field
//      too short for the new memo's block number (a damaged descriptor) is
//      refused with the memo file untouched.
//  W2. Of block 0 (the memo file header) only the 4-byte next-free counter is
//      ever written, and the counter never moves backwards but to take back a
//      failed store (W7).
//  W3. Fresh blocks start at or past both the counter and the end of the
//      file, so an appended memo overwrites no other memo.
//  W4. The field gets the new block number only after the fresh blocks and
//      the advanced counter are completely written, and, for a record the
//      file's header counts, flushed (a record past the count is covered by
//      the flush before the count, D2); any failure before that leaves the
//      record, the field and the old memo as they were.
//  W5. The old memo's blocks are never written: until the record holds the
//      new block number the field's memo is the old text, whole.
//  W6. When the record cannot be written, the buffer gets its old block
//      number (and null bit) back and the record is written once more with
//      it, so that a passing failure leaves buffer and file agreeing on the
//      old memo. A write another program's work refused (a lock, records
//      removed, the reference changed meanwhile), or an observer of the
//      writes refused (a kept index that cannot take it), wrote nothing: the
//      buffer gets the old number (and null bit) back, and the refusal is
//      answered (kMemoRecordLocked, ..., kMemoRecordRefused).
//  W7. A store that fails leaves the memo file byte for byte as it was: its
//      counter is written back and the file cut to its length before the
//      store (a full disk keeps nothing of a failed store). Only when the
//      record may hold the new block number (its write and the write of the
//      old number back both failed) do the new blocks stay.
#include <cstring>

#include "engine/byte_order.h"
#include "engine/checked_io.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine/memo_layout.h"

namespace {

// Where the text comes from: a file or memory, read by offset.
struct MemoSource {
  void* context;
  bool (*read)(void* context, uint64_t offset, uint8_t* buffer, uint32_t size);
  uint64_t length;
};

bool ReadFileSource(void* context, uint64_t offset, uint8_t* buffer, uint32_t size) {
  return ReadAllAt(*static_cast<PlatFile*>(context), offset, buffer, size);
}

bool ReadMemorySource(void* context, uint64_t offset, uint8_t* buffer, uint32_t size) {
  std::memcpy(buffer, static_cast<const uint8_t*>(context) + offset, size);
  return true;
}

// The text of a memo inside another memo file.
struct SpanSource {
  PlatFile file;
  uint64_t offset;
};

bool ReadSpanSource(void* context, uint64_t offset, uint8_t* buffer, uint32_t size) {
  const auto* span = static_cast<const SpanSource*>(context);
  return ReadAllAt(span->file, span->offset + offset, buffer, size);
}

uint32_t Min(uint64_t a, uint32_t b) { return a < b ? static_cast<uint32_t>(a) : b; }

uint32_t Dbase3EndLength(const DbfTable& t) { return t.layout == kLayoutStandard ? 2 : 1; }

// Everything one store needs.
struct MemoStore {
  DbfTable& table;
  const MemoSource& source;
  uint8_t* buffer;      // one block
  uint32_t blockSize;
  uint64_t memoSize;    // size of the memo file before the store
  uint32_t blockType;   // FoxPro block type written (1: text)
  uint8_t counter[4];   // the next-free counter before the store
  bool counterWritten;  // the counter's write was tried
  bool pointsField;     // the current field gets the new block number
};

// The record may hold the new block number: the new blocks must stay (W7).
constexpr int kMemoPointed = -1;

// What the text holds of the byte.
enum ByteScan : int { kByteAbsent, kBytePresent, kByteUnread };

int ScanSourceFor(const MemoStore& s, uint8_t byte) {
  for (uint64_t at = 0; at < s.source.length;) {
    uint32_t n = Min(s.source.length - at, s.blockSize);
    if (!s.source.read(s.source.context, at, s.buffer, n)) return kByteUnread;
    if (std::memchr(s.buffer, byte, n) != nullptr) return kBytePresent;
    at += n;
  }
  return kByteAbsent;
}

bool WriteText(const MemoStore& s, uint64_t at) {
  for (uint64_t done = 0; done < s.source.length;) {
    uint32_t n = Min(s.source.length - done, s.blockSize);
    if (!s.source.read(s.source.context, done, s.buffer, n) ||
        !WriteAllAt(s.table.memoFile, at + done, s.buffer, n))
      return false;
    done += n;
  }
  return true;
}

// Writes the memo's text and its end (kind 0) or block header.
bool WriteBody(const MemoStore& s, uint64_t start) {
  uint16_t kind = s.table.memoKind;
  if (kind == kMemoDbase3) {
    const uint8_t end[2] = {kDbase3End, kDbase3End};
    return WriteAllAt(s.table.memoFile, start + s.source.length, end, Dbase3EndLength(s.table)) &&
           WriteText(s, start);
  }
  uint8_t header[kBlockHeaderSize];
  EncodeBlockHeader(kind, static_cast<uint32_t>(s.source.length), header);
  if (kind == kMemoFoxPro) PutBe32(header, s.blockType);
  return WriteText(s, start + kBlockHeaderSize) &&
         WriteAllAt(s.table.memoFile, start, header, kBlockHeaderSize);
}

// Writes the memo to fresh blocks and advances the counter (W2, W3); the
// first block's number goes to *first.
int AppendBlocks(MemoStore& s, uint64_t footprint, uint64_t blocks, uint64_t* first) {
  DbfTable& t = s.table;
  if (!ReadAllAt(t.memoFile, 0, s.counter, sizeof s.counter)) return kMemoBad;
  uint64_t next = DecodeNextFree(t.memoKind, s.counter);
  uint64_t fileBlocks = (s.memoSize + s.blockSize - 1) / s.blockSize;
  if (next < fileBlocks) next = fileBlocks;
  if (next == 0) next = 1;
  if (next + blocks > INT32_MAX) return kMemoBad;
  if (s.pointsField && !FieldHoldsBlockNumber(t, static_cast<int64_t>(next))) return kMemoBad;

  uint64_t start = next * s.blockSize;
  t.unsynced |= kUnsyncedMemo;
  if (!WriteBody(s, start)) return kMemoBad;
  uint32_t pad = static_cast<uint32_t>(blocks * s.blockSize - footprint);
  std::memset(s.buffer, 0, s.blockSize);
  if (pad > 0 && !WriteAllAt(t.memoFile, start + footprint, s.buffer, pad)) return kMemoBad;
  uint8_t counter[4];
  EncodeNextFree(t.memoKind, static_cast<uint32_t>(next + blocks), counter);
  s.counterWritten = true;
  if (!WriteAllAt(t.memoFile, 0, counter, sizeof counter)) return kMemoBad;
  *first = next;
  return kMemoDone;
}

// The null bit of the current field on or off.
void SetNullBit(DbfTable& t, bool on) {
  const FieldDesc& f = *t.currentField;
  if (f.nullMask == 0 || t.nullFlags == nullptr) return;
  if (on) t.nullFlags[f.nullByte] |= f.nullMask;
  else t.nullFlags[f.nullByte] &= static_cast<uint8_t>(~f.nullMask);
}

// The memo code of a record write another program's work or an observer
// refused (D4: it wrote nothing); kMemoDone for any other answer.
int MemoCodeOfRefusal(int recordCode) {
  switch (recordCode) {
    case kRecordLocked: return kMemoRecordLocked;
    case kRecordGone: return kMemoRecordGone;
    case kRecordConflict: return kMemoRecordConflict;
    case kRecordRefused: return kMemoRecordRefused;
    default: return kMemoDone;
  }
}

// The field of the buffered record gets the appended memo's number, and a
// null field is null no more (W4, W6); kMemoPointed when the record may hold
// it all the same.
int PointRecordAt(DbfTable& t, uint64_t next) {
  int64_t oldBlock = MemoBlockNumber(t);
  const bool wasNull = IsFieldNull(t);
  const uint32_t record = t.bufferedRecord;
  if (record <= t.fileCount && !SyncTable(t, kUnsyncedMemo)) return kMemoBad;
  SetMemoBlockNumber(t, static_cast<int64_t>(next));
  SetNullBit(t, false);
  const int written = WriteRecord(t);
  if (const int refusal = MemoCodeOfRefusal(written); refusal != kMemoDone) {
    SetMemoBlockNumber(t, oldBlock);
    SetNullBit(t, wasNull);
    return refusal;
  }
  if (written != kRecordOk) {
    // A short write may have put part of the new number into the file. The
    // failed write forgot the record; the old number goes back once more.
    SetMemoBlockNumber(t, oldBlock);
    SetNullBit(t, wasNull);
    t.bufferedRecord = record;
    return WriteRecord(t) == kRecordOk ? kMemoBad : kMemoPointed;
  }
  return kMemoDone;
}

// Takes a failed store back (W7): the counter as it was, the file cut to
// its old length.
void TakeBack(const MemoStore& s) {
  const PlatFile file = s.table.memoFile;
  if (s.counterWritten) WriteAllAt(file, 0, s.counter, sizeof s.counter);
  uint64_t now = 0;
  if (FileLength(file, &now) && now != s.memoSize) PlatFileSetSize(file, static_cast<int64_t>(s.memoSize));
}

// Stores the source's text to fresh blocks as the memo of the current
// field, whose record gets the number; with appended, the number goes there
// instead and no record is written.
int StoreFrom(DbfTable& t, const MemoSource& source, uint32_t blockType, uint32_t* appended) {
  if (t.memoFile == kNoFile) return kMemoNoFile;
  if (t.memoReadOnly) return kMemoBad;
  if (!MemoBlockSizeUsable(t.memoKind, t.memoBlockSize)) return kMemoBad;
  uint64_t footprint = source.length + (t.memoKind == kMemoDbase3 ? Dbase3EndLength(t) : kBlockHeaderSize);
  if (footprint > UINT32_MAX) return kMemoBad;
  uint64_t memoSize;
  if (!FileLength(t.memoFile, &memoSize)) return kMemoBad;

  auto* buffer = static_cast<uint8_t*>(EngineAlloc(t.memoBlockSize));
  if (buffer == nullptr) return kMemoNoMemory;
  MemoStore s{t, source, buffer, t.memoBlockSize, memoSize, blockType, {}, false, appended == nullptr};
  int code;
  uint64_t blocks = (footprint + s.blockSize - 1) / s.blockSize;
  uint64_t first = 0;
  const int scan = t.memoKind == kMemoDbase3 ? ScanSourceFor(s, kDbase3End) : kByteAbsent;
  if (scan != kByteAbsent) {
    code = appended == nullptr ? kMemoBad : scan == kBytePresent ? kMemoHoldsEndByte : kMemoSourceBad;
  } else {
    code = AppendBlocks(s, footprint, blocks, &first);
    if (code == kMemoDone && appended != nullptr) *appended = static_cast<uint32_t>(first);
    else if (code == kMemoDone) code = PointRecordAt(t, first);
    const bool refused = code == kMemoRecordLocked || code == kMemoRecordGone || code == kMemoRecordConflict ||
                         code == kMemoRecordRefused;
    if (code == kMemoBad || refused) TakeBack(s);
    if (code == kMemoPointed) code = kMemoBad;
  }
  EngineFree(buffer);
  return code;
}

bool IsMemoField(const DbfTable& t) { return t.currentField != nullptr && IsMemoForm(t.currentField->form); }

}  // namespace

int StoreMemo(DbfTable& table, const uint8_t* text, uint32_t length) {
  if (!IsMemoField(table)) return kMemoNotMemoField;
  MemoSource source{const_cast<uint8_t*>(text), ReadMemorySource, length};
  return StoreFrom(table, source, 1, nullptr);
}

int AppendMemoText(DbfTable& table, const uint8_t* text, uint32_t length, uint32_t* newBlock) {
  MemoSource source{const_cast<uint8_t*>(text), ReadMemorySource, length};
  return StoreFrom(table, source, 1, newBlock);
}

int ImportMemo(DbfTable& table, const char* inPath) {
  if (!IsMemoField(table)) return kMemoNotMemoField;
  PlatFile in = PlatFileOpen(inPath, kFileRead | kShareRead | kSequentialScan);
  if (in == kNoFile) return kMemoCannotCreate;
  uint64_t length = 0;
  int code = kMemoBad;
  if (FileLength(in, &length)) {
    MemoSource source{&in, ReadFileSource, length};
    code = StoreFrom(table, source, 1, nullptr);
  }
  PlatFileClose(in);
  return code;
}

int CreateMemoFile(DbfTable& table, const char* path, uint16_t kind, uint16_t blockSize) {
  if (!MemoBlockSizeUsable(kind, blockSize)) return kMemoBad;
  PlatFile file = PlatFileOpen(path, kFileRead | kFileWrite | kCreateAlways | kRandomAccess);
  if (file == kNoFile) return kMemoCannotCreate;
  uint8_t header[kMemoHeaderSize];
  EncodeMemoHeader(kind, blockSize, header);
  if (!WriteAllAt(file, 0, header, kMemoHeaderSize)) {
    PlatFileClose(file);
    return kMemoBad;
  }
  table.memoFile = file;
  table.memoKind = kind;
  table.memoBlockSize = kind == kMemoDbase3 ? kDbase3BlockSize : blockSize;
  table.memoReadOnly = 0;
  return kMemoDone;
}

int CopyMemoFrom(DbfTable& table, const DbfTable& source, uint32_t block, uint32_t* newBlock) {
  if (source.memoFile == kNoFile || !MemoBlockSizeUsable(source.memoKind, source.memoBlockSize))
    return kMemoSourceBad;
  auto* buffer = static_cast<uint8_t*>(EngineAlloc(source.memoBlockSize));
  if (buffer == nullptr) return kMemoNoMemory;
  MemoSpan span;
  const int found = MemoTextSpan(source, block, buffer, &span);
  EngineFree(buffer);
  if (found != kMemoDone) return kMemoSourceBad;
  SpanSource from{source.memoFile, span.offset};
  MemoSource text{&from, ReadSpanSource, span.length};
  const uint32_t blockType = source.memoKind == kMemoFoxPro ? span.blockType : 1;
  return StoreFrom(table, text, blockType, newBlock);
}
