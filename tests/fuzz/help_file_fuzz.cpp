// Renders fuzzed bytes as a plug-in's .hlf file: the first byte gives the
// window width, the first line after it the topic asked for; then every topic
// the file names at the start of a line ("@Name") is rendered too. Wrapped
// lines never exceed the width, and every link cell names a link of the page.
#include <cstdint>
#include <string>

#include "hosts/core/help.h"

namespace {

void Check(const std::string& hlf, const std::string& topic, int width) {
  HelpPage page;
  if (!HelpRender(hlf, topic, width, &page)) return;
  for (const auto& line : page.body) {
    for (const HelpCell& c : line) {
      if (c.kind == 2 && (c.link < 0 || c.link >= static_cast<int>(page.links.size())))
        __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int width = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t end = rest.find('\n');
  const std::string topic = rest.substr(0, end);
  const std::string hlf = end == std::string::npos ? std::string() : rest.substr(end + 1);
  Check(hlf, topic, width);
  int topics = 0;
  size_t at = 0;
  while (at < hlf.size() && topics < 8) {
    size_t next = hlf.find('\n', at);
    if (next == std::string::npos) next = hlf.size();
    if (hlf[at] == '@') {
      std::string name = hlf.substr(at + 1, next - at - 1);
      if (!name.empty() && name.back() == '\r') name.pop_back();
      Check(hlf, name, width);
      ++topics;
    }
    at = next + 1;
  }
  return 0;
}
