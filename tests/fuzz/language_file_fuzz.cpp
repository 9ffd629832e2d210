// Reads fuzzed bytes as a plug-in's .lng file: the header's language name
// and every message.
#include <cstdint>
#include <string>

#include "hosts/core/language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> messages = LanguageParse(bytes);
  // Every message comes from a line of its own.
  size_t lines = 1;
  for (char c : bytes) lines += c == '\n';
  if (messages.size() > lines) __builtin_trap();
  return 0;
}
