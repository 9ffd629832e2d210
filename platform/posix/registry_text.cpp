// The registry file's text: a "REGEDIT4" line, then [key] sections holding
// "name"="text", "name"=dword:0000000a and "name"=hex(n):b3,00 lines (a hex
// list may continue over lines ending in '\'). Texts that are plain printable
// ASCII with one terminator are written as quoted strings, every other byte
// string as hex. Unreadable lines are skipped; without the header line the
// file is not ours and reads as empty.
#include "platform/posix/registry_text.h"

#include <cctype>
#include <cstdio>

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// The text as logical lines: trimmed, continuations joined.
std::vector<std::string> LogicalLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string pending;
  bool continuing = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!continuing) pending.clear();
    continuing = !line.empty() && line.back() == '\\' && line.front() != '[';
    if (continuing) line.remove_suffix(1);
    pending.append(line);
    if (!continuing) lines.push_back(pending);
  }
  if (continuing) lines.push_back(pending);
  return lines;
}

// A quoted string at the front of text, with \\ and \" escapes; answers the
// rest after the closing quote, or false.
bool TakeQuoted(std::string_view& text, std::string* out) {
  if (text.empty() || text.front() != '"') return false;
  out->clear();
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return true;
    }
    if (c == '\\' && i + 1 < text.size()) c = text[++i];
    out->push_back(c);
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool ParseHexList(std::string_view text, std::string* bytes) {
  bytes->clear();
  text = Trim(text);
  while (!text.empty()) {
    if (text.size() < 2) return false;
    int high = HexDigit(text[0]), low = HexDigit(text[1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high << 4 | low));
    text = Trim(text.substr(2));
    if (!text.empty()) {
      if (text.front() != ',') return false;
      text = Trim(text.substr(1));
      if (text.empty()) return false;  // cut after a comma
    }
  }
  return true;
}

bool ParseData(std::string_view text, RegValue* value) {
  std::string content;
  if (text.substr(0, 1) == "\"") {
    if (!TakeQuoted(text, &content) || !Trim(text).empty()) return false;
    value->type = 1;
    value->bytes = content + '\0';
    return true;
  }
  if (text.substr(0, 6) == "dword:") {
    std::string_view digits = text.substr(6);
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t number = 0;
    for (char c : digits) {
      int digit = HexDigit(c);
      if (digit < 0) return false;
      number = number << 4 | static_cast<uint32_t>(digit);
    }
    value->type = 4;
    value->bytes.clear();
    for (int i = 0; i < 4; ++i) value->bytes.push_back(static_cast<char>(number >> (8 * i)));
    return true;
  }
  if (text.substr(0, 4) == "hex:") {
    value->type = 3;
    return ParseHexList(text.substr(4), &value->bytes);
  }
  if (text.substr(0, 4) == "hex(") {
    size_t close = text.find(')');
    if (close == std::string_view::npos || close == 4 || text.substr(close, 2) != "):")
      return false;
    uint32_t type = 0;
    for (char c : text.substr(4, close - 4)) {
      int digit = HexDigit(c);
      if (digit < 0 || type > 0x0FFFFFFF) return false;
      type = type << 4 | static_cast<uint32_t>(digit);
    }
    value->type = type;
    return ParseHexList(text.substr(close + 2), &value->bytes);
  }
  return false;
}

bool ParseValueLine(std::string_view line, RegValue* value) {
  if (line.substr(0, 1) == "@") {
    value->name.clear();
    line.remove_prefix(1);
  } else if (!TakeQuoted(line, &value->name)) {
    return false;
  }
  line = Trim(line);
  if (line.substr(0, 1) != "=") return false;
  return ParseData(Trim(line.substr(1)), value);
}

bool PlainText(const std::string& bytes) {
  if (bytes.empty() || bytes.back() != '\0') return false;
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] < 0x20 || bytes[i] > 0x7E) return false;
  return true;
}

void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendValue(std::string& out, const RegValue& value) {
  if (value.name.empty()) out.push_back('@');
  else AppendQuoted(out, value.name);
  out.push_back('=');
  char buffer[24];
  if (value.type == 4 && value.bytes.size() == 4) {
    uint32_t number = 0;
    for (int i = 3; i >= 0; --i)
      number = number << 8 | static_cast<unsigned char>(value.bytes[static_cast<size_t>(i)]);
    std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
    out.append(buffer);
  } else if (value.type == 1 && PlainText(value.bytes)) {
    AppendQuoted(out, std::string_view(value.bytes).substr(0, value.bytes.size() - 1));
  } else {
    if (value.type == 3) out.append("hex:");
    else {
      std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
      out.append(buffer);
    }
    for (size_t i = 0; i < value.bytes.size(); ++i) {
      std::snprintf(buffer, sizeof buffer, i == 0 ? "%02x" : ",%02x",
                    static_cast<unsigned char>(value.bytes[i]));
      out.append(buffer);
    }
  }
  out.push_back('\n');
}

}  // namespace

bool RegNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

RegKeyText* FindRegKey(RegDocument& document, std::string_view path) {
  for (RegKeyText& key : document.keys)
    if (RegNamesEqual(key.path, path)) return &key;
  return nullptr;
}

RegValue* FindRegValue(RegKeyText& key, std::string_view name) {
  for (RegValue& value : key.values)
    if (RegNamesEqual(value.name, name)) return &value;
  return nullptr;
}

RegDocument ParseRegistryText(std::string_view text) {
  RegDocument document;
  std::vector<std::string> lines = LogicalLines(text);
  size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  if (first == lines.size() || lines[first] != "REGEDIT4") return document;
  RegKeyText* key = nullptr;
  for (size_t i = first + 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      key = nullptr;
      if (line.back() != ']' || line.size() < 3 || line[1] == '-') continue;
      std::string_view path = line.substr(1, line.size() - 2);
      key = FindRegKey(document, path);
      if (key == nullptr) {
        document.keys.push_back(RegKeyText{std::string(path), {}});
        key = &document.keys.back();
      }
      continue;
    }
    RegValue value;
    if (key == nullptr || !ParseValueLine(line, &value)) continue;
    if (RegValue* existing = FindRegValue(*key, value.name)) *existing = value;
    else key->values.push_back(value);
  }
  return document;
}

std::string FormatRegistryText(const RegDocument& document) {
  std::string out = "REGEDIT4\n";
  for (const RegKeyText& key : document.keys) {
    out.append("\n[").append(key.path).append("]\n");
    for (const RegValue& value : key.values) AppendValue(out, value);
  }
  return out;
}
