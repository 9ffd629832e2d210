// The shared part of the writing-command fuzz targets (written_tables.h).
#include "written_tables.h"

#include <cstdio>
#include <cstring>

#include "engine/byte_order.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine/table_create.h"

namespace {

// Texts a sound table's fields take: numbers, dates, logicals, times and
// plain text, so that every type finds some it holds.
const char* const kTexts[] = {"12",       "-3.5",           "20240229", "T",       "Ann Lee",
                              "",         "1999-12-31 23:59:58", "0",   "F",       "x;y<&>",
                              "99999999", "19700101",       "?",        "  lead",  "7.25"};
constexpr uint32_t kTextCount = sizeof kTexts / sizeof kTexts[0];

}  // namespace

bool SplitInput(const uint8_t* data, size_t size, size_t headLength, HostileInput* input) {
  if (size < 3 + headLength) return false;
  input->control = data[0];
  input->head = data + 1;
  const uint8_t* length = data + 1 + headLength;
  const uint8_t* table = length + 2;
  const size_t left = size - 3 - headLength;
  size_t tableLength = length[0] | static_cast<size_t>(length[1]) << 8;
  if (tableLength > left) tableLength = left;
  input->table.assign(table, table + tableLength);
  input->memo.assign(table + tableLength, data + size);
  return true;
}

void PutHostile(MemoryVolume& volume, const std::string& name, const HostileInput& input) {
  volume.SetCapacity(1u << 20);
  volume.Put(name + ".dbf", input.table);
  volume.Put(name + ".DBT", input.memo);
  volume.Put(name + ".FPT", input.memo);
}

EngineRun::EngineRun() : heap(PlatHeapCreate(0x20000)) { SetEngineHeap(heap); }

EngineRun::~EngineRun() {
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
}

std::vector<SoundField> StandardFields() {
  return {{"NAME", 'C', 24, 0}, {"JOINED", 'D', 8, 0}, {"BALANCE", 'N', 12, 2}, {"NOTE", 'M', 10, 0},
          {"N", 'N', 6, 2},     {"BIG", 'N', 8, 0},    {"L", 'L', 1, 0},        {"A", 'C', 5, 0},
          {"F", 'F', 9, 3}};
}

std::vector<SoundField> SystemFields() {
  return {{"NAME", 'C', 8, 0}, {"N", 'N', 6, 2}, {"BIG", 'N', 8, 0}, {"D", 'D', 8, 0}, {"L", 'L', 1, 0},
          {"M", 'M', 4, 0},    {"T", 'T', 8, 0}, {"I", 'I', 4, 0},   {"B", 'B', 8, 0}, {"Y", 'Y', 8, 0},
          {"V", 'V', 6, 0},    {"NOTE", 'M', 4, 0}};
}

bool MakeSoundTable(const std::string& path, const SoundTable& spec) {
  DbfTable t{};
  t.layout = spec.layout;
  bool ok = true;
  if (spec.fieldsOf) {
    for (const FieldDesc* f = spec.fieldsOf->firstField; f && ok; f = f->next)
      if (!IsNullFlagsField(*f)) ok = AddFieldCopy(t, *f, nullptr);
  } else {
    for (const SoundField& s : spec.fields) {
      FieldDesc f;
      std::snprintf(f.name, sizeof f.name, "%s", s.name);
      f.type = static_cast<uint8_t>(s.type);
      f.length = s.length;
      f.decimals = s.decimals;
      ok = ok && AddFieldCopy(t, f, nullptr);
    }
  }
  if (ok) AddNullFlagsField(t);
  ok = ok && CreateTable(t, path.c_str(), spec.version, spec.model) == kCreateDone;
  bool memoFields = false;
  for (const FieldDesc* f = t.firstField; ok && f; f = f->next) memoFields = memoFields || IsMemoForm(f->form);
  const int kind = MemoKindOfVersion(spec.version);
  if (ok && memoFields && kind >= 0) {
    char name[kMemoNameSize];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    std::strcpy(name + MemoFileName(name, nullptr), kind == kMemoFoxPro ? ".FPT" : ".DBT");
    ok = CreateMemoFile(t, name, static_cast<uint16_t>(kind), kind == kMemoFoxPro ? 64 : 512) == kMemoDone;
  }
  for (uint32_t n = 1; ok && n <= spec.records; ++n) {
    BlankRecord(t);
    t.recordBuffer[0] = n % 3 == 0 ? kFlagDeleted : kFlagLive;
    uint32_t i = 0;
    for (FieldDesc* f = t.firstField; f; f = f->next, ++i) {
      t.currentField = f;
      if (!IsMemoForm(f->form) && !IsNullFlagsField(*f)) SetFieldText(t, kTexts[(spec.seed + n * 7 + i) % kTextCount]);
    }
    ok = AppendRecord(t) == kRecordOk;
    i = 0;
    for (FieldDesc* f = t.firstField; ok && f; f = f->next, ++i) {
      if (!IsMemoForm(f->form) || t.memoFile == kNoFile || (n + i) % 2 == 0) continue;
      t.currentField = f;
      const char* text = kTexts[(spec.seed + n + i) % kTextCount];
      ok = StoreMemo(t, reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(std::strlen(text))) == kMemoDone;
    }
  }
  t.headerChanged |= kHeaderCountChanged;
  const uint8_t layout = t.layout;
  CloseTable(t);
  // The layout is read from the fields and values (table_layout.h): fields
  // copied from a hostile table may leave a table that reads in the other
  // one, which is no sound table.
  DbfTable again{};
  ok = ok && !OpenFailed(OpenTable(again, path.c_str(), 1)) && again.layout == layout;
  CloseTable(again);
  return ok;
}

