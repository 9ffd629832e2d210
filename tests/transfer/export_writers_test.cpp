// The four writers called as F9 calls them after a confirmed dialog: the
// text read back value by value against FieldText, the HTML through
// python3's html.parser, the DBF reopened, Esc in the middle of each, and
// the failures that must leave an earlier file of the target's name as it
// was and name the file (T1-T5, H1-H3, C1, D1-D5 of the writers; R1-R5 of
// the file rewrite).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/field_values.h"
#include "export_unit.h"
#include "platform/platform.h"
#include "screen/code_tables.h"
#include "screen/columns.h"
#include "shell/messages.h"

namespace {

// C, N, D, I, B, Y, L, T8, a V with its length bit, and a nullable N.
TableSpec Mixed() {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 12}, {"QTY", 'N', 7, 2}, {"WHEN", 'D', 8},        {"CODE", 'I', 4},
                 {"SEEN", 'B', 8},  {"PRICE", 'Y', 8},  {"OK", 'L', 1},          {"STAMP", 'T', 8},
                 {"NOTE", 'V', 6},  {"RATE", 'N', 5, 1, 0x02}, NullFlagsSpec(1)};
  const struct { const char* name; const char* qty; int32_t code; const char* note; uint8_t noteUsed; bool null; } rows[] = {
      {"Anna <&> B", "  12.50", -7, "ab", 2, false},
      {"  padded  ", "   -0.5", 123456, "abcdef", 6, true},
      {"", "       ", 0, "", 0, false},
      {"Zo\xEB", "9999.99", 2147483647, "x;y", 3, false},
  };
  for (const auto& r : rows) {
    RecordBytes rec;
    rec.CText(r.name, 12).Text(r.qty, 7).Text("20240229", 8).I32(r.code).F64(1.7e9).I64(-12345);
    rec.Text("T", 1).Le(2460000, 4).Le(3600000, 4);
    std::string note(r.note);
    note.resize(5, ' ');
    rec.Text(note, 5).Raw({r.noteUsed});
    rec.Text(" 3.5", 5);
    // The length bit of NOTE is bit 0; the null bit of RATE bit 1.
    rec.Raw({static_cast<uint8_t>((r.noteUsed < 6 ? 0x01 : 0) | (r.null ? 0x02 : 0))});
    spec.records.push_back(rec);
  }
  return spec;
}

std::vector<std::string> Split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(by, from)) != std::string::npos; from = at + by.size())
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? "" : s.substr(i);
}

class WritersTest : public ExportUnit {
 protected:
  // FieldText of every shown column of record r, as the writers must show
  // it: the null check, V cut to its used bytes.
  std::vector<std::string> Expected(uint32_t r) {
    std::vector<std::string> values;
    EXPECT_EQ(ReadRecord(b->table, r), kRecordOk);
    for (const ColumnDesc* c = ShownHead(*b); c; c = c->next) {
      SelectField(*b, *c);
      char text[kFieldTextSize];
      std::string value(text, FieldText(b->table, text, true));
      const FieldDesc& f = *b->table.currentField;
      if (f.type == 'V' && value != "Null" && (b->table.nullFlags[f.varByte] & f.varMask))
        value.resize(b->table.recordBuffer[f.offset + f.length - 1]);
      values.push_back(value);
    }
    return values;
  }
  // The values of record r as the text and HTML writers show them: the
  // null flags left out, C without the blanks that end it, the numbers and
  // the rest trimmed, D and T through the export masks (dd/mm/yyyy and
  // dd/mm/yyyy-hh:mi:se).
  std::vector<std::string> Shown(uint32_t r) {
    std::vector<std::string> shown;
    const std::vector<std::string> values = Expected(r);
    size_t i = 0;
    for (const ColumnDesc* c = ShownHead(*b); c; c = c->next, ++i) {
      const std::string title = c->title;
      if (title == "_NullFlags") continue;
      if (title == "WHEN") shown.push_back("29/02/2024");
      else if (title == "STAMP") shown.push_back("24/02/2023-01:00:00");
      else if (title == "NAME") shown.push_back(values[i].substr(0, values[i].find_last_not_of(' ') + 1));
      else shown.push_back(Trim(values[i]));
    }
    return shown;
  }
  void PutOldTarget() { std::ofstream(TargetPath(), std::ios::binary) << "old file"; }
};

