// The mask language and date arithmetic. Compiled masks are walked by one
// reader (MaskWalk) that stops at the terminator or at the 32nd byte, so a
// mask image from a file without its terminator is still read safely.
#include "engine/date_text.h"

#include <cstring>

const uint8_t kStoredDateMask[kCompiledMaskSize] = {
    kMaskToken, 0x24, kMaskToken, 0x12, kMaskToken, 0x02, 0};
const uint8_t kStoredDateTimeMask[kCompiledMaskSize] = {
    kMaskToken, 0x24, kMaskToken, 0x12, kMaskToken, 0x02,
    kMaskToken, 0x32, kMaskToken, 0x42, kMaskToken, 0x52, 0};

namespace {

constexpr uint8_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// The keyword of each kind, as MaskText writes it back.
constexpr const char* kKindKeyword[7] = {"dd", "mm", "yyyy", "hh", "mi", "se", "iii"};

uint32_t MonthLength(uint32_t month, uint32_t year) {
  return month == 2 && year % 4 == 0 ? 29 : kMonthDays[month - 1];
}

// One element of a compiled mask: a literal byte, or a token.
struct MaskItem {
  bool token;
  uint8_t literal;
  uint8_t kind;
  uint8_t digits;
};

// Walks a compiled mask; Next answers false at the end.
struct MaskWalk {
  const uint8_t* mask;
  uint32_t pos = 0;

  bool Next(MaskItem* item) {
    if (pos >= kCompiledMaskSize || mask[pos] == 0) return false;
    if (mask[pos] != kMaskToken) {
      *item = {false, mask[pos++], 0, 0};
      return true;
    }
    if (pos + 1 >= kCompiledMaskSize || mask[pos + 1] == 0) return false;
    uint8_t code = mask[pos + 1];
    *item = {true, 0, static_cast<uint8_t>(code >> 4), static_cast<uint8_t>(code & 0x0F)};
    pos += 2;
    return true;
  }
};

// Appends to out while room is left (kMaskTextSize, terminator included).
struct TextOut {
  char* out;
  uint32_t length = 0;
  void Put(char c) {
    if (length + 1 < kMaskTextSize) out[length++] = c;
  }
  char* Finish() {
    out[length] = '\0';
    return out;
  }
};

uint32_t PartValue(const DateTimeParts& st, uint8_t kind, uint8_t digits) {
  switch (kind) {
    case kMaskDay: return st.day;
    case kMaskMonth: return st.month;
    case kMaskYear: return st.year;
    case kMaskHour: return st.hour;
    case kMaskMinute: return st.minute;
    case kMaskSecond: return st.second;
    case kMaskFraction:
      if (digits == 3) return st.milliseconds;
      if (digits == 2) return (st.milliseconds + 5u) / 10u;
      return (st.milliseconds + 50u) / 100u;
    default: return 0;
  }
}

}  // namespace

uint32_t MatchKeyword(const char* text, const char* keyword) {
  uint32_t i = 0;
  while (keyword[i] != '\0' && text[i] != '\0' &&
         (text[i] == keyword[i] || text[i] + 32 == keyword[i]))
    ++i;
  return i;
}

uint8_t* CompileMask(const char* text, uint8_t* out) {
  uint32_t length = 0;
  const char* p = text;
  while (*p != '\0') {
    uint8_t code = 0;  // kind * 16 + digits of a token, 0 for a literal
    uint32_t consumed = 1;
    uint32_t year = MatchKeyword(p, "yyyy");
    uint32_t fraction = MatchKeyword(p, "iii");
    if (MatchKeyword(p, "dd") == 2) { code = 0x02; consumed = 2; }
    else if (MatchKeyword(p, "mm") == 2) { code = 0x12; consumed = 2; }
    else if (year == 4) { code = 0x24; consumed = 4; }
    else if (year >= 2) { code = 0x22; consumed = 2; }
    else if (MatchKeyword(p, "hh") == 2) { code = 0x32; consumed = 2; }
    else if (MatchKeyword(p, "mi") == 2) { code = 0x42; consumed = 2; }
    else if (MatchKeyword(p, "se") == 2) { code = 0x52; consumed = 2; }
    else if (fraction >= 1) { code = static_cast<uint8_t>(0x60 + fraction); consumed = fraction; }
    uint32_t size = code != 0 ? 2 : 1;
    if (length + size > kCompiledMaskSize - 1) break;
    if (code != 0) {
      out[length++] = kMaskToken;
      out[length++] = code;
    } else {
      out[length++] = static_cast<uint8_t>(*p);
    }
    p += consumed;
  }
  out[length] = 0;
  return out;
}

