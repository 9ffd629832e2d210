// Terminal input bytes to host key codes and mouse reports (see key_decoder.h).
// The built-in rules read sequences by their structure (CSI parameters and
// final byte, SS3 final byte) rather than from a fixed list, so every xterm
// modifier combination decodes without a table entry of its own.
#include "hosts/terminal/key_decoder.h"

#include <cstring>
#include <cwctype>
#include <iterator>

#include "hosts/core/utf8.h"
#include "shell/host_api.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kLongestSequence = 40;

DecodedInput Need() { return DecodedInput{kDecodeNeedMore, 0, 0, {}}; }
DecodedInput Key(int key, size_t length) { return DecodedInput{kDecodeKey, length, key, {}}; }
DecodedInput Ignored(size_t length) { return DecodedInput{kDecodeIgnored, length, 0, {}}; }
DecodedInput KeyOrIgnored(int key, size_t length) {
  return key < 0 ? Ignored(length) : Key(key, length);
}
DecodedInput WithModifiers(int key, int modifiers, size_t length) {
  return key < 0 ? Ignored(length) : Key(key | modifiers, length);
}

// The xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
int ModifiersOf(int parameter) {
  if (parameter < 2) return 0;
  const int bits = parameter - 1;
  int modifiers = 0;
  if (bits & 1) modifiers |= KEY_SHIFT;
  if (bits & (2 | 8)) modifiers |= KEY_ALT;
  if (bits & 4) modifiers |= KEY_CTRL;
  return modifiers;
}

// A single control byte (0x00-0x1F, 0x7F) as the key it stands for.
int ControlKey(const KeyDecoder* decoder, uint8_t byte) {
  switch (byte) {
    case 0x00: return KEY_CTRL | KEY_SPACE;
    case 0x08: return decoder->backspaceIsDel ? (KEY_CTRL | KEY_BS) : KEY_BS;
    case 0x09: return KEY_TAB;
    case 0x0D: return KEY_ENTER;
    case kEsc: return KEY_ESC;
    case 0x1C: return KEY_CTRL | '\\';
    case 0x1D: return KEY_CTRL | ']';
    case 0x1E: return KEY_CTRL | '^';
    case 0x1F: return KEY_CTRL | '_';
    case 0x7F: return KEY_BS;
    default: return KEY_CTRL | ('A' + byte - 1);  // 0x01-0x1A, 0x0A included
  }
}

// The key of character c typed with the given modifiers, or -1 when the OEM
// code page has no such character.
int CharacterKey(const KeyDecoder* decoder, uint32_t c, int modifiers) {
  switch (c) {
    case 0x09: return KEY_TAB | modifiers;
    case 0x0D: return KEY_ENTER | modifiers;
    case 0x1B: return KEY_ESC | modifiers;
    case 0x08:
    case 0x7F: return KEY_BS | modifiers;
    default: break;
  }
  if (c < 0x20) return ControlKey(decoder, static_cast<uint8_t>(c)) | modifiers;
  const bool letter = std::iswalpha(static_cast<wint_t>(c)) != 0;
  if ((modifiers & (KEY_CTRL | KEY_ALT)) == 0) {
    // Shift alone is in the character typed; CSI u names the unshifted key.
    if ((modifiers & KEY_SHIFT) && letter) c = static_cast<uint32_t>(std::towupper(static_cast<wint_t>(c)));
    modifiers = 0;
  }
  if (modifiers != 0 && letter) {
    // Ctrl and Alt combinations name the letter in upper case and say Shift
    // as a modifier, like the host's Ctrl+Shift+letter codes.
    if (std::iswupper(static_cast<wint_t>(c))) modifiers |= KEY_SHIFT;
    c = static_cast<uint32_t>(std::towupper(static_cast<wint_t>(c)));
  } else {
    modifiers &= ~KEY_SHIFT;  // already in the character itself
  }
  if (c == 0x20) return KEY_SPACE | modifiers;
  const int oem = c < 0x80 ? static_cast<int>(c)
                           : decoder->unicodeToOem(decoder->unicodeContext, c);
  return oem < 0 ? -1 : (oem | modifiers);
}

int AsciiOnly(void*, uint32_t codePoint) {
  return codePoint < 0x80 ? static_cast<int>(codePoint) : -1;
}