TEST_F(WritersTest, TextReadBackMatchesFieldTextValueByValue) {
  Open(Mixed());
  b->exportSeparator[0] = '0';
  b->exportSeparator[1] = '9';
  b->flags &= ~ExportFixedWidth;
  ASSERT_EQ(RunExport(), 0);
  const auto lines = Split(ReadFile(TargetPath()), "\r\n");
  ASSERT_EQ(lines.size(), 6u) << "titles, four records, nothing after the last CR LF";
  EXPECT_EQ(lines[0], "NAME\tQTY\tWHEN\tCODE\tSEEN\tPRICE\tOK\tSTAMP\tNOTE\tRATE") << "T5: no null flags";
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(Split(lines[2], "\t")[0], "  padded") << "T5: the leading blanks stay";
  for (uint32_t r = 1; r <= 4; ++r) {
    const auto pieces = Split(lines[r], "\t");
    const auto expected = Shown(r);
    ASSERT_EQ(pieces.size(), expected.size()) << lines[r];
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i], expected[i]) << "record " << r << " column " << i;
  }
  EXPECT_EQ(exported, 4u);
}

// A fixed-width line: a number is as wide as its widest value, never cut,
// a date as wide as its mask's text, and the titles take the same widths,
// so the columns line up; only text is cut to its column (T4).
TEST_F(WritersTest, NumbersAreNeverCutAndDatesTakeTheirMasksWidth) {
  TableSpec spec;
  spec.fields = {{"N", 'N', 9, 2}, {"D", 'D', 8}, {"C", 'C', 6}, {"I", 'I', 4}};
  spec.records = {RecordBytes().Text("99999.99 ", 9).Text("20240101", 8).CText("abcd", 6).I32(-2147483647 - 1),
                  RecordBytes().Text("  1000.00", 9).Text("        ", 8).CText("x", 6).I32(7)};
  Open(spec);
  b->flags &= ~ExportSeparator;
  b->columns[0].width = 5;  // 4 cells for 9 characters
  b->columns[1].width = 4;  // 3 cells for the 10 of dd/mm/yyyy
  b->columns[2].width = 3;  // text is cut to 2
  b->columns[3].width = 3;  // 2 cells for 11
  ASSERT_EQ(RunExport(), 0);
  EXPECT_EQ(ReadFile(TargetPath()),
            "N        D         C I          \r\n"
            " 99999.9901/01/2024ab-2147483648\r\n"
            "  1000.00          x           7\r\n");
}

// T4 on the title line: each title is padded (or cut) to its column's piece,
// as its values are: the column's width in the grid less one, for a number
// at least its widest value, for a D column at least the width of the
// export date mask's text ("dd/mm/yyyy": 10).
TEST_F(WritersTest, FixedWidthTitlesTakeTheirColumnsWidths) {
  TableSpec spec;
  spec.fields = {{"NUMBER", 'N', 9}, {"D", 'D', 8}, {"C", 'C', 6}, {"LAST", 'C', 4}, {"CUT", 'C', 3}};
  spec.records = {
      RecordBytes().Text("123456789", 9).Text("20240101", 8).CText("abcd", 6).CText("zz", 4).CText("y", 3)};
  Open(spec);
  b->flags &= ~ExportSeparator;
  b->flags |= ExportHeader;
  b->columns[0].width = 5;  // 4 cells, the number's 9 widen its piece: the title padded to 9
  b->columns[1].width = 4;  // 3 cells, the mask's 10 widen the piece and the title
  b->columns[2].width = 5;  // text of 4 cells, the title padded
  b->columns[4].width = 3;  // 2 cells: the title cut
  ASSERT_EQ(RunExport(), 0);  // LAST's column is its title's length + 2 wide: 5 cells
  EXPECT_EQ(ReadFile(TargetPath()), "NUMBER   D         C   LAST CU\r\n12345678901/01/2024abcdzz   y \r\n");
}

