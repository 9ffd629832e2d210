// CSV both ways, as jobs with no screen: the export's bytes for texts that
// spreadsheets split (separators, quotes, line breaks, leading blanks,
// Cyrillic, empty values, nulls) in each encoding and separator (C1-C4 of
// the CSV writer), the reader's records for the shapes RFC 4180 allows, and
// the import: its columns by name, its refusals, its stops and its broken
// files, and a table exported and imported back holding the same values.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/date_fields.h"
#include "engine/date_text.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "job_unit.h"
#include "platform/platform.h"
#include "shell/messages.h"
#include "transfer/collation.h"
#include "transfer/csv_reader.h"
#include "transfer/export_job.h"
#include "transfer/import_job.h"

namespace {

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// "Привет, мир" in code page 1251, and in UTF-8.
const char kHello1251[] = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0";
const char kHelloUtf8[] = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80";

// TEXT C 40, QTY N 9.2 (not 8: ASCII in an N of 8 reads as the standard layout), BORN D, OK L, STAMP T 8, MEMO M, RATE N 5.1 that
// can be null; a FoxPro memo file.
struct Sample {
  TableSpec spec;
  MemoBytes memo{2, 64};
};

Sample Samples() {
  Sample s;
  s.spec.version = 0x30;
  s.spec.fields = {{"TEXT", 'C', 40}, {"QTY", 'N', 9, 2}, {"BORN", 'D', 8}, {"OK", 'L', 1},
                   {"STAMP", 'T', 8}, {"MEMO", 'M', 4},   {"RATE", 'N', 5, 1, 0x02}, NullFlagsSpec(1)};
  const struct { const char* text; const char* qty; const char* born; const char* ok; bool stamp; const char* memo; bool null; } rows[] = {
      {"Smith, John", "    12.50", "20240229", "T", true, "He said \"hi\"\r\nbye", false},
      {"a;b", "    -0.50", "        ", "F", false, nullptr, true},
      {"\"quoted\" start", "     0.00", "19991231", "?", true, "", false},
      {"line1\r\nline2", "         ", "20000101", " ", false, "x", false},
      {"  leading", " 99999.99", "20240101", "T", false, nullptr, false},
      {"", "     1.00", "20240102", "F", false, nullptr, false},
      {kHello1251, "     2.00", "20240103", "T", false, "\xEF\xF0\xE8\xEC\xE5\xF0", false},
  };
  for (const auto& r : rows) {
    RecordBytes rec;
    rec.CText(r.text, 40).Text(r.qty, 9).Text(r.born, 8).Text(r.ok, 1);
    if (r.stamp) rec.Le(2460000, 4).Le(3600000, 4);
    else rec.Fill(8, 0);
    rec.I32(r.memo ? static_cast<int32_t>(s.memo.Add(r.memo)) : 0);
    rec.Text(" 3.5", 5).Raw({static_cast<uint8_t>(r.null ? 0x01 : 0)});
    s.spec.records.push_back(rec);
  }
  return s;
}

class CsvTest : public JobUnit {
 protected:
  void SetUp() override {
    JobUnit::SetUp();
    ASSERT_TRUE(PlatCharsetToUnicode("CP1251", page1251));
  }
  // The sample table with its memo file, opened.
  void OpenSamples(const std::string& name = "t.dbf") {
    Sample s = Samples();
    Put(name.substr(0, name.size() - 4) + ".fpt", s.memo.bytes());
    CloseTable(table);
    OpenSpec(s.spec, name);
    ASSERT_EQ(OpenMemo(table, Path(name).c_str(), nullptr), kMemoOpen);
  }
  // A CSV job of every field but the null flags, with titles.
  ExportJob Job(uint8_t encoding, uint8_t separator) {
    shown.clear();
    int16_t i = 0;
    for (FieldDesc* f = table.firstField; f; f = f->next, ++i) {
      ExportColumn c{i, 10, ""};
      std::snprintf(c.title, sizeof c.title, "%s", f->name);
      shown.push_back(c);  // the null flags column too: the writer leaves it out
    }
    ExportJob job;
    job.format = kExportCsv;
    std::snprintf(job.target, sizeof job.target, "%s", Path("out.csv").c_str());
    job.columns = shown.data();
    job.columnCount = static_cast<uint32_t>(shown.size());
    job.header = true;
    job.separator = separator;
    job.encoding = encoding;
    job.pageChars = page1251;
    return job;
  }

