// Date and time masks: the keyword language ("dd/mm/yyyy-hh:mi:se"), its
// compiled byte form, rendering and reading a date-time through a compiled
// mask, the validity check and the day-number arithmetic of T fields. Pure
// computation on caller buffers. A compiled mask is read at most to its 32nd
// byte even without a terminator; text is never read past its terminator.
#pragma once

#include <cstdint>

// Date-time parts (SYSTEMTIME-like). day 0 means no date; all 0 is invalid.
struct DateTimeParts {
  uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
  uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// A compiled mask: literal bytes and two-byte tokens 0x01, kind*16 + digits,
// at most 31 bytes and a 0x00 terminator.
inline constexpr uint32_t kCompiledMaskSize = 32;
inline constexpr uint8_t kMaskToken = 0x01;
// Text produced from a compiled mask (MaskText, MaskEditTemplate,
// FormatDateTime) never exceeds this, terminator included.
inline constexpr uint32_t kMaskTextSize = 256;

// Token kinds.
enum MaskKind : uint8_t {
  kMaskDay = 0, kMaskMonth = 1, kMaskYear = 2, kMaskHour = 3,
  kMaskMinute = 4, kMaskSecond = 5, kMaskFraction = 6,
};

// The storage forms of D values (yyyymmdd) and of T values that are not
// 8 bytes long (yyyymmddhhmise).
extern const uint8_t kStoredDateMask[kCompiledMaskSize];
extern const uint8_t kStoredDateTimeMask[kCompiledMaskSize];

// Number of leading characters of text that match keyword; a text character
// matches when equal or when it plus 32 equals the keyword's.
uint32_t MatchKeyword(const char* text, const char* keyword);
// Compiles mask text into out (kCompiledMaskSize bytes); answers out.
uint8_t* CompileMask(const char* text, uint8_t* out);
// True when a compiled mask from outside (a view template) is one CompileMask
// makes: terminated within kCompiledMaskSize bytes, every token the code of a
// keyword (kind and digit count as the keyword has them).
bool IsCompiledMask(const uint8_t* compiled);
// The canonical mask text ("dd/mm/yy"); answers out (kMaskTextSize).
char* MaskText(const uint8_t* compiled, char* out);
// The fixed-edit template ("99/99/9999"); answers out (kMaskTextSize).
char* MaskEditTemplate(const uint8_t* compiled, char* out);
// Renders st through the mask; blanks for the numbers when st.day is 0.
// Answers out (kMaskTextSize).
char* FormatDateTime(char* out, const DateTimeParts& st, const uint8_t* compiled);
// Reads text through the mask; nonzero (and st all 0) when the result is
// invalid.
int ParseDateTime(const char* text, const uint8_t* compiled, DateTimeParts* st);
bool IsInvalidDateTime(const DateTimeParts& st);
// Days since 0000-12-31 (0001-01-01 is 1); 0 when invalid. The Julian day
// number of a T field is DayNumber + kJulianDayOffset.
uint32_t DayNumber(const DateTimeParts& st);
inline constexpr uint32_t kJulianDayOffset = 1721410;
// The inverse of DayNumber (the same four-year rule): the date of day number
// `days`; false, and st all 0, for day 0.
bool DateOfDayNumber(uint32_t days, DateTimeParts* st);
// The date-time of an 8-byte T value (Julian day number, milliseconds since
// midnight); false, and st all 0, when the day lies before day number 1 or the
// milliseconds reach a whole day.
bool JulianDateTime(uint32_t julianDay, uint32_t milliseconds, DateTimeParts* st);
// The two words of the 8-byte T form for a valid st; a time from 24:00 on
// (which the validity check accepts) counts into the next day.
void JulianWords(const DateTimeParts& st, uint32_t* julianDay, uint32_t* milliseconds);
// Milliseconds since midnight; 0 when invalid.
uint32_t DayMilliseconds(const DateTimeParts& st);
