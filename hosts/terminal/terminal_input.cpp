// Terminal bytes, window-size changes and termination signals as one queue of
// host events (see terminal_input.h). Signal handlers only write one byte to a
// pipe that the reading loop polls together with the terminal.
#include "hosts/terminal/terminal_input.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "hosts/terminal/key_aliases.h"
#include "platform/platform.h"

namespace {

constexpr char kWakeResize = 'W';
constexpr char kWakeTerminate = 'T';
constexpr char kWakeHangUp = 'H';

int wakeFd = -1;

void OnSignal(int signal) {
  const int saved = errno;
  const char code = signal == SIGWINCH ? kWakeResize
                    : signal == SIGTERM ? kWakeTerminate
                                        : kWakeHangUp;
  if (wakeFd >= 0) {
    [[maybe_unused]] const ssize_t written = write(wakeFd, &code, 1);
  }
  errno = saved;
}

void InstallHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

bool Push(TerminalInput* input, const HostEvent& event) {
  if (input->queueCount == static_cast<int>(std::size(input->queue))) return false;
  const int at = (input->queueStart + input->queueCount) % static_cast<int>(std::size(input->queue));
  input->queue[at] = event;
  ++input->queueCount;
  return true;
}

uint32_t EscDelay() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == 0) return kDefaultEscDelay;
  const long value = std::strtol(text, nullptr, 10);
  return value < 0 ? 0 : value > 5000 ? 5000 : static_cast<uint32_t>(value);
}

// Decodes the bytes read so far into queued events; an unfinished sequence
// stays unless the Esc delay has passed (or the buffer is full).
void DecodeBytes(TerminalInput* input) {
  size_t used = 0;
  while (used < input->byteCount && input->queueCount < static_cast<int>(std::size(input->queue))) {
    const bool settled = PlatTickCount() - input->lastByteTime >= input->escDelay ||
                         input->byteCount == sizeof input->bytes || input->ended;
    const DecodedInput d =
        DecodeInput(&input->decoder, input->bytes + used, input->byteCount - used, settled);
    if (d.status == kDecodeNeedMore) break;
    used += d.length;
    HostEvent event{};
    if (d.status == kDecodeKey) {
      event.kind = kHostEventKey;
      event.key = AliasedKey(d.key);
      Push(input, event);
    } else if (d.status == kDecodeLostCharacter) {
      event.kind = kHostEventLostCharacter;
      event.key = d.key;
      Push(input, event);
    } else if (d.status == kDecodeMouse &&
               TrackMouse(&input->mouse, d.mouse, PlatTickCount(), &event.mouse)) {
      event.kind = kHostEventMouse;
      Push(input, event);
    }
  }
  std::memmove(input->bytes, input->bytes + used, input->byteCount - used);
  input->byteCount -= used;
}

void ReadBytes(TerminalInput* input) {
  if (input->byteCount == sizeof input->bytes) return;  // decoded first, read later
  const ssize_t n = read(input->inputFd, input->bytes + input->byteCount,
                         sizeof input->bytes - input->byteCount);
  if (n > 0) {
    input->byteCount += static_cast<size_t>(n);
    input->lastByteTime = PlatTickCount();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    input->ended = true;  // the terminal is gone
  }
}

void CheckSize(TerminalInput* input) {
  int width = 0, height = 0;
  if (!TerminalSize(input->sizeFd, &width, &height)) return;
  if (width == input->width && height == input->height) return;
  input->width = width;
  input->height = height;
  HostEvent event{};
  event.kind = kHostEventResize;
  event.width = width;
  event.height = height;
  Push(input, event);
}

void ReadWakes(TerminalInput* input) {
  char codes[32];
  const ssize_t n = read(input->wakeRead, codes, sizeof codes);
  for (ssize_t i = 0; i < n; ++i) {
    if (codes[i] == kWakeTerminate || codes[i] == kWakeHangUp) {
      input->ended = true;
      input->endSignal = codes[i] == kWakeTerminate ? SIGTERM : SIGHUP;
    }
    if (codes[i] == kWakeResize) CheckSize(input);
  }
}

// One round of waiting: up to timeoutMs (-1 forever) for terminal bytes or a
// signal, then whatever came is read and decoded.
void Poll(TerminalInput* input, int timeoutMs) {
  pollfd fds[2] = {{input->inputFd, POLLIN, 0}, {input->wakeRead, POLLIN, 0}};
  const int ready = poll(fds, 2, timeoutMs);
  if (ready > 0) {
    if (fds[1].revents & POLLIN) ReadWakes(input);
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadBytes(input);
  }
  DecodeBytes(input);
}

}  // namespace

bool TerminalSize(int fd, int* width, int* height) {
  winsize size{};
  if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return false;
  }
  *width = size.ws_col;
  *height = size.ws_row;
  return true;
}

bool OpenTerminalInput(TerminalInput* input, int inputFd, int sizeFd) {
  *input = TerminalInput{};
  input->inputFd = inputFd;
  input->sizeFd = sizeFd;
  input->escDelay = EscDelay();
  InitKeyDecoder(&input->decoder);
  InitMouseTracker(&input->mouse);
  TerminalSize(sizeFd, &input->width, &input->height);
  int wake[2];
  if (pipe(wake) != 0) return false;
  for (const int fd : wake) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  input->wakeRead = wake[0];
  input->wakeWrite = wake[1];
  wakeFd = wake[1];
  InstallHandler(SIGWINCH, OnSignal);
  InstallHandler(SIGTERM, OnSignal);
  InstallHandler(SIGHUP, OnSignal);
  return true;
}

void CloseTerminalInput(TerminalInput* input) {
  InstallHandler(SIGWINCH, SIG_DFL);
  InstallHandler(SIGTERM, SIG_DFL);
  InstallHandler(SIGHUP, SIG_DFL);
  wakeFd = -1;
  close(input->wakeRead);
  close(input->wakeWrite);
  input->wakeRead = input->wakeWrite = -1;
}

bool NextTerminalEvent(TerminalInput* input, HostEvent* event) {
  for (;;) {
    if (input->queueCount > 0) {
      *event = input->queue[input->queueStart];
      input->queueStart = (input->queueStart + 1) % static_cast<int>(std::size(input->queue));
      --input->queueCount;
      return true;
    }
    if (input->ended) {
      DecodeBytes(input);  // what was read before the end still counts
      if (input->queueCount > 0) continue;
      return false;
    }
    int timeout = -1;
    if (input->byteCount > 0) {
      const uint32_t waited = PlatTickCount() - input->lastByteTime;
      timeout = waited >= input->escDelay ? 0 : static_cast<int>(input->escDelay - waited);
    }
    Poll(input, timeout);
  }
}

int PendingTerminalEvents(TerminalInput* input) {
  if (!input->ended) Poll(input, 0);
  return input->queueCount;
}
