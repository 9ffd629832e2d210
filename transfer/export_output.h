// What the three export writers share: the target path, the shown columns
// with their fields, the value texts with the code conversion the dialog
// chose, the export date masks while a writer runs, and the streaming file
// (a file rewrite with a buffered writer) with the rules that end an export:
//  - a write failure, a failed flush or replace: error 21, the target is as
//    it was and no temporary file is left (the rewrite's R3-R5);
//  - a walk that failed (exportStatus above 10, already reported): the
//    temporary file is dropped, the target is as it was;
//  - a walk that ended at the last record or on Esc: the file written so
//    far replaces the target.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/buffered_writer.h"
#include "engine/file_rewrite.h"
#include "shell/browser.h"

inline constexpr uint8_t kExportFailed = 10;  // exportStatus above this: the walk failed

// exportName and the extension of exportFormat (".txt", ".htm", ".dbf").
void ExportTargetPath(const Browser& b, char (&out)[kRewritePathMax]);

// One shown column, first to last, with its field.
struct ExportColumn {
  const ColumnDesc* column;
  FieldDesc* field;
};
// The shown columns in display order in run memory (count in *count); null
// when there are none or no memory.
ExportColumn* ShownExportColumns(const Browser& b, uint32_t* count);

// True when the export's text ends up in the Windows code page or a host
// table: conversion 1, or none while the table is shown in its code page.
bool ExportIsWindows(const Browser& b);
// Applies exportConversion to a terminated text in place.
void ConvertExportText(const Browser& b, char* text);
// The value text of a field of the buffered record (kFieldTextSize buffer):
// FieldText with the null check, V and Q cut to their used bytes, text
// fields converted. Answers its length.
uint32_t ExportValueText(Browser& b, FieldDesc* field, char* out);
// The title of a column, converted (kColumnTitleMax + 1 buffer).
void ExportTitleText(const Browser& b, const ColumnDesc& column, char* out);

// The export masks are the table's while a writer runs.
void UseExportMasks(Browser& b);
void UseViewMasks(Browser& b);

// The writers put many small pieces per record: these add them straight to
// the writer's buffer while it has room, and leave the rest to WriterPut.
inline void Put(BufferedWriter& w, const void* bytes, size_t size) {
  if (w.error == kWriterOk && size <= w.capacity - w.used) {
    std::memcpy(w.buffer + w.used, bytes, size);
    w.used += static_cast<uint32_t>(size);
  } else {
    WriterPut(w, bytes, size);
  }
}
inline void Put(BufferedWriter& w, std::string_view text) { Put(w, text.data(), text.size()); }
inline void PutFill(BufferedWriter& w, uint8_t byte, size_t count) {
  if (w.error == kWriterOk && count <= w.capacity - w.used) {
    std::memset(w.buffer + w.used, byte, count);
    w.used += static_cast<uint32_t>(count);
  } else {
    WriterFill(w, byte, count);
  }
}

struct ExportStream {
  FileRewrite rewrite;
  BufferedWriter writer;
  ExportColumn* columns = nullptr;  // the shown columns in display order
  uint32_t count = 0;
};
// The temporary file beside the target and a writer on it, the shown
// columns, and the export masks made the table's; false (error 21 reported)
// when the file cannot be made, or (error 4, the temporary file removed and
// any earlier target kept) when the writer's buffer or the column list
// cannot be had.
bool BeginExportStream(Browser& b, ExportStream& s);
// Ends the walk, frees the column list, gives the table its view masks back
// and ends the file by the rules above; answers the writer's 0 (finished)
// or 1.
int FinishExportStream(Browser& b, ExportStream& s);
