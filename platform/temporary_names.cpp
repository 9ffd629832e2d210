// The form of temporary names, "<beside>.~tab<process>-<tag><n>": made for
// this process, and read back for the number of the process that made one.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr char kMark[] = ".~tab";
constexpr size_t kMarkLength = sizeof kMark - 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads a decimal number of 1 to 10 digits that fits 32 bits; null when
// there is none.
const char* Number(const char* p, uint32_t* value) {
  uint64_t n = 0;
  const char* start = p;
  while (IsDigit(*p) && p - start < 10) n = n * 10 + static_cast<uint64_t>(*p++ - '0');
  if (p == start || IsDigit(*p) || n > UINT32_MAX) return nullptr;
  *value = static_cast<uint32_t>(n);
  return p;
}

}  // namespace

bool PlatTemporaryName(const char* beside, const char* tag, int n, char* out, size_t size) {
  const int length = std::snprintf(out, size, "%s%s%u-%s%d", beside, kMark, static_cast<unsigned>(PlatProcessId()),
                                   tag, n);
  return length >= 0 && static_cast<size_t>(length) < size;
}

bool PlatTemporaryOwner(const char* name, uint32_t* process) {
  const char* mark = nullptr;
  for (const char* p = std::strstr(name, kMark); p != nullptr; p = std::strstr(p + 1, kMark)) mark = p;
  if (mark == nullptr || mark == name) return false;
  uint32_t owner = 0, n = 0;
  const char* p = Number(mark + kMarkLength, &owner);
  if (p == nullptr || *p++ != '-') return false;
  while (IsLetter(*p)) ++p;
  p = Number(p, &n);
  if (p == nullptr || *p != '\0') return false;
  *process = owner;
  return true;
}
