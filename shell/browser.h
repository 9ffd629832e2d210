// The Browser: the one record of a browse run (table, screen geometry, column
// window, cursor, marks, search, replace and condition state, the export
// dialog's choices, code table, progress meter), and the module-wide state
// that outlives a run. The search and the condition areas (search_areas.h)
// are byte images that view templates store, so their layout is fixed; a
// view template also stores the columns, currentPos, the top record,
// cursorRow, flags and codeTableNumber, and the settings exportSeparator,
// each written field by field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/engine_heap.h"
#include "platform/platform.h"
#include "shell/host_api.h"
#include "shell/search_areas.h"

// Bits of Browser::flags.
enum BrowserFlag : uint32_t {
  TableCodePage = 0x1,
  SearchAllColumns = 0x2,
  SearchCaseSensitive = 0x4,
  ExportHeader = 0x8,
  ExportSkipDeleted = 0x10,
  ExportFixedWidth = 0x20,
  ExportSeparator = 0x40,
  ExportVersion = 0x80,
  ConditionSearch = 0x100,
  ShowRecNum = 0x200,
  SearchInvert = 0x400,
  ShowMemoFull = 0x800,
  SearchWholeField = 0x1000,
  ReplaceRunning = 0x2000,
  ReplaceConfirm = 0x4000,
  AutoSave = 0x8000,
  ExportStructureOnly = 0x10000,
  ExportStandardLayout = 0x20000,  // the DBF export writes a system table in the standard layout
};

inline constexpr int kPathMax = 260;

// One displayed column (screen/column_desc.h); the Browser holds its lists.
struct ColumnDesc;
// The run's index files and the order the grid follows (shell/browse_indexes.h).
struct BrowseIndexes;
// The title's name of the order: a tag name, terminated.
inline constexpr int kOrderLabelSize = 16;
// The value typed to seek in a tag's order, terminated.
inline constexpr int kSeekTextSize = 64;

// The state of the progress meter of a long operation (screen/progress_meter.h
// draws it on the key-bar row).
struct ProgressMeter {
  uint32_t total;     // units of the whole operation
  uint32_t done;      // units reported so far
  uint16_t barWidth;  // cells of the bar
  uint16_t filled;    // cells already drawn full
  uint16_t barX;      // screen x of the first bar cell
  bool shown;         // drawn since the last EndProgress
};