bool IsCompiledMask(const uint8_t* compiled) {
  static constexpr uint8_t kCodes[] = {0x02, 0x12, 0x24, 0x22, 0x32, 0x42, 0x52, 0x61, 0x62, 0x63};
  for (uint32_t i = 0; i < kCompiledMaskSize; ++i) {
    if (compiled[i] == 0) return true;
    if (compiled[i] != kMaskToken) continue;
    if (++i >= kCompiledMaskSize) return false;
    if (std::memchr(kCodes, compiled[i], sizeof kCodes) == nullptr) return false;
  }
  return false;
}

namespace {

// Renders a compiled mask: literals as they are, each token through token().
template <typename TokenText>
char* RenderMask(const uint8_t* compiled, char* out, TokenText token) {
  TextOut text{out};
  MaskWalk walk{compiled};
  MaskItem item;
  while (walk.Next(&item)) {
    if (item.token) token(item, text);
    else text.Put(static_cast<char>(item.literal));
  }
  return text.Finish();
}

}  // namespace

char* MaskText(const uint8_t* compiled, char* out) {
  return RenderMask(compiled, out, [](const MaskItem& item, TextOut& text) {
    if (item.kind > kMaskFraction) return;
    const char* keyword = kKindKeyword[item.kind];
    for (uint32_t i = 0; i < item.digits && keyword[i] != '\0'; ++i) text.Put(keyword[i]);
  });
}

char* MaskEditTemplate(const uint8_t* compiled, char* out) {
  return RenderMask(compiled, out, [](const MaskItem& item, TextOut& text) {
    for (uint32_t i = 0; i < item.digits; ++i) text.Put('9');
  });
}

