// The table file: open, close and the one-record buffer. The writes are in
// table_writes.cpp. Offsets and lengths of descriptors are summed in 32
// bits, so a field list whose lengths pass 65535 cannot wrap around and slip
// under the record length; record positions are computed in 64 bits.
#include "engine/dbf_table.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/checked_io.h"
#include "engine/date_text.h"
#include "engine/engine_heap.h"
#include "engine/table_layout.h"
#include "engine/table_locks.h"

namespace {

// Flag bits live in at most 255 bytes: the index is one byte wide.
constexpr uint32_t kMaxFlagBits = 255 * 8;
// Some older files end the field list with a line feed; other readers take it.
constexpr uint8_t kOldTerminator = 0x0A;

}  // namespace

void DecodeHeader(const uint8_t bytes[kHeaderSize], DbfHeader* h) {
  h->version = bytes[0];
  h->updateYear = bytes[1];
  h->updateMonth = bytes[2];
  h->updateDay = bytes[3];
  h->recordCount = GetLe32(bytes + 4);
  h->headerLength = GetLe16(bytes + 8);
  h->recordLength = GetLe16(bytes + 10);
  std::memcpy(h->reserved, bytes + 12, sizeof h->reserved);
  h->tableFlags = bytes[28];
  std::memcpy(h->reservedEnd, bytes + 29, sizeof h->reservedEnd);
}

void EncodeHeader(const DbfHeader& h, uint8_t bytes[kHeaderSize]) {
  bytes[0] = h.version;
  bytes[1] = h.updateYear;
  bytes[2] = h.updateMonth;
  bytes[3] = h.updateDay;
  PutLe32(bytes + 4, h.recordCount);
  PutLe16(bytes + 8, h.headerLength);
  PutLe16(bytes + 10, h.recordLength);
  std::memcpy(bytes + 12, h.reserved, sizeof h.reserved);
  bytes[28] = h.tableFlags;
  std::memcpy(bytes + 29, h.reservedEnd, sizeof h.reservedEnd);
}

void DecodeDescriptor(const uint8_t bytes[kDescriptorSize], FieldDesc* f) {
  std::memcpy(f->name, bytes, sizeof f->name);
  f->type = bytes[11];
  f->offset = GetLe32(bytes + 12);
  f->length = GetLe16(bytes + 16);
  f->decimals = bytes[18];
  f->fieldFlags = bytes[19];
  std::memcpy(f->kept, bytes + 20, sizeof f->kept);
}

void EncodeDescriptor(const FieldDesc& f, uint8_t bytes[kDescriptorSize]) {
  std::memcpy(bytes, f.name, sizeof f.name);
  bytes[11] = f.type;
  PutLe32(bytes + 12, f.offset);
  PutLe16(bytes + 16, f.length);
  bytes[18] = f.decimals;
  bytes[19] = f.fieldFlags;
  std::memcpy(bytes + 20, f.kept, sizeof f.kept);
}

bool IsNullFlagsField(const FieldDesc& f) {
  char name[sizeof f.name + 1] = {};
  std::memcpy(name, f.name, sizeof f.name);
  return (f.fieldFlags & (kFieldSystem | kFieldBinary)) == (kFieldSystem | kFieldBinary) &&
         MatchKeyword(name, "_NullFlags") == 10;
}

void ResetTable(DbfTable& table) { table = DbfTable{}; }

bool AddRecordObserver(DbfTable& t, const RecordObserver& observer) {
  if (t.observerCount >= kMaxRecordObservers) return false;
  // The record as the file held it before a write is kept only for them.
  if (t.priorRecord == nullptr) t.priorRecord = static_cast<uint8_t*>(EngineAlloc(t.header.recordLength));
  if (t.priorRecord == nullptr) return false;
  t.observers[t.observerCount++] = observer;
  return true;
}

void RemoveRecordObserver(DbfTable& t, void* context) {
  uint8_t kept = 0;
  for (uint8_t i = 0; i < t.observerCount; ++i)
    if (t.observers[i].context != context) t.observers[kept++] = t.observers[i];
  for (uint8_t i = kept; i < t.observerCount; ++i) t.observers[i] = RecordObserver{};
  t.observerCount = kept;
}

