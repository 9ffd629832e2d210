// Typed text checked against what a field can hold: a number in units of the
// field's decimals within the range of its stored form, a number as digits
// of a given width, a date or date-time read through a compiled mask, a
// date-time in the "yyyy-mm-dd hh:mm:ss" form, a logical letter. Every
// reader answers a StoreCode: done, or the reason the value is refused, which
// SetFieldText passes on and the editors, the replace and the import say.
// Pure computation on the caller's text.
#pragma once

#include <cstdint>

#include "engine/date_text.h"

// What SetFieldText (and the checks here) answer.
enum StoreCode : int {
  kStoreDone = 0,              // stored, cleared, or left as the type's rules say
  kStoreRefused = 1,           // not a value of the field at all (a block reference that is none)
  kStoreNotNumber = 2,         // not a number
  kStoreTooLarge = 3,          // a number too large for the field
  kStoreTooManyDecimals = 4,   // more decimals than the field has
  kStoreBadDateTime = 5,       // not a valid date or time
  kStoreNotLogical = 6,        // not T, F, Y, N or ?
};

// A plain decimal number (an optional sign, digits, an optional point and
// digits, at least one digit, then only blanks) in units of 10^-decimals:
// fraction digits beyond the decimals must be zeros, the value must lie in
// [low, high]. Answers kStoreDone with *units, or the reason.
int ScanUnits(const char* text, uint8_t decimals, int64_t low, int64_t high, int64_t* units);

// The text of a plain decimal number as an ASCII number field of width
// characters with decimals stores it, right-aligned: [-]digits[.decimals],
// the fraction padded with zeros (no digit count limits it). Answers
// kStoreDone with the text in out (width + 1 bytes) and its length, or the
// reason.
int NumberFieldText(const char* text, uint32_t width, uint8_t decimals, char* out, uint32_t* length);

// True when st is a date-time a field may hold: valid by IsInvalidDateTime
// and a year from 1 on.
bool IsStorableDateTime(const DateTimeParts& st);
// Reads a typed line through a compiled mask: every number place a digit,
// no day, month or four-digit year of zeros (which the mask reader would take
// for the first day, month or the year 2000), and a storable date-time.
// Answers kStoreDone with *st, or kStoreBadDateTime.
int ScanMaskedDateTime(const char* line, const uint8_t* mask, DateTimeParts* st);
// "yyyy-mm-dd hh:mm:ss" (as scanf's "%d-%d-%d %d:%d:%d" reads it) as a
// storable date-time with an hour below 24; kStoreBadDateTime otherwise.
int ScanTypedDateTime(const char* text, DateTimeParts* st);

// Reads "%d-%d-%d %d:%d:%d" as scanf would (the typed form of a B value);
// false unless all six numbers are read.
bool ScanDateTime(const char* text, int32_t v[6]);
// The six numbers ScanDateTime read as the parts of a date-time, unchecked.
DateTimeParts ScannedParts(const int32_t v[6]);

// One of T, F, Y, N and ? in either case, then only blanks: the letter in
// upper case. kStoreNotLogical otherwise.
int ScanLogical(const char* text, char* letter);
