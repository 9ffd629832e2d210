// Mask compilation, date-time parsing and number text on fuzzed text: the
// first byte gives the decimals, the rest up to a newline is the mask, after
// it the value text.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/date_text.h"
#include "engine/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t decimals = data[0];
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  rest = rest.c_str();  // up to the first NUL, as C text
  size_t split = rest.find('\n');
  std::string mask = rest.substr(0, split);
  std::string value = split == std::string::npos ? rest : rest.substr(split + 1);

  uint8_t compiled[kCompiledMaskSize];
  CompileMask(mask.c_str(), compiled);
  if (std::strlen(reinterpret_cast<char*>(compiled)) >= kCompiledMaskSize) __builtin_trap();
  char out[kMaskTextSize];
  MaskText(compiled, out);
  MaskEditTemplate(compiled, out);
  DateTimeParts st;
  int invalid = ParseDateTime(value.c_str(), compiled, &st);
  if (invalid == 0 && IsInvalidDateTime(st)) __builtin_trap();
  FormatDateTime(out, st, compiled);
  DayNumber(st);
  DayMilliseconds(st);
  // A compiled image straight from the input: no terminator needed.
  uint8_t image[kCompiledMaskSize] = {};
  std::memcpy(image, rest.data(), rest.size() < kCompiledMaskSize ? rest.size() : kCompiledMaskSize);
  FormatDateTime(out, st, image);
  ParseDateTime(value.c_str(), image, &st);

  int64_t scaled = ParseScaledNumber(value.c_str(), decimals, -1);
  char number[kScaledTextSize];
  FormatScaledNumber(number, decimals % 70, scaled, decimals);
  ParseHex(value.c_str(), 300);
  int64_t wide;
  ScanInt64(value.c_str(), &wide);
  return 0;
}
