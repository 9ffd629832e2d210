// Reading and writing single values of an open registry key, shared by the
// settings store and the configuration dialog. A null key reads as missing
// values and takes no writes; write failures are not reported.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The longest "Colors" or "MemExt" text kept, without its terminator.
inline constexpr int kLongValue = 255;

// A REG_DWORD value; false when missing or of another type or size.
bool ReadDword(PlatRegKey key, const char* name, uint32_t* value);
void WriteDword(PlatRegKey key, const char* name, uint32_t value);
// A REG_SZ value of size bytes (the terminator counted when it is wanted).
void WriteText(PlatRegKey key, const char* name, const char* text, uint32_t size);
// A string value into out (capacity bytes); answers the stored size, or -1
// when the value is missing or does not fit.
int ReadBytes(PlatRegKey key, const char* name, char* out, uint32_t capacity);
// A long text value cut to kLongValue characters and terminated where its
// data ends; false when missing. A value larger than 1 KB is read whole
// into run memory first.
bool ReadLongText(PlatRegKey key, const char* name, char out[kLongValue + 1]);
