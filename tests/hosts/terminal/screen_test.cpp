// The console shown through curses without a real terminal (curses writes to
// /dev/null and is read back): characters through the OEM code page, the 16
// colours or their 8-colour form, only changed cells sent again, the cursor,
// and a changed console size. Also OEM text to UTF-8 and back for files.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/core/host_codepages.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/terminal_screen.h"
#include "hosts/terminal/terminfo_keys.h"
#include "hosts/core/page_text.h"
#include "platform/platform.h"
#include "shell/host_api.h"

namespace {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_CTYPE, "C.UTF-8");  // a terminal that shows Unicode
    PlatSetCodePages(437, 1252);
    CodePagesSetOem(437);
    heap = PlatHeapCreate(0x10000);
    output = std::fopen("/dev/null", "w");
    input = std::fopen("/dev/null", "r");
  }
  void TearDown() override {
    std::setlocale(LC_CTYPE, "C");
    CloseScreen(&screen);
    std::fclose(output);
    std::fclose(input);
    PlatHeapDestroy(heap);
  }
  // Opens curses on the terminal type at 80 x 25 cells.
  bool Open(const char* type) {
    char why[200];
    if (!OpenScreen(&screen, output, input, type, heap, why, sizeof why)) return false;
    ApplyTerminalSize(&screen, 80, 25);
    return true;
  }
  HostConsole Console(int width, int height) {
    cells.assign(static_cast<size_t>(width) * height, HostCell{' ', 0x07});
    return HostConsole{width, height, cells.data(), 0, 0, false};
  }
  PlatHeap heap;
  FILE* output;
  FILE* input;
  TerminalScreen screen;
  std::vector<HostCell> cells;
};

TEST_F(ScreenTest, CellsShowTheirCharacterAndColours) {
  ASSERT_TRUE(Open("xterm-256color"));
  ASSERT_EQ(screen.colours, 16);
  HostConsole console = Console(80, 25);
  struct Case {
    HostCell cell;
    uint32_t character;
    short foreground, background;  // curses colours
  };
  const Case cases[] = {
      {{0xC4, 0x1F}, 0x2500, 15, 4},  // box line, bright white on blue
      {{0xDB, 0x4E}, 0x2588, 11, 1},  // full block, yellow on red
      {{0x82, 0x70}, 0x00E9, 0, 7},   // e acute, black on grey
      {{0x01, 0x0A}, 0x263A, 10, 0},  // a control byte shows its picture
      {{'A', 0x99}, 'A', 12, 12},     // bright blue on bright blue
      {{0x00, 0x07}, ' ', 7, 0},      // an empty cell
  };
  for (size_t i = 0; i < std::size(cases); ++i) cells[i] = cases[i].cell;
  PresentConsole(&screen, &console);
  for (size_t i = 0; i < std::size(cases); ++i) {
    ScreenCell shown;
    ASSERT_TRUE(ScreenCellAt(&screen, static_cast<int>(i), 0, &shown));
    EXPECT_EQ(shown.character, cases[i].character) << i;
    EXPECT_EQ(shown.colour.foreground, cases[i].foreground) << i;
    EXPECT_EQ(shown.colour.background, cases[i].background) << i;
    EXPECT_FALSE(shown.colour.bold) << i;
    EXPECT_FALSE(shown.alternate) << i;
  }
}

TEST_F(ScreenTest, WithoutUnicodeLinesComeFromTheAlternateCharacterSet) {
  std::setlocale(LC_CTYPE, "C");  // the locale can write ASCII only
  ASSERT_TRUE(Open("xterm-256color"));
  HostConsole console = Console(80, 25);
  cells[0] = HostCell{0xC4, 0x1F};  // single line
  cells[1] = HostCell{0xC9, 0x1F};  // double corner: drawn as a single one
  cells[2] = HostCell{0xB1, 0x1F};  // shade
  cells[3] = HostCell{0x82, 0x1F};  // e acute: no way to draw it
  cells[4] = HostCell{'A', 0x1F};
  PresentConsole(&screen, &console);
  const struct {
    uint32_t character;
    bool alternate;
  } expected[] = {{'q', true}, {'l', true}, {'a', true}, {'?', false}, {'A', false}};
  for (int i = 0; i < 5; ++i) {
    ScreenCell shown;
    ASSERT_TRUE(ScreenCellAt(&screen, i, 0, &shown));
    EXPECT_EQ(shown.character, expected[i].character) << i;
    EXPECT_EQ(shown.alternate, expected[i].alternate) << i;
    EXPECT_EQ(shown.colour.background, 4) << i;  // the colours stay
  }
}