// The separator byte and the code conversion of text values (the tests' code
// pages: OEM 437, ANSI 1252; 0x82 is e acute in 437, 0xE9 in 1252).
TEST_F(WritersTest, SeparatorAndConversionOfTextLines) {
  TableSpec spec;
  spec.fields = {{"C", 'C', 5}, {"N", 'N', 3}};
  spec.records = {RecordBytes().CText("\x82;", 5).Text("  7", 3)};
  Open(spec);
  b->flags &= ~(ExportHeader | ExportFixedWidth);
  const struct { const char* what; char s0, s1; bool on, shownConverted; uint8_t conversion; std::string line; } cases[] = {
      {"default B3h as stored", '\xB3', 0, true, false, 0, "\x82;\xB3" "7\r\n"},
      {"B3h in a Windows text is A6h", '\xB3', 0, true, true, 0, "\x82;\xA6" "7\r\n"},
      {"B3h converted to Windows", '\xB3', 0, true, false, 1, "\xE9;\xA6" "7\r\n"},
      {"09 is a tab", '0', '9', true, false, 0, "\x82;\t7\r\n"},
      {"3B is a semicolon, the value's own stays", '3', 'B', true, false, 0, "\x82;;7\r\n"},
      {"a pair that is not hexadecimal is its first character", 'x', 'y', true, false, 0, "\x82;x7\r\n"},
      {"the separator switched off", '0', '9', false, false, 0, "\x82;7\r\n"},
  };
  for (const auto& c : cases) {
    b->exportSeparator[0] = c.s0;
    b->exportSeparator[1] = c.s1;
    b->flags = c.on ? (b->flags | ExportSeparator) : (b->flags & ~ExportSeparator);
    b->flags = c.shownConverted ? (b->flags | TableCodePage) : (b->flags & ~TableCodePage);
    b->exportConversion = c.conversion;
    ASSERT_EQ(RunExport(), 0) << c.what;
    EXPECT_EQ(ReadFile(TargetPath()), c.line) << c.what;
  }
}

// The DBF export converts the characters after a C field's count bytes.
TEST_F(WritersTest, DbfConvertsTheCharactersAfterTheCountBytes) {
  TableSpec spec;
  spec.fields = {{"C", 'C', 6}};
  spec.records = {RecordBytes().CText("\x82t\x82", 6)};
  Open(spec);
  b->exportFormat = 2;
  b->exportConversion = 1;
  ASSERT_EQ(RunExport(), 0);
  DbfTable t;
  ASSERT_FALSE(OpenFailed(OpenTable(t, TargetPath().c_str(), 1)));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.recordBuffer + 1), 6), std::string("\0\x03\xE9t\xE9 ", 6));
  CloseTable(t);
}

