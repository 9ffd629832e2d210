// The settings store: one registry key of the current user with nineteen
// values ("Layout", read before the others take effect, and "UndoLimit" are
// the last).
// LoadSettings creates the key with defaults on first use, reads every value
// into the Browser or the module-wide masks and memo list, writes back a
// default for every value it finds missing, opens the memo file and compiles
// the masks.
// A key that cannot be opened leaves the defaults in effect.
#pragma once

#include "shell/browser.h"

inline constexpr const char* kSettingsKey = "Software\\Far\\Plugins\\Tabulor";
// The export separator ("ExpSep") until a setting gives another: the OEM
// vertical line.
inline constexpr uint8_t kDefaultExportSeparator = 0xB3;
// The undo journal's bound ("UndoLimit", kilobytes) until a setting gives
// another, and the least one taken.
inline constexpr uint32_t kDefaultUndoLimit = 65536;
inline constexpr uint32_t kLeastUndoLimit = 4;
// The memo extension list ("MemExt") until a setting gives another.
inline constexpr const char* kDefaultMemoList = "D:E";

// reReadAll: also read "CodeDefault", "ShowRecNum" and "ShowMemoFull" when the
// command line has set them for this run.
void LoadSettings(Browser& b, int reReadAll);
// The values of a first use, with nothing read or written: the memo file
// opened with the default list, the default masks (a batch command, which
// reads no settings unless asked).
void LoadDefaultSettings(Browser& b);
// The attribute of each colour letter a … s from the "Colors" text.
void ParseColours(Browser& b, const char* text);
// The date and date-time edit templates from the compiled D_fmt and T_fmt.
void BuildEditTemplates();
