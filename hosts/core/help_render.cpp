// Turning a topic of a .hlf file into lines of cells: '$' title lines,
// paragraphs (a line starting with a blank begins one; other lines join
// the previous; an empty line ends it), '@-' / '@+' formatting off and on,
// '^' centring, #highlight#, ~text~@Topic@ links and the doubled literals.
#include <cstring>
#include <strings.h>

#include "hosts/core/help.h"

namespace {

using Cells = std::vector<HelpCell>;

// Turns one topic of a help text into a HelpPage. HelpRender splits the text into lines, picks up
// title and tab size while it looks for the topic, then renders the '$' lines and the body up to
// the next topic line. Markup makes cells of a line and appends link targets to page->links, so
// header and body share one numbering. Paragraph lines gather in para until flush wraps them into
// the body; lines that go to the body directly rely on para having been flushed before.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  // With <=, a text ending in a newline yields one more, empty line, and an empty text yields one
  // empty line.
  while (at <= bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// TabSize=n takes 0 to 16; any other text keeps the size so far (a huge
// size would expand one tab into as many cells).
int TabSizeOption(const char* text, int current) {
  int size = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    size = size * 10 + (*p - '0');
    // Leaving here also keeps size from overflowing on a long number. "4abc" gives 4; "20" and "x"
    // keep current.
    if (size > 16) return current;
  }
  return text[0] >= '0' && text[0] <= '9' ? size : current;
}

bool IsTopicLine(const std::string& l) { return l.size() > 1 && l[0] == '@' && l != "@-" && l != "@+"; }

// Parses the inline mark-up of one line into cells.
Cells Markup(const std::string& line, HelpPage* page, int tabSize) {
  Cells out;
  bool bright = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Has to come before the single-character cases: "##" puts out one '#' and leaves bright as it
    // is.
    if ((c == '#' || c == '~' || c == '@') && i + 1 < line.size() && line[i + 1] == c) {
      out.push_back({static_cast<unsigned char>(c), static_cast<uint8_t>(bright), -1});
      ++i;
    } else if (c == '#') {
      bright = !bright;
    } else if (c == '~') {
      // In "~See~@Keys@" close is 4, at1 5 and at2 10; the target is "Keys" and the scan resumes
      // after 10. A missing sign passes npos on to the test below, which then treats the tilde as
      // plain text.
      const size_t close = line.find('~', i + 1);
      const size_t at1 = close == std::string::npos ? close : line.find('@', close + 1);
      const size_t at2 = at1 == std::string::npos ? at1 : line.find('@', at1 + 1);
      if (at2 == std::string::npos || at1 != close + 1) {
        out.push_back({static_cast<unsigned char>(c), static_cast<uint8_t>(bright), -1});
        continue;
      }
      const int link = static_cast<int>(page->links.size());
      page->links.push_back(line.substr(at1 + 1, at2 - at1 - 1));
      for (size_t k = i + 1; k < close; ++k)
        out.push_back({static_cast<unsigned char>(line[k]), 2, link});
      i = at2;
    } else if (c == '\t') {
      // Puts out at least one blank, even for tab size 0. Stops count cells, not mark-up: after 3
      // cells a tab of 8 fills up to 8.
      do out.push_back({' ', static_cast<uint8_t>(bright), -1});
      while (tabSize > 0 && out.size() % tabSize != 0);
    } else {
      out.push_back({static_cast<unsigned char>(c), static_cast<uint8_t>(bright), -1});
    }
  }
  return out;
}

// Greedy wrap of a paragraph's cells at blanks.
void WrapInto(const Cells& para, int width, std::vector<Cells>* body) {
  if (para.empty()) return;
  size_t start = 0;
  while (start < para.size()) {
    size_t end = start + width;
    if (end >= para.size()) {
      body->emplace_back(para.begin() + start, para.end());
      return;
    }
    // Starts at the cell just past the line, so a word that ends exactly at the width stays whole.
    size_t cut = end;
    while (cut > start && para[cut].ch != ' ') --cut;
    // No blank to cut at: the word is split at the width, or the loop would not move on.
    if (cut == start) cut = end;
    body->emplace_back(para.begin() + start, para.begin() + cut);
    start = cut;
    while (start < para.size() && para[start].ch == ' ') ++start;
  }
}

Cells Centred(const Cells& line, int width) {
  Cells out;
  const int pad = (width - static_cast<int>(line.size())) / 2;
  // A line wider than the window gets no padding and is not cut.
  for (int i = 0; i < pad; ++i) out.push_back({' ', 0, -1});
  out.insert(out.end(), line.begin(), line.end());
  return out;
}

}  // namespace

bool HelpRender(const std::string& hlf, const std::string& topic, int width, HelpPage* page) {
  *page = HelpPage{};
  // WrapInto needs a positive width to advance.
  width = width < 10 ? 10 : width;
  const std::vector<std::string> lines = Lines(hlf);
  int tabSize = 8;
  size_t i = 0;
  // Title and tab size count only when they stand before the topic, because the scan stops there.
  for (; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (strncasecmp(l.c_str(), ".PluginContents=", 16) == 0) page->title = l.substr(16);
    if (strncasecmp(l.c_str(), ".Options TabSize=", 17) == 0) tabSize = TabSizeOption(l.c_str() + 17, tabSize);
    if (IsTopicLine(l) && strcasecmp(l.c_str() + 1, topic.c_str()) == 0) break;
  }
  if (i >= lines.size()) return false;
  ++i;
  for (; i < lines.size() && !lines[i].empty() && lines[i][0] == '$'; ++i)
    page->header.push_back(Markup(lines[i].substr(1), page, tabSize));
  bool formatting = true;
  Cells para;
  auto flush = [&] {
    WrapInto(para, width, &page->body);
    para.clear();
  };
  for (; i < lines.size() && !IsTopicLine(lines[i]); ++i) {
    const std::string& l = lines[i];
    if (l == "@-" || l == "@+") {
      flush();
      formatting = l == "@+";
      continue;
    }
    if (!l.empty() && l[0] == '^') {
      flush();
      page->body.push_back(Centred(Markup(l.substr(1), page, tabSize), width));
      continue;
    }
    // Kept as written and not wrapped, so such a line may be longer than width. '^' was tested
    // before and centres here too.
    if (!formatting) {
      page->body.push_back(Markup(l, page, tabSize));
      continue;
    }
    if (l.find_first_not_of(' ') == std::string::npos) {
      flush();
      page->body.emplace_back();
      continue;
    }
    const Cells cells = Markup(l, page, tabSize);
    if (l[0] == ' ') {
      flush();
      para = cells;
    } else {
      // The line break between two joined lines becomes one plain blank.
      if (!para.empty()) para.push_back({' ', 0, -1});
      para.insert(para.end(), cells.begin(), cells.end());
    }
  }
  flush();
  while (!page->body.empty() && page->body.back().empty()) page->body.pop_back();
  return true;
}
