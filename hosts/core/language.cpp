// .lng files: only lines that start with '"' after trimming are messages;
// an out-of-range number shows the host's "damaged file" notice and
// answers "", as does a wrong plug-in number.
#include "hosts/core/language.h"

#include <cstring>
#include <strings.h>

#include "hosts/core/front_end.h"
#include "hosts/core/host_files.h"

namespace {

// The one loaded language file. HostGetMsg hands out pointers into these strings, so changing
// messages anywhere but in LanguageLoad would leave callers with dangling texts.
struct Catalogue {
  std::string file;
  std::vector<std::string> messages;
};

// Calls fn with each line of bytes (without its '\n'); stops when fn answers false.
template <typename Fn>
void ForEachLine(const std::string& bytes, Fn fn) {
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    // A last line without '\n' is still delivered, while a final '\n' adds no empty line.
    if (end == std::string::npos) end = bytes.size();
    const bool more = fn(bytes.substr(at, end - at));
    at = end + 1;
    if (!more) return;
  }
}

Catalogue& Loaded() {
  static Catalogue catalogue;
  return catalogue;
}

std::string HeaderLanguage(const std::string& bytes) {
  std::string name;
  ForEachLine(bytes, [&](std::string line) {
    // The three bytes of a UTF-8 byte order mark are skipped like blanks, so a marked file's first
    // line can still match.
    const size_t start = line.find_first_not_of(" \t\xEF\xBB\xBF");
    if (start == std::string::npos) return true;
    line.erase(0, start);
    if (strncasecmp(line.c_str(), ".Language=", 10) != 0) return true;
    // The name ends at a comma or carriage return: ".Language=English,English" gives "English".
    // With neither, the count becomes huge and substr stops at the end of the line.
    name = line.substr(10, line.find_first_of(",\r", 10) - 10);
    return false;
  });
  return name;
}

std::string Unescape(const std::string& body) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\\' && i + 1 < body.size()) {
      const char n = body[i + 1];
      const char* from = "\\\"nrtb";
      const char* to = "\\\"\n\r\t\b";
      // strchr also finds the string's closing zero, so the test of n keeps a zero byte from
      // counting as an escape.
      if (const char* p = std::strchr(from, n); p && n) {
        // The two strings pair up by position: 'n' is at index 2 in from, and index 2 in to is a
        // line feed. An unknown escape keeps its backslash.
        out.push_back(to[p - from]);
        ++i;
        continue;
      }
    } else if (c == '"' && i + 1 < body.size() && body[i + 1] == '"') {
      out.push_back('"');
      ++i;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

// Reads each candidate whole to get its header name. Folders and unreadable files are passed over,
// and the first match is kept if several files name the same language.
std::string ChooseLanguageFile(const std::string& oemFolder, const char* extension,
                               const std::string& language) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(oemFolder, &entries)) return "";
  std::string match, english, last;
  for (const FolderEntry& e : entries) {
    if (e.folder || !EndsWithNoCase(e.name, extension)) continue;
    const std::string path = JoinPath(oemFolder, e.name);
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) continue;
    const std::string name = HeaderLanguage(bytes);
    if (match.empty() && strcasecmp(name.c_str(), language.c_str()) == 0) match = path;
    if (english.empty() && strcasecmp(name.c_str(), "English") == 0) english = path;
    last = path;
  }
  return !match.empty() ? match : !english.empty() ? english : last;
}

std::vector<std::string> LanguageParse(const std::string& bytes) {
  std::vector<std::string> messages;
  ForEachLine(bytes, [&](std::string line) {
    const size_t first = line.find_first_not_of(" \t\r");
    const size_t last = line.find_last_not_of(" \t\r");
    if (first == std::string::npos || line[first] != '"') return true;
    // Cuts from after the opening quote through the last non-blank character. With two blanks
    // before "Hi", first is 2 and last is 5, leaving Hi and its closing quote.
    line = line.substr(first + 1, last - first);
    // A final quote after a backslash belongs to the text and stays for Unescape. A missing
    // closing quote is accepted.
    if (!line.empty() && line.back() == '"' &&
        (line.size() < 2 || line[line.size() - 2] != '\\'))
      line.pop_back();
    // A message's number is its position here, so even an empty quoted line must be added or later
    // numbers would shift.
    messages.push_back(Unescape(line));
    return true;
  });
  return messages;
}

void LanguageLoad(const std::string& oemModulePath, const std::string& language) {
  Catalogue& c = Loaded();
  c.file = ChooseLanguageFile(FolderOf(oemModulePath), ".lng", language);
  // Cleared before reading, so a missing or unreadable file leaves no messages from the previous
  // load.
  c.messages.clear();
  std::string bytes;
  if (!c.file.empty() && ReadWholeFile(c.file, &bytes)) c.messages = LanguageParse(bytes);
}

const char* HOST_API HostGetMsg(intptr_t pluginNumber, int msgId) {
  const Catalogue& c = Loaded();
  if (pluginNumber != 0) return "";
  if (msgId < 0 || msgId >= static_cast<int>(c.messages.size())) {
    // HostShowNotice splits this at the line feeds: "Error" becomes the title and "OK" the button.
    const std::string notice = "Error\nIncorrect or damaged " +
                               (c.file.empty() ? std::string("language file") : c.file) +
                               "\nMessage " + std::to_string(msgId) + " not found\nOK";
    HostShowNotice(notice.c_str(), true);
    return "";
  }
  return c.messages[msgId].c_str();
}