// A character or control byte, not an Esc sequence; modifiers are added.
DecodedInput DecodeCharacter(const KeyDecoder* decoder, const uint8_t* bytes, size_t count,
                             bool settled, int modifiers) {
  const uint8_t byte = bytes[0];
  if (byte < 0x20 || byte == 0x7F) return Key(ControlKey(decoder, byte) | modifiers, 1);
  const Utf8Char c = ReadUtf8(bytes, count);
  if (c.status == kUtf8Truncated) return settled ? Ignored(c.length) : Need();
  if (c.status == kUtf8Malformed) return Ignored(c.length);
  const int key = CharacterKey(decoder, c.codePoint, modifiers);
  // A character typed alone that the code page lacks is told, not dropped.
  if (key < 0 && c.codePoint >= 0x80 && modifiers == 0) return DecodedInput{kDecodeLostCharacter, c.length, static_cast<int>(c.codePoint), {}};
  return KeyOrIgnored(key, c.length);
}

// Navigation finals shared by CSI and SS3: arrows, Home, End, F1-F4.
int FinalKey(uint8_t final) {
  switch (final) {
    case 'A': return KEY_UP;
    case 'B': return KEY_DOWN;
    case 'C': return KEY_RIGHT;
    case 'D': return KEY_LEFT;
    case 'H': return KEY_HOME;
    case 'F': return KEY_END;
    case 'P': return KEY_F1;
    case 'Q': return KEY_F2;
    case 'R': return KEY_F3;
    case 'S': return KEY_F4;
    case 'E':
    case 'G': return KEY_NUMPAD5;  // keypad 5 without NumLock
    case 'j': return KEY_MULTIPLY;
    case 'k': return KEY_ADD;
    case 'm': return KEY_SUBTRACT;
    case 'o': return KEY_DIVIDE;
    default: return -1;
  }
}

// The number before '~' (and rxvt's '$', '^', '@'): editing and function keys.
int TildeKey(int number) {
  switch (number) {
    case 1: case 7: return KEY_HOME;
    case 2: return KEY_INS;
    case 3: return KEY_DEL;
    case 4: case 8: return KEY_END;
    case 5: return KEY_PGUP;
    case 6: return KEY_PGDN;
    case 11: case 12: case 13: case 14: case 15: return KEY_F1 + (number - 11);
    case 17: case 18: case 19: case 20: case 21: return KEY_F6 + (number - 17);
    case 23: return KEY_F11;
    case 24: return KEY_F12;
    default: return -1;
  }
}

// Appends a decimal digit to a parameter; a parameter past any key's number
// stays put rather than overflowing (a run of digits is bounded only by
// kLongestSequence).
void AddDigit(int& value, uint8_t digit) {
  if (value < 1000000) value = value * 10 + (digit - '0');
}

struct CsiParameters {
  char marker;  // '<', '?', '>', '=' or 0
  int values[6];
  int count;
};

CsiParameters ParseParameters(const uint8_t* begin, const uint8_t* end) {
  CsiParameters p{};
  if (begin < end && (*begin == '<' || *begin == '?' || *begin == '>' || *begin == '=')) {
    p.marker = static_cast<char>(*begin++);
  }
  bool inSubParameter = false;
  p.count = begin < end ? 1 : 0;
  for (; begin < end; ++begin) {
    const uint8_t b = *begin;
    if (b == ';') {
      if (p.count == 6) break;
      ++p.count;
      inSubParameter = false;
    } else if (b == ':') {
      inSubParameter = true;  // CSI u alternate keys: only the first value counts
    } else if (b >= '0' && b <= '9' && !inSubParameter) {
      AddDigit(p.values[p.count - 1], b);
    }
  }
  return p;
}

DecodedInput MouseInput(const MouseReport& report, size_t length) {
  DecodedInput result{kDecodeMouse, length, 0, report};
  return result;
}

