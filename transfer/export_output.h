// What the four export writers share: the titles with the job's code
// conversion, the streaming file (a file rewrite with a buffered writer) and
// the rules that end an export:
//  - a file that cannot be made: error 21 (the note names it, "cannot
//    open or create"); a write failure, a failed flush or replace: error 23
//    (the note names the file, "cannot write" or "the disk is full"); the
//    target is as it was and no temporary file is left (the rewrite's R3-R5);
//  - a walk that failed (the outcome kJobFailed, its error already set): the
//    temporary file is dropped, the target is as it was;
//  - a walk that ended at the last record: the file written replaces the
//    target;
//  - a stop: the file written replaces the target only when the job says
//    to keep the part written (KeepCancelledPart); otherwise it is dropped and
//    the target stays as it was;
//  - a job's stream in place of a file: the bytes go out as they are made,
//    a failed put is error 23 naming the target, and a stop or a failure
//    leaves what went out (there is no file to keep or drop).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/buffered_writer.h"
#include "engine/file_rewrite.h"
#include "transfer/export_walk.h"

// The title of a column, converted (kExportTitleMax + 1 buffer).
void ExportTitleText(const ExportRun& run, const ExportColumn& column, char* out);
// After a stop: true when the records written so far are to replace the
// target (the job's question or its choice; never for none).
bool KeepCancelledPart(const ExportRun& run);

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
};
// The temporary file beside the target and a writer on it; false (the run
// failed: error 21) when the file cannot be made, or (error 4, the temporary
// file removed and any earlier target kept) when the writer's buffer cannot
// be had.
bool BeginExportStream(ExportRun& run, ExportStream& s);
// Ends the walk and the file by the rules above.
void FinishExportStream(ExportRun& run, ExportStream& s);

// The writers; each leaves its end in run.outcome.
void WriteTextExport(ExportRun& run);
void WriteHtmlExport(ExportRun& run);
void WriteDbfExport(ExportRun& run);
void WriteCsvExport(ExportRun& run);