TEST_F(WritersTest, HtmlIsAcceptedByAnHtmlParserWithTheCellsInOrder) {
  Open(Mixed());
  b->exportFormat = 1;
  ASSERT_EQ(RunExport(), 0);
  const std::string html = ReadFile(TargetPath());
  EXPECT_NE(html.find("<meta charset=\"IBM437\">"), std::string::npos) << html.substr(0, 200);
  EXPECT_NE(html.find("Anna &lt;&amp;&gt; B"), std::string::npos);
  // The parser prints the text of every cell, one per line, rows ended by
  // an empty line, and fails on mark-up it cannot close.
  const std::string script = (folder / "cells.py").string();
  std::ofstream(script) << "import sys, html.parser\n"
                           "class P(html.parser.HTMLParser):\n"
                           "  def __init__(s): super().__init__(convert_charrefs=True); s.cell=None; s.stack=[]\n"
                           "  def handle_starttag(s,t,a):\n"
                           "    if t not in ('meta','br','hr','img','link'): s.stack.append(t)\n"
                           "    if t in ('td','th'): s.cell=''\n"
                           "  def handle_endtag(s,t):\n"
                           "    assert s.stack and s.stack.pop()==t, t\n"
                           "    if t in ('td','th'): print(t, s.cell.encode('cp437').hex()); s.cell=None\n"
                           "    if t=='tr': print('-')\n"
                           "  def handle_data(s,d):\n"
                           "    if s.cell is not None: s.cell+=d\n"
                           "p=P(); p.feed(open(sys.argv[1],encoding='cp437').read()); p.close()\n"
                           "assert not p.stack, p.stack\n";
  const std::string out = (folder / "cells.txt").string();
  ASSERT_EQ(std::system(("python3 '" + script + "' '" + TargetPath() + "' > '" + out + "'").c_str()), 0);
  // The text of each cell in the file's code page, in hexadecimal; an empty
  // cell holds the no-break space of &nbsp; (FFh in code page 437).
  std::stringstream expected;
  auto cell = [&](const char* tag, const std::string& text) {
    static const char* const kHex = "0123456789abcdef";
    expected << tag << " ";
    for (unsigned char c : (text.empty() ? std::string("\xFF") : text)) expected << kHex[c >> 4] << kHex[c & 15];
    expected << "\n";
  };
  for (const ColumnDesc* c = ShownHead(*b); c; c = c->next)
    if (std::string(c->title) != "_NullFlags") cell("th", c->title);
  expected << "-\n";
  for (uint32_t r = 1; r <= 4; ++r) {
    for (const std::string& v : Shown(r)) cell("td", v);
    expected << "-\n";
  }
  EXPECT_EQ(ReadFile(out), expected.str());
}

TEST_F(WritersTest, DbfReopensWithTheValuesItsOwnNullFlagsAndTheVersionRules) {
  Open(Mixed());
  // NAME moved after QTY and CODE hidden: the new table's flag bits are not
  // the source's.
  ShowColumns({1, 0, 2, 4, 5, 6, 7, 8, 9, 10});
  b->exportFormat = 2;
  b->flags |= ExportVersion;
  const struct { char v0, v1; uint8_t version; uint16_t tail; } versions[] = {
      {'0', '3', 0x03, 1}, {'3', '0', 0x30, 264}, {'3', 'G', 0x30, 264}};
  for (const auto& v : versions) {
    b->exportVersion[0] = v.v0;
    b->exportVersion[1] = v.v1;
    b->table.header.version = 0x30;
    ASSERT_EQ(RunExport(), 0);
    DbfTable t;
    ASSERT_FALSE(OpenFailed(OpenTable(t, TargetPath().c_str(), 1)));
    EXPECT_EQ(t.header.version, v.version);
    EXPECT_EQ(t.tailLength, v.tail);
    ASSERT_EQ(t.header.recordCount, 4u);
    ASSERT_NE(t.nullFlags, nullptr) << "its own _NullFlags";
    std::vector<std::string> names;
    for (FieldDesc* f = t.firstField; f; f = f->next) names.push_back(f->name);
    EXPECT_EQ(names, (std::vector<std::string>{"QTY", "NAME", "WHEN", "SEEN", "PRICE", "OK", "STAMP", "NOTE", "RATE",
                                               "_NullFlags"}));
    for (uint32_t r = 1; r <= 4; ++r) {
      auto expected = Expected(r);
      expected.pop_back();  // the source's own _NullFlags column is not copied
      ASSERT_EQ(ReadRecord(t, r), kRecordOk);
      std::vector<std::string> got;
      for (FieldDesc* f = t.firstField; f && !IsNullFlagsField(*f); f = f->next) {
        t.currentField = f;
        char text[kFieldTextSize];
        std::string value(text, FieldText(t, text, true));
        if (f->type == 'V' && value != "Null" && (t.nullFlags[f->varByte] & f->varMask))
          value.resize(t.recordBuffer[f->offset + f->length - 1]);
        got.push_back(value);
      }
      EXPECT_EQ(got, expected) << "record " << r;
    }
    CloseTable(t);
  }
}

