// Creating tables. The record and header lengths are summed in 32 bits and a
// field list that does not fit the 16-bit header fields is refused before
// anything is written.
#include "engine/table_create.h"

#include <cstring>

#include "engine/checked_io.h"
#include "engine/engine_heap.h"
#include "engine/table_layout.h"

namespace {

constexpr uint16_t kFoxTailLength = 264;  // terminator and a 263-byte back-link area
constexpr uint8_t kTableHasMemo = 0x02;    // table flags of a standard Visual FoxPro table

// Walks to the end on each call, as the table keeps no pointer to its last field. The list order
// is the record order: CreateTable gives out offsets and writes descriptors by following next.
void AppendField(DbfTable& table, FieldDesc* node) {
  FieldDesc* last = table.firstField;
  while (last != nullptr && last->next != nullptr) last = last->next;
  node->prev = last;
  if (last != nullptr) last->next = node;
  else table.firstField = node;
  ++table.fieldCount;
}

// The node is value-initialised before use, so the links and whatever a caller leaves unset do not
// hold leftover heap bytes. Answers null when the allocation fails.
FieldDesc* NewField() {
  auto* node = static_cast<FieldDesc*>(EngineAlloc(sizeof(FieldDesc)));
  if (node != nullptr) *node = FieldDesc{};
  return node;
}

}  // namespace

bool AddFieldCopy(DbfTable& table, const FieldDesc& source, const char* newName) {
  FieldDesc* node = NewField();
  if (node == nullptr) return false;
  const char* name = newName != nullptr ? newName : source.name;
  for (size_t i = 0; i < sizeof node->name - 1 && name[i] != '\0'; ++i) node->name[i] = name[i];
  node->type = source.type;
  node->length = source.length;
  node->decimals = source.decimals;
  node->fieldFlags = source.fieldFlags;
  std::memcpy(node->kept, source.kept, sizeof node->kept);
  node->standardKept = source.standardKept;
  node->form = DecideFieldForm(table.layout, table.header.version, *node);
  AppendField(table, node);
  return true;
}

uint16_t AddNullFlagsField(DbfTable& table) {
  if (table.firstField == nullptr) return 0;
  uint32_t bits = AssignFlagBits(table.firstField);
  if (bits == 0) return 0;
  FieldDesc* node = NewField();
  if (node == nullptr) return 0;
  std::memcpy(node->name, "_NullFlags", 11);
  node->type = '0';
  node->length = static_cast<uint16_t>((bits + 7) / 8);
  node->fieldFlags = kFieldSystem | kFieldBinary;
  node->form = DecideFieldForm(table.layout, table.header.version, *node);
  AppendField(table, node);
  return node->length;
}

int CreateTable(DbfTable& t, const char* path, uint8_t version, const DbfTable* model) {
  if (t.file != kNoFile) return kCreateAlreadyOpen;
  // A standard model makes a standard table; the caller may also ask for it.
  if (model != nullptr && model->layout == kLayoutStandard) t.layout = kLayoutStandard;
  const bool standard = t.layout == kLayoutStandard;
  DbfHeader& h = t.header;
  h.version = version;
  // The layout and version are final now, and the caller may have changed
  // types and lengths after adding the fields.
  ClassifyFields(t);
  h.recordCount = 0;
  h.tableFlags = 0;
  PlatSystemTime now;
  PlatUtcNow(&now);
  h.updateYear = static_cast<uint8_t>(now.year - 1900);
  h.updateMonth = static_cast<uint8_t>(now.month);
  h.updateDay = static_cast<uint8_t>(now.day);

  uint32_t recordLength = 1;
  uint32_t headerLength = kHeaderSize;
  const FieldDesc* nullFlagsField = nullptr;
  bool memoFields = false;
  for (FieldDesc* f = t.firstField; f != nullptr; f = f->next) {
    // The standard descriptor holds one length byte, two for C only.
    if (standard && f->type != 'C' && f->length > 0xFF) return kCreateBadFields;
    memoFields = memoFields || f->type == 'M' || f->type == 'G';
    f->offset = recordLength;
    if (IsNullFlagsField(*f)) nullFlagsField = f;  // the last one, as OpenTable finds it
    recordLength += f->length;
    headerLength += kDescriptorSize;
  }
  if (recordLength == 1) return kCreateBadFields;
  uint32_t tailLength = model != nullptr ? model->tailLength : (version & 0x30) == 0x30 ? kFoxTailLength : 1;
  if (tailLength == 0) tailLength = 1;
  headerLength += tailLength;
  if (recordLength > UINT16_MAX || headerLength > UINT16_MAX) return kCreateBadFields;
  h.recordLength = static_cast<uint16_t>(recordLength);
  h.headerLength = static_cast<uint16_t>(headerLength);
  t.tailLength = static_cast<uint16_t>(tailLength);

  uint32_t tailOffset = 0;
  uint32_t size = RecordBlockLayout(recordLength - 1, recordLength, tailLength, &tailOffset);
  t.recordBuffer = static_cast<uint8_t*>(EngineAlloc(size));
  if (t.recordBuffer == nullptr) return kCreateNoMemory;
  t.headerTail = t.recordBuffer + tailOffset;
  if (!AllocateWriteImages(t)) return kCreateNoMemory;
  t.createdHere = 1;
  // A Visual FoxPro reader opens the memo file only when byte 28 says so.
  if (standard && IsVisualFoxPro(version) && memoFields) h.tableFlags = kTableHasMemo;
  if (model != nullptr) {
    std::memcpy(h.reserved, model->header.reserved, sizeof h.reserved);
    if (standard) h.reservedEnd[0] = model->header.reservedEnd[0];  // the code page mark
    if (model->headerTail != nullptr) std::memcpy(t.headerTail, model->headerTail, model->tailLength);
  }
  t.headerTail[0] = kHeaderTerminator;
  if (nullFlagsField != nullptr) t.nullFlags = t.recordBuffer + nullFlagsField->offset;

  t.file = PlatFileOpen(path, kFileWrite | kShareRead | kCreateAlways | kRandomAccess);
  if (t.file == kNoFile) return kCreateWriteError;
  uint8_t image[kHeaderSize];
  EncodeHeader(h, image);
  bool ok = WriteAllAt(t.file, 0, image, kHeaderSize);
  uint64_t at = kHeaderSize;
  for (const FieldDesc* f = t.firstField; ok && f != nullptr; f = f->next, at += kDescriptorSize) {
    EncodeFieldImage(t, *f, image);
    ok = WriteAllAt(t.file, at, image, kDescriptorSize);
  }
  // An empty table ends with its end byte, as the appends keep it.
  static constexpr uint8_t kEndByte = 0x1A;
  if (!ok || !WriteAllAt(t.file, at, t.headerTail, t.tailLength) ||
      !WriteAllAt(t.file, at + t.tailLength, &kEndByte, 1)) {
    PlatFileClose(t.file);
    t.file = kNoFile;
    return kCreateWriteError;
  }
  t.recordBuffer[0] = ' ';
  t.filePosition = h.headerLength;
  t.bufferedRecord = 0;
  return kCreateDone;
}
