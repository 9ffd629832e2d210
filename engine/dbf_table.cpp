// The table file: open, close, header write-back and the one-record buffer.
// Offsets and lengths of descriptors are summed in 32 bits, so a field list
// whose lengths pass 65535 cannot wrap around and slip under the record
// length; record positions are computed in 64 bits.
//
// Invariants of the record and header writes (the crash and fault tests
// cite them):
//  D1. WriteRecord writes the buffered record's recordLength bytes in one
//      write at that record's own place and nothing else: every other record
//      and the header stay as they were.
//  D2. AppendRecord writes the new record in one write right after the last
//      counted one; the count grows in memory only, and reaches the file with
//      the next FlushHeader, after the record's bytes. The header on the file
//      therefore never counts a record whose bytes are not all written, and
//      until the flush the table reads as before (bytes past the counted
//      records belong to no record, and the next append writes over them).
//  D3. FlushHeader writes the 32-byte header image in one write, nothing
//      else, and only when it changed; headerChanged stays set when the
//      write failed.
//  D4. A failed read, write or append forgets the buffered record, so
//      nothing the file does not hold is written later from the buffer.
#include "engine/dbf_table.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/checked_io.h"
#include "engine/date_text.h"
#include "engine/engine_heap.h"
#include "engine/table_layout.h"

