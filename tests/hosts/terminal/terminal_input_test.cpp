// The input queue on a pipe or a pseudo-terminal standing in for the
// terminal: sequences split across reads, the Esc delay, polling without
// waiting, mouse events, window-size changes, and the end of input.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "hosts/terminal/terminal_input.h"

namespace {

// Drives a TerminalInput through real file descriptors: bytes written at one end come back as key,
// mouse and resize events. The fixture opens the input on a pipe before each test; Type writes to
// it, NextKey takes the next event, and PendingTerminalEvents counts what is ready without taking
// it. Signals are raised in the test process itself. The size test builds its own pseudo-terminal,
// since a pipe has no window size.
class TerminalInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_TRUE(OpenTerminalInput(&input, fds[0], -1));
    // The lone Esc test waits this delay out and checks for at least 30 ms, so the two numbers
    // belong together.
    input.escDelay = 40;
  }
  void TearDown() override {
    CloseTerminalInput(&input);
    close(fds[0]);
    // The end-of-input test closes the write end itself and sets it to -1, which keeps it from
    // being closed twice.
    if (fds[1] >= 0) close(fds[1]);
  }
  // A write to a full pipe blocks, and in these tests the same thread usually reads only
  // afterwards, so the bytes must fit in the pipe. The longest text here is 3003 bytes.
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int NextKey() {
    HostEvent e{};
    // -1 stands for the end of input and -2 for an event that is not a key, so neither can pass
    // for an expected key.
    if (!NextTerminalEvent(&input, &e)) return -1;
    return e.kind == kHostEventKey ? e.key : -2;
  }
  int fds[2] = {-1, -1};
  TerminalInput input;
};

TEST_F(TerminalInputTest, KeysComeInOrder) {
  Type("\x1b[Ax\x1b[1;5B\r");
  EXPECT_EQ(NextKey(), KEY_UP);
  EXPECT_EQ(NextKey(), 'x');
  EXPECT_EQ(NextKey(), KEY_CTRL | KEY_DOWN);
  EXPECT_EQ(NextKey(), KEY_ENTER);
}

TEST_F(TerminalInputTest, AltStarStandsForCtrlGrayStar) {
  // Ctrl+Gray * does not get through tmux; Alt+* does, from every terminal.
  Type("\x1b*" "*" "\x1bOj");
  EXPECT_EQ(NextKey(), KEY_CTRL | KEY_MULTIPLY);
  EXPECT_EQ(NextKey(), '*');
  EXPECT_EQ(NextKey(), KEY_MULTIPLY);
}

TEST_F(TerminalInputTest, AltIStandsForCtrlIWhichTerminalsSendAsTab) {
  // Ctrl+I is the byte 0x09 of Tab; Alt+I (Esc, then i) reaches the plug-in
  // as Ctrl+I, and Tab stays Tab.
  Type("\x1bi" "\t" "i");
  EXPECT_EQ(NextKey(), KEY_CTRL | 'I');
  EXPECT_EQ(NextKey(), KEY_TAB);
  EXPECT_EQ(NextKey(), 'i');
}

TEST_F(TerminalInputTest, ALongPasteArrivesWhole) {
  std::string paste;
  for (int i = 0; i < 3000; ++i) paste += static_cast<char>('a' + i % 26);
  Type(paste + "\x1b[B");  // more than the read buffer and the event queue hold
  // No key is taken during these polls, so whatever finds no room must stay waiting and not be
  // dropped or reordered.
  for (int i = 0; i < 5; ++i) PendingTerminalEvents(&input);  // as Esc polling does
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(NextKey(), 'a' + i % 26) << i;
  EXPECT_EQ(NextKey(), KEY_DOWN);
}

