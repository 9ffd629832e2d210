// The browse run. Each step that fails reports its error and ends the run;
// the table is closed and the heap destroyed on every way out.
#include "run/browse_run.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/engine_heap.h"
#include "engine/table_layout.h"
#include "run/dialog_proc.h"
#include "run/redraw.h"
#include "run/run_switches.h"
#include "run/settings.h"
#include "run/view_template.h"
#include "screen/code_page_mark.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/screen_buffer.h"
#include "shell/browse_indexes.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "shell/run_recovery.h"
#include "shell/undo_journal.h"
#include "transfer/index_rebuild.h"
#include "transfer/table_info.h"

namespace {

constexpr size_t kRunHeapStart = 0x20000;
constexpr uint32_t kExportDefaults = ExportHeader | ExportSkipDeleted | ExportFixedWidth | ExportSeparator;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void CopyPath(char* to, const char* from) { std::snprintf(to, kPathMax, "%s", from); }

// The file under the active panel's cursor, when the panel is a file panel
// with items.
bool PanelFile(Browser& b) {
  PanelInfo info{};
  if (!hostInfo.Control || !hostInfo.Control(INVALID_HANDLE_VALUE, FCTL_GETPANELINFO, &info)) return false;
  if (info.Plugin != 0 || info.ItemsNumber == 0 || !info.PanelItems) return false;
  if (info.CurrentItem < 0 || info.CurrentItem >= info.ItemsNumber) return false;
  char name[sizeof info.PanelItems[0].FindData.cFileName + 1] = {};
  std::memcpy(name, info.PanelItems[info.CurrentItem].FindData.cFileName, sizeof name - 1);
  CopyPath(b.fileName, name);
  return true;
}

// Shows the information of a table without records; true when the run goes
// on with a first, blank record.
bool StartEmptyTable(Browser& b) {
  const int answer = TableInfoDialog(b);
  if (b.readOnly || answer > -2) return false;
  const int added = AppendBlankRecord(b.table);
  if (added != kRecordOk) {
    ReportRecordFailure(b, added, 0, kErrRecord);
    return false;
  }
  return true;
}

// What the user is told about a table that opened otherwise than asked: read
// only for a reason (not when reading only was asked for), or with fewer
// records than its header counts.
void OpenNotices(Browser& b) {
  static constexpr int kReasons[] = {0, 0, MOpenInUse, MOpenDenied, MOpenReadOnly};
  const uint8_t why = b.table.readOnlyWhy;
  if (why < sizeof kReasons / sizeof kReasons[0] && kReasons[why] != 0) ReportTableMessage(b, kReasons[why]);
  if (b.table.claimedCount != 0) {
    char line[256];
    std::snprintf(line, sizeof line, Msg(MCountBeyondFile), static_cast<unsigned>(b.table.claimedCount),
                  static_cast<unsigned>(b.table.header.recordCount));
    ReportTableLine(b, line);
  }
}

void ConsoleSize(Browser& b) {
  int width = 80, height = 25;
  PlatConsoleSize(&width, &height);
  if (height < kMinScreenHeight) height = kMinScreenHeight;
  if (width < 1) width = 1;
  b.screenWidth = static_cast<int16_t>(width);
  b.bottomRow = static_cast<int16_t>(height - 1);
}

void ShowScreen(Browser& b) {
  FollowTableFile(b);
  DrawScreen(b);
  FarDialogItem items[kScreenItemCount];
  BuildScreenItems(b, items);
  hostInfo.DialogEx(hostInfo.ModuleNumber, 0, 0, b.screenWidth - 1, b.bottomRow, "Functions", items,
                  kScreenItemCount, 0, FDLG_SMALLDIALOG | FDLG_NODRAWPANEL, DialogProc,
                  reinterpret_cast<HostLong>(items));
}

}  // namespace

void ParseCommandLine(Browser& b, const char* text) {
  char line[kPathMax];
  CopyPath(line, text);
  if (hostFunctions.Unquote) hostFunctions.Unquote(line);
  b.flags |= TableCodePage;
  b.readOnly = 1;
  const char* p = line;
  for (;;) {
    while (IsBlank(*p)) ++p;
    // A switch is '/' and one letter standing alone, so that a path that
    // starts with '/' is a file name.
    if (p[0] == '/' && p[1] == 0) {
      ++p;
      continue;
    }
    if (p[0] != '/' || !std::isalpha(static_cast<unsigned char>(p[1])) || (p[2] != 0 && !IsBlank(p[2]))) break;
    switch (std::toupper(static_cast<unsigned char>(p[1]))) {
      case 'D': b.flags &= ~TableCodePage; break;
      case 'E': b.readOnly = 0; break;
      case 'N': b.flags |= ShowRecNum; break;
      case 'M': b.flags |= ShowMemoFull; break;
      case 'O': b.layoutChoice = kLayoutForceSystem; break;
      case 'S': b.layoutChoice = kLayoutForceStandard; break;
      default: break;
    }
    p += 2;
  }
  CopyPath(b.fileName, p);
}

