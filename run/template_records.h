// The view template's file format: a stream of records, each a tag (u16), the
// length of its data (u16) and the data, little-endian, with no file header.
// The tags and their data lengths, the mask slot of each mask tag, and the
// byte images of the Browser's search and condition areas, written and read
// field by field. Taking an image back checks it: only an area the screen
// and the commands can use is accepted.
#pragma once

#include <cstdint>

#include "shell/browser.h"

enum TemplateTag : uint16_t {
  kTagFieldCount = 0,    // u32 field count, u32 0
  kTagColumnReset = 1,   // no data: both column lists start empty
  kTagShownColumn = 2,   // a 42-byte column record, appended to the shown list
  kTagHiddenColumn = 3,  // a 42-byte column record, appended to the hidden list
  kTagCurrentPos = 4,    // currentPos, sign-extended to 64 bits
  kTagTopRecord = 5,     // the window's top record, zero-extended
  kTagCursorRow = 6,     // cursorRow, sign-extended
  kTagSearch = 7,        // the 782-byte search and replace area
  kTagCondition = 8,     // the 1034-byte condition area
  kTagFlags = 9,         // flags, zero-extended
  kTagFirstMask = 10,    // 10 … 15: compiled D_fmt, T_fmt, D_fmt_E, T_fmt_E, D_fmt_V, T_fmt_V
  kTagLastMask = 15,
  kTagCodeTable = 16,    // codeTableNumber, sign-extended
  kTagEnd = 9999,        // no data: the template is complete
};

inline constexpr int kTemplateHeaderSize = 4;
inline constexpr int kTemplateWordSize = 8;
inline constexpr int kSearchImageSize = 782;
inline constexpr int kConditionImageSize = 1034;
inline constexpr int kTemplateDataMax = kConditionImageSize;

// The data length a known tag must have; -1 for a tag the format does not
// know (such a record is skipped by its length).
int TemplateDataLength(int tag);
// The compiled-mask slot a mask tag stands for.
int MaskSlotOfTag(int tag);

void PutSearchImage(const SearchArea& area, uint8_t image[kSearchImageSize]);
// False when one of the three texts has no terminator. Otherwise the area is
// filled: the lengths and wildcard counts recomputed from the texts, the
// match position and the continuation cleared (no match is under way when a
// table opens).
bool TakeSearchImage(const uint8_t image[kSearchImageSize], SearchArea* area);

void PutConditionImage(const ConditionArea& area, uint8_t image[kConditionImageSize]);
// False when a text has no terminator, the combinator is above 4, an operator
// above 5 or a field number not below fieldCount. The converted values are
// taken as they are, with their last byte cleared so a text value always
// ends inside its slot.
bool TakeConditionImage(const uint8_t image[kConditionImageSize], int fieldCount, ConditionArea* area);