uint32_t AssignFlagBits(FieldDesc* first) {
  uint32_t bits = 0;
  auto take = [&bits](uint8_t* mask, uint8_t* byte) {
    *mask = 0;
    *byte = 0;
    if (bits >= kMaxFlagBits) return;
    *mask = static_cast<uint8_t>(1u << (bits % 8));
    *byte = static_cast<uint8_t>(bits / 8);
    ++bits;
  };
  for (FieldDesc* f = first; f != nullptr; f = f->next) {
    f->varMask = f->varByte = f->nullMask = f->nullByte = 0;
    if (IsNullFlagsField(*f)) continue;
    if (f->type == 'V' || f->type == 'Q') take(&f->varMask, &f->varByte);
    if (f->fieldFlags & kFieldNullable) take(&f->nullMask, &f->nullByte);
  }
  return bits;
}

uint32_t RecordBlockLayout(uint32_t fieldBytes, uint32_t recordLength, uint32_t tailLength,
                           uint32_t* tailOffset) {
  uint32_t size = (tailLength + 1 + fieldBytes + 25) & ~7u;
  if (size < recordLength) size = recordLength;
  if (recordLength > 1 + fieldBytes) {
    // Reading a record must never overwrite the tail copy.
    *tailOffset = recordLength;
    return size + tailLength;
  }
  *tailOffset = (1 + fieldBytes + 2 + 7) & ~7u;
  return size;
}

namespace {

// Drops flag bits that would lie outside the _NullFlags field (a table whose
// descriptors promise more flags than the field holds).
void DropBitsOutside(FieldDesc* first, uint32_t nullFlagsLength) {
  for (FieldDesc* f = first; f != nullptr; f = f->next) {
    if (f->varByte >= nullFlagsLength) f->varMask = f->varByte = 0;
    if (f->nullByte >= nullFlagsLength) f->nullMask = f->nullByte = 0;
  }
}

// Reads the descriptor slots in the system's reading; answers 0 or an open
// code, with the terminator offset. Whether the lengths fit the record is
// the layout decision's question (table_layout.h).
int ReadDescriptors(DbfTable& t, uint32_t* terminator) {
  uint32_t running = 1;
  FieldDesc* last = nullptr;
  bool found = false;
  for (uint32_t slot = kHeaderSize; slot + 1 <= t.header.headerLength; slot += kDescriptorSize) {
    uint8_t image[kDescriptorSize] = {};
    uint32_t done = 0;
    if (!ReadAt(t.file, slot, image, kDescriptorSize, &done)) return kOpenBadTable;
    if (done >= 1 && (image[0] == kHeaderTerminator || image[0] == kOldTerminator)) {
      *terminator = slot;
      t.terminatorByte = image[0];
      found = true;
      break;
    }
    if (done < kDescriptorSize) return kOpenBadTable;
    auto* node = static_cast<FieldDesc*>(EngineAlloc(sizeof(FieldDesc)));
    if (node == nullptr) return kOpenNoMemory;
    *node = FieldDesc{};
    DecodeDescriptor(image, node);
    node->offset = running;
    running += node->length;
    node->prev = last;
    if (last != nullptr) last->next = node;
    else t.firstField = node;
    last = node;
    ++t.fieldCount;
  }
  t.currentField = t.firstField;
  return found ? 0 : kOpenBadTable;
}

}  // namespace

void FindNullFlags(DbfTable& t) {
  t.nullFlags = nullptr;
  const FieldDesc* flags = nullptr;
  for (const FieldDesc* f = t.firstField; f != nullptr; f = f->next)
    if (IsNullFlagsField(*f)) flags = f;
  if (flags == nullptr) return;
  t.nullFlags = t.recordBuffer + flags->offset;
  AssignFlagBits(t.firstField);
  DropBitsOutside(t.firstField, flags->length);
}

int OpenTable(DbfTable& t, const char* path, uint8_t readOnly) {
  return OpenTableAs(t, path, readOnly, kLayoutAuto);
}

