// The transfer jobs filled by hand and run on an open table with no Browser
// and no screen, as a batch command would run them: the export to text,
// HTML and DBF (the columns, the selection, the keys and the options all
// given as plain data), the pack, the import with its question about refused
// values, and the column totals; and a progress that asks to stop at step k.
#include <cstring>
#include <string>
#include <vector>

#include "engine/byte_order.h"
#include "engine/date_text.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine/table_layout.h"
#include "job_unit.h"
#include "other_program.h"
#include "platform/platform.h"
#include "shell/messages.h"
#include "transfer/export_job.h"
#include "transfer/import_job.h"
#include "transfer/pack_job.h"
#include "transfer/totals_job.h"

namespace {

// NAME C 10, AGE N 3, BORN D 8; record 2 is deleted.
TableSpec People() {
  TableSpec spec;
  spec.fields = {{"NAME", 'C', 10}, {"AGE", 'N', 3}, {"BORN", 'D', 8}};
  const struct { const char* name; const char* age; const char* born; bool deleted; } rows[] = {
      {"Cid", " 40", "19840102", false}, {"Ann", " 30", "19940304", true}, {"Bea", " 25", "19990506", false},
      {"Dan", " 25", "19990101", false}, {"Eve", " 51", "19730807", false}};
  for (const auto& r : rows) {
    RecordBytes record;
    if (r.deleted) record.Deleted();
    spec.records.push_back(record.CText(r.name, 10).Text(r.age, 3).Text(r.born, 8));
  }
  return spec;
}

constexpr int kName = 0, kAge = 1, kBorn = 2;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class TransferJobs : public JobUnit {
 protected:
  void SetUp() override {
    JobUnit::SetUp();
    CompileMask("yyyy-mm-dd", exportMask);
    CompileMask("dd/mm/yy", ownMask);
  }
  // A job of the given columns to out.<extension>, every record, a date mask
  // of 10 characters; the table keeps its own mask outside the run.
  ExportJob Job(uint16_t format, const std::vector<ExportColumn>& columns) {
    static const char* const kExtensions[] = {"out.txt", "out.htm", "out.dbf", "out.csv"};
    shown = columns;
    ExportJob job;
    job.format = format;
    std::snprintf(job.target, sizeof job.target, "%s", Path(kExtensions[format]).c_str());
    job.columns = shown.data();
    job.columnCount = static_cast<uint32_t>(shown.size());
    job.dateMask = exportMask;
    table.dateMask = ownMask;
    return job;
  }
  std::string Target(const ExportJob& job) const { return Text(Contents(job.target)); }

  std::vector<ExportColumn> shown;
  uint8_t exportMask[kCompiledMaskSize];
  uint8_t ownMask[kCompiledMaskSize];
};

const ExportColumn kBornWho[] = {{kBorn, 11, "Born"}, {kName, 5, "Who"}};
const ExportColumn kAgeWho[] = {{kAge, 4, "Age"}, {kName, 5, "Who"}};

// A table that upper-cases letters: the conversion of titles and text values.
const unsigned char* UpperTable() {
  static unsigned char table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - 32 : i);
  return table;
}