// The button byte of SGR and X10 reports: low bits and 64 the button, 4 Shift,
// 8 Meta, 16 Ctrl, 32 motion.
MouseReport ReportFromButtonCode(int code, int x, int y, bool press) {
  MouseReport r{};
  r.x = x;
  r.y = y;
  r.button = (code & 3) | (code & 64);
  r.press = press;
  r.motion = (code & 32) != 0;
  r.shift = (code & 4) != 0;
  r.alt = (code & 8) != 0;
  r.ctrl = (code & 16) != 0;
  return r;
}

DecodedInput DecodeCsi(const KeyDecoder* decoder, const uint8_t* bytes, size_t count,
                       bool settled) {
  // ESC [ M b x y: an X10 mouse report with three raw bytes.
  if (count >= 3 && bytes[2] == 'M') {
    if (count < 6) return settled ? Key(KEY_ALT | '[', 2) : Need();
    const int code = bytes[3] - 32;
    MouseReport r = ReportFromButtonCode(code, bytes[4] - 33, bytes[5] - 33,
                                         (code & 3) != 3 || (code & 64) != 0);
    return MouseInput(r, 6);
  }
  // ESC [ [ A..E: the Linux console's F1-F5.
  if (count >= 3 && bytes[2] == '[') {
    if (count < 4) return settled ? Key(KEY_ALT | '[', 2) : Need();
    if (bytes[3] >= 'A' && bytes[3] <= 'E') return Key(KEY_F1 + (bytes[3] - 'A'), 4);
    return Ignored(4);
  }
  size_t i = 2;
  for (;; ++i) {
    if (i >= count) return settled ? Key(KEY_ALT | '[', 2) : Need();
    if (i >= kLongestSequence) return Ignored(i);
    const uint8_t b = bytes[i];
    if (b >= 0x40 && b <= 0x7E) break;
    // rxvt ends Shift+editing keys with '$', which is otherwise an
    // intermediate byte.
    if (b == '$' && i > 2 && bytes[i - 1] >= '0' && bytes[i - 1] <= '9') break;
    if (b < 0x20 || b > 0x7E) return Key(KEY_ALT | '[', 2);  // not a sequence after all
  }
  const uint8_t final = bytes[i];
  const size_t length = i + 1;
  const CsiParameters p = ParseParameters(bytes + 2, bytes + i);
  const int modifiers = p.count >= 2 ? ModifiersOf(p.values[1]) : 0;

  if (p.marker == '<' && (final == 'M' || final == 'm') && p.count >= 3) {
    return MouseInput(ReportFromButtonCode(p.values[0], p.values[1] - 1, p.values[2] - 1,
                                           final == 'M'),
                      length);
  }
  if (p.marker != 0) return Ignored(length);
  switch (final) {
    case '~':
      if (p.values[0] == 27 && p.count >= 3) {  // modifyOtherKeys
        return KeyOrIgnored(
            CharacterKey(decoder, static_cast<uint32_t>(p.values[2]), modifiers), length);
      }
      return WithModifiers(TildeKey(p.values[0]), modifiers, length);
    case '$': return WithModifiers(TildeKey(p.values[0]), KEY_SHIFT, length);  // rxvt
    case '^': return WithModifiers(TildeKey(p.values[0]), KEY_CTRL, length);
    case '@': return WithModifiers(TildeKey(p.values[0]), KEY_CTRL | KEY_SHIFT, length);
    case 'u':
      return KeyOrIgnored(
          CharacterKey(decoder, static_cast<uint32_t>(p.values[0]), modifiers), length);
    case 'Z':
      return Key(KEY_SHIFT | KEY_TAB | modifiers, length);
    case 'a': return Key(KEY_SHIFT | KEY_UP, length);  // rxvt Shift+arrows
    case 'b': return Key(KEY_SHIFT | KEY_DOWN, length);
    case 'c': return Key(KEY_SHIFT | KEY_RIGHT, length);
    case 'd': return Key(KEY_SHIFT | KEY_LEFT, length);
    default: return WithModifiers(FinalKey(final), modifiers, length);
  }
}

