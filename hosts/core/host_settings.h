// The host's own settings under the registry key "Software\Tabulor\Host":
// "Language" and "HelpLanguage" (REG_SZ), "OemCodePage" and "AnsiCodePage"
// (REG_DWORD), "CodeTables" (REG_SZ, charset names separated by ';').
// A missing or unreadable value keeps its default.
#pragma once

#include "hosts/core/host_state.h"

inline constexpr const char* kHostSettingsKey = "Software\\Tabulor\\Host";
inline constexpr const char* kDefaultCodeTables = "KOI8-R;ISO-8859-5;CP1251;CP1252;CP850;ISO-8859-1";

void HostLoadSettings(HostSettings* settings);