TEST_F(TransferJobs, TextExportOfHandMadeJobs) {
  OpenSpec(People());
  const Selected marked({1, 2, 3, 5});
  const struct {
    const char* what;
    std::vector<ExportColumn> columns;
    bool header, fixed, skip, useMarks, structureOnly, upper;
    uint8_t separator;
    std::vector<ExportSortKey> keys;
    uint32_t smallRuns;  // nonzero: runs of two entries
    std::string file;
    uint64_t count;
  } cases[] = {
      {"marked, trimmed, separated", {kBornWho[0], kBornWho[1]}, true, false, true, true, false, false, ';', {}, 0,
       "Born;Who\r\n1984-01-02;Cid\r\n1999-05-06;Bea\r\n1973-08-07;Eve\r\n", 3},
      {"every record in fixed widths, a date and its title as wide as the job's mask", {{kBorn, 5, "Born"}, kBornWho[1]},
       true, true, false, false, false, false, 0, {}, 0,
       "Born      Who \r\n1984-01-02Cid \r\n1994-03-04Ann \r\n1999-05-06Bea \r\n1999-01-01Dan \r\n1973-08-07Eve \r\n", 5},
      {"sorted on age, then name descending, in runs of 2", {kAgeWho[0], kAgeWho[1]}, false, false, true, false,
       false, false, '|', {{kAge, false}, {kName, true}}, 2, "25|Dan\r\n25|Bea\r\n40|Cid\r\n51|Eve\r\n", 4},
      {"sorted marked records, age descending", {kAgeWho[0], kAgeWho[1]}, false, true, false, true, false, false, 0,
       {{kAge, true}}, 0, " 51Eve \r\n 40Cid \r\n 30Ann \r\n 25Bea \r\n", 4},
      {"titles and text converted, numbers and dates not", {kBornWho[0], kBornWho[1], kAgeWho[0]}, true, false,
       true, false, false, true, ',', {}, 0,
       "BORN,WHO,AGE\r\n1984-01-02,CID,40\r\n1999-05-06,BEA,25\r\n1999-01-01,DAN,25\r\n1973-08-07,EVE,51\r\n", 4},
      {"structure only", {kBornWho[0], kBornWho[1]}, true, false, true, false, true, false, ';', {}, 0,
       "Born;Who\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExportJob job = Job(kExportText, c.columns);
    job.header = c.header;
    job.fixedWidth = c.fixed;
    job.skipDeleted = c.skip;
    job.structureOnly = c.structureOnly;
    job.separator = c.separator;
    if (c.useMarks) job.selection = marked.selection();
    if (c.upper) job.conversion = {kConvertByTable, UpperTable()};
    for (size_t k = 0; k < c.keys.size(); ++k) job.keys[k] = c.keys[k];
    if (c.smallRuns != 0) job.sortMemory = 1;
    ExportNote note;
    const JobOutcome outcome = RunExport(table, job, nullptr, &note);
    EXPECT_EQ(outcome.code, kJobDone);
    EXPECT_EQ(outcome.count, c.count);
    EXPECT_EQ(note.message, 0);
    EXPECT_EQ(Target(job), c.file);
    EXPECT_EQ(table.dateMask, ownMask) << "the table's own mask is back";
    EXPECT_EQ(Others({"t.dbf", "out.txt"}), std::vector<std::string>{}) << "no spill or temporary file";
  }
}

TEST_F(TransferJobs, HtmlExportNamesTheJobsCharset) {
  OpenSpec(People());
  const Selected marked({3, 5});
  for (const char* charset : {"koi8-r", ""}) {
    ExportJob job = Job(kExportHtml, {kAgeWho[1], kAgeWho[0]});
    job.header = true;
    job.selection = marked.selection();
    std::snprintf(job.charset, sizeof job.charset, "%s", charset);
    ASSERT_EQ(RunExport(table, job, nullptr, nullptr).code, kJobDone);
    const std::string meta = *charset ? std::string("<meta charset=\"") + charset + "\">" : "";
    EXPECT_EQ(Target(job), "<!DOCTYPE html><html><head>" + meta +
                               "<title>Tabulor export</title><style>td,th{white-space:pre-wrap}</style></head>"
                               "<body><table>\r\n"
                               "<tr><th>Who</th><th>Age</th></tr>\r\n"
                               "<tr><td>Bea</td><td>25</td></tr>\r\n"
                               "<tr><td>Eve</td><td>51</td></tr>\r\n"
                               "</table></body></html>\r\n");
  }
}

TEST_F(TransferJobs, DbfExportOfASortedJob) {
  OpenSpec(People());
  ExportJob job = Job(kExportDbf, {{kName, 5, "WHO"}, {kAge, 4, "YEARS"}});
  job.skipDeleted = true;
  job.keys[0] = {kAge, true};
  const JobOutcome outcome = RunExport(table, job, nullptr, nullptr);
  ASSERT_EQ(outcome.code, kJobDone);
  EXPECT_EQ(outcome.count, 4u);
  DbfTable out;
  ASSERT_FALSE(OpenFailed(OpenTable(out, job.target, 1)));
  EXPECT_EQ(out.header.version, table.header.version);
  std::vector<std::string> rows;
  for (uint32_t r = 1; r <= out.header.recordCount; ++r) {
    ASSERT_EQ(ReadRecord(out, r), kRecordOk);
    std::string row;
    for (FieldDesc* f = out.firstField; f; f = f->next) {
      out.currentField = f;
      char text[kFieldTextSize];
      row += std::string(f->name) + "=" + std::string(text, FieldText(out, text, true)) + " ";
    }
    rows.push_back(row);
  }
  CloseTable(out);
  EXPECT_EQ(rows, (std::vector<std::string>{"WHO=Eve YEARS= 51 ", "WHO=Cid YEARS= 40 ", "WHO=Bea YEARS= 25 ",
                                            "WHO=Dan YEARS= 25 "}));
}

TEST_F(TransferJobs, ExportFailuresAnswerTheirCodes) {
  OpenSpec(People());
  ExportJob empty = Job(kExportText, {kBornWho[0]});
  const Selected none({});
  empty.selection = none.selection();
  const JobOutcome refused = RunExport(table, empty, nullptr, nullptr);
  EXPECT_EQ(refused.code, kJobRefused);
  EXPECT_EQ(refused.error, kErrRecord);
  EXPECT_FALSE(PlatFileExists(empty.target));

  ExportJob missing = Job(kExportText, {kBornWho[0]});
  std::snprintf(missing.target, sizeof missing.target, "%s", Path("no folder/out.txt").c_str());
  const JobOutcome failed = RunExport(table, missing, nullptr, nullptr);
  EXPECT_EQ(failed.code, kJobFailed);
  EXPECT_EQ(failed.error, kErrExportCreate);
  EXPECT_EQ(table.dateMask, ownMask);
}

// A progress that asks to stop at step k: the export keeps the records
// handed out before it, in a complete file that replaced the target (the
// sorted walk steps once per candidate to collect, once per record written).
// A stop at step k: the earlier file stays byte for byte and no temporary
// or spill file is left, unless the job keeps the part written (asked once,
// with the number of records written, or its choice); then the records
// handed out so far replace it, a complete file.
TEST_F(TransferJobs, AnExportStoppedAtStepKKeepsTheEarlierFileUnlessAskedToKeepThePart) {
  TableSpec spec;
  spec.fields = {{"N", 'N', 3}};
  for (int i = 10; i >= 1; --i) spec.records.push_back(RecordBytes().Text(std::to_string(i), 3));
  OpenSpec(spec);
  enum Keep { kDrop, kAsk, kChoice };
  const struct { uint16_t format; bool sorted; uint32_t k; int keep; int code; uint64_t written; uint64_t total; } cases[] = {
      {kExportText, false, 1, kAsk, kJobCancelled, 0, 10},   {kExportText, false, 4, kAsk, kJobCancelled, 3, 10},
      {kExportText, false, 4, kDrop, kJobCancelled, 3, 10},  {kExportText, false, 0, kAsk, kJobDone, 10, 10},
      {kExportText, true, 3, kAsk, kJobCancelled, 0, 20},    {kExportText, true, 13, kChoice, kJobCancelled, 2, 20},
      {kExportDbf, false, 6, kAsk, kJobCancelled, 5, 10},    {kExportDbf, true, 15, kDrop, kJobCancelled, 4, 20},
      {kExportHtml, false, 2, kChoice, kJobCancelled, 1, 10}, {kExportCsv, false, 2, kDrop, kJobCancelled, 1, 10},
      {kExportCsv, true, 14, kAsk, kJobCancelled, 3, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("format " + std::to_string(c.format) + (c.sorted ? " sorted" : "") + ", stop at " +
                 std::to_string(c.k) + ", keep " + std::to_string(c.keep));
    ExportJob job = Job(c.format, {{0, 4, "N"}});
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    Put(std::filesystem::path(job.target).filename().string(), earlier);
    if (c.sorted) job.keys[0] = {0, false};
    struct Asked { int calls = 0; uint64_t records = 0; } asked;
    if (c.keep == kAsk) {
      job.keepPart = [](void* context, uint64_t records) {
        auto& a = *static_cast<Asked*>(context);
        ++a.calls;
        a.records = records;
        return true;
      };
      job.context = &asked;
    }
    job.keepCancelled = c.keep == kChoice;
    StopAt stop(c.k);
    const JobProgress progress = stop.progress();
    const JobOutcome outcome = RunExport(table, job, &progress, nullptr);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.count, c.written);
    EXPECT_EQ(stop.phases, 1);
    EXPECT_EQ(stop.total, c.total);
    if (c.k != 0) EXPECT_EQ(stop.steps, c.k) << "no step after the stop";
    const bool asks = c.keep == kAsk && c.code == kJobCancelled && c.written != 0;
    EXPECT_EQ(asked.calls, asks ? 1 : 0) << "asked only after a stop with records written";
    if (asks) EXPECT_EQ(asked.records, c.written);
    EXPECT_EQ(Others({"t.dbf", "out.txt", "out.htm", "out.dbf", "out.csv"}), std::vector<std::string>{});
    const bool kept = c.code == kJobDone || (c.keep != kDrop && c.written != 0);
    if (!kept) {
      EXPECT_EQ(Contents(job.target), earlier);
    } else if (c.format == kExportText || c.format == kExportCsv) {
      std::string lines;
      for (uint64_t i = 1; i <= c.written; ++i) lines += c.sorted ? std::to_string(i) + "\r\n" : std::to_string(11 - i) + "\r\n";
      EXPECT_EQ(Target(job), lines);
    } else if (c.format == kExportDbf) {
      DbfTable out;
      ASSERT_FALSE(OpenFailed(OpenTable(out, job.target, 1)));
      EXPECT_EQ(out.header.recordCount, c.written);
      CloseTable(out);
    } else {
      EXPECT_NE(Target(job).find("</html>"), std::string::npos) << "the document is complete";
    }
  }
}

// The pack of a table of 600 records of 1,000 bytes reads three blocks: a
// stop at each leaves the table as it was; without one it is rebuilt.
TEST_F(TransferJobs, PackStoppedAtEachBlockOrRunToTheEnd) {
  TableSpec spec;
  spec.fields = {{"K", 'N', 4}, {"PAD", 'C', 995}};
  for (int i = 1; i <= 600; ++i) {
    RecordBytes r;
    if (i % 3 == 0) r.Deleted();
    spec.records.push_back(r.Text(std::to_string(i), 4).CText("x", 995));
  }
  OpenSpec(spec);
  const std::string path = Path("t.dbf");
  const Bytes before = Contents(path);
  const PackJob job{path.c_str(), 0, nullptr};
  for (uint32_t k : {1u, 2u, 3u}) {
    SCOPED_TRACE("stop at " + std::to_string(k));
    StopAt stop(k);
    const JobProgress progress = stop.progress();
    PackResult result;
    const JobOutcome outcome = RunPack(table, job, &progress, &result);
    EXPECT_EQ(outcome.code, kJobCancelled);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(Contents(path), before);
    EXPECT_EQ(Others({"t.dbf"}), std::vector<std::string>{});
    EXPECT_NE(table.file, kNoFile) << "the table stays open";
  }
  table.dateMask = ownMask;
  StopAt never(0);
  const JobProgress progress = never.progress();
  PackResult result;
  const JobOutcome outcome = RunPack(table, job, &progress, &result);
  ASSERT_EQ(outcome.code, kJobDone);
  EXPECT_EQ(outcome.count, 400u);
  EXPECT_EQ(result.kept, 400u);
  EXPECT_EQ(result.removed, 200u);
  EXPECT_FALSE(result.tableClosed);
  EXPECT_EQ(never.total, 600u);
  EXPECT_EQ(never.units, 600u);
  EXPECT_EQ(never.steps, 3u);
  EXPECT_EQ(table.header.recordCount, 400u);
  EXPECT_EQ(table.dateMask, ownMask) << "opened again with the masks it had";
  const uint32_t expected[] = {1, 2, 4, 5, 7};
  for (uint32_t r = 1; r <= 5; ++r) {
    ASSERT_EQ(ReadRecord(table, r), kRecordOk);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(table.recordBuffer + 1), 4),
              (std::to_string(expected[r - 1]) + "   ").substr(0, 4));
  }
}