// A title that begins with 0Dh made a name that ended the field list for
// every reader (the export opened with no fields): control bytes become '_'.
TEST_F(WritersTest, DbfFieldNamesAreUniqueNeverEmptyAndWithoutControlBytes) {
  TableSpec spec;
  spec.fields = {{"A", 'C', 4}, {"B", 'C', 4}, {"C", 'C', 4}, {"D", 'C', 4}, {"E", 'C', 4}};
  spec.records = {RecordBytes().CText("1", 4).CText("2", 4).CText("3", 4).CText("4", 4).CText("5", 4)};
  Open(spec);
  std::strcpy(b->columns[0].title, "CUSTOMER_NAME");
  std::strcpy(b->columns[1].title, "CUSTOMER_NUMBER");
  std::strcpy(b->columns[2].title, "   ");
  std::strcpy(b->columns[3].title, "_nullflags");
  std::strcpy(b->columns[4].title, "\rX\x01");
  b->exportFormat = 2;
  ASSERT_EQ(RunExport(), 0);
  DbfTable t;
  ASSERT_FALSE(OpenFailed(OpenTable(t, TargetPath().c_str(), 1)));
  std::vector<std::string> names;
  for (FieldDesc* f = t.firstField; f; f = f->next) names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"CUSTOMER_N", "CUSTOMER_1", "C", "_nullflag1", "_X_"}));
  CloseTable(t);
}

TEST_F(WritersTest, DbfRefusesARecordBeyond65535Bytes) {
  TableSpec spec;
  // 65,535 bytes; the nullable field needs a _NullFlags byte more.
  spec.fields = {{"A", 'C', 65000}, {"B", 'N', 534, 0, 0x02}};
  spec.records = {RecordBytes().CText("a", 65000).Text("1", 534)};
  Open(spec);
  b->exportFormat = 2;
  PutOldTarget();
  EXPECT_EQ(RunExport(), 1);
  EXPECT_EQ(ReadFile(TargetPath()), "old file") << "D5";
  EXPECT_TRUE(StrayFiles().empty());
}

// Esc while records are written: each writer drops what it wrote and the
// earlier file stays byte for byte, with no temporary or spill file (T3,
// H1, C1, D2); when the job keeps the part written, each ends its file
// normally with the records handed out so far, and that replaces it.
TEST_F(WritersTest, EscLeavesTheEarlierFileOrKeepsThePartWhenAsked) {
  TableSpec spec = Mixed();
  const Bytes one = spec.records[0];
  spec.records.assign(2000, one);
  Open(spec);
  for (int run = 0; run < 16; ++run) {
    const uint16_t format = static_cast<uint16_t>(run % 4);
    b->exportFormat = format;
    // Sorted in runs of 2: the spill files exist when Esc comes, while the
    // keys are collected, before any record is written.
    const bool sorted = (run / 4) % 2 == 1;
    keepStopped = run >= 8;
    b->sortField1 = sorted ? 0 : -1;
    b->sortMemory = 1;
    PutOldTarget();
    HostEvent esc{};
    esc.kind = kHostEventKey;
    esc.key = KEY_ESC;
    pending.push_back(esc);
    ASSERT_EQ(RunExport(), 0) << format;
    EXPECT_TRUE(stopped);
    const uint32_t written = exported;
    if (!sorted) EXPECT_GT(written, 0u);
    EXPECT_LT(written, sorted ? 1u : 2000u);
    EXPECT_TRUE(StrayFiles().empty());
    const std::string file = ReadFile(TargetPath());
    if (!keepStopped || written == 0) {
      EXPECT_EQ(file, "old file") << "format " << format << (sorted ? ", sorted" : "");
      continue;
    }
    if (format == 0 || format == 3) EXPECT_EQ(Split(file, "\r\n").size(), written + 2);
    if (format == 1) {
      EXPECT_EQ(Split(file, "<tr>").size(), written + 2);
      EXPECT_NE(file.find("</html>"), std::string::npos);
    }
    if (format == 2) {
      DbfTable t;
      ASSERT_FALSE(OpenFailed(OpenTable(t, TargetPath().c_str(), 1)));
      EXPECT_EQ(t.header.recordCount, written);
      EXPECT_EQ(file.size(), t.header.headerLength + written * t.header.recordLength + 1) << "and the end byte";
      EXPECT_EQ(file.back(), '\x1A');
      CloseTable(t);
    }
  }
}

