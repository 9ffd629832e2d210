// Fixture bytes for tables and memo files.
#include "table_bytes.h"

#include <cstring>

#include "platform/platform.h"

namespace {

void PutLe(Bytes& b, size_t at, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutBe(Bytes& b, size_t at, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * (width - 1 - i)));
}

}  // namespace

FieldSpec NullFlagsSpec(uint16_t length) { return {"_NullFlags", '0', length, 0, 0x05}; }

uint16_t ComputedRecordLength(const TableSpec& spec) {
  uint32_t length = 1;
  for (const auto& f : spec.fields) length += f.length;
  return static_cast<uint16_t>(length);
}

uint16_t ComputedHeaderLength(const TableSpec& spec) {
  return static_cast<uint16_t>(32 + 32 * spec.fields.size() + spec.tail.size());
}

Bytes TableBytes(const TableSpec& spec) {
  Bytes b(32 + 32 * spec.fields.size(), 0);
  b[0] = spec.version;
  b[1] = spec.updateYear;
  b[2] = spec.updateMonth;
  b[3] = spec.updateDay;
  PutLe(b, 4, spec.recordCount.value_or(static_cast<uint32_t>(spec.records.size())), 4);
  PutLe(b, 8, spec.headerLength.value_or(ComputedHeaderLength(spec)), 2);
  PutLe(b, 10, spec.recordLength.value_or(ComputedRecordLength(spec)), 2);
  std::memcpy(&b[12], spec.reserved, 16);
  b[28] = spec.tableFlags;
  b[29] = spec.codePageMark;
  uint32_t offset = 1;
  for (size_t i = 0; i < spec.fields.size(); ++i) {
    const FieldSpec& f = spec.fields[i];
    size_t at = 32 + 32 * i;
    std::memcpy(&b[at], f.name.data(), f.name.size() < 11 ? f.name.size() : 11);
    b[at + 11] = static_cast<uint8_t>(f.type);
    PutLe(b, at + 12, offset, 4);
    if (spec.standard) {
      b[at + 16] = static_cast<uint8_t>(f.length);
      b[at + 17] = f.type == 'C' ? static_cast<uint8_t>(f.length >> 8) : f.decimals;
      b[at + 18] = f.flags;
    } else {
      PutLe(b, at + 16, f.length, 2);
      b[at + 18] = f.decimals;
      b[at + 19] = f.flags;
    }
    offset += f.length;
  }
  b.insert(b.end(), spec.tail.begin(), spec.tail.end());
  for (const auto& r : spec.records) b.insert(b.end(), r.begin(), r.end());
  return b;
}

RecordBytes& RecordBytes::Text(std::string_view text, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) bytes_.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
  return *this;
}

RecordBytes& RecordBytes::CText(std::string_view text, uint16_t length) {
  size_t n = text.size() < length - 2u ? text.size() : length - 2u;
  bytes_.push_back(static_cast<uint8_t>(n >> 8));
  bytes_.push_back(static_cast<uint8_t>(n));
  return Text(text.substr(0, n), static_cast<uint16_t>(length - 2));
}

RecordBytes& RecordBytes::F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return Le(bits, 8);
}

RecordBytes& RecordBytes::Le(uint64_t v, int width) {
  size_t at = bytes_.size();
  bytes_.resize(at + width);
  PutLe(bytes_, at, v, width);
  return *this;
}

MemoBytes::MemoBytes(int kind, uint16_t blockSize)
    : kind_(kind), blockSize_(kind == 0 ? 512 : blockSize), bytes_(512, 0) {
  if (kind_ == 1) PutLe(bytes_, 20, blockSize_, 2);
  if (kind_ == 2) PutBe(bytes_, 6, blockSize_, 2);
  SetNextFree(static_cast<uint32_t>((512 + blockSize_ - 1) / blockSize_));
}

void MemoBytes::SetNextFree(uint32_t block) {
  if (kind_ == 2) PutBe(bytes_, 0, block, 4);
  else PutLe(bytes_, 0, block, 4);
}

uint32_t MemoBytes::AddRaw(const Bytes& memo) {
  size_t start = (bytes_.size() + blockSize_ - 1) / blockSize_ * blockSize_;
  bytes_.resize(start, 0);
  bytes_.insert(bytes_.end(), memo.begin(), memo.end());
  bytes_.resize((bytes_.size() + blockSize_ - 1) / blockSize_ * blockSize_, 0);
  SetNextFree(static_cast<uint32_t>(bytes_.size() / blockSize_));
  return static_cast<uint32_t>(start / blockSize_);
}

uint32_t MemoBytes::Add(std::string_view text) {
  Bytes memo;
  if (kind_ == 0) {
    memo.assign(text.begin(), text.end());
    memo.push_back(0x1A);
    memo.push_back(0x1A);
  } else {
    memo.resize(8);
    if (kind_ == 1) {
      memo[0] = memo[1] = 0xFF;
      memo[2] = 0x08;
      PutLe(memo, 4, text.size() + 8, 4);
    } else {
      PutBe(memo, 0, 1, 4);
      PutBe(memo, 4, text.size(), 4);
    }
    memo.insert(memo.end(), text.begin(), text.end());
  }
  return AddRaw(memo);
}

std::string InCodePage(int page, std::string_view utf8) {
  if (page == kPlatUtf8CodePage) return std::string(utf8);
  char name[24];
  PlatCharsetName(page, name, sizeof name);
  uint32_t table[256];
  if (!PlatCharsetToUnicode(name, table)) return std::string(utf8.size(), '?');
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const int length = PlatUtf8Length(utf8.data() + i, utf8.size() - i);
    uint32_t c = length > 0 ? static_cast<uint8_t>(utf8[i]) & (0xFF >> (length + (length > 1))) : 0xFFFFFFFF;
    for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    i += length > 0 ? static_cast<size_t>(length) : 1;
    char byte = '?';
    for (int b = 0; b < 256; ++b)
      if (table[b] == c) {
        byte = static_cast<char>(b);
        break;
      }
    out.push_back(byte);
  }
  return out;
}