// Flag bytes no writer stores (a damaged table) read as live: the pack
// keeps those records and the DBF export writes them, in either layout,
// with the flag ' '; '*' stays '*' in the export and goes in the pack.
TEST_F(TransferJobs, OddFlagBytesAreWrittenAsLiveByThePackAndTheDbfExport) {
  const uint8_t flags[] = {' ', 0xFF, '*', 0x00, 'A', 0x1A};
  TableSpec spec;
  spec.fields = {{"N", 'N', 3}};
  for (size_t i = 0; i < sizeof flags; ++i) {
    Bytes record = RecordBytes().Text(std::to_string(i + 1), 3);
    record[0] = flags[i];
    spec.records.push_back(record);
  }
  OpenSpec(spec);
  // The flags a file written from this table must hold, record by record.
  auto FlagsOf = [](const std::string& path) {
    DbfTable t;
    std::string out;
    EXPECT_FALSE(OpenFailed(OpenTable(t, path.c_str(), 1)));
    for (uint32_t r = 1; r <= t.header.recordCount && ReadRecord(t, r) == kRecordOk; ++r)
      out += static_cast<char>(t.recordBuffer[0]);
    CloseTable(t);
    return out;
  };
  for (bool standard : {false, true}) {
    SCOPED_TRACE(standard ? "standard layout" : "own layout");
    ExportJob job = Job(kExportDbf, {{0, 4, "N"}});
    job.standardLayout = standard;
    ASSERT_EQ(RunExport(table, job, nullptr, nullptr).code, kJobDone);
    EXPECT_EQ(FlagsOf(job.target), "  *   ");
  }
  const std::string path = Path("t.dbf");
  PackResult result;
  ASSERT_EQ(RunPack(table, PackJob{path.c_str(), 0, nullptr}, nullptr, &result).code, kJobDone);
  EXPECT_EQ(result.kept, 5u);
  CloseTable(table);
  EXPECT_EQ(FlagsOf(path), "     ");
}

