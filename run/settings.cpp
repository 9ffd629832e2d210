// Reading, repairing and applying the settings. Registry write failures are
// ignored. "Colors" and "MemExt" values longer than 255 characters are cut.
#include "run/settings.h"

#include <cstdio>
#include <cstring>

#include "engine/date_text.h"
#include "engine/memo_file.h"
#include "engine/table_layout.h"
#include "run/registry_values.h"
#include "screen/code_tables.h"
#include "screen/screen_buffer.h"
#include "shell/browse_indexes.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

struct MaskSetting {
  const char* name;
  const char* fallback;
};
// In the order of the MaskSlot numbers.
constexpr MaskSetting kMasks[kMaskSlotCount] = {
    {"D_fmt", "dd/mm/yyyy"}, {"D_fmt_E", "dd/mm/yyyy"}, {"D_fmt_V", "dd/mm/yyyy"},
    {"T_fmt", "dd/mm/yyyy-hh:mi:se"}, {"T_fmt_E", "dd/mm/yyyy-hh:mi:se"}, {"T_fmt_V", "dd/mm/yyyy-hh:mi:se"}};

// Bit of flags from a DWORD value, read only when allowed; a missing value
// gets the current bit written.
void LoadFlag(Browser& b, PlatRegKey key, const char* name, uint32_t bit, bool read, bool exactlyOne) {
  if (!read) return;
  uint32_t value = 0;
  if (ReadDword(key, name, &value)) {
    const bool on = exactlyOne ? value == 1 : value != 0;
    b.flags = on ? (b.flags | bit) : (b.flags & ~bit);
  } else {
    WriteDword(key, name, (b.flags & bit) ? 1 : 0);
  }
}

void CompileMasks(PlatRegKey key, bool firstUse) {
  for (int i = 0; i < kMaskSlotCount; ++i) {
    char text[31] = "";
    const int size = firstUse ? -1 : ReadBytes(key, kMasks[i].name, text, sizeof text);
    if (size <= 0 || text[0] == 0 || strnlen(text, sizeof text) >= sizeof text) {
      std::strcpy(text, kMasks[i].fallback);
      WriteText(key, kMasks[i].name, text, static_cast<uint32_t>(std::strlen(text) + 1));
    }
    CompileMask(text, compiledMasks[i]);
  }
}

// The fixed-edit template of a compiled mask, cut to the template slot.
void BuildEditTemplate(const uint8_t* compiled, char slot[kMaskSize]) {
  char text[kMaskTextSize];
  MaskEditTemplate(compiled, text);
  const size_t length = strnlen(text, kMaskSize - 1);
  std::memcpy(slot, text, length);
  slot[length] = 0;
}

static_assert(kMemoListSize == kLongValue + 1, "a read \"MemExt\" list fits the loaded one");

void OpenMemoWith(Browser& b, const char* list) {
  std::snprintf(loadedMemoList, sizeof loadedMemoList, "%s", list);
  // The run goes on without memos, but the user learns why they are missing.
  if (OpenMemo(b.table, b.fileName, list) == kMemoOpenNoMemory) ReportError(b, kErrMemory);
}

// "Layout": 0 the table decides, 1 this system's own layout, 2 the standard
// one; any other value is 0. A switch of the command line (/O, /S) wins.
void LoadLayout(Browser& b, PlatRegKey key) {
  uint32_t value = 0;
  if (!ReadDword(key, "Layout", &value)) WriteDword(key, "Layout", 0);
  if (b.layoutChoice == kLayoutAuto && value <= kLayoutForceStandard) b.layoutChoice = static_cast<uint8_t>(value);
}

// "IndexStale": a change that an index cannot follow is made, the index
// left behind (else refused); "IndexFlag": and then byte 28's index bit is
// cleared. Both 0 unless set.
void LoadIndexPolicy(Browser& b, PlatRegKey key) {
  uint32_t stale = 0, flag = 0;
  if (!ReadDword(key, "IndexStale", &stale)) WriteDword(key, "IndexStale", 0);
  if (!ReadDword(key, "IndexFlag", &flag)) WriteDword(key, "IndexFlag", 0);
  b.indexPolicy = static_cast<uint8_t>((stale != 0 ? kAcceptStaleIndex : 0) | (flag != 0 ? kClearIndexFlag : 0));
}

// "UndoLimit": the undo journal's bound in kilobytes (at least 4).
void LoadUndoLimit(Browser& b, PlatRegKey key) {
  uint32_t value = 0;
  if (!ReadDword(key, "UndoLimit", &value)) WriteDword(key, "UndoLimit", value = kDefaultUndoLimit);
  b.undoLimit = value < kLeastUndoLimit ? kLeastUndoLimit : value;
}

