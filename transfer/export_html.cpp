// The HTML writer: an HTML5 document whose mark-up comes from the language
// file (messages 95 to 101, and 150 after the character set), one table row
// per record and one cell per shown column, optionally a row of titles
// first. The document names the character set its text is in.
//
// Invariants (the export tests cite them):
//  H1. As T1-T3 of the text writer: only a complete file replaces the
//      target (R1-R5); a failed write, flush, replace or walk leaves the
//      target as it was and no temporary file, reported (error 21 or the
//      walk's own); Esc keeps the rows written so far in a complete
//      document (its end is written).
//  H2. Field text can never become mark-up: "&", "<" and ">" of titles and
//      values are written as the references &amp; &lt; &gt;, after the code
//      conversion; the mark-up texts are written as they are.
//  H3. Every row has one cell per shown column, in display order; a blank
//      title or value is message 101.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "commands/messages.h"
#include "engine/field_values.h"
#include "shell/host_calls.h"
#include "transfer/export.h"
#include "transfer/export_output.h"

namespace {

// A label of the code page the text is in, or "" when it has none known.
void CharsetLabel(const Browser& b, char (&out)[64]) {
  out[0] = 0;
  if (!ExportIsWindows(b)) {
    const int page = PlatOemCodePage();
    std::snprintf(out, sizeof out, page == 866 ? "ibm866" : "IBM%d", page);
    return;
  }
  if (b.charTable) {
    const char* name = b.charTable->TableName;
    size_t i = 0;
    for (; name[i] && i + 1 < sizeof out; ++i) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      if (!std::isalnum(c) && c != '-' && c != '_') return (void)(out[0] = 0);
      out[i] = static_cast<char>(std::tolower(c));
    }
    out[i] = 0;
    return;
  }
  const int page = PlatAnsiCodePage();
  if (page == 874 || (page >= 1250 && page <= 1258)) std::snprintf(out, sizeof out, "windows-%d", page);
}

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

void PutCell(BufferedWriter& w, const Markup& m, const char* text, uint32_t length) {
  while (length > 0 && *text == ' ') ++text, --length;
  while (length > 0 && text[length - 1] == ' ') --length;
  Put(w, m.cellStart);
  if (length == 0) Put(w, m.empty);
  else PutEscaped(w, text, length);
  Put(w, m.cellEnd);
}

}  // namespace

int ExportHtml(Browser& b) {
  ExportStream s;
  if (!BeginExportStream(b, s)) return 1;
  const ExportColumn* columns = s.columns;
  const uint32_t count = s.count;
  const Markup m{Msg(MHtmlFirst + 2), Msg(MHtmlFirst + 3), Msg(MHtmlFirst + 4), Msg(MHtmlFirst + 5),
                 Msg(MHtmlFirst + 6)};
  BufferedWriter& w = s.writer;

  Put(w, Msg(MHtmlFirst));
  char charset[64];
  CharsetLabel(b, charset);
  if (charset[0]) {
    Put(w, "<meta charset=\"");
    Put(w, charset);
    Put(w, "\">");
  }
  Put(w, Msg(MHtmlHeadEnd));
  Put(w, "\r\n", 2);

  if (b.flags & ExportHeader) {
    Put(w, m.rowStart);
    for (uint32_t i = 0; i < count; ++i) {
      char title[kColumnTitleMax + 1];
      ExportTitleText(b, *columns[i].column, title);
      PutCell(w, m, title, static_cast<uint32_t>(std::strlen(title)));
    }
    Put(w, m.rowEnd);
    Put(w, "\r\n", 2);
  }

  char text[kFieldTextSize];
  if (!(b.flags & ExportStructureOnly)) {
    while (w.error == kWriterOk && b.nextExportRecord(b) == 1) {
      Put(w, m.rowStart);
      for (uint32_t i = 0; i < count; ++i) PutCell(w, m, text, ExportValueText(b, columns[i].field, text));
      Put(w, m.rowEnd);
      Put(w, "\r\n", 2);
    }
  }
  Put(w, Msg(MHtmlFirst + 1));
  Put(w, "\r\n", 2);
  return FinishExportStream(b, s);
}
