// Preparing the command text (see command_text.h).
#include "hosts/core/command_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "hosts/core/table_code_pages.h"
#include "platform/platform.h"
#include "shell/host_api.h"

namespace {

// Readies a start's command text for the plug-in in two passes over the same string. The first
// extracts the table's name and lets HostChooseCodePages act on it; the second converts the whole
// text, switches and quotes included. That order matters, because the conversion depends on the
// code pages chosen.
constexpr size_t kLongestText = kHostPathMax - 1;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where the name starts: after blanks and switches ('/' and one letter
// standing alone), as the plug-in reads them.
size_t NameStart(const std::string& text) {
  size_t at = 0;
  for (;;) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    // A letter must be followed by a blank or the end to count as a switch, so "/E" is skipped but
    // "/home/a.dbf" is kept as a name.
    if (at + 1 < text.size() && text[at] == '/' && std::isalpha(static_cast<unsigned char>(text[at + 1])) &&
        (at + 2 == text.size() || IsBlank(text[at + 2]))) {
      at += 2;
      continue;
    }
    return at;
  }
}

}  // namespace

// Everything after the switches is the name, inner blanks included: /E "my table.dbf" gives my
// table.dbf. Switches alone give an empty string.
std::string CommandTextFile(const std::string& text) {
  std::string name;
  for (size_t i = NameStart(text); i < text.size(); ++i)
    if (text[i] != '"') name.push_back(text[i]);
  while (!name.empty() && IsBlank(name.back())) name.pop_back();
  return name;
}

bool HostCommandTextToOem(const char* systemText, char* oem, size_t size, std::string* why) {
  const std::string text = systemText ? systemText : "";
  char oemName[4096];
  const std::string file = CommandTextFile(text);
  HostChooseCodePages(PlatNameFromSystem(file.c_str(), oemName, sizeof oemName) ? oemName : nullptr);
  char converted[4096];
  if (!PlatNameFromSystem(text.c_str(), converted, sizeof converted)) {
    *why = "code page " + std::to_string(PlatOemCodePage()) + " has no character for the file name: " + file;
    return false;
  }
  const size_t length = std::strlen(converted);
  // The second test leaves room for the terminator that memcpy copies along; on failure oem stays
  // untouched.
  if (length > kLongestText || length >= size) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "the command text takes %zu characters in code page %d (a character the page lacks takes "
                  "three for each of its bytes), more than the %zu the plug-in's command line holds: ",
                  length, PlatOemCodePage(), kLongestText);
    *why = line + text;
    return false;
  }
  std::memcpy(oem, converted, length + 1);
  return true;
}
