// Single registry values: DWORDs, byte strings, and long texts cut to their
// first 255 characters.
#include "run/registry_values.h"

#include <cstring>

#include "shell/browser.h"

bool ReadDword(PlatRegKey key, const char* name, uint32_t* value) {
  uint32_t type = 0, size = sizeof *value;
  return PlatRegQueryValue(key, name, &type, value, &size) && type == kRegDword && size == sizeof *value;
}

void WriteDword(PlatRegKey key, const char* name, uint32_t value) {
  if (key) PlatRegSetValue(key, name, kRegDword, &value, sizeof value);
}

void WriteText(PlatRegKey key, const char* name, const char* text, uint32_t size) {
  if (key) PlatRegSetValue(key, name, kRegSz, text, size);
}

int ReadBytes(PlatRegKey key, const char* name, char* out, uint32_t capacity) {
  uint32_t type = 0, size = capacity;
  if (!key || !PlatRegQueryValue(key, name, &type, out, &size) || type != kRegSz) return -1;
  return static_cast<int>(size);
}

bool ReadLongText(PlatRegKey key, const char* name, char out[kLongValue + 1]) {
  if (!key) return false;
  char buffer[1024];
  uint32_t type = 0, size = sizeof buffer;
  const char* text = buffer;
  char* large = nullptr;
  bool read = PlatRegQueryValue(key, name, &type, buffer, &size);
  if (!read && size > sizeof buffer) {
    // Too large for the buffer: read it whole, then keep its start.
    large = static_cast<char*>(RunAlloc(size));
    read = large && PlatRegQueryValue(key, name, &type, large, &size);
    text = large;
  }
  read = read && type == kRegSz;
  if (read) {
    const size_t length = strnlen(text, size);
    const size_t kept = length < kLongValue ? length : kLongValue;
    std::memcpy(out, text, kept);
    out[kept] = 0;
  }
  RunFree(large);
  return read;
}
