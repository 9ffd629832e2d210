// The layout decision and the standard descriptor image. The sample is one
// read of whole records from the first record on, never more than
// kLayoutSampleRecords records or kLayoutSampleBytes bytes; a file that ends
// early gives a smaller sample, never an error.
#include "engine/table_layout.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/checked_io.h"
#include "engine/engine_heap.h"

namespace {

constexpr uint8_t kNullFlagsMark = kFieldSystem | kFieldBinary;  // 0x05
constexpr uint32_t kDbase7Start = 68;     // 32-byte header and the language driver area
constexpr uint32_t kDbase7Descriptor = 48;

// The standard reading's length of a field decoded in the system's reading.
uint32_t StandardLength(const FieldDesc& f) {
  return f.type == 'C' ? f.length : static_cast<uint32_t>(f.length & 0xFF);
}

uint32_t SumLengths(const DbfTable& t, bool standard) {
  uint32_t sum = 0;
  for (const FieldDesc* f = t.firstField; f != nullptr; f = f->next) sum += standard ? StandardLength(*f) : f->length;
  return sum;
}

// A _NullFlags descriptor written in the standard layout: 0x05 at byte 18
// (the system reading's decimals) and not at byte 19 (its flags).
bool StandardNullFlagsSeen(const DbfTable& t) {
  for (const FieldDesc* f = t.firstField; f != nullptr; f = f->next)
    if (f->type == '0' && f->decimals == kNullFlagsMark && f->fieldFlags != kNullFlagsMark) return true;
  return false;
}

// M of length 10 and N of length 8: binary numbers in the system's layout,
// ASCII digits in the standard one, so their bytes tell the layouts apart.
bool IsDigitsEvidence(const FieldDesc& f) {
  return (f.type == 'M' && f.length == 10) || (f.type == 'N' && f.length == 8);
}

bool IsDigitOrBlank(uint8_t c) { return c == ' ' || (c >= '0' && c <= '9'); }

bool AsciiNumber(const uint8_t* p, uint32_t n, bool signs) {
  for (uint32_t i = 0; i < n; ++i)
    if (!IsDigitOrBlank(p[i]) && !(signs && (p[i] == '-' || p[i] == '.'))) return false;
  return true;
}

// What the sample says, in the system reading's offsets.
struct SampleEvidence {
  uint32_t cValues = 0;       // C values seen
  uint32_t cOverflowing = 0;  // of them, count bytes beyond the field
  uint32_t digitFields = 0;   // M10 and N8 fields of the table
  bool digitsEverywhere = true;
  uint32_t liveRecords = 0;
};

void LookAtRecord(const DbfTable& t, const uint8_t* record, SampleEvidence* e) {
  ++e->liveRecords;
  for (const FieldDesc* f = t.firstField; f != nullptr; f = f->next) {
    const uint8_t* p = record + f->offset;
    if (f->type == 'C' && f->length >= 2) {
      ++e->cValues;
      if (GetBe16(p) > f->length - 2u) ++e->cOverflowing;
    } else if (IsDigitsEvidence(*f)) {
      if (!AsciiNumber(p, f->length, f->type == 'N')) e->digitsEverywhere = false;
    }
  }
}

// Reads the sample and answers whether it shows the standard layout; false
// also when it cannot be read or holds no live record.
bool SampleShowsStandard(const DbfTable& t, int* code) {
  const uint32_t length = t.header.recordLength;
  uint32_t records = kLayoutSampleBytes / length;
  if (records > kLayoutSampleRecords) records = kLayoutSampleRecords;
  if (records > t.header.recordCount) records = t.header.recordCount;
  if (records == 0) return false;
  auto* sample = static_cast<uint8_t*>(EngineAlloc(records * length));
  if (sample == nullptr) {
    *code = kOpenNoMemory;
    return false;
  }
  uint32_t done = 0;
  if (!ReadAt(t.file, t.header.headerLength, sample, records * length, &done)) done = 0;
  SampleEvidence e;
  for (const FieldDesc* f = t.firstField; f != nullptr; f = f->next)
    if (IsDigitsEvidence(*f)) ++e.digitFields;
  for (uint32_t r = 0; r < done / length; ++r) {
    const uint8_t* record = sample + r * length;
    if (record[0] != '*') LookAtRecord(t, record, &e);
  }
  EngineFree(sample);
  if (e.liveRecords == 0) return false;
  if (e.cValues > 0 && e.cOverflowing * 2 > e.cValues) return true;
  return e.digitFields > 0 && e.digitsEverywhere;
}

void AssignOffsets(DbfTable& t) {
  uint32_t running = 1;
  for (FieldDesc* f = t.firstField; f != nullptr; f = f->next) {
    f->offset = running;
    running += f->length;
  }
}

}  // namespace

