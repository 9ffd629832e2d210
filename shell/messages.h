// The numbers of the texts in the language file (TabulorEng.lng) and their
// roles, and the error codes that ReportError turns into one warning box.
// Every text the user reads is fetched by one of these numbers.
#pragma once

enum MessageNumber : int {
  MConfigColours = 0,       // configuration label of the colour text
  MErrorTitle = 1,          // first line of error boxes for codes 4 and above
  MCannotOpen = 2,          // main lines of error codes 1 … 12 are messages 2 … 13
  MRecordIo = 3,
  MCannotWrite = 4,
  MNoMemory = 5,
  MNoneMarked = 6,
  MNoNumericColumn = 7,
  MExportIsTable = 8,
  MReadOnly = 9,
  MNoMemoFile = 10,
  MMemoCopy = 11,
  MDateLength = 12,
  MTemplateWrite = 13,
  MOk = 14,                 // the one button of report boxes; confirming button
  MSave = 16,
  MAppend = 17,
  MCancel = 18,
  MKeyHelp = 19,            // key-bar labels
  MKeyInfo = 20,
  MKeyEdit = 21,
  MKeyTotals = 22,
  MKeySearch = 23,
  MKeyExport = 24,
  MKeyQuit = 25,
  MKeyNext = 26,
  MKeyMarkedView = 27,      // F5 while all records are shown
  MKeyAllView = 28,         // F5 in the marked-only view
  MConfigCodeDefault = 29,
  MConfigShowRecNum = 30,
  MConfigMemoFull = 31,
  MConfigSeparator = 32,
  MConfigAutoSave = 33,
  MConfigKeyError = 34,     // the settings key cannot be opened for the configuration
  MCodeTableTitle = 36,     // code-table menu title, configuration label
  MConfigMemoExt = 37,
  MInfoTitle = 38,
  MInfoEmptyTitle = 39,
  MInfoVersion = 40,        // also the header editor's and the DBF export's version label
  MInfoUpdate = 41,
  MInfoFlags = 42,
  MInfoHeaderLength = 43,
  MInfoRecordLength = 44,
  MInfoFieldCount = 45,
  MInfoFieldList = 46,
  MInfoAddRecord = 47,
  MReplaceTitle = 48,
  MReplaceSearchLabel = 49,
  MReplaceWithLabel = 50,
  MWholeField = 51,
  MConfirmEach = 52,
  MWildcards = 53,
  MReplaceMarked = 54,
  MReplaceUnmarked = 55,
  MReplaceAll = 56,
  MReplaceQuestion = 57,
  MReplaceCount = 58,
  MSearchTitle = 59,
  MAllColumns = 60,
  MCaseSensitive = 61,
  MFind = 62,
  MMarkAll = 63,
  MUnmarkAll = 64,
  MSearchInvert = 65,
  MNothingFound = 66,
  MMarkedReport = 67,
  MPackTitle = 68,
  MPackDone = 69,
  MExportTitle = 70,        // 70 … 81: export dialog and completion
  MExportDone = 79,         // format with two integers: records, milliseconds
  MProgressEnd = 82,        // right end of the progress meter's line
  MImportTitle = 83,
  MImportPrompt = 84,
  MYes = 85,
  MNo = 86,
  MAll = 87,
  MHiddenColumns = 88,
  MTotalsTitle = 89,
  MColumnTitle = 90,
  MEditTitle = 91,
  MMemoTempFile = 92,
  MGoToPrompt = 93,
  MTemplateSaved = 94,
  MHtmlFirst = 95,          // 95 … 101: mark-up of the HTML export
  // Texts of the commands added after the catalogue above. Each family has
  // its own range of numbers; the language files hold an empty text for every
  // number of a range not yet taken.
  //   110 … 127 editing, memos, deletion flags, clipboard, header editor
  //   130 … 147 search, replace, conditions
  //   150 … 167 export
  //   170 … 187 import, totals, pack
  //   190 … 197 view templates
  //   200 … 217 the browse screen
  //   220 … 229 the structure of the plug-in
  MInfoMemoFile = 220,      // table information: label of the memo file's name
  MInfoNoMemoFile = 221,    // table information: the table has no memo file open
  // Import between the layouts and the tables no layout explains (222 … 224, 229).
  MImportRefusedCount = 222,  // import: how many values the open table cannot hold (an integer)
  MImportRefusedFirst = 223,  // import: the first of them (record, field name, value)
  MImportRefusedAsk = 224,    // import: the question whether to import with them left empty
  MTableNoLayout = 229,       // a table whose record length neither layout explains: not opened

