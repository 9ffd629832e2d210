// The host's knowledge of 8-bit code pages: the OEM code page's characters
// as Unicode, conversion between OEM text and UTF-8, and the upper and lower
// case of OEM and table characters. A character a code page lacks is
// reported (kNoChar, or a count of misses), never dropped in silence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

// What a charset table (PlatCharsetToUnicode) holds for a byte without a
// character.
inline constexpr uint32_t kNoChar = kPlatNoChar;

// The charset name of a code page number ("CP866").
std::string CharsetOfCodePage(int codePage);

// Makes codePage the OEM code page of the console and of every OEM text.
void CodePagesSetOem(int codePage);
// The OEM code page in use (0 before one is set).
int CodePagesOem();
const uint32_t* OemTable();

// OEM text to UTF-8 (every byte has a character: control bytes show as the
// console's glyphs); UTF-8 to OEM, '?' for a character the code page lacks,
// *missing (may be null) counting them.
std::string OemToUtf8(std::string_view oem);
std::string Utf8ToOem(std::string_view utf8, int* missing);

// Case of OEM bytes through the OEM code page.
unsigned char OemUpper(unsigned char c);
unsigned char OemLower(unsigned char c);
bool OemIsAlpha(unsigned char c);