  // The table of spec (in the layout given) exported without titles, as
  // stored, to CSV and to text lines joined by ';'.
  void ExpectCsvAndTextLines(const TableSpec& spec, uint8_t layout, const std::string& csv, const std::string& text) {
    CloseTable(table);
    ASSERT_EQ(OpenSpec(spec).layout, layout);
    ExportJob job = Job(kEncodeAsStored, ',');
    job.header = false;
    ASSERT_EQ(RunExport(table, job, nullptr, nullptr).code, kJobDone);
    EXPECT_EQ(Text(Contents(job.target)), csv);
    job.format = kExportText;
    job.separator = ';';
    job.fixedWidth = false;
    ASSERT_EQ(RunExport(table, job, nullptr, nullptr).code, kJobDone);
    EXPECT_EQ(Text(Contents(job.target)), text);
  }

  uint32_t page1251[256];
  std::vector<ExportColumn> shown;
};

// C2-C4: what is quoted by which separator, quotes doubled, line breaks
// kept inside quotes, leading blanks kept, numbers trimmed, dates in ISO
// form, logicals T or F (? and blank empty), memo texts whole, nulls empty;
// Cyrillic in UTF-8 (after a mark when asked) or as stored.
TEST_F(CsvTest, ExportQuotesWhatSpreadsheetsWouldSplit) {
  OpenSamples();
  const std::string hello = kHelloUtf8, stored = kHello1251;
  auto lines = [](char sep, const std::string& cyrillic, const std::string& priest) {
    const std::string s(1, sep);
    const std::string smith = sep == ',' ? "\"Smith, John\"" : "Smith, John";
    const std::string ab = sep == ';' ? "\"a;b\"" : "a;b";
    const std::string hi = sep == ',' ? "\"" + cyrillic + "\"" : cyrillic;
    return "TEXT" + s + "QTY" + s + "BORN" + s + "OK" + s + "STAMP" + s + "MEMO" + s + "RATE\r\n" +
           smith + s + "12.50" + s + "2024-02-29" + s + "T" + s + "2023-02-24 01:00:00" + s +
           "\"He said \"\"hi\"\"\r\nbye\"" + s + "3.5\r\n" +
           ab + s + "-0.50" + s + s + "F" + s + s + s + "\r\n" +
           "\"\"\"quoted\"\" start\"" + s + "0.00" + s + "1999-12-31" + s + s + "2023-02-24 01:00:00" + s + s + "3.5\r\n" +
           "\"line1\r\nline2\"" + s + s + "2000-01-01" + s + s + s + "\"x\"" + s + "3.5\r\n" +
           "\"  leading\"" + s + "99999.99" + s + "2024-01-01" + s + "T" + s + s + s + "3.5\r\n" +
           s + "1.00" + s + "2024-01-02" + s + "F" + s + s + s + "3.5\r\n" +
           hi + s + "2.00" + s + "2024-01-03" + s + "T" + s + s + "\"" + priest + "\"" + s + "3.5\r\n";
  };
  const struct { const char* what; uint8_t encoding; char separator; std::string file; } cases[] = {
      {"UTF-8, comma", kEncodeUtf8, ',', lines(',', hello, "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80")},
      {"UTF-8 with its mark, semicolon", kEncodeUtf8Bom, ';',
       "\xEF\xBB\xBF" + lines(';', hello, "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80")},
      {"as stored, tab", kEncodeAsStored, '\t', lines('\t', stored, "\xEF\xF0\xE8\xEC\xE5\xF0")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ExportJob job = Job(c.encoding, static_cast<uint8_t>(c.separator));
    const JobOutcome outcome = RunExport(table, job, nullptr, nullptr);
    ASSERT_EQ(outcome.code, kJobDone);
    EXPECT_EQ(outcome.count, 7u);
    EXPECT_EQ(Text(Contents(job.target)), c.file);
  }
}

// The export's masks in place of the ISO forms, when the job says so; a
// memo that cannot be read fails the export and leaves no file.
TEST_F(CsvTest, ExportDatesThroughMasksAndAnUnreadableMemoFails) {
  OpenSamples();
  uint8_t date[kCompiledMaskSize], time[kCompiledMaskSize];
  CompileMask("dd.mm.yyyy", date);
  CompileMask("hh:mi dd/mm/yyyy", time);
  ExportJob job = Job(kEncodeUtf8, ',');
  job.isoDates = false;
  job.dateMask = date;
  job.dateTimeMask = time;
  job.header = false;
  job.columnCount = 5;
  ASSERT_EQ(RunExport(table, job, nullptr, nullptr).code, kJobDone);
  const std::string file = Text(Contents(job.target));
  EXPECT_EQ(file.substr(0, file.find("\r\n")), "\"Smith, John\",12.50,29.02.2024,T,01:00 24/02/2023");

  // A block number beyond the memo file.
  ASSERT_EQ(ReadRecord(table, 1), kRecordOk);
  table.currentField = FieldAt(table, 5);
  table.recordBuffer[table.currentField->offset] = 0x7F;
  ASSERT_EQ(WriteRecord(table), kRecordOk);
  Put("out.csv", BytesOf("earlier"));
  ExportNote note;
  const JobOutcome failed = RunExport(table, Job(kEncodeUtf8, ','), nullptr, &note);
  EXPECT_EQ(failed.code, kJobFailed);
  EXPECT_EQ(note.record, 1u);
  EXPECT_STREQ(note.field, "MEMO");
  EXPECT_EQ(Text(Contents(Path("out.csv"))), "earlier");
  EXPECT_EQ(Others({"t.dbf", "t.fpt", "out.csv"}), std::vector<std::string>{});
}

// Text and HTML show a memo column's text, not its block number: at most
// the job's bound of it, a text line with each line break as one blank, an
// HTML cell with its line breaks.
TEST_F(CsvTest, TextAndHtmlShowMemoTextsWithinTheirBound) {
  OpenSamples();
  const struct { uint16_t format; uint32_t bound; std::string first; } cases[] = {
      {kExportText, kMemoBoundDefault, "Smith, John|He said \"hi\" bye\r\n"},
      {kExportText, 7, "Smith, John|He said\r\n"},
      {kExportHtml, kMemoBoundDefault, "<tr><td>Smith, John</td><td>He said \"hi\"\r\nbye</td></tr>\r\n"},
  };
  for (const auto& c : cases) {
    ExportJob job = Job(kEncodeAsStored, '|');
    job.format = c.format;
    std::snprintf(job.target, sizeof job.target, "%s", Path(c.format == kExportText ? "out.txt" : "out.htm").c_str());
    job.header = false;
    shown = {shown[0], shown[5]};  // TEXT and MEMO
    job.columns = shown.data();
    job.columnCount = 2;
    job.memoBound = c.bound;
    ASSERT_EQ(RunExport(table, job, nullptr, nullptr).code, kJobDone);
    const std::string file = Text(Contents(job.target));
    const size_t at = c.format == kExportText ? 0 : file.find("<tr>");
    ASSERT_NE(at, std::string::npos) << file;
    EXPECT_EQ(file.substr(at, c.first.size()), c.first) << file;
  }
}

// Values the CSV writer formats straight from the record (B times, I, Y,
// N of length 8, logicals, ISO dates) are what FieldText and the general
// rules give, at their limits and for stored bytes that are no value.
TEST_F(CsvTest, ValuesWrittenStraightAreTheFieldTexts) {
  TableSpec spec;
  spec.fields = {{"SEEN", 'B', 8}, {"CODE", 'I', 4}, {"PRICE", 'Y', 8}, {"BIG", 'N', 8}, {"OK", 'L', 1}, {"WHEN", 'D', 8}};
  const struct { double seen; int32_t code; int64_t price; int64_t big; const char* ok; const char* when; } rows[] = {
      {1.7e9, 0, 0, 0, "T", "20240229"},
      {0.0, -2147483647 - 1, -5, INT64_MIN, "y", "20230229"},  // no 29 February in 2023
      {-5.0, 2147483647, INT64_MIN, INT64_MAX, "n", "2024ab01"},
      {1e13, 7, 123456789, -1, "?", "        "},
      {0.0 / 0.0, -7, -15000, 42, " ", "19991231"},
      {1.0, 1, 1, 1, "F", "00000315"},  // year 0 reads as 2000
  };
  for (const auto& r : rows)
    spec.records.push_back(RecordBytes().F64(r.seen).I32(r.code).I64(r.price).I64(r.big).Text(r.ok, 1).Text(r.when, 8));
  CloseTable(table);
  OpenSpec(spec);
  ExportJob job = Job(kEncodeUtf8, ',');
  job.header = false;
  ASSERT_EQ(RunExport(table, job, nullptr, nullptr).code, kJobDone);
  uint8_t iso[kCompiledMaskSize];
  CompileMask("yyyy-mm-dd", iso);
  std::string expected;
  for (uint32_t r = 1; r <= 6; ++r) {
    ASSERT_EQ(ReadRecord(table, r), kRecordOk);
    int i = 0;
    for (FieldDesc* f = table.firstField; f; f = f->next, ++i) {
      table.currentField = f;
      char text[kFieldTextSize];
      std::string value(text, FieldText(table, text, false));
      value.erase(0, value.find_first_not_of(' ') == std::string::npos ? value.size() : value.find_first_not_of(' '));
      while (!value.empty() && value.back() == ' ') value.pop_back();
      if (f->type == 'L') {
        const char v = value.empty() ? ' ' : value[0];
        value = std::strchr("TtYy", v) ? "T" : std::strchr("FfNn", v) ? "F" : "";
      }
      DateTimeParts st;
      if (f->type == 'D' && FieldDateTime(table, &st)) value = FormatDateTime(text, st, iso);
      expected += (i ? "," : "") + value;
    }
    expected += "\r\n";
  }
  EXPECT_EQ(Text(Contents(job.target)), expected);
}

// The values read straight from a dBase III record: a C value without the
// blanks and NULs that pad it, a NUL inside shown as a blank; an N value up
// to its first NUL, an F value with a NUL as a blank; in CSV and in a text
// line with a separator. The longer fields put the padding, the blanks and
// the NULs in the first eight bytes and in the few after the last eight. A
// logical is T, F or empty in CSV, its stored byte in a text line.
TEST_F(CsvTest, StandardTextsAndNumbersWithBlanksAndNuls) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.fields = {{"NAME", 'C', 10}, {"QTY", 'N', 6, 1}, {"RATE", 'F', 6, 1}, {"NOTE", 'C', 20}, {"SUM", 'N', 12, 1}, {"OK", 'L', 1}};
  using namespace std::string_view_literals;
  const struct { std::string_view name, qty, rate, note, sum, ok; const char* csv; const char* text; } rows[] = {
      {"abcdefghij", "  12.5", "  2.5 ", "abcdefghijklmnopqrs ", "         1.5", "T",
       "abcdefghij,12.5,2.5,abcdefghijklmnopqrs,1.5,T", "abcdefghij;12.5;2.5;abcdefghijklmnopqrs;1.5;T"},
      {"  ab      ", " 1\0 .5"sv, "1\0 5  "sv, "a       b\0\0\0\0\0\0\0\0\0\0\0"sv, "123456789\0 5"sv, "y",
       "\"  ab\",1,1  5,a       b,123456789,T", "  ab;1;1  5;a       b;123456789;y"},
      {"a\0b       "sv, "\0\0\0\0\0\0"sv, "\0\0\0\0\0\0"sv, "                    ", "  12\0      7"sv, " ", "a b,,,,12,",
       "a b;;;;12;"},
      {"ab\0\0\0\0\0\0\0\0"sv, "  -1.0", " 2.5\0\0"sv, "ab\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0 "sv, "12345678901\0"sv, "\0"sv,
       "ab,-1.0,2.5,ab,12345678901,", "ab;-1.0;2.5;ab;12345678901;"},
      {"x,y       ", "      ", "      ", "x                  \0"sv, "            ", "?", "\"x,y\",,,x,,", "x,y;;;x;;?"},
  };
  std::string csv, text;
  for (const auto& r : rows) {
    spec.records.push_back(RecordBytes().Text(r.name, 10).Text(r.qty, 6).Text(r.rate, 6).Text(r.note, 20).Text(r.sum, 12).Text(r.ok, 1));
    csv.append(r.csv).append("\r\n");
    text.append(r.text).append("\r\n");
  }
  ExpectCsvAndTextLines(spec, kLayoutStandard, csv, text);
}

// A counted C value of this system's layout ends at its first NUL, in
// either eight bytes of it; the blanks before the NUL stay in CSV (and
// quote it) and leave a text line.
TEST_F(CsvTest, CountedTextsEndAtTheirFirstNul) {
  using namespace std::string_view_literals;
  const struct { std::string_view text; const char* csv; const char* line; } rows[] = {
      {"plain text 12345", "plain text 12345", "plain text 12345"},
      {"abcdefghijkl\0mn"sv, "abcdefghijkl", "abcdefghijkl"},
      {"ab \0cd"sv, "\"ab \"", "ab"},
      {"x,y\0"sv, "\"x,y\"", "x,y"},
      {"\0abc"sv, "", ""},
  };
  TableSpec spec;
  spec.fields = {{"NAME", 'C', 20}};
  std::string csv, text;
  for (const auto& r : rows) {
    spec.records.push_back(RecordBytes().CText(r.text, 20));
    csv.append(r.csv).append("\r\n");
    text.append(r.line).append("\r\n");
  }
  ExpectCsvAndTextLines(spec, kLayoutSystem, csv, text);
}

// The reader: the records RFC 4180 writes, and what python's csv module
// reads from the looser shapes.
TEST(CsvReader, RecordsOfEveryShape) {
  const struct { const char* what; std::string file; std::vector<std::vector<std::string>> records; int end; } cases[] = {
      {"plain, CR LF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, kCsvEnd},
      {"LF, no last line end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, kCsvEnd},
      {"lone CR", "a\r1\r", {{"a"}, {"1"}}, kCsvEnd},
      {"quoted separator, quote, line breaks", "\"x,y\",\"say \"\"hi\"\"\",\"l1\r\nl2\nl3\"\r\n",
       {{"x,y", "say \"hi\"", "l1\r\nl2\nl3"}}, kCsvEnd},
      {"empty values and empty lines", "\r\n,,\r\n\r\n\"\",x\r\n", {{"", "", ""}, {"", "x"}}, kCsvEnd},
      {"text after a closing quote joins the value", "\"ab\"cd,e\r\n", {{"abcd", "e"}}, kCsvEnd},
      {"a quote inside an unquoted value", "a\"b,c\r\n", {{"a\"b", "c"}}, kCsvEnd},
      {"a byte-order mark", "\xEF\xBB\xBFname\r\n", {{"name"}}, kCsvEnd},
      {"an open quote at the end", "a\r\n\"b,\r\nc", {{"a"}}, kCsvOpenQuote},
  };
  const std::string path = (std::filesystem::temp_directory_path() / "tabulor-csv-reader.csv").string();
  PlatHeap heap = PlatHeapCreate(0x10000);
  SetEngineHeap(heap);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::binary) << c.file;
    CsvReader r;
    ASSERT_TRUE(CsvOpen(r, path.c_str(), ','));
    std::vector<std::vector<std::string>> got;
    int read;
    while ((read = CsvNext(r)) == kCsvRecord) {
      got.emplace_back();
      for (uint32_t i = 0; i < r.count; ++i) got.back().emplace_back(CsvValue(r, i));
    }
    EXPECT_EQ(read, c.end);
    EXPECT_EQ(got, c.records);
    CsvClose(r);
  }
  // The shape: UTF-8 or not, and the separator of the first line.
  const struct { std::string file; bool utf8; char separator; } shapes[] = {
      {"a;b;\"c,d,e\"\r\n1,2,3,4\r\n", true, ';'}, {"a\tb,c\tc\r\n", true, '\t'}, {"a,b\r\n", true, ','},
      {"name\r\n\xCF\xF0\xE8\r\n", false, ','}, {"name\r\n\xD0\x9F\r\n", true, ','}, {"\xEF\xBB\xBFx;y\r\n", true, ';'}};
  for (const auto& c : shapes) {
    std::ofstream(path, std::ios::binary) << c.file;
    CsvShape shape{};
    ASSERT_TRUE(DetectCsv(path.c_str(), &shape));
    EXPECT_EQ(shape.utf8, c.utf8) << c.file;
    EXPECT_EQ(shape.separator, c.separator) << c.file;
  }
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  std::filesystem::remove(path);
}

// The sample exported to CSV and imported into an empty table of the same
// fields: every value reads back as it was, memo texts included, the null
// null again.
TEST_F(CsvTest, AnExportImportedBackHoldsTheSameValues) {
  OpenSamples("t.dbf");
  ASSERT_EQ(RunExport(table, Job(kEncodeUtf8, ','), nullptr, nullptr).code, kJobDone);
  std::vector<std::vector<std::string>> before;
  auto values = [this](DbfTable& t) {
    std::vector<std::vector<std::string>> rows;
    for (uint32_t r = 1; r <= t.header.recordCount; ++r) {
      EXPECT_EQ(ReadRecord(t, r), kRecordOk);
      rows.emplace_back();
      for (FieldDesc* f = t.firstField; f; f = f->next) {
        if (IsNullFlagsField(*f)) continue;
        t.currentField = f;
        char text[kFieldTextSize];
        std::string value(text, FieldText(t, text, true));
        if (f->type == 'M') {
          const std::string out = (std::filesystem::path(t.memoPath).parent_path() / "memo.txt").string();
          value = ExportMemo(t, out.c_str(), nullptr) == kMemoDone ? Text(Contents(out)) : "";
        }
        // The editors' text path stores a number where it starts; the
        // number is the same.
        while (!value.empty() && value.back() == ' ') value.pop_back();
        if (f->type == 'N') value.erase(0, value.find_first_not_of(' ') == std::string::npos ? value.size() : value.find_first_not_of(' '));
        rows.back().push_back(value);
      }
    }
    return rows;
  };
  before = values(table);
  before[2][3] = "";  // the unknown logical ? travels as an empty value
  Sample empty = Samples();
  empty.spec.records.clear();
  MemoBytes memo(2, 64);
  Put("u.fpt", memo.bytes());
  CloseTable(table);
  OpenSpec(empty.spec, "u.dbf");
  ASSERT_EQ(OpenMemo(table, Path("u.dbf").c_str(), nullptr), kMemoOpen);
  const std::string source = Path("out.csv"), beside = Path("u.dbf");
  ImportJob job{source.c_str(), nullptr, beside.c_str()};
  job.kind = kImportCsv;
  job.pageChars = page1251;
  bool asked = false;
  job.acceptRefusals = [](void* context, const ImportRefusals&) { return *static_cast<bool*>(context) = true; };
  job.context = &asked;
  ImportNote note;
  const JobOutcome outcome = RunImport(table, job, nullptr, &note);
  EXPECT_EQ(outcome.code, kJobDone) << note.sourceMessage;
  EXPECT_EQ(outcome.count, 7u);
  EXPECT_FALSE(asked) << "every value fits";
  EXPECT_EQ(values(table), before);
}

}  // namespace