SoundTable MakeChosenTable(const std::string& path, uint8_t control, const DbfTable* like, uint32_t records) {
  static constexpr uint8_t kCopyVersions[4] = {0x30, 0x03, 0x8B, 0xF5};
  static constexpr uint8_t kStandardVersions[4] = {0x03, 0x83, 0x8B, 0xF5};
  SoundTable spec;
  spec.records = records;
  spec.seed = control;
  const int fields = control & 3;
  const int version = (control >> 2) & 3;
  if (fields < 2 && like) {
    spec.fieldsOf = like;
    spec.version = fields == 0 ? like->header.version : kCopyVersions[version];
    spec.layout = fields == 0 ? like->layout : uint8_t{kLayoutStandard};
    if (fields == 0) spec.model = like;
    if (MakeSoundTable(path, spec)) return spec;
  }
  spec.fieldsOf = nullptr;
  spec.model = nullptr;
  const bool system = fields == 3;
  spec.version = system ? 0x30 : kStandardVersions[version];
  spec.layout = system ? kLayoutSystem : kLayoutStandard;
  spec.fields = system ? SystemFields() : StandardFields();
  Require(MakeSoundTable(path, spec));
  return spec;
}

bool OpenHostile(DbfTable& table, const std::string& path, uint8_t readOnly) {
  const int code = OpenTable(table, path.c_str(), readOnly);
  if (OpenFailed(code) || (readOnly == 0 && code != kOpenReadWrite)) {
    CloseTable(table);
    return false;
  }
  OpenMemo(table, path.c_str(), nullptr);
  return true;
}

bool PutCase(HostileCase& c, const uint8_t* data, size_t size, size_t headLength, const std::string& name) {
  if (!SplitInput(data, size, headLength, &c.input)) return false;
  PutHostile(c.volume, name, c.input);
  return true;
}

bool OpenCase(HostileCase& c, const uint8_t* data, size_t size, size_t headLength, const std::string& name,
              uint8_t readOnly) {
  if (!PutCase(c, data, size, headLength, name) || !OpenHostile(c.table, name + ".dbf", readOnly)) return false;
  c.memoPath = c.table.memoPath ? c.table.memoPath : "";
  c.tableBytes = c.volume.Contents(name + ".dbf");
  c.memoBytes = c.volume.Contents(c.memoPath);
  c.layout = ChoiceOf(c.table);
  return true;
}

ReadBackRules InPlaceRules(uint8_t layout) {
  ReadBackRules rules;
  rules.soundFlagsFrom = 0;
  rules.countIsFile = false;
  rules.countHeld = false;
  rules.layout = layout;
  return rules;
}

HeaderNumbers NumbersOf(const MemoryVolume::Bytes& table) {
  HeaderNumbers n;
  if (table.size() < kHeaderSize) return n;
  n.count = GetLe32(table.data() + 4);
  n.headerLength = GetLe16(table.data() + 8);
  n.recordLength = GetLe16(table.data() + 10);
  return n;
}

ReadBackCounts ReadBack(MemoryVolume& volume, const std::string& path, const ReadBackRules& rules) {
  const MemoryVolume::Bytes bytes = volume.Contents(path);
  const HeaderNumbers numbers = NumbersOf(bytes);
  Require(numbers.recordLength != 0);
  const uint64_t end = numbers.headerLength + uint64_t{numbers.count} * numbers.recordLength;
  // The header never counts a record the file does not hold; a file the
  // command made itself ends right after its last record (or its end byte).
  if (rules.countHeld || rules.countIsFile) Require(bytes.size() >= end);
  if (rules.countIsFile) Require(bytes.size() == end || (bytes.size() == end + 1 && bytes[end] == 0x1A));

  DbfTable t{};
  Require(!OpenFailed(OpenTableAs(t, path.c_str(), 1, rules.layout)));
  if (rules.countHeld) Require(t.header.recordCount == numbers.count && t.claimedCount == 0);
  OpenMemo(t, path.c_str(), nullptr);
  const std::string out = path + ".readback";
  char text[kFieldTextSize];
  ReadBackCounts counts;
  counts.records = t.header.recordCount;
  for (uint32_t n = 1; n <= t.header.recordCount; ++n) {
    Require(ReadRecord(t, n) == kRecordOk);
    const uint8_t flag = t.recordBuffer[0];
    if (rules.soundFlagsFrom != 0 && n >= rules.soundFlagsFrom) Require(flag == kFlagLive || flag == kFlagDeleted);
    if (n >= rules.soundFlagsFrom && flag == kFlagDeleted) ++counts.deleted;
    if (rules.noDeleted) Require(flag != kFlagDeleted);
    for (t.currentField = t.firstField; t.currentField; t.currentField = t.currentField->next) {
      Require(FieldText(t, text, true) == std::strlen(text));
      if (!IsMemoForm(t.currentField->form) || rules.memosFrom == 0 || n < rules.memosFrom) continue;
      // A memo field without a memo file holds no memo.
      if (t.memoFile == kNoFile) {
        Require(MemoBlockNumber(t) == 0);
        continue;
      }
      const int code = ExportMemo(t, out.c_str(), nullptr);
      Require(code == kMemoDone || code == kMemoNoBlock);
      PlatFileDelete(out.c_str());
    }
  }
  CloseTable(t);
  return counts;
}

std::vector<std::string> OtherFiles(const MemoryVolume& volume, const std::vector<std::string>& kept) {
  std::vector<std::string> others;
  for (const auto& [name, bytes] : volume.Now()) {
    bool known = false;
    for (const std::string& k : kept) known = known || k == name;
    if (!known) others.push_back(name);
  }
  return others;
}
