// Turns the bytes a terminal sends into the host's key codes and raw mouse
// reports: plain and UTF-8 characters, control bytes, Alt as an Esc prefix,
// CSI and SS3 sequences of xterm, tmux, rxvt and the Linux console (with the
// xterm modifier parameter, modifyOtherKeys and CSI u forms), SGR and X10
// mouse reports, and extra sequences read from the terminfo entry. Bytes that
// form no key are consumed and answered as ignored, never guessed at.
#pragma once

#include <cstddef>
#include <cstdint>

// One sequence the terminal's description names, matched before the built-in
// rules (so a terminfo entry wins where it disagrees with them).
struct KeySequence {
  char bytes[24];  // NUL-terminated
  int key;         // host KEY_* code with modifiers
};

struct KeyDecoder {
  KeySequence extra[192];
  int extraCount;
  // The OEM byte of a Unicode character, or -1 when the code page lacks it.
  int (*unicodeToOem)(void* context, uint32_t codePoint);
  void* unicodeContext;
  // Whether the terminal's Backspace sends DEL (0x7F): then 0x08 can only be
  // Ctrl+Backspace (as xterm sends it) rather than Backspace itself.
  bool backspaceIsDel;
};

// A mouse report as the terminal gives it, cells counted from 0.
struct MouseReport {
  int x, y;
  int button;     // 0 left, 1 middle, 2 right, 3 unknown (X10 release),
                  // 64/65 wheel up/down, 66/67 wheel left/right
  bool press;     // false for a release
  bool motion;
  bool shift, alt, ctrl;
};

enum DecodeStatus : int {
  kDecodeNeedMore,  // the bytes so far begin a sequence; wait for more
  kDecodeKey,       // `key` holds a host key code
  kDecodeMouse,     // `mouse` holds a report
  kDecodeIgnored,   // `length` bytes form nothing usable
  kDecodeLostCharacter,  // a character the code page lacks: `key` holds its Unicode number
};

struct DecodedInput {
  int status;
  size_t length;  // bytes consumed (0 for kDecodeNeedMore)
  int key;
  MouseReport mouse;
};

// A decoder with no extra sequences, ASCII-only character mapping and
// Backspace as DEL.
void InitKeyDecoder(KeyDecoder* decoder);
// Adds one extra sequence; false when the table is full or the sequence does
// not fit.
bool AddKeySequence(KeyDecoder* decoder, const char* bytes, int key);

// Decodes the first input in bytes[0, count). `settled` says that no further
// byte is coming soon (the Esc delay has passed): an unfinished sequence is
// then resolved as Esc or Alt+character instead of waiting.
DecodedInput DecodeInput(const KeyDecoder* decoder, const uint8_t* bytes, size_t count,
                         bool settled);