void ReadAsStandard(FieldDesc* f) {
  const uint8_t low = static_cast<uint8_t>(f->length);
  const uint8_t high = static_cast<uint8_t>(f->length >> 8);
  const uint8_t byte18 = f->decimals;
  const uint8_t byte19 = f->fieldFlags;
  f->length = f->type == 'C' ? static_cast<uint16_t>(low | high << 8) : low;
  f->decimals = f->type == 'C' ? 0 : high;
  f->fieldFlags = byte18;
  f->standardKept = byte19;
}

void ReadAsSystem(FieldDesc* f) {
  const uint8_t low = static_cast<uint8_t>(f->length);
  const uint8_t high = f->type == 'C' ? static_cast<uint8_t>(f->length >> 8) : f->decimals;
  const uint8_t byte18 = f->fieldFlags;
  f->length = static_cast<uint16_t>(low | high << 8);
  f->decimals = byte18;
  f->fieldFlags = f->standardKept;
  f->standardKept = 0;
}

void EncodeFieldImage(const DbfTable& t, const FieldDesc& f, uint8_t bytes[kDescriptorSize]) {
  EncodeDescriptor(f, bytes);
  if (t.layout != kLayoutStandard) return;
  bytes[16] = static_cast<uint8_t>(f.length);
  bytes[17] = f.type == 'C' ? static_cast<uint8_t>(f.length >> 8) : f.decimals;
  bytes[18] = f.fieldFlags;
  bytes[19] = f.standardKept;
}

int SettleLayout(DbfTable& t, uint8_t choice, uint32_t* fieldBytes) {
  const uint32_t record = t.header.recordLength;
  const uint32_t systemSum = SumLengths(t, false);
  const uint32_t standardSum = SumLengths(t, true);
  const bool systemFits = systemSum + 1 <= record;
  const bool standardFits = standardSum + 1 == record;

  bool standard;
  int code = 0;
  if (choice == kLayoutForceSystem) {
    if (!systemFits) return kOpenNoLayout;
    standard = false;
  } else if (choice == kLayoutForceStandard) {
    if (!standardFits) return kOpenNoLayout;
    standard = true;
  } else if (!standardFits) {
    if (!systemFits) return kOpenNoLayout;
    standard = false;
  } else if (!systemFits) {
    standard = true;
  } else {
    standard = StandardNullFlagsSeen(t) || SampleShowsStandard(t, &code);
    if (code != 0) return code;
  }

  t.layout = standard ? kLayoutStandard : kLayoutSystem;
  if (standard) {
    for (FieldDesc* f = t.firstField; f != nullptr; f = f->next) ReadAsStandard(f);
    AssignOffsets(t);
  }
  *fieldBytes = standard ? standardSum : systemSum;
  return 0;
}

int RelayTable(DbfTable& t, uint8_t choice) {
  if (t.file == kNoFile || choice == kLayoutAuto) return 0;
  if ((choice == kLayoutForceStandard) == (t.layout == kLayoutStandard)) return 0;
  const uint8_t before = t.layout;
  if (before == kLayoutStandard) {
    for (FieldDesc* f = t.firstField; f != nullptr; f = f->next) ReadAsSystem(f);
    AssignOffsets(t);
  }
  uint32_t fieldBytes = 0;
  if (SettleLayout(t, choice, &fieldBytes) != 0) {
    // The other reading does not fit: the table stays as it opened.
    uint8_t back = before == kLayoutStandard ? kLayoutForceStandard : kLayoutForceSystem;
    SettleLayout(t, back, &fieldBytes);
    return kOpenBadTable;
  }
  for (FieldDesc* f = t.firstField; f != nullptr; f = f->next) f->nullMask = f->nullByte = f->varMask = f->varByte = 0;
  FindNullFlags(t);
  ClassifyFields(t);
  return 0;
}

bool IsDbase7Table(const DbfTable& t) {
  const uint32_t headerLength = t.header.headerLength;
  if ((t.header.version & 0x07) != 4 || headerLength <= kDbase7Start) return false;
  auto* area = static_cast<uint8_t*>(EngineAlloc(headerLength));
  if (area == nullptr) return false;
  uint32_t done = 0;
  bool found = false;
  uint32_t sum = 0;
  if (ReadAt(t.file, 0, area, headerLength, &done)) {
    for (uint32_t slot = kDbase7Start; slot < done; slot += kDbase7Descriptor) {
      if (area[slot] == kHeaderTerminator) {
        found = true;
        break;
      }
      if (slot + kDbase7Descriptor > done) break;
      sum += area[slot + 33];  // the length byte after the 32-byte name and the type
    }
  }
  EngineFree(area);
  return found && sum + 1 == t.header.recordLength;
}

bool IsVisualFoxPro(uint8_t version) { return version >= 0x30 && version <= 0x32; }

int MarkedCodePage(const DbfHeader& h, int ansiCodePage) {
  return PlatCodePageOfMark(h.reservedEnd[0], ansiCodePage);
}