namespace {

// NAME C 8 (6 characters), QTY N 5.2, WHEN D, OK L, CODE I; one record.
TableSpec Shop() {
  TableSpec spec;
  spec.fields = {{"NAME", 'C', 8}, {"QTY", 'N', 5, 2}, {"WHEN", 'D', 8}, {"OK", 'L', 1}, {"CODE", 'I', 4}};
  spec.records = {RecordBytes().CText("Old", 8).Text(" 1.00", 5).Text("20200101", 8).Text("F", 1).I32(1)};
  return spec;
}

class CsvImportTest : public CsvTest {
 protected:
  // Imports the file's text into the shop (opened afresh); answers the
  // outcome, the note in note.
  JobOutcome Import(const std::string& csv, const JobProgress* progress = nullptr, bool accept = true) {
    CloseTable(table);
    OpenSpec(Shop());
    before = Contents(Path("t.dbf"));
    Put("in.csv", BytesOf(csv));
    source = Path("in.csv");
    beside = Path("t.dbf");
    CompileMask("dd/mm/yyyy", mask);
    ImportJob job{source.c_str(), nullptr, beside.c_str()};
    job.kind = kImportCsv;
    job.pageChars = page1251;
    job.dateMask = mask;
    asked = 0;
    answer = accept;
    job.acceptRefusals = [](void* context, const ImportRefusals& r) {
      auto& self = *static_cast<CsvImportTest*>(context);
      ++self.asked;
      self.seen = r;
      return self.answer;
    };
    job.context = this;
    return RunImport(table, job, progress, &note);
  }
  // Record r's fields as their edit texts without blanks around them.
  std::vector<std::string> Row(uint32_t r) {
    EXPECT_EQ(ReadRecord(table, r), kRecordOk);
    std::vector<std::string> row;
    for (FieldDesc* f = table.firstField; f; f = f->next) {
      table.currentField = f;
      char text[kEditTextSize];
      std::string edit(text, FieldEditText(table, text));
      const size_t from = edit.find_first_not_of(' ');
      row.push_back(from == std::string::npos ? "" : edit.substr(from, edit.find_last_not_of(' ') - from + 1));
    }
    return row;
  }

