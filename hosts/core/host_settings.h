// The host's own settings under the registry key "Software\Tabulor\Host":
// "Language" and "HelpLanguage" (REG_SZ), "OemCodePage" and "AnsiCodePage"
// (REG_DWORD), "CodeTables" (REG_SZ, charset names separated by ';').
// A missing or unreadable value keeps its default. The default language is
// the locale's (HostLocaleLanguage), and the help language follows the
// language unless it is stored itself.
#pragma once

#include <string>

#include "hosts/core/host_state.h"

inline constexpr const char* kHostSettingsKey = "Software\\Tabulor\\Host";
inline constexpr const char* kDefaultCodeTables = "KOI8-R;ISO-8859-5;CP1251;CP1252;CP850;ISO-8859-1";

// "Russian" when the locale's messages category names Russian, else
// "English". The category is LC_ALL, else LC_MESSAGES, else LANG: the first
// of them that is set and not empty decides, as the C library decides.
std::string HostLocaleLanguage();

// readRegistry false: the defaults alone (a batch command reads no setting).
void HostLoadSettings(HostSettings* settings, bool readRegistry = true);
