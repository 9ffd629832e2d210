// The HTML writer: an HTML5 document whose mark-up comes from the language
// file (messages 95 to 101, and 150 after the character set), one table row
// per record and one cell per column of the job, optionally a row of titles
// (header cells) first. The document names the character set the job gives
// for its text and keeps the blanks and line breaks of the cells as they are.
//
// Invariants (the export tests cite them):
//  H1. As T1-T3 of the text writer: only a complete file replaces the
//      target (R1-R5); a failed write, flush, replace or walk leaves the
//      target as it was and no temporary file, answered as a failure (error
//      21 or 23 naming the file, or the walk's own); a stop leaves the target
//      as it was unless the job keeps the part written, a complete document
//      (its end is written).
//  H2. Field text can never become mark-up: "&", "<" and ">" of titles and
//      values are written as the references &amp; &lt; &gt;, after the code
//      conversion; the mark-up texts are written as they are.
//  H3. Every row has one cell per column of the job, in its order; a blank
//      title or an empty value is message 101. Values are those of
//      export_values.h: texts with their leading blanks, D and T through the
//      masks, memo texts with their line breaks.
#include <cstring>
#include <string_view>

#include "shell/host_calls.h"
#include "shell/messages.h"
#include "transfer/export_output.h"
#include "transfer/export_values.h"

namespace {

void PutEscaped(BufferedWriter& w, const char* text, uint32_t length) {
  uint32_t from = 0;
  for (uint32_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c != '&' && c != '<' && c != '>') continue;
    Put(w, text + from, i - from);
    Put(w, c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;");
    from = i + 1;
  }
  Put(w, text + from, length - from);
}

// The mark-up texts, measured once.
struct Markup {
  std::string_view rowStart;
  std::string_view rowEnd;
  std::string_view cellStart;
  std::string_view cellEnd;
  std::string_view empty;
};

void PutCell(BufferedWriter& w, std::string_view start, std::string_view end, std::string_view empty,
             std::string_view text) {
  Put(w, start);
  if (text.empty()) Put(w, empty);
  else PutEscaped(w, text.data(), static_cast<uint32_t>(text.size()));
  Put(w, end);
}

}  // namespace

void WriteHtmlExport(ExportRun& run) {
  ExportStream s;
  if (!BeginExportStream(run, s)) return;
  const ExportJob& job = run.job;
  const RunColumn* columns = run.columns;
  const uint32_t count = run.columnCount;
  const Markup m{Msg(MHtmlFirst + 2), Msg(MHtmlFirst + 3), Msg(MHtmlFirst + 4), Msg(MHtmlFirst + 5),
                 Msg(MHtmlFirst + 6)};
  BufferedWriter& w = s.writer;

  Put(w, Msg(MHtmlFirst));
  if (job.charset[0]) {
    Put(w, "<meta charset=\"");
    Put(w, std::string_view(job.charset, strnlen(job.charset, sizeof job.charset)));
    Put(w, "\">");
  }
  Put(w, Msg(MHtmlHeadEnd));
  Put(w, "\r\n", 2);

  if (job.header) {
    Put(w, m.rowStart);
    for (uint32_t i = 0; i < count; ++i) {
      char title[kExportTitleMax + 1];
      ExportTitleText(run, *columns[i].column, title);
      std::string_view text(title);
      while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      PutCell(w, "<th>", "</th>", m.empty, text);
    }
    Put(w, m.rowEnd);
    Put(w, "\r\n", 2);
  }

  if (!job.structureOnly) {
    while (w.error == kWriterOk && run.next(run) == 1) {
      Put(w, m.rowStart);
      for (uint32_t i = 0; i < count; ++i) PutCell(w, m.cellStart, m.cellEnd, m.empty, ColumnValue(run, columns[i]));
      if (run.outcome.code == kJobFailed) break;
      Put(w, m.rowEnd);
      Put(w, "\r\n", 2);
    }
  }
  Put(w, Msg(MHtmlFirst + 1));
  Put(w, "\r\n", 2);
  FinishExportStream(run, s);
}
