// Remembered UTC offsets per UTC day. A day is remembered only when its first
// and its last second have the same offset, so a day that holds a change of
// offset (a daylight-saving switch, a leap second) is always converted by the
// platform. This relies on no zone changing its offset twice within one UTC
// day and back. The table lives in the run heap and dies with it.
#include "engine/local_time.h"

#include "engine/engine_heap.h"

namespace {

constexpr int64_t kDay = 86400;
constexpr uint32_t kSlots = 4096;  // consecutive days map to distinct slots

struct DaySlot {
  int64_t day;
  int32_t offset;
  uint8_t state;  // 0 unknown, 1 offset known, 2 convert every time
  // The calendar date of the last local day computed for this slot.
  uint8_t month, monthDay;
  int32_t year;
  int64_t localDay;
};

DaySlot* daySlots = nullptr;
bool daySlotsRefused = false;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = FloorDiv(y, 400);
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, PlatLocalTime* out) {
  z += 719468;
  int64_t era = FloorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  out->year = static_cast<int>(yoe + era * 400 + (m <= 2));
  out->month = static_cast<int>(m);
  out->day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
}

// The offset of local time from UTC at seconds, or false.
bool OffsetAt(int64_t seconds, int64_t* offset) {
  PlatLocalTime lt;
  if (!PlatLocalTimeFromSeconds(seconds, &lt)) return false;
  int64_t local = DaysFromCivil(lt.year, lt.month, lt.day) * kDay + lt.hour * 3600 + lt.minute * 60 + lt.second;
  *offset = local - seconds;
  return true;
}

DaySlot* SlotFor(int64_t day) {
  if (daySlots == nullptr && !daySlotsRefused) {
    daySlots = static_cast<DaySlot*>(EngineAlloc(sizeof(DaySlot) * kSlots));
    daySlotsRefused = daySlots == nullptr;
  }
  if (daySlots == nullptr) return nullptr;
  DaySlot* slot = &daySlots[static_cast<uint64_t>(day) % kSlots];
  if (slot->state != 0 && slot->day == day) return slot;
  int64_t first = 0, last = 0;
  bool steady = OffsetAt(day * kDay, &first) && OffsetAt(day * kDay + kDay - 1, &last) && first == last &&
                first > INT32_MIN && first < INT32_MAX;
  *slot = DaySlot{};
  slot->day = day;
  slot->offset = static_cast<int32_t>(first);
  slot->state = steady ? 1 : 2;
  slot->localDay = INT64_MIN;
  return slot;
}

}  // namespace

bool LocalTimeOf(int64_t seconds, PlatLocalTime* out) {
  int64_t day = FloorDiv(seconds, kDay);
  DaySlot* slot = SlotFor(day);
  if (slot == nullptr || slot->state != 1) return PlatLocalTimeFromSeconds(seconds, out);
  int64_t local = seconds + slot->offset;
  int64_t localDay = FloorDiv(local, kDay);
  int64_t rest = local - localDay * kDay;
  if (slot->localDay != localDay) {
    CivilFromDays(localDay, out);
    slot->localDay = localDay;
    slot->year = out->year;
    slot->month = static_cast<uint8_t>(out->month);
    slot->monthDay = static_cast<uint8_t>(out->day);
  }
  out->year = slot->year;
  out->month = slot->month;
  out->day = slot->monthDay;
  out->hour = static_cast<int>(rest / 3600);
  out->minute = static_cast<int>(rest / 60 % 60);
  out->second = static_cast<int>(rest % 60);
  return true;
}

bool LocalNow(PlatLocalTime* out) {
  PlatSystemTime now;
  PlatUtcNow(&now);
  const int64_t seconds = DaysFromCivil(now.year, now.month, now.day) * kDay + now.hour * 3600 + now.minute * 60 + now.second;
  return LocalTimeOf(seconds, out);
}

void ForgetLocalTimes() {
  daySlots = nullptr;  // the block went with its heap, or goes with it
  daySlotsRefused = false;
}