// A B time of 5 bytes goes to the standard layout's T from those 5 bytes:
// its fraction of a second is not taken from the bytes of the field after
// it (here they would make 2^17 seconds and a fraction, whose milliseconds
// were written; a huge value there made the conversion undefined).
TEST_F(TransferJobs, AShortTimeFieldExportsItsMillisecondsFromItsOwnBytes) {
  TableSpec spec;
  spec.fields = {{"B", 'B', 5}, {"C", 'C', 5}};
  spec.records.push_back(RecordBytes().Raw({0x00, 0x00, 0x00, 0xC0, 0x00}).CText("AAA", 5));
  OpenSpec(spec);
  ExportJob job = Job(kExportDbf, {{0, 20, "B"}});
  job.standardLayout = true;
  ASSERT_EQ(RunExport(table, job, nullptr, nullptr).code, kJobDone);
  DbfTable out;
  ASSERT_FALSE(OpenFailed(OpenTable(out, job.target, 1)));
  ASSERT_EQ(ReadRecord(out, 1), kRecordOk);
  EXPECT_EQ(out.firstField->type, 'T');
  EXPECT_EQ(GetLe32(out.recordBuffer + out.firstField->offset + 4), 0u) << "no milliseconds";
  CloseTable(out);
}

// A table read in the standard layout (here forced, as /S does: nothing in
// its records tells the layouts apart) is opened again in it after a pack
// that leaves no record, so that a first record appended then is written in
// the standard forms.
TEST_F(TransferJobs, APackKeepsTheLayoutTheTableWasReadIn) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.fields = {{"NAME", 'C', 10}, {"NOTE", 'M', 10}};
  for (int i = 0; i < 2; ++i) spec.records.push_back(RecordBytes().Deleted().Text("Gone", 10).Text("", 10));
  Put("t.dbf", TableBytes(spec));
  const std::string path = Path("t.dbf");
  ASSERT_EQ(OpenTableAs(table, path.c_str(), 0, kLayoutForceStandard), kOpenReadWrite);
  ASSERT_EQ(RunPack(table, PackJob{path.c_str(), 0, nullptr}, nullptr, nullptr).code, kJobDone);
  EXPECT_EQ(table.header.recordCount, 0u);
  EXPECT_EQ(table.layout, kLayoutStandard);
  BlankRecord(table);
  SelectField(table, 0);
  SetFieldText(table, "Ann");
  ASSERT_EQ(AppendRecordAndCount(table), kRecordOk);
  CloseTable(table);
  const Bytes packed = Contents(path);
  const uint16_t first = GetLe16(packed.data() + 8);
  EXPECT_EQ(std::string(packed.begin() + first, packed.begin() + first + 11), " Ann       ") << "no count bytes";
}

