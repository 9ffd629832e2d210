// An alphabet's order of the bytes of a code page, letter case ignored: the
// sorted export's order of text keys beside the plain byte order. Each byte
// gets a rank (0 … 255); bytes of one letter in either case share one. The
// order is that of the characters: controls, blanks, punctuation and digits
// first as the character set numbers them, then the letters, each accented
// letter right after its base letter (é after e, Ё after Е), the Latin
// alphabet before the Greek and the Cyrillic; bytes without a character come
// last, in byte order.
#pragma once

#include <cstdint>

// chars: the character of each byte (kPlatNoChar for none).
void BuildCollation(const uint32_t chars[256], uint8_t ranks[256]);