TEST_F(TerminalInputTest, ASequenceSplitAcrossReadsIsOneKey) {
  // With the fixture's 40 a typist thread that wakes late could let the Esc expire as a key of its
  // own; 500 leaves ample room around the 20 ms pause.
  input.escDelay = 500;
  std::thread typist([this] {
    Type("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Type("[B");
  });
  EXPECT_EQ(NextKey(), KEY_DOWN);
  typist.join();
}

TEST_F(TerminalInputTest, ALoneEscIsTheEscKeyOnceTheDelayHasPassed) {
  Type("\x1b");
  EXPECT_EQ(PendingTerminalEvents(&input), 0);  // it may still become a sequence
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(NextKey(), KEY_ESC);
  // The clock starts after the Esc was typed and polled, so slightly less than the full delay may
  // remain; hence 30 and not 40.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  // Polling alone (as the plug-in's Esc check does) sees it too.
  Type("\x1b");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (PendingTerminalEvents(&input) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(PendingTerminalEvents(&input), 1);
  EXPECT_EQ(NextKey(), KEY_ESC);
}

TEST_F(TerminalInputTest, MouseReportsBecomeMouseEvents) {
  // Reports count cells from 1 and events from 0, so 11;4 becomes 10,3. A final M is a press and a
  // final m a release.
  Type("\x1b[<0;11;4M\x1b[<0;11;4m\x1b[<0;11;4M");
  HostEvent e{};
  ASSERT_TRUE(NextTerminalEvent(&input, &e));
  EXPECT_EQ(e.kind, kHostEventMouse);
  EXPECT_EQ(e.mouse.dwMousePosition.X, 10);
  EXPECT_EQ(e.mouse.dwMousePosition.Y, 3);
  EXPECT_EQ(e.mouse.dwButtonState, kMouseLeftButton);
  ASSERT_TRUE(NextTerminalEvent(&input, &e));
  EXPECT_EQ(e.mouse.dwButtonState, 0u);
  ASSERT_TRUE(NextTerminalEvent(&input, &e));
  EXPECT_EQ(e.mouse.dwEventFlags, kMouseDoubleClick);
}

TEST_F(TerminalInputTest, EndOfInputDeliversWhatCameThenStops) {
  Type("q\x1b");
  close(fds[1]);
  fds[1] = -1;
  EXPECT_EQ(NextKey(), 'q');
  EXPECT_EQ(NextKey(), KEY_ESC);  // no more bytes can follow
  EXPECT_EQ(NextKey(), -1);
  EXPECT_EQ(NextKey(), -1);
}

TEST_F(TerminalInputTest, TerminationSignalsEndInput) {
  // The handler set up by OpenTerminalInput must catch this, as the default action would end the
  // test process. The pipe is empty and still open for writing, so only the signal can end the
  // wait in NextKey.
  raise(SIGHUP);
  EXPECT_EQ(NextKey(), -1);
  EXPECT_EQ(input.endSignal, SIGHUP);
  raise(SIGTERM);
  PendingTerminalEvents(&input);
  EXPECT_EQ(NextKey(), -1);
}

TEST(TerminalInputSize, WindowChangeBecomesAResizeEvent) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios modes{};
  tcgetattr(slave, &modes);
  // Outside raw mode the terminal would hold the 'z' back until a line end.
  cfmakeraw(&modes);
  tcsetattr(slave, TCSANOW, &modes);
  winsize size{};
  size.ws_col = 100;
  size.ws_row = 30;
  ASSERT_EQ(ioctl(slave, TIOCSWINSZ, &size), 0);

  TerminalInput input;
  ASSERT_TRUE(OpenTerminalInput(&input, slave, slave));
  EXPECT_EQ(input.width, 100);
  size.ws_col = 132;
  size.ws_row = 43;
  ASSERT_EQ(ioctl(slave, TIOCSWINSZ, &size), 0);
  raise(SIGWINCH);
  raise(SIGWINCH);  // the same size twice is one event
  // The key marks the end of the resize events: a second one would be returned before it.
  ASSERT_EQ(write(master, "z", 1), 1);
  HostEvent e{};
  ASSERT_TRUE(NextTerminalEvent(&input, &e));
  EXPECT_EQ(e.kind, kHostEventResize);
  EXPECT_EQ(e.width, 132);
  EXPECT_EQ(e.height, 43);
  ASSERT_TRUE(NextTerminalEvent(&input, &e));
  EXPECT_EQ(e.kind, kHostEventKey);
  EXPECT_EQ(e.key, 'z');
  CloseTerminalInput(&input);
  close(slave);
  close(master);
}

}  // namespace