  std::string source, beside;
  Bytes before;
  uint8_t mask[kCompiledMaskSize];
  ImportNote note;
  int asked = 0;
  bool answer = true;
  ImportRefusals seen;
};

// Columns by name, letter case aside (an unknown one left out), the
// separator found in the title line; dates in ISO form or the job's mask;
// every value that the field cannot hold exactly (too long, too many
// decimals, no date, no logical, no integer, a character the code page
// lacks) refused, asked about once before anything is appended (I6).
TEST_F(CsvImportTest, ColumnsByNameAndRefusalsAskedBeforeAnythingIsAppended) {
  const std::string csv =
      "name;Qty;other;WHEN;ok;code\r\n"
      "Anna;1.5;x;2024-01-31;true;7\r\n"
      "\"Bob\";;y;31/01/2024;N;-3\r\n"
      "Alexandra;1.234;z;2024-02-30;maybe;1.5\r\n"
      "Zo\xC3\xAB;2;;;;\r\n";
  const JobOutcome declined = Import(csv, nullptr, false);
  EXPECT_EQ(declined.code, kJobCancelled);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(seen.count, 6u);
  EXPECT_EQ(seen.record, 4u) << "the line of the first refusal";
  EXPECT_STREQ(seen.field->name, "NAME");
  EXPECT_STREQ(seen.text, "Alexandra");
  EXPECT_EQ(Contents(beside), before) << "declined: nothing appended";

  const JobOutcome accepted = Import(csv);
  EXPECT_EQ(accepted.code, kJobDone);
  EXPECT_EQ(accepted.count, 4u);
  ASSERT_EQ(table.header.recordCount, 5u);
  const std::vector<std::vector<std::string>> rows = {
      {"Anna", "1.50", "20240131", "T", "7"},
      {"Bob", "", "20240131", "N", "-3"},
      {"", "", "", "", "0"},
      {"", "2.00", "", "", "0"}};
  for (uint32_t r = 2; r <= 5; ++r) EXPECT_EQ(Row(r), rows[r - 2]) << "record " << r;
}

// A file no field can take from, a line wider than the titles, a quote
// never closed: nothing appended, the note says which line.
TEST_F(CsvImportTest, BrokenFilesAppendNothingAndNameTheLine) {
  const struct { const char* what; std::string csv; int code; int message; uint32_t line; } cases[] = {
      {"no column of a field's name", "a,b\r\n1,2\r\n", kJobRefused, MImportNoColumn, 0},
      {"a line wider than the titles", "NAME,QTY\r\nA,1\r\n\"B\r\nb\",2,3\r\n", kJobFailed, MImportCsvWide, 3},
      {"a quote never closed", "NAME\r\nA\r\n\"B\r\n", kJobFailed, MImportCsvOpen, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const JobOutcome outcome = Import(c.csv);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.count, 0u);
    EXPECT_EQ(note.sourceMessage, c.message);
    EXPECT_EQ(note.line, c.line);
    EXPECT_EQ(Contents(beside), before);
  }
}

// A stop in either pass takes the import back whole (I7): the table's bytes
// as before, with the end byte after its records once appended records were
// cut off again. A full disk while appending says so and names the table
// (I8), the records before it stay.
TEST_F(CsvImportTest, AStopTakesItBackAndAFullDiskIsNamed) {
  std::string csv = "NAME,QTY\r\n";
  for (int i = 0; i < 600; ++i) csv += "N" + std::to_string(i) + "," + std::to_string(i % 100) + "\r\n";
  // In the trial, at its end, while appending.
  for (const auto& [k, appending] : {std::pair{1u, false}, std::pair{100u, false}, std::pair{200u, true}}) {
    SCOPED_TRACE("stop at step " + std::to_string(k));
    StopAt stop(k);
    const JobProgress progress = stop.progress();
    const JobOutcome outcome = Import(csv, &progress);
    EXPECT_EQ(outcome.code, kJobCancelled);
    EXPECT_EQ(outcome.count, 0u);
    EXPECT_EQ(stop.total, 2 * csv.size()) << "the file's bytes, once in each pass";
    Bytes expected = before;
    if (appending) expected.push_back(0x1A);
    EXPECT_EQ(Contents(beside), expected);
  }
  StopAt never(0);
  const JobProgress progress = never.progress();
  EXPECT_EQ(Import(csv, &progress).count, 600u);
  EXPECT_GT(never.steps, 200u);
  EXPECT_LT(never.steps, 300u) << "about 256 questions over the import";

  PlatArmFault(kFaultWrite, 10, kFaultShortAfter);
  const JobOutcome full = Import(csv);
  PlatDisarmFaults();
  EXPECT_EQ(full.code, kJobFailed);
  EXPECT_EQ(full.error, kErrRecord);
  EXPECT_TRUE(note.diskFull);
  ASSERT_NE(note.file, nullptr);
  EXPECT_EQ(std::string(note.file), beside);
  EXPECT_EQ(table.header.recordCount, 1 + full.count) << "the records before the failure stay, counted";
}

}  // namespace