void LoadExistingValues(Browser& b, PlatRegKey key, int reReadAll) {
  LoadFlag(b, key, "CodeDefault", TableCodePage, reReadAll || (b.flags & TableCodePage), true);
  LoadFlag(b, key, "ShowRecNum", ShowRecNum, reReadAll || !(b.flags & ShowRecNum), false);
  LoadFlag(b, key, "ShowMemoFull", ShowMemoFull, reReadAll || !(b.flags & ShowMemoFull), false);

  char text[64];
  b.exportSeparator[0] = b.exportSeparator[1] = 0;
  const int separatorSize = ReadBytes(key, "ExpSep", text, sizeof text);
  if (separatorSize > 0) {
    b.exportSeparator[0] = text[0];
    if (separatorSize > 1) b.exportSeparator[1] = text[1];
  }
  if (b.exportSeparator[0] == 0) {
    b.exportSeparator[0] = static_cast<char>(kDefaultExportSeparator);
    b.exportSeparator[1] = 0;
    WriteText(key, "ExpSep", b.exportSeparator, 2);
  }

  uint32_t autoSave = 0;
  if (!ReadDword(key, "AutoSave", &autoSave)) WriteDword(key, "AutoSave", 0);
  b.flags = autoSave ? (b.flags | AutoSave) : (b.flags & ~AutoSave);

  b.search.maskChars[0] = b.search.maskChars[1] = 0;
  const int maskSize = ReadBytes(key, "MaskChar", text, sizeof text);
  if (maskSize >= 2) {
    b.search.maskChars[0] = text[0];
    b.search.maskChars[1] = text[1];
  } else {
    b.search.maskChars[0] = '?';
    b.search.maskChars[1] = '%';
    WriteText(key, "MaskChar", "?%", 3);
  }

  char colours[kLongValue + 1] = "";
  ReadLongText(key, "Colors", colours);
  ParseColours(b, colours);

  uint32_t codeTable = 0;
  if (ReadDword(key, "CodeTable", &codeTable)) SelectCodeTable(b, static_cast<int>(codeTable));
  else WriteDword(key, "CodeTable", 0);

  char memoList[kLongValue + 1];
  if (ReadLongText(key, "MemExt", memoList)) {
    if (hostFunctions.LUpperBuf) hostFunctions.LUpperBuf(memoList, static_cast<int>(std::strlen(memoList)));
  } else {
    std::strcpy(memoList, kDefaultMemoList);
    WriteText(key, "MemExt", memoList, 4);
  }
  OpenMemoWith(b, memoList);
  CompileMasks(key, false);
  LoadIndexPolicy(b, key);
  LoadLayout(b, key);
  LoadUndoLimit(b, key);
}

void WriteFirstUse(Browser& b, PlatRegKey key) {
  WriteDword(key, "CodeDefault", (b.flags & TableCodePage) ? 1 : 0);
  WriteDword(key, "ShowRecNum", (b.flags & ShowRecNum) ? 1 : 0);
  WriteDword(key, "ShowMemoFull", (b.flags & ShowMemoFull) ? 1 : 0);
  WriteDword(key, "AutoSave", 0);
  const char maskChars[3] = {b.search.maskChars[0], b.search.maskChars[1], 0};
  WriteText(key, "MaskChar", maskChars, 3);
  WriteText(key, "Colors", "", 1);
  WriteDword(key, "CodeTable", 0);
  WriteText(key, "MemExt", kDefaultMemoList, 4);
  WriteDword(key, "IndexStale", 0);
  WriteDword(key, "IndexFlag", 0);
  WriteDword(key, "Layout", 0);
  b.indexPolicy = 0;
  WriteDword(key, "UndoLimit", kDefaultUndoLimit);
  b.undoLimit = kDefaultUndoLimit;
  OpenMemoWith(b, kDefaultMemoList);
  CompileMasks(key, true);
  ParseColours(b, "");
}

// The edit templates and the table's view masks from the masks compiled.
void UseLoadedMasks(Browser& b) {
  BuildEditTemplates();
  b.table.dateMask = compiledMasks[kMaskDateView];
  b.table.dateTimeMask = compiledMasks[kMaskDateTimeView];
}

}  // namespace

void ParseColours(Browser& b, const char* text) {
  for (int i = 0; i < kColourCount; ++i) {
    const char* at = std::strchr(text, 'a' + i);
    if (!at) {
      b.colours[i] = kDefaultColours[i];
      continue;
    }
    const char* digits = at + 1;
    if (digits[0] == 0) {
      b.colours[i] = 0;
      continue;
    }
    const int taken = digits[1] ? 2 : 1;
    unsigned value = 0;
    bool hex = true;
    for (int k = 0; k < taken && hex; ++k) {
      const char c = digits[k];
      if (c >= '0' && c <= '9') value = value * 16 + (c - '0');
      else if (c >= 'A' && c <= 'F') value = value * 16 + (c - 'A' + 10);
      else if (c >= 'a' && c <= 'f') value = value * 16 + (c - 'a' + 10);
      else hex = false;
    }
    b.colours[i] = hex ? static_cast<uint8_t>(value) : kDefaultColours[i];
  }
}

void BuildEditTemplates() {
  BuildEditTemplate(compiledMasks[kMaskDate], dateEditTemplate);
  BuildEditTemplate(compiledMasks[kMaskDateTime], dateTimeEditTemplate);
}

void LoadDefaultSettings(Browser& b) {
  WriteFirstUse(b, nullptr);
  UseLoadedMasks(b);
}

void LoadSettings(Browser& b, int reReadAll) {
  bool created = false;
  PlatRegKey key = PlatRegOpenKey(kSettingsKey, &created);
  if (!key) {
    // No key: the defaults of a first use, with nothing written.
    WriteFirstUse(b, nullptr);
  } else if (created) {
    WriteFirstUse(b, key);
  } else {
    LoadExistingValues(b, key, reReadAll);
  }
  if (key) PlatRegCloseKey(key);
  UseLoadedMasks(b);
  ApplyIndexPolicy(b);
}