// Memo references the new memo file cannot take over, in damaged tables: a
// field of one byte, where every record names the memo at block 8 and the
// copies take blocks 8, 9, ... (the record whose copy lies past block 255
// fails the export, rather than its number being cut to another block); and
// a 64-bit number past every 32-bit block (once cut to block 8 and copied).
TEST_F(TransferJobs, MemoNumbersTheNewTableCannotHoldFailTheExport) {
  MemoBytes memo(2, 64);
  ASSERT_EQ(memo.Add("x"), 8u);
  const struct {
    const char* what;
    uint16_t length;
    uint64_t block;
    uint32_t records;
    int message;
    uint32_t record;
  } cases[] = {{"one byte", 1, 8, 250, MExportMemoNumber, 249},
               {"past 32 bits", 8, (uint64_t{1} << 32) + 8, 2, MExportMemoUnread, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloseTable(table);
    Put("t.FPT", memo.bytes());
    TableSpec spec;
    spec.fields = {{"NOTE", 'M', c.length}};
    for (uint32_t i = 0; i < c.records; ++i) spec.records.push_back(RecordBytes().Le(c.block, c.length));
    OpenSpec(spec);
    ASSERT_EQ(OpenMemo(table, Path("t.dbf").c_str(), nullptr), kMemoOpen);
    ExportJob job = Job(kExportDbf, {{0, 4, "NOTE"}});
    ExportNote note;
    EXPECT_EQ(RunExport(table, job, nullptr, &note).code, kJobFailed);
    EXPECT_EQ(note.message, c.message);
    EXPECT_EQ(note.record, c.record);
    EXPECT_STREQ(note.field, "NOTE");
    EXPECT_FALSE(PlatFileExists(job.target));
  }
}

TEST_F(TransferJobs, PackRefusedWhenNoTemporaryFileCanBeMade) {
  OpenSpec(People());
  const Bytes before = Contents(Path("t.dbf"));
  const std::string elsewhere = Path("no folder/t.dbf");
  const JobOutcome outcome = RunPack(table, PackJob{elsewhere.c_str(), 0, nullptr}, nullptr, nullptr);
  EXPECT_EQ(outcome.code, kJobRefused);
  EXPECT_EQ(outcome.error, kErrOpen);
  EXPECT_EQ(Contents(Path("t.dbf")), before);
  EXPECT_EQ(table.header.recordCount, 5u);
}

// Another program's record lock, of any family, refuses the pack before
// anything is written; without one the pack holds every family's locks
// while it reads (another program takes none of them at its steps), and
// they go with it.
TEST_F(TransferJobs, PackHoldsTheTableLocksAndALockElsewhereRefusesIt) {
  OpenSpec(People());
  const std::string path = Path("t.dbf");
  const Bytes before = Contents(path);
  const PackJob job{path.c_str(), 0, nullptr};
  const uint32_t headerLength = table.header.headerLength, recordLength = table.header.recordLength;
  {
    OtherProgram other(path);
    for (int family = 0; family < OtherProgram::kFamilies; ++family) {
      SCOPED_TRACE(family);
      const uint64_t at = OtherProgram::RecordLockAt(family, 3, headerLength, recordLength);
      ASSERT_TRUE(PlatFileLock(other.file, at, 1));
      const JobOutcome outcome = RunPack(table, job, nullptr, nullptr);
      EXPECT_EQ(outcome.code, kJobRefused);
      EXPECT_EQ(outcome.error, kErrTableLocked);
      EXPECT_EQ(Contents(path), before);
      EXPECT_EQ(Others({"t.dbf"}), std::vector<std::string>{});
      EXPECT_EQ(table.header.recordCount, 5u) << "the table stays open as it was";
      ASSERT_TRUE(PlatFileUnlock(other.file, at, 1));
    }
  }
  struct Watch {
    OtherProgram other;
    uint32_t headerLength, recordLength;
    int steps = 0, taken = 0;
  } watch{OtherProgram(path), headerLength, recordLength};
  JobProgress progress;
  progress.context = &watch;
  progress.step = [](void* context, uint64_t) {
    Watch& w = *static_cast<Watch*>(context);
    ++w.steps;
    w.taken += w.other.LocksTakenUpTo(5, w.headerLength, w.recordLength);
    return false;
  };
  ASSERT_EQ(RunPack(table, job, &progress, nullptr).code, kJobDone);
  EXPECT_GT(watch.steps, 0);
  EXPECT_EQ(watch.taken, 0) << "no record lock of any family while the pack reads";
  EXPECT_EQ(table.header.recordCount, 4u);
  OtherProgram after(path);
  EXPECT_EQ(after.RecordLocksTaken(1, headerLength, recordLength), OtherProgram::kFamilies);
}

// The open table's NAME holds 8 characters, the source's 10: a longer name
// cannot be held, and the job asks once, before it appends anything.
TEST_F(TransferJobs, ImportAsksAboutRefusedValuesOnce) {
  TableSpec source;
  source.fields = {{"NAME", 'C', 12}, {"QTY", 'N', 3}};
  for (const char* name : {"Al", "Alexandra", "Cy"}) source.records.push_back(RecordBytes().CText(name, 12).Text(" 7", 3));
  Put("s.dbf", TableBytes(source));
  TableSpec target;
  target.fields = {{"NAME", 'C', 10}, {"QTY", 'N', 3}};
  target.records = {RecordBytes().CText("Old", 10).Text(" 1", 3)};
  const std::string sourcePath = Path("s.dbf"), tablePath = Path("t.dbf");

  struct Asked {
    int times = 0;
    ImportRefusals seen;
    bool answer = true;
  };
  const struct { const char* what; bool ask; bool answer; int code; uint64_t count; } cases[] = {
      {"accepted", true, true, kJobDone, 3}, {"declined", true, false, kJobCancelled, 0},
      {"nobody asked", false, false, kJobDone, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloseTable(table);
    OpenSpec(target);
    Asked asked;
    asked.answer = c.answer;
    ImportJob job{sourcePath.c_str(), nullptr, tablePath.c_str()};
    if (c.ask) {
      job.acceptRefusals = [](void* context, const ImportRefusals& r) {
        auto& a = *static_cast<Asked*>(context);
        ++a.times;
        a.seen = r;
        return a.answer;
      };
      job.context = &asked;
    }
    ImportNote note;
    const JobOutcome outcome = RunImport(table, job, nullptr, &note);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.count, c.count);
    EXPECT_EQ(note.sourceMessage, 0);
    if (c.ask) {
      EXPECT_EQ(asked.times, 1);
      EXPECT_EQ(asked.seen.count, 1u);
      EXPECT_EQ(asked.seen.record, 2u);
      EXPECT_STREQ(asked.seen.field->name, "NAME");
      EXPECT_STREQ(asked.seen.text, "Alexandra");
    }
    EXPECT_EQ(table.header.recordCount, 1 + c.count);
    std::vector<std::string> names;
    for (uint32_t r = 1; r <= table.header.recordCount; ++r) {
      ASSERT_EQ(ReadRecord(table, r), kRecordOk);
      SelectField(table, 0);
      char text[kFieldTextSize];
      names.push_back(std::string(text, FieldText(table, text, true)));
    }
    const std::vector<std::string> expected =
        c.count ? std::vector<std::string>{"Old", "Al", "", "Cy"} : std::vector<std::string>{"Old"};
    EXPECT_EQ(names, expected);
  }

  const std::string nowhere = Path("none.dbf");
  ImportNote note;
  const JobOutcome outcome = RunImport(table, ImportJob{nowhere.c_str(), nullptr, tablePath.c_str()}, nullptr, &note);
  EXPECT_EQ(outcome.code, kJobRefused);
  EXPECT_EQ(note.sourceMessage, MCannotOpen);
}

// The import of a table asks the progress a step a record of each pass:
// a stop takes it back whole (the table byte for byte as before); a full
// disk while appending says so and names the table.
TEST_F(TransferJobs, ImportStoppedOrOnAFullDisk) {
  TableSpec source;
  source.fields = {{"NAME", 'C', 12}, {"QTY", 'N', 3}};
  for (int i = 0; i < 300; ++i) source.records.push_back(RecordBytes().CText("N" + std::to_string(i), 12).Text(" 7", 3));
  Put("s.dbf", TableBytes(source));
  TableSpec target;
  target.fields = {{"NAME", 'C', 10}, {"QTY", 'N', 3}};  // another length: copied as text, two passes
  target.records = {RecordBytes().CText("Old", 10).Text(" 1", 3)};
  const std::string sourcePath = Path("s.dbf"), tablePath = Path("t.dbf");
  // In the trial, at its end, while appending: appended records cut off
  // again leave the end byte after the table's records.
  for (const auto& [k, appending] : {std::pair{1u, false}, std::pair{150u, false}, std::pair{250u, true}}) {
    SCOPED_TRACE("stop at step " + std::to_string(k));
    CloseTable(table);
    OpenSpec(target);
    Bytes expected = Contents(tablePath);
    if (appending) expected.push_back(0x1A);
    StopAt stop(k);
    const JobProgress progress = stop.progress();
    const JobOutcome outcome = RunImport(table, ImportJob{sourcePath.c_str(), nullptr, tablePath.c_str()}, &progress,
                                         nullptr);
    EXPECT_EQ(outcome.code, kJobCancelled);
    EXPECT_EQ(outcome.count, 0u);
    EXPECT_EQ(stop.total, 600u);
    EXPECT_EQ(Contents(tablePath), expected);
  }
  CloseTable(table);
  OpenSpec(target);
  ImportNote note;
  PlatArmFault(kFaultWrite, 20, kFaultShortAfter);
  const JobOutcome full = RunImport(table, ImportJob{sourcePath.c_str(), nullptr, tablePath.c_str()}, nullptr, &note);
  PlatDisarmFaults();
  EXPECT_EQ(full.code, kJobFailed);
  EXPECT_EQ(full.error, kErrRecord);
  EXPECT_TRUE(note.diskFull);
  ASSERT_NE(note.file, nullptr);
  EXPECT_EQ(std::string(note.file), tablePath);
  EXPECT_EQ(full.count, 0u) << "the header cannot take the new count either: the import is taken back (I3)";
  EXPECT_EQ(table.header.recordCount, 1u);
}

// A sort of more runs than one merge takes: the pass that merges them first
// is part of the one phase the progress gets, stepped entry by entry like
// the collecting and the writing, and a stop there leaves the earlier file
// and no spill file.
TEST_F(TransferJobs, AMergePassMovesTheProgressAndStopsWhenAsked) {
  TableSpec spec;
  spec.fields = {{"N", 'N', 3}};
  for (int i = 100; i >= 1; --i) spec.records.push_back(RecordBytes().Text(std::to_string(i), 3));
  OpenSpec(spec);
  // Runs of two entries: 50 runs, merged 16 at a time (64 KiB of buffers of
  // 4 KiB), then once more as they are handed out.
  const struct { uint32_t k; int code; uint64_t units; } cases[] = {{0, kJobDone, 300}, {150, kJobCancelled, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    ExportJob job = Job(kExportText, {{0, 4, "N"}});
    job.keys[0] = {0, false};
    job.sortMemory = 1;
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    Put("out.txt", earlier);
    StopAt stop(c.k);
    const JobProgress progress = stop.progress();
    const JobOutcome outcome = RunExport(table, job, &progress, nullptr);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(stop.phases, 1);
    EXPECT_EQ(stop.total, 300u) << "collected, merged once, written";
    EXPECT_EQ(stop.units, c.units);
    EXPECT_EQ(Others({"t.dbf", "out.txt"}), std::vector<std::string>{}) << "no spill file";
    std::string lines;
    for (int i = 1; i <= 100; ++i) lines += std::to_string(i) + "\r\n";
    EXPECT_EQ(Target(job), c.code == kJobDone ? lines : Text(earlier));
  }
}

// Q N 5.1, I I 4, Y Y 8, B B 8 (a date-time: left out), BIG N 8 (binary)
// and NUL N 6 (nullable) summed over a selection: exact sums in 128 bits,
// counts, least and greatest values; a null adds nothing.
TEST_F(TransferJobs, TotalsOverASelectionAsPlainSums) {
  TableSpec spec;
  spec.fields = {{"Q", 'N', 5, 1}, {"I", 'I', 4}, {"Y", 'Y', 8}, {"B", 'B', 8}, {"BIG", 'N', 8},
                 {"NUL", 'N', 6, 0, 0x02}, NullFlagsSpec(1)};
  const struct { const char* q; int32_t i; int64_t y; double b; int64_t big; const char* nul; uint8_t flags; } rows[] = {
      {" 12.5", 7, 10000, 1.5, INT64_MAX, "     5", 0},
      {"  0.5", -2, 25000, 2.25, 1, "    42", 0x01},  // NUL is null
      {"100.0", 1000, -5000, -1.0, INT64_MAX, "    -3", 0}};
  for (const auto& r : rows)
    spec.records.push_back(RecordBytes().Text(r.q, 5).I32(r.i).I64(r.y).F64(r.b).I64(r.big).Text(r.nul, 6).Raw({r.flags}));
  OpenSpec(spec);
  const int16_t fields[] = {0, 1, 2, 3, 4, 5};
  const Selected firstAndLast({1, 3});
  // Sum, count, least, greatest of Q, I, Y, BIG and NUL, as their texts.
  struct Figures { const char* sum; uint64_t count; const char* least; const char* greatest; };
  const struct { const char* what; RecordSelection selection; uint64_t records; Figures figures[5]; } cases[] = {
      {"records 1 and 3", firstAndLast.selection(), 2,
       {{"112.5", 2, "12.5", "100.0"}, {"1007", 2, "7", "1000"}, {"0.5000", 2, "-0.5000", "1.0000"},
        {"18446744073709551614", 2, "9223372036854775807", "9223372036854775807"}, {"2", 2, "-3", "5"}}},
      {"every record", RecordSelection{}, 3,
       {{"113.0", 3, "0.5", "100.0"}, {"1005", 3, "-2", "1000"}, {"3.0000", 3, "-0.5000", "2.5000"},
        {"18446744073709551615", 3, "1", "9223372036854775807"}, {"2", 2, "-3", "5"}}},
  };
  const auto text = [](const WideInt& v, uint8_t decimals) {
    char out[kWideTextSize];
    return std::string(out, WideText(v, decimals, out));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FieldDesc* const current = FieldAt(table, 1);
    table.currentField = current;
    ColumnSum sums[6];
    const JobOutcome outcome = RunTotals(table, TotalsJob{fields, 6, c.selection}, nullptr, sums);
    ASSERT_EQ(outcome.code, kJobDone);
    EXPECT_EQ(outcome.count, c.records);
    EXPECT_EQ(sums[3].field, nullptr) << "a B date-time is no total";
    const int summed[5] = {0, 1, 2, 4, 5};
    for (int k = 0; k < 5; ++k) {
      const ColumnSum& sum = sums[summed[k]];
      SCOPED_TRACE(sum.field ? sum.field->name : "none");
      EXPECT_FALSE(sum.overflow);
      EXPECT_EQ(text(sum.sum, sum.decimals), c.figures[k].sum);
      EXPECT_EQ(sum.count, c.figures[k].count);
      EXPECT_EQ(text(sum.least, sum.decimals), c.figures[k].least);
      EXPECT_EQ(text(sum.greatest, sum.decimals), c.figures[k].greatest);
    }
    EXPECT_EQ(sums[0].field, FieldAt(table, 0));
    EXPECT_EQ(table.currentField, current) << "the current field is the table's own again";
  }
  table.bufferedRecord = 0;
  PlatFileRefresh(table.file);
  PlatArmFault(kFaultRead, 1, kFaultFailAfter);
  ColumnSum sums[6];
  const JobOutcome failed = RunTotals(table, TotalsJob{fields, 6, RecordSelection{}}, nullptr, sums);
  PlatDisarmFaults();
  EXPECT_EQ(failed.code, kJobFailed);
  EXPECT_EQ(failed.error, kErrRecord);
}

}  // namespace
