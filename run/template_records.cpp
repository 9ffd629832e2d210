// Tags, lengths and the two area images. Offsets follow the areas' layout in
// the Browser, which the images keep byte for byte.
#include "run/template_records.h"

#include <cstring>

#include "engine/byte_order.h"
#include "screen/column_desc.h"

namespace {

constexpr int kCombinatorMax = 4;
constexpr int kOperatorMax = kOperatorCount - 1;

// Offsets in the search image.
constexpr int kMaskCharsAt = 12;
constexpr int kSearchTextAt = 14;
constexpr int kSearchKeyAt = kSearchTextAt + kTextMax;
constexpr int kReplaceTextAt = kSearchKeyAt + kTextMax;
static_assert(kReplaceTextAt + kTextMax == kSearchImageSize);

// Offsets in the condition image.
constexpr int kConditionTextAt = 10;
constexpr int kConditionValueAt = kConditionTextAt + 2 * kTextMax;
static_assert(kConditionValueAt + 2 * kTextMax == kConditionImageSize);

bool Terminated(const uint8_t* text) { return std::memchr(text, 0, kTextMax) != nullptr; }

int16_t Count(const char* text, char c) {
  int16_t n = 0;
  for (; *text; ++text) n = static_cast<int16_t>(n + (*text == c));
  return c == 0 ? 0 : n;
}

}  // namespace

int TemplateDataLength(int tag) {
  switch (tag) {
    case kTagFieldCount:
    case kTagCurrentPos:
    case kTagTopRecord:
    case kTagCursorRow:
    case kTagFlags:
    case kTagCodeTable: return kTemplateWordSize;
    case kTagColumnReset:
    case kTagEnd: return 0;
    case kTagShownColumn:
    case kTagHiddenColumn: return kColumnRecordSize;
    case kTagSearch: return kSearchImageSize;
    case kTagCondition: return kConditionImageSize;
    default: return tag >= kTagFirstMask && tag <= kTagLastMask ? kMaskSize : -1;
  }
}

int MaskSlotOfTag(int tag) {
  static constexpr int kSlots[] = {kMaskDate, kMaskDateTime, kMaskDateExport,
                                   kMaskDateTimeExport, kMaskDateView, kMaskDateTimeView};
  return kSlots[tag - kTagFirstMask];
}

void PutSearchImage(const SearchArea& area, uint8_t image[kSearchImageSize]) {
  const int16_t words[] = {area.matchStart, area.continueOffset, area.searchLength,
                           area.matchLength, area.searchRunCount, area.replaceRunCount};
  for (int i = 0; i < 6; ++i) PutLe16(image + 2 * i, static_cast<uint16_t>(words[i]));
  std::memcpy(image + kMaskCharsAt, area.maskChars, 2);
  std::memcpy(image + kSearchTextAt, area.searchText, kTextMax);
  std::memcpy(image + kSearchKeyAt, area.searchKey, kTextMax);
  std::memcpy(image + kReplaceTextAt, area.replaceText, kTextMax);
}

bool TakeSearchImage(const uint8_t image[kSearchImageSize], SearchArea* area) {
  if (!Terminated(image + kSearchTextAt) || !Terminated(image + kSearchKeyAt) ||
      !Terminated(image + kReplaceTextAt))
    return false;
  SearchArea a{};
  std::memcpy(a.maskChars, image + kMaskCharsAt, 2);
  std::memcpy(a.searchText, image + kSearchTextAt, kTextMax);
  std::memcpy(a.searchKey, image + kSearchKeyAt, kTextMax);
  std::memcpy(a.replaceText, image + kReplaceTextAt, kTextMax);
  a.searchLength = static_cast<int16_t>(std::strlen(a.searchText));
  a.searchRunCount = Count(a.searchText, a.maskChars[1]);
  a.replaceRunCount = Count(a.replaceText, a.maskChars[1]);
  *area = a;
  return true;
}

void PutConditionImage(const ConditionArea& area, uint8_t image[kConditionImageSize]) {
  const uint16_t words[] = {area.combinator, area.conditionField[0], area.conditionField[1],
                            area.conditionOperator[0], area.conditionOperator[1]};
  for (int i = 0; i < 5; ++i) PutLe16(image + 2 * i, words[i]);
  for (int k = 0; k < 2; ++k) {
    std::memcpy(image + kConditionTextAt + k * kTextMax, area.conditionText[k], kTextMax);
    std::memcpy(image + kConditionValueAt + k * kTextMax, area.conditionValue[k], kTextMax);
  }
}

bool TakeConditionImage(const uint8_t image[kConditionImageSize], int fieldCount, ConditionArea* area) {
  ConditionArea a{};
  a.combinator = GetLe16(image);
  if (a.combinator > kCombinatorMax) return false;
  for (int k = 0; k < 2; ++k) {
    a.conditionField[k] = GetLe16(image + 2 + 2 * k);
    a.conditionOperator[k] = GetLe16(image + 6 + 2 * k);
    const uint8_t* text = image + kConditionTextAt + k * kTextMax;
    if (a.conditionField[k] >= fieldCount || a.conditionOperator[k] > kOperatorMax || !Terminated(text))
      return false;
    std::memcpy(a.conditionText[k], text, kTextMax);
    std::memcpy(a.conditionValue[k], image + kConditionValueAt + k * kTextMax, kTextMax);
    a.conditionValue[k][kTextMax - 1] = 0;
  }
  *area = a;
  return true;
}
