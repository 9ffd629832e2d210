// The counter lives in the standard reading's spare bytes: byte 19 is the
// descriptor's standardKept, bytes 20-23 are kept[0..3]. A step of 0 would
// hand every record the same value; it counts as 1.
#include "engine/autoincrement.h"

#include "engine/checked_io.h"
#include "engine/field_values.h"

namespace {

constexpr uint32_t kCounterOffset = 19;  // within the descriptor
constexpr uint32_t kCounterBytes = 5;    // the value and the step

uint32_t NextValue(const FieldDesc& f) {
  return f.standardKept | uint32_t{f.kept[0]} << 8 | uint32_t{f.kept[1]} << 16 | uint32_t{f.kept[2]} << 24;
}

void SetNextValue(FieldDesc& f, uint32_t value) {
  f.standardKept = static_cast<uint8_t>(value);
  f.kept[0] = static_cast<uint8_t>(value >> 8);
  f.kept[1] = static_cast<uint8_t>(value >> 16);
  f.kept[2] = static_cast<uint8_t>(value >> 24);
}

uint64_t CounterAt(uint32_t index) { return kHeaderSize + uint64_t{index} * kDescriptorSize + kCounterOffset; }

// Reads the counter of the field at index from the file into the field.
bool ReadCounter(const DbfTable& t, FieldDesc& f, uint32_t index) {
  uint8_t bytes[kCounterBytes];
  if (!ReadAllAt(t.file, CounterAt(index), bytes, kCounterBytes)) return false;
  f.standardKept = bytes[0];
  for (uint32_t i = 0; i < 4; ++i) f.kept[i] = bytes[1 + i];
  return true;
}

}  // namespace

bool IsAutoIncrement(const DbfTable& t, const FieldDesc& f) {
  return t.layout == kLayoutStandard && f.type == 'I' && (f.fieldFlags & kAutoIncrementFlags) == kAutoIncrementFlags;
}

bool IsFieldWritable(const DbfTable& t, const FieldDesc& f) { return IsKnownType(f.type) && !IsAutoIncrement(t, f); }

bool HasAutoIncrement(const DbfTable& t) {
  for (const FieldDesc* f = t.firstField; f != nullptr; f = f->next)
    if (IsAutoIncrement(t, *f)) return true;
  return false;
}

bool TakeAutoIncrements(DbfTable& t) {
  uint32_t index = 0;
  for (FieldDesc* f = t.firstField; f != nullptr; f = f->next, ++index) {
    if (!IsAutoIncrement(t, *f)) continue;
    if (!t.createdHere && !ReadCounter(t, *f, index)) return false;
  }
  for (FieldDesc* f = t.firstField; f != nullptr; f = f->next) {
    if (!IsAutoIncrement(t, *f)) continue;
    const uint32_t value = NextValue(*f);
    uint8_t* bytes = t.recordBuffer + f->offset;
    for (uint32_t i = 0; i < 4 && i < f->length; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    SetNextValue(*f, value + (f->kept[3] != 0 ? f->kept[3] : 1u));
  }
  return true;
}

bool WriteAutoIncrements(DbfTable& t) {
  uint32_t index = 0;
  for (FieldDesc* f = t.firstField; f != nullptr; f = f->next, ++index) {
    if (!IsAutoIncrement(t, *f)) continue;
    const uint8_t bytes[4] = {f->standardKept, f->kept[0], f->kept[1], f->kept[2]};
    if (!WriteAllAt(t.file, CounterAt(index), bytes, sizeof bytes)) return false;
  }
  return true;
}

void RefreshAutoIncrements(DbfTable& t) {
  uint32_t index = 0;
  for (FieldDesc* f = t.firstField; f != nullptr; f = f->next, ++index)
    if (IsAutoIncrement(t, *f)) ReadCounter(t, *f, index);
}