  // Import, totals, pack (170 … 187).
  MPackCounts = 170,        // report line: removed and kept records (two integers)
  MTotalOverflow = 171,     // a column total beyond 64 bits
  MImportSourceRead = 172,  // a source record or memo could not be read
  MInfoRecords = 173,       // table information: label of the record count
  MInfoCodePage = 174,      // table information: label of the table's code page
  MImportNoColumn = 175,    // CSV import: no column is named like a field
  MImportCsvOpen = 176,     // CSV import: line %u, a quoted value runs to the end of the file
  MImportCsvWide = 177,     // CSV import: line %u has more values than the first line has titles
  MExportMemoNumber = 178,  // record %u, field %s: too short for the new memo's block number
  MImportOddFlags = 180,    // import: source records whose flag byte is neither blank nor '*' (count, first)
  MImportAllAsk = 181,      // import: the question whether to import all records
  // The browse screen.
  MTableMissing = 200,      // the table named at start-up does not exist
  // Notices at open, and the title's mark of a read-only table.
  MOpenInUse = 212,         // opened read-only: another program holds it and shares no writing
  MOpenDenied = 213,        // opened read-only: the file or its medium may not be written
  MOpenReadOnly = 214,      // opened read-only: the open for writing failed otherwise
  MCountBeyondFile = 215,   // the header counts %u records, the file holds %u
  MTitleReadOnly = 216,     // the title's mark of a read-only table
  // Editing, memos, deletion flags, clipboard, header editor:
  MEditBadDate = 110,       // an edited date or date-time line that is not one
  MMemoEndByte = 111,       // a dBase III memo text holding the byte 0x1A
  // Writes another program's work keeps out (the record's number, %u).
  MRecordLocked = 122,      // record %u locked by another program: nothing written
  MRecordGone = 123,        // records removed or the file replaced: record %u not written
  MRecordConflict = 124,    // the same value of record %u changed by another program: not written
  MTableLocked = 125,       // another program appends or holds the table locked: nothing written
  // Export: the dialog's labels of the catalogue, and the texts of 150 … 167.
  MExportNameLabel = 71,
  MExportFormatLabel = 72,
  MExportCodeLabel = 73,
  MExportAsStored = 74,
  MExportHeaderCheck = 75,
  MExportFixedWidth = 76,
  MExportSeparatorLabel = 77,
  MExportSkipDeleted = 78,
  MExportSortOrder = 80,        // label of the sort order list
  MExportStructureButton = 81,
  MHtmlHeadEnd = 150,       // HTML mark-up after the character set: the head's end to the table's start
  // The DBF export's standard layout and memo file.
  MExportStandardCheck = 151,   // check box: write the standard layout
  MExportWideText = 152,        // field %s: C over 255 characters for dBase III
  MExportFieldTooLong = 153,    // field %s: over 255 bytes in the standard layout
  MExportNoStandardForm = 154,  // field %s: G or P of this system's layout
  MExportNoMemoVersion = 155,   // version %02X has no memo file for the memo fields
  MExportBadTime = 156,         // record %u, field %s: no valid time for a T field
  MExportMemoEndByte = 157,     // record %u, field %s: a memo with 0x1A for dBase III
  MExportMemoUnread = 158,      // record %u, field %s: the source memo cannot be read
  MExportMemoMixed = 159,       // the new memo file stands beside the old table
  MDiskFull = 160,              // a write failed because the disk is full (export and import)
  MExportStopped = 161,         // the stopped export's box: how many records were written (an integer)
  MExportKeepAsk = 162,         // ... the question whether the part written replaces the file
  MExportDiscard = 163,         // ... its button that drops the part (the default)
  MExportKeep = 164,            // ... its button that keeps it
  MExportOnlyMarked = 165,      // the dialog's note: only the marked records are exported (an integer)
  MExportIsoDates = 166,        // CSV check box: dates in ISO form
  MExportByteOrder = 167,       // sort order: by the bytes
  MExportAlphabet = 168,        // sort order: the code page's alphabet, letter case ignored
  MExportTab = 169,             // CSV separator list: the tab
  // The standard layout (225 … 229).
  MTableKindRefused = 225,  // a dBase 7 table: not opened
  MNumberRefused = 226,     // a typed number does not fit the field of a standard table
  MInfoStandard = 227,      // table information: label of the layout line (yes / no)
  MTitleStandard = 228,     // the title's mark of a standard table
  // Safety of the files (240 … 249).
  MOwnerRefused = 240,      // a replace refused: the new file cannot get the old one's owner or group
  MPairCompleted = 241,     // an export cut off between its two files, found and completed
  MPairRolledBack = 242,    // the same, taken back: the earlier files stand
  MPairLeft = 243,          // the same, which cannot be put right now
  // Text in the table's own code page (250 …).
  MCharsLacking = 250,      // format: a code page, the typed characters it lacks
  MUtf8TooLong = 251,       // a UTF-8 text longer than its field
  MNotUtf8 = 252,           // format: record, field name of a text that is not UTF-8
  // Beside the table's own program (280 … 289): whole-table locks, binary objects.
  MTableLockRefused = 280,  // a whole-table run (pack, replace) refused: another program holds a lock in it
  MObjectNoViewer = 281,    // F3/F4 on a G or P column: the host has no viewer for the object
  MObjectNone = 282,        // F3/F4 on a G or P column: the record holds no object there
  // Values a field can hold, nulls, and the runs over many records (290 … 315).
  MNotNumber = 290,         // a typed value refused: not a number
  MTooLarge = 291,          // … a number too large for the field
  MTooManyDecimals = 292,   // … more decimals than the field has
  MNotLogical = 293,        // … not T, F, Y, N or ?
  MNotFieldValue = 294,     // … not a value of the field at all
  MNotDateTime = 295,       // a condition value or header date that is no date
  MCannotBeNull = 296,      // Ctrl+Del on a field without a null bit
  MDiscardChanges = 297,    // Esc in the record editor after typing: the question
  MDiscard = 298,           // … its button
  MReplaceMadeOne = 299,    // the replace report after "1" (58 after other counts)
  MReplaceRefused = 300,    // the replace report: refused values, after their count
  MReplaceVisits = 301,     // before a replace without questions over all columns (an integer)
  MSearching = 302,         // progress label of a search or mark-all
  MReplacing = 303,         // progress label of a replace
  MSearchWrap = 304,        // the search reached the last record: go on from the first?
  MOpIsNull = 305,          // the condition operators that ask for nulls
  MOpIsNotNull = 306,
  MHeaderNotHex = 307,      // a header byte line that is not two hexadecimal digits
  MHeaderHidesMemos = 308,  // a version without memo file on a table with memo fields (the byte)
  MMemoViewOnly = 309,      // after the memo file's name: it opened only for reading, a change is not stored
  MTotalsCount = 310,       // the column totals' lines under each sum
  MTotalsMinimum = 311,
  MTotalsMaximum = 312,
  MTotalsAverage = 313,
  MTotalling = 314,         // progress label of the totals
  MStoreAnyway = 315,       // the question after MHeaderHidesMemos
  // Index files kept current, the order of the grid, seek (340 … 378).
  MIndexNotCurrent = 340,   // a change refused: file, tag and expression (%s, %.*s, %.*s)
  MIndexReadOnly = 341,     // a change refused: the index file %s can only be read
  MIndexFailed = 342,       // a change refused: the index file %s could not be read or written
  MIndexStructuralUnread = 343,  // a change refused: the structural index is there but cannot be read
  MInfoIndexFiles = 344,    // table information: label of the number of index files
  MInfoIndexButton = 345,   // table information: the button to the index list
  MIndexListTitle = 346,    // the index list's title
  MIndexStructural = 347,   // a file's line: the table's structural index
  MIndexFound = 348,        // a file's line: found beside the table
  MIndexKept = 349,         // a file kept current
  MIndexNotKept = 350,      // a file found beside the table and not kept (Enter keeps it)
  MIndexCannotKeep = 351,   // a file or tag Tabulor cannot keep current
  MIndexLeftBehind = 352,   // a kept file a change was allowed to leave as it was
  MIndexDamaged = 353,      // a file whose entries could not be put right: rebuild it
  MIndexKey = 354,          // a tag's line: label of the key expression
  MIndexFor = 355,          // a tag's line: label of the FOR clause
  MIndexUnique = 356,
  MIndexDescending = 357,
  MIndexKeyCount = 358,     // a tag's number of keys (%u)
  MIndexStaleExpression = 359,  // why not: the key expression
  MIndexStaleFilter = 360,      // why not: the FOR clause
  MIndexStaleCollation = 361,   // why not: the collation
  MIndexStaleKeyType = 362,     // why not: the key's type in this format
  MIndexStaleUnique = 363,      // why not: a unique tag
  MIndexFileReadOnly = 364,     // why not: the file can only be read
  MOrderTitle = 365,        // the menu of orders
  MOrderRecords = 366,      // its first entry: the records in the order of the file
  MSeekTitle = 367,         // the title's label of the value typed to seek
  MRebuildQuestion = 370,   // the rebuild's question
  MRebuildDone = 371,       // index files rebuilt (%u)
  MRebuildFailed = 372,     // the index file %s could not be rebuilt
  MConfigIndexStale = 373,  // configuration: accept a change an index cannot follow
  MConfigIndexFlag = 374,   // configuration: and clear the table's index flag
  MPackIndexFailed = 375,   // the table packed, the index file %s not written again
  MIndexStructuralMissing = 376,  // table information: byte 28 names a structural index not there
  MIndexKeyCountFailed = 377,     // a tag whose keys cannot be counted (a page does not read)
  MIndexNone = 378,         // the order menu of a table without tags to follow
  // The undo journal, undo and redo, memo compaction and the memo check
  // (400 … 460).
  MJournalTitle = 400,      // title of the box about a run that did not end
  MJournalCutOff = 401,     // the last change was cut off before it ended
  MJournalEnded = 402,      // the run that made the last change did not end
  MJournalStep = 403,       // "%s, %u records": the kind of step and its records
  MJournalRollBack = 404,   // button: roll the last change back
  MJournalKeep = 405,       // button: keep it (a cut-off undo is finished)
  MJournalRolledBack = 406, // the last change was rolled back
  MJournalKept = 407,       // the last change was kept
  MJournalFailed = 408,     // the recovery failed: the journal stays for the next open
  MJournalOtherTable = 409, // the journal's table lengths are not the table's
  MStepOther = 410,         // 410 … 418: the kinds of step, by StepKind
  MUndoOf = 419,            // "undo of %s"
  MRedoOf = 420,            // "redo of %s"
  MUndoNothing = 421,       // nothing to undo
  MRedoNothing = 422,       // nothing to redo
  MUndoDone = 423,          // "Undone: %s, %u records"
  MRedoDone = 424,          // "Redone: %s, %u records"
  MUndoFlagged = 425,       // %u appended records others follow: flagged deleted, not removed
  MUndoSkipped = 426,       // %u records another program changed: left as they are
  MUndoMemoKept = 427,      // the memo file changed since: its new blocks stay
  MUndoMemoMoved = 428,     // the memo file changed since: the step cannot be taken back
  MUndoFailed = 429,        // the undo stopped at a record it could not read or write
  MUndoConflict = 430,      // record %u changed by another program since: write over it?
  MUndoHeaderConflict = 431,  // the header changed by another program since: write over it?
  MOverwrite = 432,         // buttons of the question
  MSkip = 433,
  MOverwriteAll = 434,
  MSkipAll = 435,
  MUndoReadOnly = 436,      // undo refused: the table is open for reading only
  MUndoViewOnly = 437,      // ... because it was opened for viewing
  MUndoNoJournal = 438,     // no journal can be written: nothing of this run can be undone
  MPackEndsHistory = 439,   // the pack ends the undo history of %u changes
  MPackCompactButton = 440, // button: pack and compact the memo file
  MPackMemoSizes = 441,     // memo file: %s bytes before, %s after
  MPackMemoUnread = 442,    // record %u, field %s: its memo cannot be read; nothing packed
  MInfoCheckButton = 443,   // table information: the memo check
  MInfoLeftovers = 444,     // table information: files other runs left
  MInfoLeftover = 445,      // "%s (process %u, %s)"
  MInfoLeftoverRuns = 446,  // its process still runs
  MInfoLeftoverNeeded = 447,  // a pending commit needs it
  MCheckTitle = 448,        // the memo check's report: title and lines
  MCheckReferences = 449,
  MCheckOutside = 450,
  MCheckInHeader = 451,
  MCheckDamaged = 452,
  MCheckShared = 453,
  MCheckFree = 454,         // "%s blocks unused, %s bytes"
  MCheckFinding = 455,      // "record %u, %s, block %s: %s"
  MCheckNoMemo = 456,       // the table has no memo file to check
  MCheckSound = 457,        // every reference is sound
  MCheckFailed = 458,       // the check stopped: a record or the memo file could not be read
  MInfoMoreLeftovers = 459, // "and %u more"
  MUndoRecordsGone = 460,   // records were removed since the change: it cannot be taken back
  // The batch commands of the terminal program (480 … 530).
  MBatchNoOption = 480,  // a word that is no option of the command (option, command)
  MBatchNeedsValue = 481,  // an option given without its value (option)
  MBatchNoTable = 482,  // the command names no TABLE (command)
  MBatchExtraWord = 483,  // a word after the command's last argument (word)
  MBatchNoField = 484,  // --columns, --sort, --where: the table has no such field (name)
  MBatchBadCondition = 485,  // --where that does not read as FIELD OP VALUE (text)
  MBatchBadFormat = 486,  // --format (text)
  MBatchBadEncoding = 487,  // --encoding (text)
  MBatchBadSeparator = 488,  // --separator (text)
  MBatchBadMarks = 489,  // --marked-from: the file cannot be read or holds other than record numbers (file)
  MBatchInterrupted = 490,  // SIGINT: the file that stays as it was (file)
  MBatchDbfNeedsFile = 491,  // export --format dbf without OUT
  MBatchProgress = 492,  // the progress line (command, percent)
  MBatchBadJoin = 493,  // --join (text)
  MBatchTooMany = 494,  // more sort keys or conditions than the command takes (option, count)
  MBatchRefusals = 495,  // import: values the table cannot hold (count, record, field, value)
  MBatchEncodingFor = 497,  // an encoding the format cannot write (encoding, format)
  MBatchLayoutNotOwn = 498,  // export --standard of a table in the standard layout (table)
  MCheckCount = 499,  // check: the header's count against the records the file holds
  MCheckTerminator = 500,  // check: the byte ending the field list (byte)
  MCheckValue = 501,  // check: a value the full read cannot write (record, field)
  MCheckMemoOutside = 502,  // check: a memo reference past the memo file (record, field, block)
  MCheckMemoInHeader = 503,  // check: … in the memo file's header
  MCheckMemoDamaged = 504,  // check: … at no readable memo
  MCheckMemoShared = 505,  // check: … at blocks another reference uses
  MCheckMemoMore = 506,  // check: memo faults beyond the ones listed (count)
  MBatchCheckSound = 507,  // check: the verdict of a sound table (records)
  MCheckFindings = 508,  // check: the verdict with findings (count)
  MCheckNoMemoFile = 509,  // check: memo fields without a memo file
  MInfoFile = 510,  // info: label of the table's path
  // Long commands stopped (560 … 575).
  MSearchStopped = 560,     // a mark-all's report: Esc stopped it before record %lu of %lu
};

// Error codes of ReportError. Codes below 4 name the table's path, 21 … 40 the
// export name, above 40 the memo temporary file.
enum ErrorCode : int {
  kErrOpen = 1,
  kErrRecord = 2,
  kErrWrite = 3,
  kErrMemory = 4,
  kErrNoMarks = 5,
  kErrNoNumeric = 6,
  kErrExportIsTable = 7,
  kErrReadOnly = 8,
  kErrNoMemo = 9,
  kErrMemoCopy = 10,
  kErrDateLength = 11,
  kErrTemplate = 12,
  // Codes from 225 on are the message numbers of their main lines.
  kErrTableKind = 225,      // names the table's path
  kErrNumberRefused = 226,
  kErrOwnerRefused = 240,
  kErrTableLocked = 280,    // names the table's path
  kErrExportCreate = 21,
  kErrExportWrite = 23,
  kErrMemoTemp = 43,
};