namespace {

// The table is opened for writing as the programs that share it open it:
// sharing reading and writing, so that the table's own application and this
// system (or two runs of it) have it open at once; the byte-range locks of
// table_locks.h keep their writes apart. Only a program that holds the file
// for its own use alone (sharing no writing) keeps this open out.
constexpr uint32_t kWritableOpen = kFileRead | kFileWrite | kShareRead | kShareWrite | kRandomAccess;
constexpr uint32_t kReadOnlyOpen = kFileRead | kShareRead | kShareWrite | kRandomAccess;

uint8_t ReasonOf(int refusal) {
  switch (refusal) {
    case kRefusedInUse: return kReadOnlyInUse;
    case kRefusedDenied: return kReadOnlyDenied;
    default: return kReadOnlyUnknown;
  }
}

// The copy of path the table keeps; false when no memory is left.
bool KeepPath(DbfTable& t, const char* path) {
  const size_t length = std::strlen(path) + 1;
  t.path = static_cast<char*>(EngineAlloc(length));
  if (t.path == nullptr) return false;
  std::memcpy(t.path, path, length);
  return true;
}

}  // namespace

bool AllocateWriteImages(DbfTable& t) {
  const uint32_t length = t.header.recordLength;
  t.storedRecord = static_cast<uint8_t*>(EngineAlloc(2 * length + 1));
  if (t.storedRecord == nullptr) return false;
  t.freshRecord = t.storedRecord + length;
  return true;
}

uint32_t CompleteRecords(const DbfTable& t, uint32_t claimed) {
  int64_t size = 0;
  if (!PlatFileSize(t.file, &size) || size <= t.header.headerLength) return 0;
  const uint64_t complete = (static_cast<uint64_t>(size) - t.header.headerLength) / t.header.recordLength;
  return complete < claimed ? static_cast<uint32_t>(complete) : claimed;
}

int OpenTableAs(DbfTable& t, const char* path, uint8_t readOnly, uint8_t choice) {
  if (t.file != kNoFile) return kOpenAlreadyOpen;
  int result = kOpenReadWrite;
  t.readOnlyWhy = kReadOnlyAsked;
  if (readOnly == 0) {
    t.file = PlatFileOpen(path, kWritableOpen);
    t.openFlags = kWritableOpen;
    t.readOnlyWhy = t.file == kNoFile ? ReasonOf(PlatLastOpenRefusal()) : uint8_t{kWritable};
  }
  if (t.file == kNoFile) {
    t.file = PlatFileOpen(path, kReadOnlyOpen);
    t.openFlags = kReadOnlyOpen;
    if (t.file == kNoFile) return kOpenNoFile;
    result = kOpenReadOnly;
  }
  if (!KeepPath(t, path)) return kOpenNoMemory;

  uint8_t image[kHeaderSize];
  if (!ReadAllAt(t.file, 0, image, kHeaderSize)) return kOpenBadTable;
  DecodeHeader(image, &t.header);
  if (t.header.recordLength == 0 || t.header.headerLength <= 64) return kOpenBadTable;
  // A count beyond the file: the records it holds, as other readers show them.
  const uint32_t present = CompleteRecords(t, t.header.recordCount);
  if (present < t.header.recordCount) {
    t.claimedCount = t.header.recordCount;
    t.header.recordCount = present;
  }

  t.fieldCount = 0;
  uint32_t terminator = 0;
  uint32_t fieldBytes = 0;
  int code = ReadDescriptors(t, &terminator);
  if (code == 0) code = SettleLayout(t, choice, &fieldBytes);
  if (code == 0) ClassifyFields(t);
  if (code != 0) {
    t.fieldCount = 0;
    return (code == kOpenBadTable || code == kOpenNoLayout) && IsDbase7Table(t) ? kOpenDbase7 : code;
  }

  t.terminatorOffset = terminator;
  t.tailLength = static_cast<uint16_t>(t.header.headerLength - terminator);
  uint32_t tailOffset = 0;
  uint32_t size = RecordBlockLayout(fieldBytes, t.header.recordLength, t.tailLength, &tailOffset);
  t.recordBuffer = static_cast<uint8_t*>(EngineAlloc(size));
  if (t.recordBuffer == nullptr) return kOpenNoMemory;
  t.headerTail = t.recordBuffer + tailOffset;
  if (!AllocateWriteImages(t)) return kOpenNoMemory;

  if (!ReadAllAt(t.file, terminator, t.headerTail, t.tailLength)) return kOpenBadTable;
  t.headerTail[0] = kHeaderTerminator;

  FindNullFlags(t);

  t.fileCount = t.header.recordCount;
  t.filePosition = t.header.headerLength;
  if (t.header.recordCount == 0) return result;
  if (!ReadAllAt(t.file, t.header.headerLength, t.recordBuffer, t.header.recordLength))
    return kOpenBadTable;
  std::memcpy(t.storedRecord, t.recordBuffer, t.header.recordLength);
  t.bufferedRecord = 1;
  t.filePosition += t.header.recordLength;
  return result;
}