// A failure at any point leaves the earlier file as it was and no temporary
// file, and the export is not counted as finished (T2, H1, D1; R3, R5).
TEST_F(WritersTest, FailuresLeaveTheEarlierFileAndNoTemporaryFile) {
  TableSpec spec = Mixed();
  const Bytes one = spec.records[0];
  spec.records.assign(300, one);
  Open(spec);
  // What the box says and names: the target's failures name the target, a
  // full disk says so (the fault seam's short write stands for one), a read
  // of the open table is error 2 of the table (no note).
  const struct { const char* what; int kind; uint32_t k; int mode; int message; } faults[] = {
      {"a write fails", kFaultWrite, 1, kFaultFailAfter, -1},
      {"the disk is full", kFaultWrite, 1, kFaultShortAfter, MDiskFull},
      {"the flush fails", kFaultFlush, 1, kFaultFailOnce, MCannotWrite},
      {"the replace fails", kFaultRename, 1, kFaultFailOnce, MCannotWrite},
      {"a record cannot be read", kFaultRead, 3, kFaultFailAfter, 0},
  };
  for (uint16_t format : {0, 1, 2, 3}) {
    for (int16_t sorted : {-1, 0}) {
      for (const auto& f : faults) {
        SCOPED_TRACE(std::string(f.what) + ", format " + std::to_string(format) + (sorted ? "" : ", sorted"));
        b->exportFormat = format;
        b->sortField1 = sorted;
        b->sortMemory = 1;
        PutOldTarget();
        b->table.bufferedRecord = 0;  // every record comes from the file
        PlatArmFault(f.kind, f.k, f.mode);
        EXPECT_EQ(RunExport(), 1);
        PlatDisarmFaults();
        EXPECT_EQ(ReadFile(TargetPath()), "old file");
        EXPECT_TRUE(StrayFiles().empty()) << StrayFiles().front();
        if (f.message < 0) {
          EXPECT_TRUE(lastNote.message == MCannotWrite || lastNote.message == MCannotOpen) << lastNote.message;
        } else {
          EXPECT_EQ(lastNote.message, f.message);
        }
        // A sorted export may fail on its spill file beside the target first.
        if (f.message != 0) EXPECT_EQ(std::string(lastNote.file).rfind(TargetPath(), 0), 0u) << lastNote.file;
      }
    }
  }
}

