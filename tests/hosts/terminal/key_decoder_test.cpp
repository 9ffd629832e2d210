// The terminal's key sequences as host key codes, without a terminal: the
// bytes xterm, tmux, rxvt and the Linux console send, Alt as an Esc prefix,
// unfinished sequences, terminfo sequences, and mouse reports.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "hosts/terminal/key_decoder.h"
#include "shell/host_api.h"

namespace {

struct KeyCase {
  const char* bytes;
  int key;
};

DecodedInput Decode(const KeyDecoder& decoder, const std::string& bytes, bool settled) {
  return DecodeInput(&decoder, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                     settled);
}

// A code page with one non-ASCII letter pair: U+0416/U+0436 as 0x86/0xA6.
int TestCodePage(void*, uint32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c == 0x0416) return 0x86;
  if (c == 0x0436) return 0xA6;
  return -1;
}

class KeyDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_CTYPE, "C.UTF-8");  // the case of non-Latin letters
    InitKeyDecoder(&decoder);
    decoder.unicodeToOem = TestCodePage;
  }
  KeyDecoder decoder;
};

TEST_F(KeyDecoderTest, WholeSequencesGiveTheHostCodes) {
  const KeyCase cases[] = {
      // characters and control bytes
      {"a", 'a'}, {"Z", 'Z'}, {" ", KEY_SPACE}, {"\r", KEY_ENTER}, {"\t", KEY_TAB},
      {"\x7f", KEY_BS}, {"\x08", KEY_CTRL | KEY_BS}, {"\x01", KEY_CTRL | 'A'},
      {"\x04", KEY_CTRL | 'D'}, {"\x03", KEY_CTRL | 'C'}, {"\x06", KEY_CTRL | 'F'},
      {"\x1a", KEY_CTRL | 'Z'},
      {"\xd0\x96", 0x86}, {"\xd0\xb6", 0xA6},
      // Alt as an Esc prefix
      {"\x1b" "a", KEY_ALT | 'A'}, {"\x1b" "A", KEY_ALT | KEY_SHIFT | 'A'},
      {"\x1b" "7", KEY_ALT | '7'}, {"\x1b\r", KEY_ALT | KEY_ENTER},
      {"\x1b\x7f", KEY_ALT | KEY_BS}, {"\x1b\x01", KEY_CTRL | KEY_ALT | 'A'},
      {"\x1b\xd0\xb6", KEY_ALT | 0x86},
      // cursor and editing keys, normal and application mode
      {"\x1b[A", KEY_UP}, {"\x1b[B", KEY_DOWN}, {"\x1b[C", KEY_RIGHT}, {"\x1b[D", KEY_LEFT},
      {"\x1bOA", KEY_UP}, {"\x1bOD", KEY_LEFT}, {"\x1b[H", KEY_HOME}, {"\x1b[F", KEY_END},
      {"\x1bOH", KEY_HOME}, {"\x1bOF", KEY_END}, {"\x1b[1~", KEY_HOME}, {"\x1b[4~", KEY_END},
      {"\x1b[7~", KEY_HOME}, {"\x1b[8~", KEY_END}, {"\x1b[2~", KEY_INS}, {"\x1b[3~", KEY_DEL},
      {"\x1b[5~", KEY_PGUP}, {"\x1b[6~", KEY_PGDN}, {"\x1b[Z", KEY_SHIFT | KEY_TAB},
      // xterm modifier parameter
      {"\x1b[1;5A", KEY_CTRL | KEY_UP}, {"\x1b[1;2B", KEY_SHIFT | KEY_DOWN},
      {"\x1b[1;3D", KEY_ALT | KEY_LEFT}, {"\x1b[1;5C", KEY_CTRL | KEY_RIGHT},
      {"\x1b[1;6A", KEY_CTRL | KEY_SHIFT | KEY_UP}, {"\x1b[1;9A", KEY_ALT | KEY_UP},
      {"\x1b[1;5H", KEY_CTRL | KEY_HOME}, {"\x1b[1;5F", KEY_CTRL | KEY_END},
      {"\x1b[1;3H", KEY_ALT | KEY_HOME}, {"\x1b[5;5~", KEY_CTRL | KEY_PGUP},
      {"\x1b[6;5~", KEY_CTRL | KEY_PGDN}, {"\x1b[3;2~", KEY_SHIFT | KEY_DEL},
      {"\x1b[2;2~", KEY_SHIFT | KEY_INS}, {"\x1b[3;5~", KEY_CTRL | KEY_DEL},
      {"\x1b[2;5~", KEY_CTRL | KEY_INS},
      // function keys: xterm, vt220, Linux console, modified
      {"\x1bOP", KEY_F1}, {"\x1bOS", KEY_F4}, {"\x1b[11~", KEY_F1}, {"\x1b[15~", KEY_F5},
      {"\x1b[17~", KEY_F6}, {"\x1b[21~", KEY_F10}, {"\x1b[23~", KEY_F11},
      {"\x1b[24~", KEY_F12}, {"\x1b[[A", KEY_F1}, {"\x1b[[E", KEY_F5},
      {"\x1b[1;2P", KEY_SHIFT | KEY_F1}, {"\x1b[1;3P", KEY_ALT | KEY_F1},
      {"\x1b[1;2R", KEY_SHIFT | KEY_F3}, {"\x1b[15;2~", KEY_SHIFT | KEY_F5},
      {"\x1b[18;3~", KEY_ALT | KEY_F7}, {"\x1b[18;5~", KEY_CTRL | KEY_F7},
      {"\x1b[18;2~", KEY_SHIFT | KEY_F7}, {"\x1b[19;3~", KEY_ALT | KEY_F8},
      {"\x1b[21;2~", KEY_SHIFT | KEY_F10}, {"\x1bO2P", KEY_SHIFT | KEY_F1},
      // the keypad in application mode: gray keys, Enter, digits
      {"\x1bOk", KEY_ADD}, {"\x1bOm", KEY_SUBTRACT}, {"\x1bOj", KEY_MULTIPLY},
      {"\x1bOo", KEY_DIVIDE}, {"\x1bO5j", KEY_CTRL | KEY_MULTIPLY},
      {"\x1b[1;5j", KEY_CTRL | KEY_MULTIPLY}, {"\x1bOM", KEY_ENTER}, {"\x1bOp", '0'},
      {"\x1bOy", '9'}, {"\x1b[E", KEY_NUMPAD5},
      // modifyOtherKeys and CSI u: keys a plain terminal cannot tell apart
      {"\x1b[27;2;13~", KEY_SHIFT | KEY_ENTER}, {"\x1b[27;5;13~", KEY_CTRL | KEY_ENTER},
      {"\x1b[27;5;105~", KEY_CTRL | 'I'}, {"\x1b[27;5;9~", KEY_CTRL | KEY_TAB},
      {"\x1b[27;6;68~", KEY_CTRL | KEY_SHIFT | 'D'}, {"\x1b[105;5u", KEY_CTRL | 'I'},
      {"\x1b[13;2u", KEY_SHIFT | KEY_ENTER}, {"\x1b[97:65;2u", 'A'},
      {"\x1b[33;2u", '!'},
      // rxvt: Esc before a sequence is Alt, own forms for Shift and Ctrl
      {"\x1b\x1b[A", KEY_ALT | KEY_UP}, {"\x1b[a", KEY_SHIFT | KEY_UP},
      {"\x1bOd", KEY_CTRL | KEY_LEFT}, {"\x1b[5^", KEY_CTRL | KEY_PGUP},
      {"\x1b[2$", KEY_SHIFT | KEY_INS},
  };
  for (const KeyCase& c : cases) {
    const std::string bytes = c.bytes;
    const DecodedInput d = Decode(decoder, bytes, false);
    EXPECT_EQ(d.status, kDecodeKey) << "bytes " << testing::PrintToString(bytes);
    EXPECT_EQ(d.key, c.key) << "bytes " << testing::PrintToString(bytes) << std::hex
                            << " got 0x" << d.key << " want 0x" << c.key;
    EXPECT_EQ(d.length, bytes.size()) << "bytes " << testing::PrintToString(bytes);
  }
  EXPECT_EQ(Decode(decoder, std::string("\0", 1), false).key, KEY_CTRL | KEY_SPACE);
}