DecodedInput DecodeSs3(const uint8_t* bytes, size_t count, bool settled) {
  size_t i = 2;
  int parameter = 0;
  for (;; ++i) {
    if (i >= count) return settled ? Key(KEY_ALT | KEY_SHIFT | 'O', 2) : Need();
    if (i >= kLongestSequence) return Ignored(i);
    const uint8_t b = bytes[i];
    if (b >= '0' && b <= '9') {
      AddDigit(parameter, b);  // old xterm: ESC O 5 P
    } else if (b != ';') {
      break;
    }
  }
  const uint8_t final = bytes[i];
  const size_t length = i + 1;
  const int modifiers = ModifiersOf(parameter);
  if (final >= 'p' && final <= 'y') return Key(('0' + (final - 'p')) | modifiers, length);
  switch (final) {
    case 'M': return Key(KEY_ENTER | modifiers, length);  // keypad Enter
    case 'n': return Key('.' | modifiers, length);
    case 'l': return Key(',' | modifiers, length);
    case 'X': return Key('=' | modifiers, length);
    case 'a': return Key(KEY_CTRL | KEY_UP, length);  // rxvt Ctrl+arrows
    case 'b': return Key(KEY_CTRL | KEY_DOWN, length);
    case 'c': return Key(KEY_CTRL | KEY_RIGHT, length);
    case 'd': return Key(KEY_CTRL | KEY_LEFT, length);
    default: return WithModifiers(FinalKey(final), modifiers, length);
  }
}

// The terminfo sequences: the longest one that the input starts with, or a
// wait when the input so far could still grow into one.
bool MatchExtra(const KeyDecoder* decoder, const uint8_t* bytes, size_t count, bool settled,
                DecodedInput* result) {
  size_t best = 0;
  int bestKey = 0;
  bool couldGrow = false;
  for (int n = 0; n < decoder->extraCount; ++n) {
    const KeySequence& s = decoder->extra[n];
    const size_t length = std::strlen(s.bytes);
    if (length <= count) {
      if (length > best && std::memcmp(bytes, s.bytes, length) == 0) {
        best = length;
        bestKey = s.key;
      }
    } else if (std::memcmp(bytes, s.bytes, count) == 0) {
      couldGrow = true;
    }
  }
  if (couldGrow && !settled && count > 1) {
    *result = Need();
    return true;
  }
  if (best == 0) return false;
  *result = Key(bestKey, best);
  return true;
}

}  // namespace

void InitKeyDecoder(KeyDecoder* decoder) {
  *decoder = KeyDecoder{};
  decoder->unicodeToOem = AsciiOnly;
  decoder->backspaceIsDel = true;
}

bool AddKeySequence(KeyDecoder* decoder, const char* bytes, int key) {
  const size_t length = std::strlen(bytes);
  if (decoder->extraCount == static_cast<int>(std::size(decoder->extra)) || length < 2 ||
      length >= sizeof(KeySequence::bytes)) {
    return false;
  }
  KeySequence& s = decoder->extra[decoder->extraCount++];
  std::memcpy(s.bytes, bytes, length + 1);
  s.key = key;
  return true;
}

DecodedInput DecodeInput(const KeyDecoder* decoder, const uint8_t* bytes, size_t count,
                         bool settled) {
  if (count == 0) return Need();
  if (bytes[0] != kEsc) return DecodeCharacter(decoder, bytes, count, settled, 0);
  if (count == 1) return settled ? Key(KEY_ESC, 1) : Need();

  DecodedInput extra;
  if (MatchExtra(decoder, bytes, count, settled, &extra)) return extra;
  switch (bytes[1]) {
    case '[': return DecodeCsi(decoder, bytes, count, settled);
    case 'O': return DecodeSs3(bytes, count, settled);
    case kEsc: {
      // Esc before a whole sequence is Alt with that key (rxvt); before
      // anything else it is Esc pressed twice.
      const DecodedInput inner = DecodeInput(decoder, bytes + 1, count - 1, settled);
      if (inner.status == kDecodeNeedMore) return inner;
      if (inner.status == kDecodeKey && inner.length > 1) {
        return Key(inner.key | KEY_ALT, inner.length + 1);
      }
      return Key(KEY_ESC, 1);
    }
    default: {
      const DecodedInput inner = DecodeCharacter(decoder, bytes + 1, count - 1, settled, KEY_ALT);
      if (inner.status == kDecodeNeedMore) return inner;
      if (inner.status != kDecodeKey) return Key(KEY_ESC, 1);
      return Key(inner.key | KEY_ALT, inner.length + 1);
    }
  }
}