namespace {

// Flag bits live in at most 255 bytes: the index is one byte wide.
constexpr uint32_t kMaxFlagBits = 255 * 8;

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
    if (done >= 1 && image[0] == kHeaderTerminator) {
      *terminator = slot;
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

int OpenTableAs(DbfTable& t, const char* path, uint8_t readOnly, uint8_t choice) {
  if (t.file != kNoFile) return kOpenAlreadyOpen;
  int result = kOpenReadWrite;
  if (readOnly == 0) t.file = PlatFileOpen(path, kFileRead | kFileWrite | kShareRead | kRandomAccess);
  if (t.file == kNoFile) {
    t.file = PlatFileOpen(path, kFileRead | kShareRead | kShareWrite | kRandomAccess);
    if (t.file == kNoFile) return kOpenNoFile;
    result = kOpenReadOnly;
  }

  uint8_t image[kHeaderSize];
  if (!ReadAllAt(t.file, 0, image, kHeaderSize)) return kOpenBadTable;
  DecodeHeader(image, &t.header);
  t.storedCount = t.header.recordCount;
  if (t.header.recordLength == 0 || t.header.headerLength <= 64) return kOpenBadTable;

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

  t.tailLength = static_cast<uint16_t>(t.header.headerLength - terminator);
  uint32_t tailOffset = 0;
  uint32_t size = RecordBlockLayout(fieldBytes, t.header.recordLength, t.tailLength, &tailOffset);
  t.recordBuffer = static_cast<uint8_t*>(EngineAlloc(size));
  if (t.recordBuffer == nullptr) return kOpenNoMemory;
  t.headerTail = t.recordBuffer + tailOffset;

  if (!ReadAllAt(t.file, terminator, t.headerTail, t.tailLength)) return kOpenBadTable;
  t.headerTail[0] = kHeaderTerminator;

  FindNullFlags(t);

  t.filePosition = t.header.headerLength;
  if (t.header.recordCount == 0) return result;
  if (!ReadAllAt(t.file, t.header.headerLength, t.recordBuffer, t.header.recordLength))
    return kOpenBadTable;
  t.bufferedRecord = 1;
  t.filePosition += t.header.recordLength;
  return result;
}

void FlushHeader(DbfTable& t) {
  if (t.file == kNoFile || t.headerChanged == 0) return;
  ClassifyFields(t);
  uint8_t image[kHeaderSize];
  EncodeHeader(t.header, image);
  if (WriteAllAt(t.file, 0, image, kHeaderSize)) {
    t.headerChanged = 0;
    t.storedCount = t.header.recordCount;
  } else {
    // Part of the image may have reached the file.
    t.headerChanged |= kHeaderImageChanged;
  }
}

void CloseTable(DbfTable& t) {
  if (t.file != kNoFile) {
    FlushHeader(t);
    PlatFileClose(t.file);
  }
  if (t.memoFile != kNoFile) PlatFileClose(t.memoFile);
  EngineFree(t.memoPath);
  FreeFields(t.firstField);
  EngineFree(t.recordBuffer);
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
  return kRecordOk;
}

int WriteRecord(DbfTable& t) {
  if (t.bufferedRecord == 0) return kRecordNone;
  uint64_t start = static_cast<uint64_t>(t.filePosition - t.header.recordLength);
  if (!WriteAllAt(t.file, start, t.recordBuffer, t.header.recordLength)) {
    // The buffer holds values the file does not: the next ReadRecord of this
    // record must read it again rather than hand them on to another write.
    t.bufferedRecord = 0;
    return kRecordIoError;
  }
  return kRecordOk;
}

int AppendRecord(DbfTable& t) {
  if (t.header.recordCount == UINT32_MAX) return kRecordIoError;
  int64_t start = t.header.headerLength + static_cast<int64_t>(t.header.recordCount) * t.header.recordLength;
  uint64_t length = 0;
  const bool lengthKnown = FileLength(t.file, &length);
  if (!WriteAllAt(t.file, static_cast<uint64_t>(start), t.recordBuffer, t.header.recordLength)) {
    // The buffer holds the unwritten record, not the one bufferedRecord named.
    t.bufferedRecord = 0;
    // Part of a record that a write cut short goes again: the file keeps
    // the length it had.
    uint64_t now = 0;
    if (lengthKnown && FileLength(t.file, &now) && now > length) PlatFileSetSize(t.file, static_cast<int64_t>(length));
    return kRecordIoError;
  }
  t.filePosition = start + t.header.recordLength;
  ++t.header.recordCount;
  t.headerChanged |= kHeaderCountChanged;
  t.bufferedRecord = t.header.recordCount;
  return kRecordOk;
}

int AppendRecordAndCount(DbfTable& t) {
  const uint32_t count = t.header.recordCount;
  const int appended = AppendRecord(t);
  if (appended != kRecordOk) return appended;
  FlushHeader(t);
  if (t.headerChanged == 0) return kRecordOk;
  TruncateRecords(t, count);
  return kRecordIoError;
}

int TruncateRecords(DbfTable& t, uint32_t count) {
  if (count > t.header.recordCount) return kRecordNone;
  if (count != t.storedCount) t.headerChanged |= kHeaderCountChanged;
  else t.headerChanged &= static_cast<uint16_t>(~kHeaderCountChanged);
  t.header.recordCount = count;
  if (t.bufferedRecord > count) t.bufferedRecord = 0;
  const int64_t end = t.header.headerLength + static_cast<int64_t>(count) * t.header.recordLength;
  t.filePosition = end;
  return PlatFileSetSize(t.file, end) ? kRecordOk : kRecordIoError;
}

void ForgetReads(DbfTable& t) {
  if (t.file == kNoFile) return;
  PlatFileRefresh(t.file);
  t.bufferedRecord = 0;
}

bool RefreshTable(DbfTable& t) {
  if (t.file == kNoFile || t.header.recordLength == 0) return false;
  ForgetReads(t);
  int64_t size = 0;
  if (!PlatFileSize(t.file, &size)) return false;
  const uint64_t complete =
      size > t.header.headerLength ? (static_cast<uint64_t>(size) - t.header.headerLength) / t.header.recordLength : 0;
  uint32_t count = t.header.recordCount;
  if (t.headerChanged == 0 && complete != count) {
    uint8_t stored[4];
    if (ReadAllAt(t.file, 4, stored, sizeof stored)) count = t.storedCount = GetLe32(stored);
  }
  if (count > complete) count = static_cast<uint32_t>(complete);
  if (count == t.header.recordCount) return false;
  t.header.recordCount = count;
  return true;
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
