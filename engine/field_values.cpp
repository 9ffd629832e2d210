// Field values: text, edit text, stored text and numbers of the current
// field, each by the field's form (field_forms.h). Binary forms are
// little-endian and are loaded and stored through LoadLE/StoreLE, which touch
// only the field's own bytes: a descriptor that makes an I field two bytes
// long reads as the two bytes and zeros, and storing into it never spills
// into the next field.
#include "engine/field_values.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "engine/byte_order.h"
#include "engine/date_text.h"
#include "engine/local_time.h"
#include "engine/number_text.h"
#include "engine/standard_forms.h"

namespace {

constexpr uint32_t kTextLimit = kFieldTextSize - 1;
// The last second the 64-bit local-time conversion accepts (3001-01-19 21:59:59 UTC).
constexpr double kLastTime = 32536850399.0;
constexpr char kInvalidTime[] = "#INVALID TIME#";
constexpr char kTooLong[] = "TOO LONG TO EDIT!";

bool HasField(const DbfTable& t) { return t.currentField != nullptr && t.recordBuffer != nullptr; }
uint8_t* Bytes(const DbfTable& t) { return t.recordBuffer + t.currentField->offset; }

uint64_t LoadLE(const DbfTable& t, uint32_t width) {
  uint32_t n = width < t.currentField->length ? width : t.currentField->length;
  const uint8_t* p = Bytes(t);
  uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // The host order is the file order; fixed sizes become single loads.
    if (n == 8) {
      std::memcpy(&v, p, 8);
      return v;
    }
    if (n == 4) {
      uint32_t w;
      std::memcpy(&w, p, 4);
      return w;
    }
  }
  for (uint32_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

void StoreLE(DbfTable& t, uint64_t v, uint32_t width) {
  uint32_t n = width < t.currentField->length ? width : t.currentField->length;
  uint8_t* p = Bytes(t);
  for (uint32_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t LoadI32(const DbfTable& t) { return static_cast<int32_t>(static_cast<uint32_t>(LoadLE(t, 4))); }
int64_t LoadI64(const DbfTable& t) { return static_cast<int64_t>(LoadLE(t, 8)); }
double LoadDouble(const DbfTable& t) {
  uint64_t bits = LoadLE(t, 8);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Copies n bytes and a terminator; answers the length up to the first NUL.
// (Plain loops: the lengths are small, and a library call costs more here.)
uint32_t CopyToNul(char* out, const uint8_t* bytes, uint32_t n) {
  uint32_t length = n;
  for (uint32_t i = 0; i < n; ++i) {
    out[i] = static_cast<char>(bytes[i]);
    if (bytes[i] == 0 && length == n) length = i;
  }
  out[n] = '\0';
  return length;
}

// Copies n bytes with every NUL shown as a blank, and a terminator.
uint32_t CopyNulAsBlank(char* out, const uint8_t* bytes, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out[i] = bytes[i] == 0 ? ' ' : static_cast<char>(bytes[i]);
  out[n] = '\0';
  return n;
}

bool NullBitSet(const DbfTable& t) {
  const FieldDesc* f = t.currentField;
  return f->nullMask != 0 && t.nullFlags != nullptr && (t.nullFlags[f->nullByte] & f->nullMask) != 0;
}

// The bytes of an ASCII number field, or null.
const uint8_t* NumberTextBytes(const DbfTable& t) {
  if (!HasField(t) || t.currentField->form != kFormNumberText) return nullptr;
  return Bytes(t);
}

// Currency is a count of 1/10000 units, shown with its four decimals.
constexpr uint8_t kCurrencyDecimals = 4;
constexpr uint16_t kCurrencyWidth = 21;   // the sign and 20 digits of an int64
constexpr uint16_t kBinaryTimeWidth = 14;  // yyyymmddhhmise

// The 8-byte T form as the 14 digits of the other T fields: blanks for an
// empty value (both words 0), the invalid text (14 characters too) for a day
// or time that no calendar date gives.
uint32_t BinaryTimeText(const DbfTable& t, char* out) {
  const uint64_t words = LoadLE(t, 8);
  DateTimeParts st;
  if (words == 0) {
    std::memset(out, ' ', kBinaryTimeWidth);
    out[kBinaryTimeWidth] = '\0';
  } else if (JulianDateTime(static_cast<uint32_t>(words), static_cast<uint32_t>(words >> 32), &st)) {
    FormatDateTime(out, st, kStoredDateTimeMask);
  } else {
    std::memcpy(out, kInvalidTime, sizeof kInvalidTime);
  }
  return kBinaryTimeWidth;
}

// V and Q fields whose length bit is set hold their used byte count in the
// last byte: only those bytes are the value.
uint32_t UsedBytes(const DbfTable& t) {
  const FieldDesc& f = *t.currentField;
  if (f.varMask == 0 || t.nullFlags == nullptr || (t.nullFlags[f.varByte] & f.varMask) == 0 || f.length == 0)
    return f.length;
  const uint32_t used = Bytes(t)[f.length - 1];
  return used < f.length - 1u ? used : f.length - 1u;
}

// The form a block number is read and stored in: the field's own when it is
// a reference; else the one an M field of its length has in the table (an
// export may copy a reference into a letter that means another form in the
// new table's version).
FieldForm BlockForm(const DbfTable& t) {
  const FieldDesc& f = *t.currentField;
  if (IsReferenceForm(f.form)) return f.form;
  FieldDesc memo = f;
  memo.type = 'M';
  return DecideFieldForm(t.layout, t.header.version, memo);
}

void SetFlagBit(DbfTable& t, uint8_t byte, uint8_t mask, bool on) {
  if (t.nullFlags == nullptr || mask == 0) return;
  if (on) t.nullFlags[byte] |= mask;
  else t.nullFlags[byte] &= static_cast<uint8_t>(~mask);
}

char* PutTwoDigits(char* p, int v) {
  p[0] = static_cast<char>('0' + (v / 10) % 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}

// The text of a G or P field: the type's name when the field refers to an
// object (a block number or pointer that is not empty), else nothing.
uint32_t ObjectText(const DbfTable& t, char* out) {
  const uint8_t* bytes = Bytes(t);
  for (uint32_t i = 0; i < t.currentField->length; ++i) {
    if (bytes[i] != 0 && bytes[i] != ' ' && bytes[i] != '0') {
      const char* name = TypeName(t.currentField->type);
      std::strcpy(out, name);
      return static_cast<uint32_t>(std::strlen(name));
    }
  }
  out[0] = '\0';
  return 0;
}

// A date stored as zeros, in either form writers use for an empty date:
// "00000000" or blanks ended by a 0, with nothing but blanks, zeros and NULs.
bool IsZeroDate(const uint8_t* bytes, uint32_t length) {
  bool zero = false;
  for (uint32_t i = 0; i < length; ++i) {
    if (bytes[i] == '0') zero = true;
    else if (bytes[i] != ' ' && bytes[i] != 0) return false;
  }
  return zero;
}

// "%Y-%m-%d %H:%M:%S" of the local time of a B value, or the invalid text.
uint32_t TimeText(double seconds, char* out) {
  PlatLocalTime lt;
  // NaN fails both comparisons; values in (-1, 0) truncate to 0 and are valid.
  if (!(seconds > -1.0) || !(seconds < kLastTime + 1.0) ||
      !LocalTimeOf(static_cast<int64_t>(seconds), &lt) ||
      lt.year < 0 || lt.year > 9999) {
    std::memcpy(out, kInvalidTime, sizeof kInvalidTime);
    return sizeof kInvalidTime - 1;
  }
  char* p = PutTwoDigits(PutTwoDigits(out, lt.year / 100), lt.year % 100);
  *p++ = '-';
  p = PutTwoDigits(p, lt.month);
  *p++ = '-';
  p = PutTwoDigits(p, lt.day);
  *p++ = ' ';
  p = PutTwoDigits(p, lt.hour);
  *p++ = ':';
  p = PutTwoDigits(p, lt.minute);
  *p++ = ':';
  p = PutTwoDigits(p, lt.second);
  *p = '\0';
  return static_cast<uint32_t>(p - out);
}

}  // namespace

const char* TypeName(uint8_t letter) {
  switch (letter) {
    case 'C': return "Character";
    case 'N': return "Number";
    case 'D': return "Date";
    case 'L': return "Logical";
    case 'M': return "Memo";
    case 'T': return "DateTime";
    case 'I': return "Integer";
    case 'F': return "Float";
    case 'B': return "Double";
    case 'Y': return "Currency";
    case '0': return "System";
    case 'G': return "General";
    case 'P': return "Picture";
    case 'V': return "VarChar";
    case 'Q': return "VarBinary";
    case '#': return "Dummy";
    default: return "Unknown";
  }
}

bool IsKnownType(uint8_t letter) { return std::strcmp(TypeName(letter), "Unknown") != 0; }

char* FieldTypeText(const DbfTable& table, char* out) {
  out[0] = '\0';
  const FieldDesc* f = table.currentField;
  if (f == nullptr) return out;
  std::snprintf(out, kTypeTextSize, "%c%4u.%u  %s%s", f->type, static_cast<unsigned>(f->length),
                static_cast<unsigned>(f->decimals), TypeName(f->type), f->nullMask != 0 ? " Null" : "");
  return out;
}

bool IsTextField(const DbfTable& table) {
  return table.currentField != nullptr && IsTextForm(table.currentField->form);
}

uint16_t FieldDisplayWidth(const DbfTable& table) {
  const FieldDesc* f = table.currentField;
  if (f == nullptr) return 0;
  uint16_t width;
  switch (f->form) {
    case kFormCountedText: width = f->length < 2 ? 0 : static_cast<uint16_t>(f->length - 2); break;
    case kFormInt32: width = 11; break;
    case kFormInt64: case kFormDoubleTime: width = 19; break;
    case kFormCurrency: width = kCurrencyWidth; break;
    case kFormDouble: width = kDoubleTextWidth; break;
    case kFormJulianTime: width = kBinaryTimeWidth; break;
    case kFormMemoBinary: case kFormMemoDigits: case kFormMemoU32: width = 10; break;
    default: width = f->length; break;
  }
  if (f->nullMask != 0 && width < 4) width = 4;
  return width;
}

bool IsFieldNull(const DbfTable& table) { return table.currentField != nullptr && NullBitSet(table); }

uint32_t FieldText(const DbfTable& table, char* out, bool checkNull) {
  out[0] = '\0';
  if (!HasField(table)) return 0;
  if (checkNull && NullBitSet(table)) {
    std::memcpy(out, "Null", 5);
    return 4;
  }
  const FieldDesc& f = *table.currentField;
  if (f.type == 'G' || f.type == 'P') return ObjectText(table, out);
  const uint8_t* bytes = Bytes(table);
  uint32_t w = f.length < kTextLimit ? f.length : kTextLimit;
  if (f.form == kFormDate && IsZeroDate(bytes, w)) {
    std::memset(out, ' ', w);
    out[w] = '\0';
    return w;
  }
  switch (f.form) {
    case kFormInt32: return FormatInt64(out, LoadI32(table), 11);
    case kFormInt64: return FormatInt64(out, LoadI64(table), 19);
    case kFormCurrency:
      FormatScaledNumber(out, kCurrencyWidth, LoadI64(table), kCurrencyDecimals);
      return static_cast<uint32_t>(std::strlen(out));
    case kFormDoubleTime: return TimeText(LoadDouble(table), out);
    case kFormDouble: return ShortestDoubleText(LoadDouble(table), out);
    case kFormJulianTime: return BinaryTimeText(table, out);
    case kFormMemoBinary:
    case kFormMemoDigits:
    case kFormMemoU32: {
      int64_t block = MemoBlockNumber(table);
      // The system's reference shows its low 32 bits as a signed number.
      if (f.form == kFormMemoBinary) block = static_cast<int32_t>(static_cast<uint32_t>(block));
      if (block == 0) return 0;
      out[0] = '#';
      return 1 + FormatInt64(out + 1, block, 0);
    }
    case kFormCountedText: {
      uint32_t n = 0;
      if (f.length >= 2) {
        n = GetBe16(bytes);
        if (n > f.length - 2u) n = f.length - 2u;
        if (n > kTextLimit) n = kTextLimit;
      }
      return CopyToNul(out, bytes + 2, n);
    }
    case kFormPaddedText: return PaddedFieldText(table, out);
    case kFormNumberText:
      // An N value ends at a NUL byte; an F value shows it as a blank.
      return f.type == 'N' ? CopyToNul(out, bytes, w) : CopyNulAsBlank(out, bytes, w);
    case kFormVarText: {
      const uint32_t used = UsedBytes(table);
      return CopyNulAsBlank(out, bytes, used < w ? used : w);
    }
    default:
      return CopyNulAsBlank(out, bytes, w);
  }
}

uint32_t FieldEditText(const DbfTable& table, char* out) {
  out[0] = '\0';
  if (!HasField(table)) return 0;
  char text[kFieldTextSize];
  uint32_t n = FieldText(table, text, false);
  if (n >= kEditTextSize) {
    std::memcpy(out, kTooLong, sizeof kTooLong);
    return sizeof kTooLong - 1;
  }
  const char* start = text;
  uint8_t type = table.currentField->type;
  if (type == 'C' || type == '#') {
    while (n > 0 && text[n - 1] == ' ') --n;
  } else if (type == 'I' || type == 'B' || type == 'N' || type == 'Y') {
    while (*start == ' ') ++start, --n;
  }
  std::memcpy(out, start, n);
  out[n] = '\0';
  return n;
}

namespace {

// Stored digits of a date (yyyymmdd) or a date-time (yyyymmddhhmise), then
// only blanks, naming a storable date-time.
int ScanStoredDateTime(const char* p, bool date, DateTimeParts* st) {
  const uint32_t digits = date ? 8 : 14;
  char text[16];
  uint32_t n = 0;
  while (n < digits && p[n] != '\0') {
    text[n] = p[n];
    ++n;
  }
  text[n] = '\0';
  for (const char* rest = p + n; *rest; ++rest)
    if (*rest != ' ') return kStoreBadDateTime;
  return ScanMaskedDateTime(text, date ? kStoredDateMask : kStoredDateTimeMask, st);
}

void StoreDouble(DbfTable& table, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  StoreLE(table, bits, 8);
}

// The typed B form of the system: "yyyy-mm-dd hh:mm:ss" of the local time,
// within the times the field shows.
int StoreTimeDouble(DbfTable& table, const char* p) {
  DateTimeParts st;
  if (ScanTypedDateTime(p, &st) != kStoreDone) return kStoreBadDateTime;
  PlatLocalTime lt{st.year, st.month, st.day, st.hour, st.minute, st.second};
  int64_t seconds;
  if (!PlatSecondsFromLocalTime(&lt, &seconds) || seconds < 0 || static_cast<double>(seconds) > kLastTime)
    return kStoreBadDateTime;
  StoreDouble(table, static_cast<double>(seconds));
  return kStoreDone;
}

// The 14 digits into the 8-byte T form.
int StoreBinaryTime(DbfTable& t, const char* p) {
  DateTimeParts st;
  if (ScanStoredDateTime(p, false, &st) != kStoreDone) return kStoreBadDateTime;
  uint32_t day = 0, milliseconds = 0;
  JulianWords(st, &day, &milliseconds);
  StoreLE(t, uint64_t{milliseconds} << 32 | day, 8);
  return kStoreDone;
}

// A number in units of the field's decimals into a binary integer form.
int StoreUnits(DbfTable& table, const char* p, uint8_t decimals, int64_t low, int64_t high, uint32_t width) {
  int64_t v = 0;
  const int code = ScanUnits(p, decimals, low, high, &v);
  if (code == kStoreDone) StoreLE(table, static_cast<uint64_t>(v), width);
  return code;
}

// Text stored as it is after the field is cleared.
int StoreCleared(DbfTable& table, const char* text) {
  ClearField(table);
  StoreText(table, text);
  return kStoreDone;
}

// The count and the characters of the whole text (leading blanks included),
// as many as the field and width take.
void StoreCountedText(DbfTable& table, const char* text, uint32_t width) {
  const FieldDesc& f = *table.currentField;
  // The null bit can widen the display beyond the stored characters.
  if (f.length < 2) return;
  uint32_t room = f.length - 2u < width ? f.length - 2u : width;
  uint32_t n = static_cast<uint32_t>(std::strlen(text));
  if (n > room) n = room;
  uint8_t* bytes = Bytes(table);
  PutBe16(bytes, static_cast<uint16_t>(n));
  std::memcpy(bytes + 2, text, n);
  std::memset(bytes + 2 + n, ' ', f.length - 2u - n);
}

// The value of p for the field's form, or the reason it cannot be held; the
// field is changed only when the answer is kStoreDone.
int StoreTyped(DbfTable& table, const char* text, const char* p, uint32_t width) {
  const FieldDesc& f = *table.currentField;
  switch (f.form) {
    case kFormDoubleTime: return StoreTimeDouble(table, p);
    case kFormCountedText: StoreCountedText(table, text, width); return kStoreDone;
    case kFormInt32: return StoreUnits(table, p, 0, INT32_MIN, INT32_MAX, 4);
    case kFormInt64: return StoreUnits(table, p, 0, INT64_MIN, INT64_MAX, 8);
    case kFormCurrency: return StoreUnits(table, p, kCurrencyDecimals, INT64_MIN, INT64_MAX, 8);
    case kFormMemoBinary: {
      int32_t v;
      if (*p != '#' || ScanInt32(p + 1, &v) == nullptr) return kStoreRefused;
      StoreLE(table, static_cast<uint32_t>(v), 4);
      return kStoreDone;
    }
    case kFormJulianTime: return StoreBinaryTime(table, p);
    case kFormDate:
    case kFormDigitsTime: {
      DateTimeParts st;
      if (ScanStoredDateTime(p, f.form == kFormDate, &st) != kStoreDone) return kStoreBadDateTime;
      char stored[kMaskTextSize];
      return StoreCleared(table, FormatDateTime(stored, st, f.form == kFormDate ? kStoredDateMask : kStoredDateTimeMask));
    }
    case kFormLogical: {
      char letter[2] = {0, 0};
      const int code = ScanLogical(p, letter);
      return code == kStoreDone ? StoreCleared(table, letter) : code;
    }
    // Both layouts store a number right-aligned with all its decimals.
    case kFormNumberText: return StoreStandardNumber(table, p);
    case kFormMemoDigits: case kFormMemoU32: return StoreBlockText(table, p);
    case kFormDouble: return StoreDoubleText(table, p);
    case kFormPaddedText:
    case kFormObjectDigits:
    case kFormObjectU32:
      StorePaddedText(table, text);
      return kStoreDone;
    default: return StoreCleared(table, text);
  }
}

}  // namespace

int SetFieldText(DbfTable& table, const char* text) {
  if (!HasField(table)) return kStoreDone;
  FieldDesc& f = *table.currentField;
  // A G or P field's text is only its type's name: typed text cannot name an
  // object, and only an empty text (a new record's) clears the reference.
  if (f.type == 'G' || f.type == 'P') {
    while (*text == ' ') ++text;
    if (*text != '\0') return kStoreDone;
    SetFlagBit(table, f.nullByte, f.nullMask, false);
    ClearField(table);
    return kStoreDone;
  }
  uint32_t width = FieldDisplayWidth(table);
  uint32_t skip = 0;
  while (skip < width && text[skip] == ' ') ++skip;
  if (skip == width || text[skip] == '\0') {
    SetFlagBit(table, f.nullByte, f.nullMask, false);
    ClearField(table);
    return kStoreDone;
  }
  // A refused value leaves the field as it was, its null bit too.
  const bool wasNull = NullBitSet(table);
  SetFlagBit(table, f.nullByte, f.nullMask, false);
  const int code = StoreTyped(table, text, text + skip, width);
  if (code != kStoreDone && wasNull) SetFlagBit(table, f.nullByte, f.nullMask, true);
  return code;
}

uint8_t FieldFillByte(const FieldDesc& field) {
  switch (field.form) {
    case kFormInt32: case kFormInt64: case kFormCurrency: case kFormDouble: case kFormDoubleTime:
    case kFormJulianTime: case kFormMemoBinary: case kFormMemoU32: case kFormObjectU32: case kFormBlob:
    case kFormNullFlags:
      return 0x00;
    default: return ' ';
  }
}

void ClearField(DbfTable& table) {
  if (!HasField(table)) return;
  FieldDesc& f = *table.currentField;
  uint8_t* bytes = Bytes(table);
  std::memset(bytes, FieldFillByte(f), f.length);
  if (f.form == kFormCountedText && f.length >= 2) bytes[0] = bytes[1] = 0;
  if (f.varMask != 0 && f.length > 0) {
    bytes[f.length - 1] = 0;
    SetFlagBit(table, f.varByte, f.varMask, true);
  }
}

void BlankRecord(DbfTable& table) {
  if (table.recordBuffer == nullptr) return;
  std::memset(table.recordBuffer, ' ', table.header.recordLength);
  // The null-flags field first: clearing the other fields sets length bits in it.
  for (FieldDesc* f = table.firstField; f != nullptr; f = f->next) {
    if (!IsNullFlagsField(*f)) continue;
    table.currentField = f;
    ClearField(table);
  }
  for (FieldDesc* f = table.firstField; f != nullptr; f = f->next) {
    if (IsNullFlagsField(*f)) continue;
    table.currentField = f;
    ClearField(table);
  }
  table.currentField = nullptr;
}

bool IsFieldBlank(const DbfTable& table) {
  if (!HasField(table)) return true;
  const FieldDesc& f = *table.currentField;
  const uint8_t* bytes = Bytes(table);
  uint8_t fill = FieldFillByte(f);
  for (uint32_t i = 0; i < f.length; ++i)
    if (bytes[i] != fill) return false;
  return true;
}

void StoreText(DbfTable& table, const char* text) {
  if (!HasField(table)) return;
  FieldDesc& f = *table.currentField;
  uint8_t* bytes = Bytes(table);
  uint32_t n = 0;
  while (n < f.length && text[n] != '\0') {
    bytes[n] = static_cast<uint8_t>(text[n]);
    ++n;
  }
  if (f.varMask == 0) return;
  if (n < f.length) {
    bytes[f.length - 1] = static_cast<uint8_t>(n);
    SetFlagBit(table, f.varByte, f.varMask, true);
  } else {
    SetFlagBit(table, f.varByte, f.varMask, false);
  }
}

bool FieldScaledNumberChecked(const DbfTable& table, int64_t* result) {
  *result = 0;
  const uint8_t* bytes = NumberTextBytes(table);
  if (bytes == nullptr) return true;
  const FieldDesc& f = *table.currentField;
  bool negative = false;
  bool fits = true;
  int32_t scale = 0;
  uint64_t value = 0;
  // Digits and scaling multiply in 64 unsigned bits; a product or sum that
  // leaves them is noted and the magnitude stays at its largest, so that the
  // result saturates at INT64_MIN or INT64_MAX instead of wrapping.
  auto timesTenPlus = [&](uint64_t digit) {
    uint64_t next = 0;
    if (__builtin_mul_overflow(value, uint64_t{10}, &next) || __builtin_add_overflow(next, digit, &next)) {
      fits = false;
      next = UINT64_MAX;
    }
    value = next;
  };
  for (uint32_t i = 0; i < f.length; ++i) {
    uint8_t c = bytes[i];
    if (c == ' ' || c == '+') continue;
    if (c == '-') { negative = true; continue; }
    if (c == '.') { scale = f.decimals - static_cast<int32_t>(f.length - i - 1); continue; }
    if (c < '0' || c > '9') break;
    timesTenPlus(static_cast<uint64_t>(c - '0'));
  }
  for (; scale > 0 && value != 0; --scale) timesTenPlus(0);
  const uint64_t limit = negative ? kMagnitudeLimit : kMagnitudeLimit - 1;
  if (value > limit) fits = false;
  *result = SignedMagnitude(fits ? value : kMagnitudeLimit, negative);
  return fits;
}

int64_t FieldScaledNumber(const DbfTable& table) {
  int64_t value = 0;
  FieldScaledNumberChecked(table, &value);
  return value;
}

double FieldStoredDouble(const DbfTable& table) { return HasField(table) ? LoadDouble(table) : 0.0; }

double FieldRealNumber(const DbfTable& table) {
  const uint8_t* bytes = NumberTextBytes(table);
  if (bytes == nullptr) return 0.0;
  const FieldDesc& f = *table.currentField;
  bool negative = false;
  bool fraction = false;
  double value = 0.0;
  double place = 1.0;
  for (uint32_t i = 0; i < f.length; ++i) {
    uint8_t c = bytes[i];
    if (c == ' ' || c == '+' || c == '-' || c == '.') {
      if (fraction) break;
      if (c == '-') negative = true;
      if (c == '.') fraction = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (fraction) {
      place *= 10.0;
      value += (c - '0') / place;
    } else {
      value = value * 10.0 + (c - '0');
    }
  }
  return negative ? -value : value;
}

bool TotalIsReal(const FieldDesc& field) {
  return field.form == kFormDouble || field.form == kFormDoubleTime ||
         (field.form == kFormNumberText && field.length >= 21);
}

bool AddFieldToTotal(const DbfTable& table, FieldTotal* total) {
  if (!HasField(table)) return true;
  const FieldDesc& f = *table.currentField;
  auto addInteger = [total](int64_t v) { return !__builtin_add_overflow(total->integer, v, &total->integer); };
  switch (f.form) {
    case kFormInt32: return addInteger(LoadI32(table));
    case kFormInt64: case kFormCurrency: return addInteger(LoadI64(table));
    case kFormDouble: case kFormDoubleTime: total->real += LoadDouble(table); return true;
    case kFormNumberText: {
      // A value that is no number (an overflow of '*', a comma) adds nothing.
      if (IsUnreadableNumber(table)) return true;
      if (TotalIsReal(f)) {
        total->real += FieldRealNumber(table);
        return true;
      }
      int64_t value = 0;
      return FieldScaledNumberChecked(table, &value) && addInteger(value);
    }
    default: return true;
  }
}

namespace {

// An ASCII number's digits in 128 bits, scaled to the field's decimals as
// FieldScaledNumber scales them; false when they leave 128 bits.
bool WideScaledNumber(const DbfTable& table, WideInt* result) {
  const FieldDesc& f = *table.currentField;
  const uint8_t* bytes = Bytes(table);
  bool negative = false;
  int32_t scale = 0;
  // The first 19 digits always fit in 64 bits; only longer texts take the
  // 128-bit steps.
  constexpr uint32_t kNarrowDigits = 19;
  uint64_t narrow = 0;
  uint32_t digits = 0;
  WideInt value;
  for (uint32_t i = 0; i < f.length; ++i) {
    const uint8_t c = bytes[i];
    if (c == ' ' || c == '+') continue;
    if (c == '-') { negative = true; continue; }
    if (c == '.') { scale = f.decimals - static_cast<int32_t>(f.length - i - 1); continue; }
    if (c < '0' || c > '9') break;
    if (digits < kNarrowDigits) {
      narrow = narrow * 10 + (c - '0');
      if (++digits == kNarrowDigits) value = WideInt{narrow, 0};
      continue;
    }
    if (!WideTimesTenPlus(&value, static_cast<uint32_t>(c - '0'))) return false;
  }
  if (digits < kNarrowDigits) value = WideInt{narrow, 0};
  for (; scale > 0; --scale)
    if (!WideTimesTenPlus(&value, 0)) return false;
  *result = negative ? WideNegate(value) : value;
  return true;
}

}  // namespace

int ReadFieldNumber(const DbfTable& table, FieldNumber* number) {
  *number = FieldNumber{};
  if (!HasField(table) || NullBitSet(table)) return kNumberNone;
  const FieldDesc& f = *table.currentField;
  switch (f.form) {
    case kFormInt32: number->units = WideFromInt64(LoadI32(table)); return kNumberRead;
    case kFormInt64: number->units = WideFromInt64(LoadI64(table)); return kNumberRead;
    case kFormCurrency:
      number->units = WideFromInt64(LoadI64(table));
      number->decimals = kCurrencyDecimals;
      return kNumberRead;
    case kFormDouble:
      number->real = true;
      number->value = LoadDouble(table);
      return kNumberRead;
    case kFormNumberText:
      // Blanks are the empty value: no number to count.
      if (IsFieldBlank(table) || IsUnreadableNumber(table)) return kNumberNone;
      number->decimals = f.decimals;
      if (TotalIsReal(f)) {
        number->real = true;
        number->value = FieldRealNumber(table);
        return kNumberRead;
      }
      return WideScaledNumber(table, &number->units) ? kNumberRead : kNumberBeyond;
    default: return kNumberNone;
  }
}

int64_t MemoBlockNumber(const DbfTable& table) {
  if (!HasField(table)) return 0;
  const FieldForm form = BlockForm(table);
  if (form != kFormMemoBinary) return StandardBlockNumber(table, form);
  if (table.currentField->length > 7) return LoadI64(table);
  return LoadI32(table);
}

void SetMemoBlockNumber(DbfTable& table, int64_t block) {
  if (!HasField(table)) return;
  const FieldForm form = BlockForm(table);
  if (form != kFormMemoBinary) return StandardSetBlockNumber(table, form, block);
  StoreLE(table, static_cast<uint64_t>(block), table.currentField->length > 7 ? 8 : 4);
}

bool FieldHoldsBlockNumber(DbfTable& table, int64_t block) {
  if (!HasField(table)) return false;
  // Twenty digits or eight binary bytes hold any number; a shorter field is
  // tried, and given its bytes back.
  constexpr uint32_t kRoomy = 20;
  const uint32_t length = table.currentField->length;
  if (length >= kRoomy) return true;
  uint8_t kept[kRoomy];
  std::memcpy(kept, Bytes(table), length);
  SetMemoBlockNumber(table, block);
  const bool held = MemoBlockNumber(table) == block;
  std::memcpy(Bytes(table), kept, length);
  return held;
}