TEST_F(ScreenTest, EightColoursShowBrightForegroundsBold) {
  ASSERT_TRUE(Open("xterm"));
  ASSERT_EQ(screen.colours, 8);
  HostConsole console = Console(80, 25);
  cells[0] = HostCell{'x', 0x1F};  // bright white on blue
  cells[1] = HostCell{'y', 0x9F};  // the same on bright blue: looks alike here
  cells[2] = HostCell{'z', 0x17};
  PresentConsole(&screen, &console);
  ScreenCell shown;
  ASSERT_TRUE(ScreenCellAt(&screen, 0, 0, &shown));
  EXPECT_EQ(shown.colour.foreground, 7);
  EXPECT_EQ(shown.colour.background, 4);
  EXPECT_TRUE(shown.colour.bold);
  ASSERT_TRUE(ScreenCellAt(&screen, 1, 0, &shown));
  EXPECT_EQ(shown.colour.background, 4);
  EXPECT_TRUE(shown.colour.bold);
  ASSERT_TRUE(ScreenCellAt(&screen, 2, 0, &shown));
  EXPECT_FALSE(shown.colour.bold);
  EXPECT_EQ(screen.nextPair, 3);  // two colour pairs: the terminal has only 63 to give
}

TEST_F(ScreenTest, OnlyChangedCellsAreSentAgain) {
  ASSERT_TRUE(Open("xterm-256color"));
  HostConsole console = Console(80, 25);
  PresentConsole(&screen, &console);
  EXPECT_EQ(screen.cellsSent, 80u * 25u);
  PresentConsole(&screen, &console);
  EXPECT_EQ(screen.cellsSent, 80u * 25u);
  cells[5] = HostCell{'Q', 0x07};
  cells[81] = HostCell{' ', 0x17};  // same character, other colour
  PresentConsole(&screen, &console);
  EXPECT_EQ(screen.cellsSent, 80u * 25u + 2);
  ScreenCell shown;
  ASSERT_TRUE(ScreenCellAt(&screen, 5, 0, &shown));
  EXPECT_EQ(shown.character, static_cast<uint32_t>('Q'));
  // Back from another program, or at a new size, every cell is sent.
  SuspendScreen(&screen);
  ResumeScreen(&screen);
  PresentConsole(&screen, &console);
  EXPECT_EQ(screen.cellsSent, 2u * 80u * 25u + 2);
  ApplyTerminalSize(&screen, 100, 30);
  HostConsole wider = Console(100, 30);
  PresentConsole(&screen, &wider);
  EXPECT_EQ(screen.cellsSent, 2u * 80u * 25u + 2 + 100u * 30u);
}

TEST_F(ScreenTest, AConsoleLargerThanTheTerminalIsCut) {
  ASSERT_TRUE(Open("xterm-256color"));
  HostConsole console = Console(90, 30);
  PresentConsole(&screen, &console);
  EXPECT_EQ(screen.cellsSent, 80u * 25u);
}

TEST_F(ScreenTest, UnusableTerminalTypeIsRefusedWithAReason) {
  char why[200] = "";
  EXPECT_FALSE(OpenScreen(&screen, output, input, "no-such-terminal", heap, why, sizeof why));
  EXPECT_STREQ(why, "cannot use the terminal type 'no-such-terminal'");
  HostConsole console = Console(80, 25);
  PresentConsole(&screen, &console);  // does nothing, and does not crash
}

TEST(TextCodec, EveryOemByteComesBackThroughUtf8) {
  for (const int codePage : {437, 866, 850}) {
    CodePagesSetOem(codePage);
    uint8_t all[256];
    for (int b = 0; b < 256; ++b) all[b] = static_cast<uint8_t>(b);
    char utf8[256 * 3];
    const size_t length = PageToUtf8Text(0, all, 256, utf8, sizeof utf8);
    ASSERT_LE(length, sizeof utf8);
    uint8_t back[256 * 3];
    const Utf8ToPageResult r = Utf8ToPageText(0, utf8, length, back, sizeof back);
    EXPECT_EQ(r.unconvertible, 0u) << codePage;
    ASSERT_EQ(r.length, 256u) << codePage;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 256),
              std::string(reinterpret_cast<char*>(all), 256))
        << codePage;
  }
  CodePagesSetOem(437);
  // Text bytes stay themselves: tab, CR, LF and NUL are not pictures.
  const uint8_t text[] = {'a', '\t', '\r', '\n', 0, 0x7F};
  char utf8[32];
  EXPECT_EQ(std::string(utf8, PageToUtf8Text(0, text, sizeof text, utf8, sizeof utf8)),
            std::string("a\t\r\n\0\x7f", 6));
}