struct Browser {
  ColumnDesc* columns;         // one ColumnDesc per field
  HostCell* screen;            // first ScreenBuffer cell; the row map shares its block
  uint32_t* rowMap;            // record number (1-based) of each grid row; [0] = top record
  uint16_t* marks;             // MarkSet words, allocated on first use
  DbfTable table;              // the open table
  uint16_t readOnly;           // nonzero: every writing command answers error 8
  int16_t markedOnly;          // 1: only marked records are shown
  uint32_t markedCount;
  uint32_t markCapacity;       // bits in the MarkSet
  int16_t screenWidth;         // console width in cells
  int16_t bottomRow;           // console height - 1: the key-bar row
  uint8_t colours[19];         // attributes a … s
  uint16_t recNumWidth;        // width of the record-number field
  int16_t fieldNumWidth;       // digits of the field count
  int16_t middleWidth;         // width of the title's indicator area
  uint16_t codeLabelX;
  uint16_t middleX;
  uint16_t fieldNumX;
  uint16_t recNumX;
  uint16_t hiddenCount;
  ColumnDesc* hiddenTail;      // newest hidden column
  ColumnDesc* firstVisible;
  ColumnDesc* currentColumn;
  ColumnDesc* lastVisible;     // last column drawn, possibly cut at the right edge
  int16_t rightOverflow;       // cells of lastVisible beyond the right edge
  uint16_t currentX;           // screen x of currentColumn
  int16_t currentPos;          // position of currentColumn counted from firstVisible
  int16_t cursorRow;           // grid row of the cursor, 0-based
  int16_t lastRow;             // last grid row that holds a record
  char fileName[kPathMax];
  uint32_t flags;
  uint32_t startFlags;         // flags after start-up, before the view template
  SearchArea search;
  ConditionArea condition;
  // The export dialog's choices, kept for its next opening in the run; the
  // export job is filled from them (transfer/export.h).
  char exportName[kPathMax];   // export target without extension
  char exportSeparator[2];     // the setting "ExpSep": one character or two hexadecimal digits
  char exportVersion[2];       // two hexadecimal digits
  uint8_t exportConversion;    // 0 none, 1 to the Windows or host table, 2 to DOS
  uint16_t exportFormat;       // 0 text, 1 HTML, 2 DBF, 3 CSV
  uint16_t exportCodeChoice;
  int16_t sortField1, sortField2, sortField3;  // -1 = none
  uint16_t sortOrder1, sortOrder2, sortOrder3;  // 0 ascending, 1 descending
  uint8_t sortAlphabet;        // 1: text keys in the alphabet of the table's code page, any case; 0: by bytes
  uint8_t exportEncoding;      // CSV: 0 UTF-8, 1 UTF-8 with a byte-order mark, 2 the table's code page
  uint8_t exportCsvSeparator;  // CSV: 0 ',', 1 ';', 2 tab
  uint8_t exportMaskDates;     // CSV: 1 D and T through the export masks; 0 in ISO form
  uint32_t sortMemory;         // bytes of sort entries in memory; 0: the export's default
  int32_t codeTableNumber;     // chosen host code table, 1-based; 0 = Windows conversion
  CharTableSet* charTable;     // null with the Windows conversion and the UTF-8 view
  int32_t tableCodePage;       // the code page the table names (its .cpg or its mark); 0 none
  uint8_t tableCodePageFile;   // 1: named by the .cpg beside the table
  ProgressMeter progress;
  uint8_t layoutChoice;        // LayoutChoice: /O, /S or the setting "Layout"; 0 = the table decides
  uint8_t indexPolicy;         // IndexPolicy bits: the settings "IndexStale" and "IndexFlag"
  BrowseIndexes* indexes;      // the table's index files; null when it has none
  char orderLabel[kOrderLabelSize];  // the order's tag name for the title; empty in record order
  char seekText[kSeekTextSize];      // typed in the order so far (the title shows it); empty when none
  struct RunJournal* journal;  // the undo journal of a table open for writing, null otherwise
  uint32_t undoLimit;          // the setting "UndoLimit": the journal's bound in kilobytes
  uint8_t journalToldMissing;  // the user was told that no journal can be written
};

// The six compiled date masks, in the order of their settings.
enum MaskSlot : int { kMaskDate, kMaskDateExport, kMaskDateView,
                      kMaskDateTime, kMaskDateTimeExport, kMaskDateTimeView, kMaskSlotCount };
inline constexpr int kMaskSize = 32;
// The "MemExt" list of memo extensions: at most 255 characters.
inline constexpr int kMemoListSize = 256;

// ----------------------------------------------------------- module-wide ---
// Module-wide variables are plain lowerCamel names, like the startup copy's
// hostInfo and hostFunctions.
extern Browser* browser;       // the record of the current run; null outside a run
extern PlatHeap runHeap;       // the run heap; null outside a run
extern const char* codeLabel;  // " Win", " Alt" or " UTF"
extern uint8_t compiledMasks[kMaskSlotCount][kMaskSize];
extern char dateEditTemplate[kMaskSize];
extern char dateTimeEditTemplate[kMaskSize];
// The upper-cased "MemExt" list the settings last opened the memo file with
// (the default list before the first load), for tables opened again during
// the run (after a pack) and for the source of an import.
extern char loadedMemoList[kMemoListSize];

// Zero-filled run memory, sizes rounded up to a multiple of 8; null when the
// heap refuses. The run makes its heap the engine's current one, so the
// shell, the screen and the engine all allocate through EngineAlloc.
inline void* RunAlloc(size_t size) { return EngineAlloc(size); }
inline void RunFree(void* block) { EngineFree(block); }

// A new Browser in run memory: every field zero, the table closed. Null
// when the heap refuses.
Browser* NewBrowser();

inline uint32_t RecordCount(const Browser& b) { return b.table.header.recordCount; }