char* FormatDateTime(char* out, const DateTimeParts& st, const uint8_t* compiled) {
  return RenderMask(compiled, out, [&st](const MaskItem& item, TextOut& text) {
    if (st.day == 0) {  // no date: blanks in place of the numbers
      for (uint32_t i = 0; i < item.digits; ++i) text.Put(' ');
      return;
    }
    // The last `digits` decimal digits of the value, zero-padded.
    char digits[16];
    uint32_t value = PartValue(st, item.kind, item.digits);
    for (uint32_t i = item.digits; i > 0; --i) {
      digits[i - 1] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    for (uint32_t i = 0; i < item.digits; ++i) text.Put(digits[i]);
  });
}

int ParseDateTime(const char* text, const uint8_t* compiled, DateTimeParts* st) {
  *st = DateTimeParts{};
  // Characters past the end of the text count as '0' and the position stays
  // at the terminator, so a short text never reads beyond itself.
  uint32_t pos = 0;
  // Digits are not checked: a character contributes c - '0'. The sum wraps
  // in 32 bits (a token may have up to 15 digits); each part keeps 16 bits.
  auto take = [&]() -> uint32_t {
    if (text[pos] == '\0') return 0;
    return static_cast<uint32_t>(static_cast<unsigned char>(text[pos++]) - '0');
  };
  bool twoDigitYear = false;
  MaskWalk walk{compiled};
  MaskItem item;
  while (walk.Next(&item)) {
    if (!item.token) {
      take();
      continue;
    }
    uint32_t value = 0;
    for (uint32_t i = 0; i < item.digits; ++i) value = value * 10 + take();
    uint16_t part = static_cast<uint16_t>(value);
    switch (item.kind) {
      case kMaskDay: st->day = part; break;
      case kMaskMonth: st->month = part; break;
      case kMaskYear: st->year = part; twoDigitYear = item.digits == 2; break;
      case kMaskHour: st->hour = part; break;
      case kMaskMinute: st->minute = part; break;
      case kMaskSecond: st->second = part; break;
      case kMaskFraction: {
        uint32_t scale = item.digits == 1 ? 100 : item.digits == 2 ? 10 : 1;
        st->milliseconds = static_cast<uint16_t>(value * scale);
        break;
      }
      default: break;
    }
  }
  if (twoDigitYear && st->year <= 99) st->year = static_cast<uint16_t>(st->year + (st->year <= 50 ? 2000 : 1900));
  if (st->year == 0) st->year = 2000;
  if (st->month == 0) st->month = 1;
  if (st->day == 0) st->day = 1;
  if (IsInvalidDateTime(*st)) {
    *st = DateTimeParts{};
    return 1;
  }
  return 0;
}

bool IsInvalidDateTime(const DateTimeParts& st) {
  if (st.month == 0 || st.month > 12) return true;
  if (st.day == 0 || st.day > MonthLength(st.month, st.year)) return true;
  return st.milliseconds > 999 || st.hour > 24 || st.minute > 59 || st.second > 59;
}

uint32_t DayNumber(const DateTimeParts& st) {
  if (IsInvalidDateTime(st)) return 0;
  int64_t yearsBefore = static_cast<int64_t>(st.year) - 1;
  int64_t days = st.day + yearsBefore * 365 + yearsBefore / 4;
  for (uint32_t m = 1; m < st.month; ++m) days += MonthLength(m, st.year);
  return static_cast<uint32_t>(days);
}

uint32_t DayMilliseconds(const DateTimeParts& st) {
  if (IsInvalidDateTime(st)) return 0;
  return ((st.hour * 60u + st.minute) * 60u + st.second) * 1000u + st.milliseconds;
}

bool DateOfDayNumber(uint32_t days, DateTimeParts* st) {
  *st = DateTimeParts{};
  if (days == 0) return false;
  // Four-year cycles of 1461 days; the fourth year of each is the leap year.
  constexpr uint32_t kCycle = 4 * 365 + 1;
  const uint32_t n = days - 1;
  const uint32_t inCycle = n % kCycle;
  const uint32_t yearInCycle = inCycle / 365 < 3 ? inCycle / 365 : 3;
  const uint32_t year = n / kCycle * 4 + yearInCycle + 1;
  if (year > UINT16_MAX) return false;
  uint32_t day = inCycle - yearInCycle * 365;
  uint32_t month = 1;
  while (day >= MonthLength(month, year)) day -= MonthLength(month++, year);
  st->year = static_cast<uint16_t>(year);
  st->month = static_cast<uint16_t>(month);
  st->day = static_cast<uint16_t>(day + 1);
  return true;
}

constexpr uint32_t kDayMilliseconds = 24u * 60 * 60 * 1000;

void JulianWords(const DateTimeParts& st, uint32_t* julianDay, uint32_t* milliseconds) {
  const uint32_t ms = DayMilliseconds(st);
  *julianDay = DayNumber(st) + kJulianDayOffset + ms / kDayMilliseconds;
  *milliseconds = ms % kDayMilliseconds;
}

bool JulianDateTime(uint32_t julianDay, uint32_t milliseconds, DateTimeParts* st) {
  if (julianDay <= kJulianDayOffset || milliseconds >= kDayMilliseconds ||
      !DateOfDayNumber(julianDay - kJulianDayOffset, st)) {
    *st = DateTimeParts{};
    return false;
  }
  st->hour = static_cast<uint16_t>(milliseconds / 3600000);
  st->minute = static_cast<uint16_t>(milliseconds / 60000 % 60);
  st->second = static_cast<uint16_t>(milliseconds / 1000 % 60);
  st->milliseconds = static_cast<uint16_t>(milliseconds % 1000);
  return true;
}
