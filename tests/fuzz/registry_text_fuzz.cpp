// Reads fuzzed bytes as the registry file's text and writes the document back:
// the written text must read as the same document again, so a value the
// reader took in is never changed or lost by the next save.
#include <cstdint>
#include <string_view>

#include "platform/posix/registry_text.h"

namespace {

bool SameDocument(const RegDocument& a, const RegDocument& b) {
  if (a.keys.size() != b.keys.size()) return false;
  for (size_t k = 0; k < a.keys.size(); ++k) {
    const RegKeyText& x = a.keys[k];
    const RegKeyText& y = b.keys[k];
    if (x.path != y.path || x.values.size() != y.values.size()) return false;
    for (size_t v = 0; v < x.values.size(); ++v) {
      if (x.values[v].name != y.values[v].name || x.values[v].type != y.values[v].type ||
          x.values[v].bytes != y.values[v].bytes)
        return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const RegDocument read =
      ParseRegistryText(std::string_view(reinterpret_cast<const char*>(data), size));
  const RegDocument again = ParseRegistryText(FormatRegistryText(read));
  if (!SameDocument(read, again)) __builtin_trap();
  return 0;
}