TEST_F(KeyDecoderTest, UnfinishedSequencesWaitUntilTheEscDelayHasPassed) {
  // Waiting: each is a proper prefix of a longer key.
  for (const char* bytes : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xd0",
                            "\x1b[<0;3", "\x1b[M!"}) {
    EXPECT_EQ(Decode(decoder, bytes, false).status, kDecodeNeedMore) << bytes;
  }
  // Settled: a lone Esc is the Esc key, Esc before a character is Alt.
  DecodedInput d = Decode(decoder, "\x1b", true);
  EXPECT_EQ(d.key, KEY_ESC);
  EXPECT_EQ(d.length, 1u);
  d = Decode(decoder, "\x1b[", true);
  EXPECT_EQ(d.key, KEY_ALT | '[');
  EXPECT_EQ(d.length, 2u);
  d = Decode(decoder, "\x1b[1;5", true);
  EXPECT_EQ(d.key, KEY_ALT | '[');
  EXPECT_EQ(d.length, 2u);  // the rest decodes as the characters it is
  EXPECT_EQ(Decode(decoder, "\xd0", true).status, kDecodeIgnored);
  // Two Esc presses are two Esc keys, not Alt+Esc.
  d = Decode(decoder, "\x1b\x1b", true);
  EXPECT_EQ(d.key, KEY_ESC);
  EXPECT_EQ(d.length, 1u);
}

TEST_F(KeyDecoderTest, OnlyTheFirstKeyOfABurstIsTaken) {
  const DecodedInput d = Decode(decoder, "\x1b[Ax\x1b[B", false);
  EXPECT_EQ(d.key, KEY_UP);
  EXPECT_EQ(d.length, 3u);
}

