// ShowHelp and the help window: the topic fills a framed window; arrows,
// PgUp/PgDn, Home/End and the wheel scroll; Tab and Shift+Tab pick a link,
// Enter or a click follows it, Shift+F1 shows the file's "Contents" topic,
// BS goes back, Esc or F10 closes. A topic
// that cannot be found shows a notice (unless FHELP_NOSHOWERROR) and
// answers FALSE.
#include <algorithm>

#include "hosts/core/colours.h"
#include "hosts/core/host_console.h"
#include "hosts/core/front_end.h"
#include "hosts/core/help.h"
#include "hosts/core/host_files.h"
#include "hosts/core/input.h"
#include "hosts/core/language.h"

namespace {

// Shows help topics in a window over the whole console and remembers the way back. HostShowHelp
// chooses the help file and hands Show a Place; Show checks that the topic exists, opens one layer
// and calls ShowPage for one place after another until the user closes it. ShowPage draws, waits
// for input and answers a code, with the link's text going out through target. Show resolves that
// text against the current place, and pushes that place on the back stack only once the new topic
// is found.
struct Place {
  std::string file;  // the .hlf path
  std::string topic;
};

// Splits "<folder>Topic" references; a bare topic stays in the current file.
Place Resolve(const Place& from, const std::string& target) {
  // "<dir>Keys" is topic Keys in the help file chosen for dir, and "<dir>" alone means its
  // Contents. A '<' without '>' falls through and is taken as a topic name of the current file.
  if (!target.empty() && target[0] == '<') {
    const size_t close = target.find('>');
    if (close != std::string::npos) {
      const std::string folder = target.substr(1, close - 1);
      const std::string topic = target.substr(close + 1);
      return Place{ChooseLanguageFile(folder, ".hlf", Host().settings.helpLanguage),
                   topic.empty() ? "Contents" : topic};
    }
  }
  return Place{from.file, target.empty() ? "Contents" : target};
}

void DrawCells(int x, int y, const std::vector<HelpCell>& cells, int width, int selectedLink) {
  for (int i = 0; i < width && i < static_cast<int>(cells.size()); ++i) {
    const HelpCell& c = cells[i];
    uint8_t attr = c.kind == 1 ? kColHelpHighlight : kColHelp;
    // All cells of a link carry the same index, so a link wrapped over two lines is coloured as a
    // whole. A selectedLink of -1 matches none.
    if (c.kind == 2) attr = c.link == selectedLink ? kColHelpLinkSelected : kColHelpLink;
    ConPut(x + i, y, c.ch, attr);
  }
}

// Runs the window on one page; answers the link to follow, -2 for back,
// -1 to close.
int ShowPage(HostLayer* layer, const Place& place, std::string* target) {
  std::string bytes;
  // The text is read once per visit. A file that cannot be read answers -1, which ends the whole
  // help window.
  if (!ReadWholeFile(place.file, &bytes)) return -1;
  const HostConsole& con = Host().console;
  HelpPage page;
  // Start afresh on each call, so a page reached by going back is shown from its top.
  int top = 0, selected = -1;
  for (;;) {
    const int x1 = 0, y1 = 0, x2 = con.width - 1, y2 = con.height - 1;
    // Rendered again each round because the console may have a new size, which con shows as a
    // reference. On 80 columns the text gets 76: two frame columns and a blank inside each are
    // left out.
    if (!HelpRender(bytes, place.topic, x2 - x1 - 3, &page)) return -1;
    const int headerRows = static_cast<int>(page.header.size());
    // With two header lines, rows 1 and 2 hold them, row 3 the rule, and the body starts at 4;
    // without a header it starts at 1.
    const int bodyTop = y1 + 1 + headerRows + (headerRows ? 1 : 0);
    const int rows = std::max(y2 - bodyTop, 1);
    const int maxTop = std::max(static_cast<int>(page.body.size()) - rows, 0);
    // The keys below move top without checking the range; it is put right here before drawing.
    // PgUp from 5 with 20 rows gives -15, which becomes 0.
    top = std::clamp(top, 0, maxTop);
    LayerCover(layer, HostSmallRect{0, 0, static_cast<int16_t>(x2), static_cast<int16_t>(y2)});
    ConFill(x1, y1, x2, y2, ' ', kColHelp);
    ConFrame(x1, y1, x2, y2, true, kColHelp);
    const std::string title = " Help - " + (page.title.empty() ? place.topic : page.title) + " ";
    ConText(std::max((con.width - static_cast<int>(title.size())) / 2, 0), y1, title, kColHelp);
    for (int r = 0; r < headerRows; ++r) DrawCells(x1 + 2, y1 + 1 + r, page.header[r], x2 - x1 - 3, selected);
    if (headerRows) {
      ConFill(x1 + 1, y1 + 1 + headerRows, x2 - 1, y1 + 1 + headerRows, kBoxH, kColHelp);
      ConPut(x1, y1 + 1 + headerRows, kBox2JoinL, kColHelp);
      ConPut(x2, y1 + 1 + headerRows, kBox2JoinR, kColHelp);
    }
    for (int r = 0; r < rows && top + r < static_cast<int>(page.body.size()); ++r)
      DrawCells(x1 + 2, bodyTop + r, page.body[top + r], x2 - x1 - 3, selected);
    ConCursor(0, 0, false);
    const HostEvent ev = InputWait();
    const int links = static_cast<int>(page.links.size());
    if (ev.kind == kHostEventMouse && (ev.mouse.dwButtonState & kMouseLeftButton)) {
      const int row = ev.mouse.dwMousePosition.Y - bodyTop + top;
      const int col = ev.mouse.dwMousePosition.X - x1 - 2;
      if (row >= 0 && row < static_cast<int>(page.body.size()) && col >= 0 &&
          col < static_cast<int>(page.body[row].size()) && page.body[row][col].link >= 0) {
        *target = page.links[page.body[row][col].link];
        return 1;
      }
      continue;
    }
    // A resize only needs another round, which draws at the new size.
    if (ev.kind != kHostEventKey) continue;
    switch (ev.key) {
      case KEY_UP: case KEY_MSWHEEL_UP: --top; break;
      case KEY_DOWN: case KEY_MSWHEEL_DOWN: ++top; break;
      case KEY_PGUP: top -= rows; break;
      case KEY_PGDN: top += rows; break;
      case KEY_HOME: top = 0; break;
      case KEY_END: top = maxTop; break;
      // The test for links avoids a modulo by zero; from -1 the first Tab picks link 0. Link
      // numbers do not depend on the width, so selected stays valid after a resize.
      case KEY_TAB: case KEY_RIGHT: if (links) selected = (selected + 1) % links; break;
      case KEY_SHIFT | KEY_TAB: case KEY_LEFT:
        // Adding links makes it wrap backwards: with 3 links, 0 goes to 2.
        if (links) selected = (selected + links - 1) % links;
        break;
      case KEY_ENTER:
        if (selected >= 0) {
          *target = page.links[selected];
          return 1;
        }
        break;
      case KEY_SHIFT | KEY_F1:
        *target = "Contents";
        return 1;
      case KEY_BS: case KEY_ALT | KEY_F1: return -2;
      case KEY_ESC: case KEY_F10: return -1;
      default: break;
    }
  }
}

bool TopicExists(const Place& p) {
  std::string bytes;
  HelpPage page;
  // The page is thrown away; whether the topic is found does not depend on the width.
  return ReadWholeFile(p.file, &bytes) && HelpRender(bytes, p.topic, 76, &page);
}

bool Show(Place place, uint32_t flags) {
  // The topic is replaced before the second test, so a file that lacks Contents as well still ends
  // in the notice.
  if (!TopicExists(place) && (flags & FHELP_USECONTENTS)) place.topic = "Contents";
  if (!TopicExists(place)) {
    if (!(flags & FHELP_NOSHOWERROR))
      HostShowNotice(("Error\nHelp topic \"" + place.topic + "\" not found\nOK").c_str(), true);
    return false;
  }
  HostLayer layer;
  LayerOpen(&layer);
  std::vector<Place> back;
  for (;;) {
    std::string target;
    const int r = ShowPage(&layer, place, &target);
    if (r == -1) break;
    if (r == -2) {
      // BS on the first page closes the window.
      if (back.empty()) break;
      place = back.back();
      back.pop_back();
      continue;
    }
    const Place next = Resolve(place, target);
    if (!TopicExists(next)) continue;
    back.push_back(place);
    place = next;
  }
  LayerClose(&layer);
  return true;
}

}  // namespace

int HOST_API HostShowHelp(const char* moduleName, const char* topic, uint32_t flags) {
  if (!moduleName) return 0;
  const std::string t = topic && *topic ? topic : "Contents";
  if (t[0] == ':' || (flags & FHELP_FARHELP)) return 0;  // the host's own help: none here
  std::string file;
  // FHELP_CUSTOMFILE takes moduleName as the help file itself and wins over FHELP_CUSTOMPATH,
  // which takes it as a folder. With neither, the module's own folder is used.
  if (flags & FHELP_CUSTOMFILE)
    file = moduleName;
  else
    file = ChooseLanguageFile((flags & FHELP_CUSTOMPATH) ? std::string(moduleName) : FolderOf(moduleName),
                              ".hlf", Host().settings.helpLanguage);
  if (file.empty()) return 0;
  // The base Place needs only its file, since t supplies the topic and may still point to another
  // folder.
  return Show(Resolve(Place{file, ""}, t), flags) ? 1 : 0;
}

void HelpShowPluginTopic(const char* topic) {
  HostShowHelp(Host().moduleOemPath.c_str(), topic, 0);
}
