// The attribute bytes the host draws its own objects in: grey dialogs with
// cyan edit lines, red warnings, cyan menus and lists, the blue panel.
#pragma once

#include <cstdint>

inline constexpr uint8_t kColDialog = 0x70;            // black on grey: dialog body, text, boxes
inline constexpr uint8_t kColDialogHighlight = 0x7E;   // yellow on grey: hot keys, box titles
inline constexpr uint8_t kColDialogDisabled = 0x78;    // dark grey on grey
inline constexpr uint8_t kColDialogEdit = 0x30;        // black on cyan
inline constexpr uint8_t kColDialogEditSelected = 0x1F;
inline constexpr uint8_t kColDialogEditUnchanged = 0x38;
inline constexpr uint8_t kColDialogButtonFocus = 0x30; // the focused button
inline constexpr uint8_t kColDialogListSelected = 0x0F;
inline constexpr uint8_t kColWarning = 0x4F;           // white on red
inline constexpr uint8_t kColWarningHighlight = 0x4E;
inline constexpr uint8_t kColWarningDisabled = 0x48;
inline constexpr uint8_t kColWarningButtonFocus = 0x70;
inline constexpr uint8_t kColMenu = 0x30;              // black on cyan
inline constexpr uint8_t kColMenuSelected = 0x0F;      // white on black
inline constexpr uint8_t kColMenuBox = 0x3F;
inline constexpr uint8_t kColMenuDisabled = 0x38;
inline constexpr uint8_t kColShadow = 0x08;
inline constexpr uint8_t kColPanel = 0x1B;             // light cyan on blue
inline constexpr uint8_t kColPanelCursor = 0x30;
inline constexpr uint8_t kColPanelFolder = 0x1F;
inline constexpr uint8_t kColPanelTitle = 0x1E;
inline constexpr uint8_t kColHelp = 0x30;
inline constexpr uint8_t kColHelpHighlight = 0x3F;
inline constexpr uint8_t kColHelpLink = 0x3E;
inline constexpr uint8_t kColHelpLinkSelected = 0x0E;
inline constexpr uint8_t kColScreen = 0x07;
