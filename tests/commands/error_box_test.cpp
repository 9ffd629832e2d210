// The error box composed for each kind of code, the in-place editor's
// colours, and a resize that gets no memory, called directly in the host.
#include <cstring>
#include <string>
#include <vector>

#include "host_unit.h"
#include "run/resize.h"
#include "screen/in_place_colours.h"
#include "screen/marks.h"
#include "screen/screen_buffer.h"
#include "shell/report_error.h"

namespace {

using ErrorBox = HostUnit;

// True when the pieces appear in this order in the text.
bool InOrder(const std::string& text, const std::vector<std::string>& pieces) {
  size_t at = 0;
  for (const std::string& p : pieces) {
    at = text.find(p, at);
    if (at == std::string::npos) return false;
    at += p.size();
  }
  return true;
}

TEST_F(ErrorBox, LinesByCode) {
  std::strcpy(b->fileName, "data/people.dbf");
  std::strcpy(b->exportName, "out/list");
  const struct {
    int code;
    std::vector<std::string> lines;
  } cases[] = {
      {2, {"Tabulor", "data/people.dbf", "Cannot read or write a record, or the table is damaged", "OK"}},
      {1, {"Tabulor", "data/people.dbf", "Cannot open or create the file"}},
      {4, {"Error", "Not enough memory", "OK"}},
      {8, {"Error", "The table is open for reading only"}},
      {12, {"Error", "Cannot write the view template"}},
      {21, {"Error", "out/list", "Cannot open or create the file"}},
      {23, {"Error", "out/list", "Cannot write the file"}},
      {43, {"Error", "Memo temporary file", "Cannot write the file"}},
      {0, {"Tabulor", "data/people.dbf", "*<*>*!*<*>*"}},
      {13, {"Error", "*<*>*!*<*>*"}},
      {20, {"Error", "*<*>*!*<*>*"}},
      {40, {"Error", "out/list", "*<*>*!*<*>*"}},
  };
  for (const auto& c : cases) {
    waits.clear();
    ReportError(*b, c.code);
    ASSERT_FALSE(waits.empty()) << c.code;
    EXPECT_TRUE(InOrder(waits.back(), c.lines)) << c.code << "\n" << waits.back();
    const bool namesPath = waits.back().find("data/people.dbf") != std::string::npos;
    EXPECT_EQ(namesPath, c.code < 4) << c.code;
  }
}

TEST_F(ErrorBox, LongPathIsShortenedInTheMiddle) {
  const std::string path = "/first/" + std::string(240, 'm') + "/last.dbf";
  std::snprintf(b->fileName, sizeof b->fileName, "%s", path.c_str());
  ReportError(*b, 2);
  ASSERT_FALSE(waits.empty());
  const std::string& box = waits.back();
  EXPECT_TRUE(InOrder(box, {"Tabulor", "/first/mmm", "...", "mmm/last.dbf", "Cannot read or write"})) << box;
}

TEST_F(ErrorBox, ShortenMiddleKeepsBothEnds) {
  char out[16];
  ShortenMiddle("abcdefghijklmnopqrstuvwxyz", 11, out, sizeof out);
  EXPECT_STREQ(out, "abcd...wxyz");
  ShortenMiddle("short", 11, out, sizeof out);
  EXPECT_STREQ(out, "short");
  ShortenMiddle("abcdefghijklmnopqrstuvwxyz", 40, out, sizeof out);
  EXPECT_EQ(std::strlen(out), 15u) << "never past the buffer";
  ShortenMiddle("abcdef", 2, out, sizeof out);
  EXPECT_STREQ(out, "..");
}

TEST_F(ErrorBox, InPlaceEditorTakesTheScreensEditColours) {
  UseScreenBlock(*b, NewScreenBlock(80, 25), 80, 25);
  b->table.header.recordCount = 10;
  b->rowMap[0] = 1;
  b->cursorRow = 0;
  EXPECT_EQ(InPlaceEditorProc(nullptr, DN_CTLCOLORDLGITEM, 0, 0), (0x78 << 16) | 0x5B);
  SetMark(*b, 1);
  EXPECT_EQ(InPlaceEditorProc(nullptr, DN_CTLCOLORDLGITEM, 0, 0), (0x78 << 16) | 0x5E);
}

TEST_F(ErrorBox, ResizeWithoutMemoryKeepsTheOldScreen) {
  UseScreenBlock(*b, NewScreenBlock(80, 25), 80, 25);
  HostCell* const screen = b->screen;
  FarDialogItem items[kScreenItemCount] = {};
  PlatArmFault(kFaultAlloc, 1, kFaultFailOnce);
  ResizeScreen(nullptr, *b, items, 120, 40);
  PlatDisarmFaults();
  EXPECT_EQ(b->screen, screen);
  EXPECT_EQ(b->screenWidth, 80);
  EXPECT_EQ(b->bottomRow, 24);
  ASSERT_FALSE(waits.empty());
  EXPECT_NE(waits.back().find("Not enough memory"), std::string::npos) << waits.back();
}

}  // namespace