TEST(TextCodec, CharactersTheCodePageLacksAreCountedAsQuestionMarks) {
  CodePagesSetOem(437);
  const std::string utf8 = "ok\n\xe6\x97\xa5x\xff\xce\xb1";  // U+65E5, a bad byte, alpha
  uint8_t out[32];
  const Utf8ToPageResult r = Utf8ToPageText(0, utf8.data(), utf8.size(), out, sizeof out);
  EXPECT_EQ(r.unconvertible, 2u);
  EXPECT_EQ(r.firstBad, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), r.length), "ok\n?x?\xe0");
}

// A table's own code page, whatever the OEM page: "Ёлка «€»" both ways, and
// what the page lacks counted; UTF-8 stays as it is, a bad byte counted.
TEST(TextCodec, TextInATablesCodePage) {
  CodePagesSetOem(437);
  const std::string utf8 = "\xd0\x81\xd0\xbb\xd0\xba\xd0\xb0 \xc2\xab\xe2\x82\xac\xc2\xbb";
  const struct {
    int page;
    std::string bytes;
    size_t lacking;
  } cases[] = {
      {1251, "\xa8\xeb\xea\xe0 \xab\x88\xbb", 0},
      {866, "\xf0\xab\xaa\xa0 ???", 3},
      {1252, "???? \xab\x80\xbb", 4},
      {kPlatUtf8CodePage, utf8, 0},
  };
  for (const auto& c : cases) {
    uint8_t out[64];
    const Utf8ToPageResult r = Utf8ToPageText(c.page, utf8.data(), utf8.size(), out, sizeof out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), r.length), c.bytes) << c.page;
    EXPECT_EQ(r.unconvertible, c.lacking) << c.page;
    if (c.lacking != 0) continue;
    char back[64];
    const size_t length =
        PageToUtf8Text(c.page, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), back, sizeof back);
    EXPECT_EQ(std::string(back, length), utf8) << c.page;
  }
  uint8_t out[8];
  EXPECT_EQ(Utf8ToPageText(kPlatUtf8CodePage, "a\xffb", 3, out, sizeof out).unconvertible, 1u);
}

}  // namespace

// The terminfo entries of the xterm family name the same keys that the
// decoder's own rules give for their sequences: the rules are checked against
// an independent description of each terminal.
TEST_F(ScreenTest, TerminfoKeysAgreeWithTheBuiltInRules) {
  for (const char* type : {"xterm-256color", "tmux-256color", "screen"}) {
    ASSERT_TRUE(Open(type)) << type;
    KeyDecoder fromTerminfo;
    InitKeyDecoder(&fromTerminfo);
    LoadTerminfoKeys(&fromTerminfo);
    EXPECT_GT(fromTerminfo.extraCount, 10) << type;
    EXPECT_TRUE(fromTerminfo.backspaceIsDel) << type;
    KeyDecoder builtIn;
    InitKeyDecoder(&builtIn);
    for (int i = 0; i < fromTerminfo.extraCount; ++i) {
      const KeySequence& s = fromTerminfo.extra[i];
      const DecodedInput d = DecodeInput(&builtIn, reinterpret_cast<const uint8_t*>(s.bytes),
                                         std::strlen(s.bytes), false);
      if (s.key == KEY_NUMPAD5) continue;  // xterm's keypad 5 is \EOu, a '5' otherwise
      EXPECT_EQ(d.key, s.key) << type << " " << testing::PrintToString(std::string(s.bytes));
    }
    CloseScreen(&screen);
  }
  // Where a terminal gives a sequence a meaning of its own, its entry wins.
  ASSERT_TRUE(Open("rxvt"));
  KeyDecoder decoder;
  InitKeyDecoder(&decoder);
  LoadTerminfoKeys(&decoder);
  const auto decode = [&decoder](const char* bytes) {
    return DecodeInput(&decoder, reinterpret_cast<const uint8_t*>(bytes), std::strlen(bytes),
                       false).key;
  };
  EXPECT_EQ(decode("\x1bOA"), KEY_CTRL | KEY_SHIFT | KEY_UP);  // rxvt's kUP6
  EXPECT_EQ(decode("\x1b[13^"), KEY_CTRL | KEY_F3);          // the rules still serve
  CloseScreen(&screen);
  ASSERT_TRUE(Open("vt100"));
  InitKeyDecoder(&decoder);
  LoadTerminfoKeys(&decoder);
  EXPECT_FALSE(decoder.backspaceIsDel);  // its Backspace sends ^H
}