void ExportBaseName(Browser& b) {
  CopyPath(b.exportName, b.fileName);
  for (size_t i = std::strlen(b.exportName); i-- > 1;) {
    const char c = b.exportName[i];
    if (c == '\\' || c == '/') break;
    if (c == '.') {
      b.exportName[i] = 0;
      break;
    }
  }
}

bool OpenRunTable(Browser& b, bool readSettings, bool* interrupted) {
  const bool recovered = RecoverAtStart(b);
  if (interrupted) *interrupted = recovered;
  const int code = OpenTableAs(b.table, b.fileName, static_cast<uint8_t>(b.readOnly), b.layoutChoice);
  if (OpenFailed(code)) {
    // A name that leads to no file is the usual mistake at start-up: say so,
    // rather than that the file cannot be opened.
    if (code == kOpenNoFile && !PlatFileExists(b.fileName)) ReportTableMessage(b, MTableMissing);
    else if (code == kOpenNoLayout) ReportTableMessage(b, MTableNoLayout);
    else ReportError(b, code == kOpenDbase7 ? kErrTableKind : code);
    CloseTable(b.table);
    return false;
  }
  if (code == kOpenReadOnly) b.readOnly = 1;
  OpenNotices(b);

  std::memset(&b.search, 0, sizeof b.search);
  b.search.maskChars[0] = '?';
  b.search.maskChars[1] = '%';
  b.exportSeparator[0] = static_cast<char>(kDefaultExportSeparator);
  b.exportSeparator[1] = 0;
  codeLabel = " Win";
  if (readSettings) LoadSettings(b, 0);
  else LoadDefaultSettings(b);
  // The setting "Layout" forces a layout only where its reading fits.
  RelayTable(b.table, b.layoutChoice);
  ApplyCodePageMark(b);
  return true;
}

void RunBrowser(Browser& b) {
  ConsoleSize(b);
  bool interrupted = false;
  if (!OpenRunTable(b, true, &interrupted)) return;

  // The columns and the screen come first: an empty table gets its first
  // record only when the run can go on to show it.
  const ScreenBlock block = BuildColumns(b) ? NewScreenBlock(b.screenWidth, b.bottomRow + 1) : ScreenBlock{};
  if (!block.screen) {
    ReportError(b, kErrMemory);
    CloseTable(b.table);
    return;
  }
  UseScreenBlock(b, block, b.screenWidth, b.bottomRow + 1);
  // The index files are kept current from the first record written on,
  // the first record of an empty table too.
  OpenBrowseIndexes(b);
  if (interrupted) RebuildAfterInterruptedRun(b);
  if (RecordCount(b) == 0 && !StartEmptyTable(b)) {
    CloseBrowseIndexes(b);
    CloseTable(b.table);
    return;
  }

  b.flags |= kExportDefaults;
  char version[3];
  std::snprintf(version, sizeof version, "%02X", b.table.header.version);
  std::memcpy(b.exportVersion, version, 2);
  ExportBaseName(b);
  b.sortField1 = b.sortField2 = b.sortField3 = -1;
  b.firstVisible = ShownHead(b) ? ShownHead(b) : b.firstVisible;
  b.currentPos = 0;
  b.cursorRow = 0;
  b.rowMap[0] = 1;
  b.startFlags = b.flags;

  LoadTemplate(b);
  if (b.rowMap[0] > RecordCount(b)) b.rowMap[0] = 1;
  if (b.cursorRow < 0 || static_cast<uint32_t>(b.cursorRow) >= RecordCount(b)) b.cursorRow = 0;

  StartJournal(b);
  ShowScreen(b);

  if (b.flags & AutoSave) SaveTemplate(b, kSaveAutomatic);
  FreeScreenBuffer(b);
  RunFree(b.columns);
  b.columns = nullptr;
  CloseBrowseIndexes(b);
  // The history ends once the table is closed, all it wrote flushed.
  CloseTable(b.table);
  EndJournal(b);
}

HANDLE RunPlugin(int openFrom, intptr_t item) {
  runHeap = PlatHeapCreate(kRunHeapStart);
  if (!runHeap) return INVALID_HANDLE_VALUE;
  SetEngineHeap(runHeap);
  Browser* b = NewBrowser();
  if (b) {
    browser = b;
    SetRunSwitches(0);
    if (openFrom == OPEN_COMMANDLINE && item) {
      ParseCommandLine(*b, reinterpret_cast<const char*>(item));
      SetRunSwitches(CommandLineFixed(*b));
      RunBrowser(*b);
    } else if (openFrom == OPEN_PLUGINSMENU && PanelFile(*b)) {
      RunBrowser(*b);
    }
  }
  browser = nullptr;
  SetEngineHeap(nullptr);
  PlatHeapDestroy(runHeap);
  runHeap = nullptr;
  return INVALID_HANDLE_VALUE;
}