TEST_F(KeyDecoderTest, BytesThatFormNoKeyAreConsumedAsIgnored) {
  for (const char* bytes : {"\x1b[200~", "\x1b[99~", "\x1b[?1;2c", "\x1b[I", "\xff"}) {
    const DecodedInput d = Decode(decoder, bytes, false);
    EXPECT_EQ(d.status, kDecodeIgnored) << testing::PrintToString(std::string(bytes));
    EXPECT_GT(d.length, 0u);
  }
  // A character the code page lacks is no key either, but it is told.
  const DecodedInput lost = Decode(decoder, "\xd0\x80", false);
  EXPECT_EQ(lost.status, kDecodeLostCharacter);
  EXPECT_EQ(lost.key, 0x400);
  EXPECT_EQ(lost.length, 2u);
  // Junk that never ends is cut off instead of stalling input.
  const std::string junk = "\x1b[" + std::string(60, '1');
  const DecodedInput d = Decode(decoder, junk, false);
  EXPECT_EQ(d.status, kDecodeIgnored);
  EXPECT_GT(d.length, 0u);
}

// Fuzz finding: the old-xterm SS3 parameter (ESC O 5 P) was summed without a
// bound, so a long run of digits overflowed an int. It now saturates as the
// CSI parameters do, and both forms of one overlong parameter agree.
TEST_F(KeyDecoderTest, OverlongParametersSaturateInsteadOfOverflowing) {
  const struct {
    const char* ss3;
    const char* csi;
  } cases[] = {
      {"\x1bO3333333333P", "\x1b[1;3333333333P"},
      {"\x1bO55555555555A", "\x1b[1;55555555555A"},
  };
  for (const auto& c : cases) {
    const DecodedInput ss3 = Decode(decoder, c.ss3, false);
    const DecodedInput csi = Decode(decoder, c.csi, false);
    EXPECT_EQ(ss3.status, kDecodeKey) << c.ss3 + 1;
    EXPECT_EQ(ss3.key, csi.key) << c.ss3 + 1;
  }
  // The fuzzer's input: Esc before an SS3 run of fifteen digits.
  const std::string finding = "\x1b\x1bO555555555555555[5";
  const DecodedInput d = Decode(decoder, finding, true);
  EXPECT_NE(d.status, kDecodeNeedMore);
  EXPECT_GT(d.length, 0u);
}

TEST_F(KeyDecoderTest, TerminfoSequencesWinAndLongerOnesAreWaitedFor) {
  ASSERT_TRUE(AddKeySequence(&decoder, "\x1b[1;5A", KEY_CTRL | KEY_SHIFT | KEY_F9));
  ASSERT_TRUE(AddKeySequence(&decoder, "\x1bXY", KEY_F12));
  EXPECT_EQ(Decode(decoder, "\x1b[1;5A", false).key, KEY_CTRL | KEY_SHIFT | KEY_F9);
  EXPECT_EQ(Decode(decoder, "\x1bX", false).status, kDecodeNeedMore);
  EXPECT_EQ(Decode(decoder, "\x1bX", true).key, KEY_ALT | KEY_SHIFT | 'X');
  const DecodedInput d = Decode(decoder, "\x1bXYz", false);
  EXPECT_EQ(d.key, KEY_F12);
  EXPECT_EQ(d.length, 3u);
  EXPECT_FALSE(AddKeySequence(&decoder, "x", KEY_F1));  // one byte is a character
}

TEST_F(KeyDecoderTest, BackspaceAsControlHWhenTheTerminalSendsIt) {
  decoder.backspaceIsDel = false;
  EXPECT_EQ(Decode(decoder, "\x08", false).key, KEY_BS);
}

TEST_F(KeyDecoderTest, MouseReports) {
  struct MouseCase {
    const char* bytes;
    int x, y, button;
    bool press, motion, ctrl;
  };
  const MouseCase cases[] = {
      {"\x1b[<0;10;5M", 9, 4, 0, true, false, false},    // left press at column 10, row 5
      {"\x1b[<0;10;5m", 9, 4, 0, false, false, false},   // its release
      {"\x1b[<2;1;1M", 0, 0, 2, true, false, false},     // right press
      {"\x1b[<64;3;4M", 2, 3, 64, true, false, false},   // wheel up
      {"\x1b[<65;3;4M", 2, 3, 65, true, false, false},   // wheel down
      {"\x1b[<16;200;60M", 199, 59, 0, true, false, true},
      {"\x1b[<32;5;5M", 4, 4, 0, true, true, false},     // drag
      {"\x1b[M !!", 0, 0, 0, true, false, false},        // X10 left press at 1,1
      {"\x1b[M#!!", 0, 0, 3, false, false, false},       // X10 release
  };
  for (const MouseCase& c : cases) {
    const DecodedInput d = Decode(decoder, c.bytes, false);
    ASSERT_EQ(d.status, kDecodeMouse) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(d.length, std::strlen(c.bytes));
    EXPECT_EQ(d.mouse.x, c.x);
    EXPECT_EQ(d.mouse.y, c.y);
    EXPECT_EQ(d.mouse.button, c.button);
    EXPECT_EQ(d.mouse.press, c.press);
    EXPECT_EQ(d.mouse.motion, c.motion);
    EXPECT_EQ(d.mouse.ctrl, c.ctrl);
  }
}

}  // namespace