// The file a typed name gives: its own extension when it is one of the
// format's kind (letter case aside), else the format's added; the open
// table and its name never become a text export's target by their .dbf.
TEST_F(WritersTest, ATypedExtensionOfTheFormatsKindIsKept) {
  Open(Mixed());
  const struct { uint16_t format; const char* typed; const char* written; } cases[] = {
      {kExportText, "data", "data.txt"},       {kExportText, "data.csv", "data.csv"},
      {kExportCsv, "data.CSV", "data.CSV"},    {kExportCsv, "data", "data.csv"},
      {kExportCsv, "my.data", "my.data.csv"},  {kExportHtml, "page.html", "page.html"},
      {kExportHtml, "page.txt", "page.txt"},   {kExportText, "t.dbf", "t.dbf.txt"},
      {kExportDbf, "copy.DBF", "copy.DBF"},    {kExportDbf, "copy.csv", "copy.csv.dbf"},
  };
  for (const auto& c : cases) {
    b->exportFormat = c.format;
    Target(c.typed);
    EXPECT_EQ(std::filesystem::path(TargetPath()).filename().string(), c.written) << c.typed;
  }
}

// CSV takes the text in the code page the screen reads the table in: in
// UTF-8 each byte of a 1251 view becomes its character, a UTF-8 view's text
// goes out as it is, never encoded twice; as stored, the bytes go out. HTML
// names the page: UTF-8 for a UTF-8 view.
TEST_F(WritersTest, ExportsFollowTheCodePageOfTheView) {
  const struct { int view; int page; uint8_t encoding; std::string file; } cases[] = {
      {-1251, 1251, 0, "\xD0\x81\xD0\xB6\r\n"},
      {-1251, 1251, 2, "\xA8\xE6\r\n"},
      {kCodeTableUtf8, kPlatUtf8CodePage, 0, "\xD0\x81\xD0\xB6\r\n"},
      {kCodeTableUtf8, kPlatUtf8CodePage, 1, "\xEF\xBB\xBF\xD0\x81\xD0\xB6\r\n"},
      {kCodeTableUtf8, kPlatUtf8CodePage, 2, "\xD0\x81\xD0\xB6\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " in encoding " + std::to_string(c.encoding));
    TableSpec spec;
    spec.fields = {{"NAME", 'C', 12}};
    spec.records = {RecordBytes().CText(InCodePage(c.page, "Ёж"), 12)};
    Open(spec);
    b->flags |= TableCodePage;
    SelectCodeTable(*b, c.view);
    b->flags &= ~ExportHeader;
    b->exportFormat = kExportCsv;
    b->exportEncoding = c.encoding;
    ASSERT_EQ(RunExport(), 0);
    EXPECT_EQ(ReadFile(TargetPath()), c.file);
    CloseTable(b->table);
  }
  // HTML of a UTF-8 view names the text's own character set.
  TableSpec spec;
  spec.fields = {{"NAME", 'C', 12}};
  spec.records = {RecordBytes().CText("\xD0\x81", 12)};
  Open(spec);
  b->flags |= TableCodePage;
  SelectCodeTable(*b, kCodeTableUtf8);
  b->exportFormat = kExportHtml;
  ASSERT_EQ(RunExport(), 0);
  const std::string html = ReadFile(TargetPath());
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos) << html;
  EXPECT_NE(html.find("<td>\xD0\x81</td>"), std::string::npos) << html;
}

TEST_F(WritersTest, StructureOnlyWritesTitlesAndNoRecords) {
  Open(Mixed());
  b->flags |= ExportStructureOnly;
  const struct { uint16_t format; bool header; std::string file; } cases[] = {
      {0, false, ""},
      {1, false, "<!DOCTYPE html><html><head><meta charset=\"IBM437\"><title>Tabulor export</title>"
                 "<style>td,th{white-space:pre-wrap}</style></head><body><table>\r\n</table></body></html>\r\n"}};
  for (const auto& c : cases) {
    b->exportFormat = c.format;
    b->flags = c.header ? (b->flags | ExportHeader) : (b->flags & ~ExportHeader);
    ASSERT_EQ(RunExport(), 0);
    EXPECT_EQ(ReadFile(TargetPath()), c.file);
    EXPECT_EQ(exported, 0u);
  }
}

}  // namespace