bool SyncTable(DbfTable& t, uint8_t which) {
  bool synced = true;
  const PlatFile files[2] = {t.file, t.memoFile};
  const uint8_t bits[2] = {kUnsyncedTable, kUnsyncedMemo};
  for (int i = 0; i < 2; ++i) {
    if (!(t.unsynced & which & bits[i]) || files[i] == kNoFile) continue;
    if (PlatFileFlush(files[i])) t.unsynced &= static_cast<uint8_t>(~bits[i]);
    else synced = false;
  }
  return synced;
}

void CloseTable(DbfTable& t) {
  if (t.file != kNoFile) FlushHeader(t);
  SyncTable(t);  // D7
  if (t.file != kNoFile) {
    ReleaseLocks(t, &t.appendLocks);
    PlatFileClose(t.file);
  }
  if (t.memoFile != kNoFile) PlatFileClose(t.memoFile);
  EngineFree(t.memoPath);
  EngineFree(t.path);
  FreeFields(t.firstField);
  EngineFree(t.recordBuffer);
  EngineFree(t.storedRecord);
  EngineFree(t.priorRecord);
  ResetTable(t);
}

int ReadRecord(DbfTable& t, uint32_t n) {
  // Record 0 does not exist; answering it from the buffer would hide that.
  if (n == 0 || n > t.header.recordCount) return kRecordNone;
  if (n == t.bufferedRecord) return kRecordOk;
  t.filePosition = t.header.headerLength + static_cast<int64_t>(n - 1) * t.header.recordLength;
  if (!ReadAllAt(t.file, static_cast<uint64_t>(t.filePosition), t.recordBuffer, t.header.recordLength)) {
    // The buffer now holds no record: a later WriteRecord must not put it
    // over the record read before.
    t.bufferedRecord = 0;
    return kRecordIoError;
  }
  t.filePosition += t.header.recordLength;
  t.bufferedRecord = n;
  // The record as read is what a write measures the caller's changes
  // against; a table open for reading only is never written.
  if (t.storedRecord != nullptr && (t.openFlags & kFileWrite)) {
    std::memcpy(t.storedRecord, t.recordBuffer, t.header.recordLength);
    if (t.unsureRecord == n) t.unsureRecord = 0;
  }
  return kRecordOk;
}

void FreeFields(FieldDesc* node) {
  if (node == nullptr) return;
  while (node->prev != nullptr) node = node->prev;
  while (node != nullptr) {
    FieldDesc* next = node->next;
    EngineFree(node);
    node = next;
  }
}

FieldDesc* FieldAt(const DbfTable& table, uint32_t index) {
  FieldDesc* f = table.firstField;
  for (; f != nullptr && index > 0; --index) f = f->next;
  return f;
}

namespace {

// Writers of the standard layout that keep the year's last two digits.
bool TwoDigitYear(const DbfHeader& header, uint8_t layout) { return header.updateYear < 80 && layout == kLayoutStandard; }

}  // namespace

int UpdateYear(const DbfHeader& header, uint8_t layout) {
  return (TwoDigitYear(header, layout) ? 2000 : 1900) + header.updateYear;
}

uint8_t YearByte(const DbfHeader& header, uint8_t layout, int year) {
  return static_cast<uint8_t>(TwoDigitYear(header, layout) && year >= 2000 ? year % 100 : year - 1900);
}
