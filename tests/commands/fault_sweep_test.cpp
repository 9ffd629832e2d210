// Every writing command under the fault seam, as a user runs it through the
// scripted host: each read, write, seek, flush and rename the command makes
// fails once, fails from then on, or (reads and writes) moves half its
// bytes, and each time the failure is reported, the files are as before or
// complete (record by record for the commands that write records in place,
// a counted prefix for those that append), nothing temporary is left, and
// the browse screen takes the next key. The fixture (fault_sweep.h) states
// the rules; the table below names the commands, their keys and files.
#include <cstdio>
#include <filesystem>

#include "fault_sweep.h"
#include "file_bytes.h"

namespace {

// A command of the table: its name, the run's command line, the keys that
// run it and the files it may change.
SweepCommand Command(const char* name, const char* line, std::function<void(Script&)> keys,
                     std::map<std::string, SweepKeep> files) {
  SweepCommand c;
  c.name = name;
  c.commandLine = line;
  c.keys = std::move(keys);
  c.files = std::move(files);
  return c;
}

// NAME C 12, QTY N 5, WHEN D 8 and three records; records 2 and 3 deleted
// when asked.
TableSpec Small(bool deleted = false) {
  TableSpec spec = PeopleTable(3);
  if (deleted) spec.records[1][0] = spec.records[2][0] = '*';
  return spec;
}

// NAME C 8 and NOTES M 4 (binary block numbers), `records` records with
// memos of the given kind, 64-byte blocks (dBase III: 512), records 2 and 3
// deleted when asked. The table extension is none the default memo list
// maps, so the memo file takes the kind's own extension.
void PutMemoTable(int kind, const std::filesystem::path& folder, const std::string& base = "m",
                  int records = 3, bool deleted = false) {
  static const uint8_t versions[3] = {0x83, 0x8B, 0x30};
  MemoBytes memo(kind, 64);
  TableSpec spec;
  spec.version = versions[kind];
  spec.fields = {{"NAME", 'C', 8}, {"NOTES", 'M', 4}};
  for (int i = 1; i <= records; ++i) {
    const std::string name = base + std::to_string(i);
    RecordBytes r;
    if (deleted && (i == 2 || i == 3)) r.Deleted();
    spec.records.push_back(r.CText(name, 8).I32(static_cast<int32_t>(memo.Add("memo of " + name))));
  }
  const Bytes table = TableBytes(spec);
  WriteFileBytes(folder / (base + ".tbl"), std::string(table.begin(), table.end()));
  WriteFileBytes(folder / (base + (kind == 2 ? ".FPT" : ".DBT")), std::string(memo.bytes().begin(), memo.bytes().end()));
}

// The record count in the header of a table's bytes.
uint32_t CountOf(const std::string& table) {
  uint32_t n = 0;
  for (int i = 3; i >= 0 && table.size() >= 8; --i) n = n << 8 | static_cast<uint8_t>(table[4 + i]);
  return n;
}

// The clean run must have added `added` records to t.dbf (or, with
// `exactly`, left it with that many).
std::function<std::string(const std::map<std::string, std::string>&, const std::map<std::string, std::string>&)>
Adds(uint32_t added, bool exactly = false) {
  return [added, exactly](const auto& before, const auto& after) {
    const uint32_t was = CountOf(before.at("t.dbf")), is = CountOf(after.at("t.dbf"));
    const uint32_t want = exactly ? added : was + added;
    return is == want ? std::string() : "counts " + std::to_string(is) + " records, not " + std::to_string(want);
  };
}

// Shift+F9 and the source table's name.
std::function<void(Script&)> ImportKeys(std::string source) {
  return [source](Script& s) {
    Press(s, "Shift+F9");
    Type(s, source);
    Press(s, "Enter");
  };
}

// Ctrl+F2 and Enter on its question; a failed reopen may close the screen.
SweepCommand Pack(const char* name, const char* line, const std::string& table) {
  SweepCommand c = Command(name, line, [](Script& s) { Press(s, "Ctrl+F2 Enter"); }, {{table, SweepKeep::kWhole}});
  c.mayClose = true;
  return c;
}

struct Tallied {
  std::string name;
  SweepTally tally;
};
std::vector<Tallied> tallies;

class WriteFaults : public FaultSweep {
 protected:
  void SweepAndKeep(const SweepCommand& command) {
    SweepTally tally = Sweep(command);
    tallies.push_back({command.name, tally});
  }
  static void TearDownTestSuite() {
    // The counts of the sweep, one line per command.
    int runs = 0;
    double seconds = 0;
    for (const Tallied& t : tallies) {
      std::printf("%-27s calls r/w/s/f/n %u/%u/%u/%u/%u, k swept %d/%d/%d/%d/%d, %d runs, %.2f s, %d failing;"
                  " complete %d, complete+reported %d, as before+reported %d, between+reported %d\n",
                  t.name.c_str(), t.tally.calls[0], t.tally.calls[1], t.tally.calls[2], t.tally.calls[3],
                  t.tally.calls[4], t.tally.sampled[0], t.tally.sampled[1], t.tally.sampled[2],
                  t.tally.sampled[3], t.tally.sampled[4], t.tally.runs, t.tally.seconds, t.tally.failures,
                  t.tally.completeQuiet, t.tally.completeReported, t.tally.refused, t.tally.between);
      runs += t.tally.runs;
      seconds += t.tally.seconds;
    }
    std::printf("%d runs in %.2f s\n", runs, seconds);
  }
};

// Each command changes bytes on both sides of the middle of what it writes,
// so a write cut in half leaves a record (or header) neither old nor new.
TEST_F(WriteFaults, EditorsOfOneRecord) {
  Put("t.dbf", Small());
  SweepAndKeep(Command("in-place edit", "/E t.dbf",
                       [](Script& s) {
                         Press(s, "Enter");
                         Type(s, "Zedekiah Q.");
                         Press(s, "Enter");
                       },
                       {{"t.dbf", SweepKeep::kRecords}}));

  SweepAndKeep(Command("record editor save", "/E t.dbf",
                       [](Script& s) {
                         Press(s, "Down F4");
                         Type(s, "Q");
                         Press(s, "Down Down");
                         Type(s, "11112011");
                         Press(s, "Enter");
                       },
                       {{"t.dbf", SweepKeep::kRecords}}));
  SweepCommand append = Command("record editor append", "/E t.dbf",
                                [](Script& s) {
                                  Press(s, "F4");
                                  Type(s, "Q");
                                  Press(s, "Down Down");
                                  Type(s, "11112011");
                                  Press(s, "Up Up Shift+Tab Enter");  // from the first line to Append
                                },
                                {{"t.dbf", SweepKeep::kAppended}});
  append.expect = Adds(1);
  SweepAndKeep(append);
  // The count of the appended record is written when the screen closes.
  append.name = "append, through close";
  append.armThroughClose = true;
  SweepAndKeep(append);
}

// A table without records opens on its information, which offers a first,
// blank record; so does a pack that removed every record. Its count is
// written at once: the sweep runs on through the close.
TEST_F(WriteFaults, FirstRecordOfAnEmptyTable) {
  Put("t.dbf", PeopleTable(0));
  SweepCommand add = Command("first record at start", "/E t.dbf", [](Script& s) { Press(s, "Tab Enter"); },
                             {{"t.dbf", SweepKeep::kAppended}});
  add.expect = Adds(1);
  add.armThroughClose = true;
  add.mayClose = true;  // without the record the run ends
  SweepAndKeep(add);
  Fresh();
  TableSpec gone = PeopleTable(2);
  gone.records[0][0] = gone.records[1][0] = '*';
  Put("t.dbf", gone);
  SweepCommand again = Command("first record after pack", "/E t.dbf",
                               [](Script& s) {
                                 Press(s, "Ctrl+F2 Enter");
                                 Call(s, [](Script&) {});  // the pack's Esc polling reads no further key
                                 Press(s, "Enter Tab Enter");
                               },
                               {{"t.dbf", SweepKeep::kWhole}});
  again.mayClose = true;
  again.armThroughClose = true;
  again.partKeys = {[](Script& s) {  // the pack alone, the offer declined
    Press(s, "Ctrl+F2 Enter");
    Call(s, [](Script&) {});
    Press(s, "Enter Esc");
  }};
  SweepAndKeep(again);
}

// Ctrl+Del makes a nullable field null: its null bit in _NullFlags, the
// last byte of the record, and the field's own bytes at the start.
TEST_F(WriteFaults, SetNull) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 12, 0, 0x02}, {"QTY", 'N', 5}, NullFlagsSpec(1)};
  spec.tail = Bytes(264, 0);
  spec.tail[0] = 0x0D;
  for (const char* name : {"One", "Two", "Three"})
    spec.records.push_back(RecordBytes().CText(name, 12).Text("   12", 5).Raw({0}));
  Put("t.dbf", spec);
  SweepAndKeep(Command("Ctrl+Del (null)", "/E t.dbf", [](Script& s) { Press(s, "Down Ctrl+Del"); },
                       {{"t.dbf", SweepKeep::kRecords}}));
}

// The memo of record 2 through the host's editor: a longer text moves to
// fresh blocks, a shorter one is written over its old blocks.
TEST_F(WriteFaults, MemoWriteBack) {
  const struct {
    const char* name;
    int kind;
    std::string text;
  } cases[] = {
      {"memo FPT, longer", 2, std::string(150, 'L')},
      {"memo FPT, shorter", 2, "s"},
      {"memo DBT III, longer", 0, std::string(700, 'L')},
      {"memo DBT IV, shorter", 1, "s"},
  };
  for (const auto& c : cases) {
    Fresh();
    PutMemoTable(c.kind, folder);
    SweepCommand command = Command(c.name, "/E m.tbl",
                                   [text = c.text](Script& s) {
                                     QueueEdit(s, text);
                                     Press(s, "F4");
                                   },
                                   {{"m.tbl", SweepKeep::kRecords}, {c.kind == 2 ? "m.FPT" : "m.DBT", SweepKeep::kMemo}});
    command.lead = [](Script& s) { Press(s, "Right Down"); };
    command.table = "m.tbl";
    SweepAndKeep(command);
  }
}

TEST_F(WriteFaults, DeletionFlags) {
  Put("t.dbf", Small());
  SweepAndKeep(Command("Del", "/E t.dbf", [](Script& s) { Press(s, "Down Del"); }, {{"t.dbf", SweepKeep::kRecords}}));
  SweepCommand flagAll = Command("Ctrl+D over marks", "/E t.dbf", [](Script& s) { Press(s, "Ctrl+D"); },
                                 {{"t.dbf", SweepKeep::kRecords}});
  flagAll.lead = [](Script& s) { Press(s, "Gray+"); };
  SweepAndKeep(flagAll);
  Fresh();
  Put("t.dbf", Small(true));
  SweepCommand restoreAll = Command("Ctrl+I over marks", "/E t.dbf", [](Script& s) { Press(s, "Ctrl+I"); },
                                    {{"t.dbf", SweepKeep::kRecords}});
  restoreAll.lead = [](Script& s) { Press(s, "Gray+"); };
  SweepAndKeep(restoreAll);
}

// A header that could not be written is reported and written again when the
// screen closes; the second row lets the faults reach that write too.
TEST_F(WriteFaults, HeaderEdit) {
  Put("t.dbf", Small());
  SweepCommand edit = Command("header edit", "/E t.dbf",
                              [](Script& s) {
                                Press(s, "Shift+F2 Down");
                                Type(s, "31122099");
                                Press(s, "Down");
                                Type(s, "0A");
                                Press(s, "Enter");
                              },
                              {{"t.dbf", SweepKeep::kRecords}});
  SweepAndKeep(edit);
  edit.name = "header edit, through close";
  edit.armThroughClose = true;
  SweepAndKeep(edit);
}

// Two names a record, both replaced (all columns): the record changes on
// both sides of its middle. Replace writes the record after each match, so
// a failure may leave a record with its first match replaced and the second
// not: each field is old or new.
TEST_F(WriteFaults, Replace) {
  TableSpec spec;
  spec.fields = {{"FIRST", 'C', 8}, {"SECOND", 'C', 8}};
  for (const char* name : {"Ann", "Bob", "Cy"})
    spec.records.push_back(RecordBytes().CText(std::string("x") + name, 8).CText(std::string("x") + name, 8));
  Put("t.dbf", spec);
  SweepCommand replace = Command("replace", "/E t.dbf",
                       [](Script& s) {
                         Press(s, "Ctrl+F7");
                         Type(s, "x");
                         Press(s, "Tab");
                         Type(s, "yz");
                         Press(s, "Tab Space Enter");
                       },
                       {{"t.dbf", SweepKeep::kRecords}});
  replace.partialUnit = [](const std::string& old, const std::string& now, const std::string& done, int) {
    if (now.size() != 17) return false;
    for (const auto& [at, length] : {std::pair{0, 1}, {1, 8}, {9, 8}})
      if (now.compare(at, length, old, at, length) != 0 && now.compare(at, length, done, at, length) != 0)
        return false;
    return true;
  };
  SweepAndKeep(replace);
}

// An earlier export of each name is there: a failed export keeps it.
TEST_F(WriteFaults, Exports) {
  Put("t.dbf", Small());
  WriteFileBytes(folder / "out.txt", "an earlier export\n");
  WriteFileBytes(folder / "out.htm", "<p>an earlier export</p>\n");
  WriteFileBytes(folder / "out.dbf", "not a table, an earlier export");
  const char* names[] = {"export text", "export HTML", "export DBF"};
  const char* files[] = {"out.txt", "out.htm", "out.dbf"};
  for (int format = 0; format < 3; ++format)
    SweepAndKeep(Command(names[format], "t.dbf",
                         [format](Script& s) {
                           Press(s, "F9 Ctrl+Y");
                           Type(s, "out");
                           Press(s, "Tab Enter Home");
                           for (int i = 0; i < format; ++i) Press(s, "Down");
                           Press(s, "Enter Shift+Tab Enter");
                         },
                         {{files[format], SweepKeep::kWhole}}));
}

// A template saved before; the command saves another arrangement over it.
// Whole-file writers over more than one buffer: the export's writer and the
// pack's rebuilt table go out in 64 KiB writes, the import appends record by
// record (its k values above 40 are sampled).
TEST_F(WriteFaults, LargerTables) {
  TableSpec people = PeopleTable(5000);
  for (int r = 1; r < 5000; r += 7) people.records[r][0] = '*';
  Put("t.dbf", people);
  Put("s.dbf", PeopleTable(2000));
  WriteFileBytes(folder / "out.txt", "an earlier export\n");
  SweepAndKeep(Command("export text, 5000 records", "t.dbf",
                       [](Script& s) {
                         Press(s, "F9 Ctrl+Y");
                         Type(s, "out");
                         Press(s, "Enter");
                       },
                       {{"out.txt", SweepKeep::kWhole}}));
  SweepCommand pack = Pack("pack, 5000 records", "/E t.dbf", "t.dbf");
  pack.expect = Adds(5000 - 715, true);
  SweepAndKeep(pack);
  SweepCommand import = Command("import, 2000 records", "/E t.dbf", ImportKeys("s.dbf"), {{"t.dbf", SweepKeep::kAppended}});
  import.expect = Adds(2000);
  SweepAndKeep(import);
}

TEST_F(WriteFaults, TemplateSave) {
  Put("t.dbf", Small());
  Press(s, "Right Shift+F6 Esc");
  Run("/E t.dbf");
  // The template is named by the table's whole path, folded into one name.
  std::string folded;
  for (char c : (std::filesystem::canonical(folder) / "t.tpl").string())
    folded += c == '/' ? std::string("%2F") : c == '%' ? std::string("%25") : std::string(1, c);
  SweepCommand save = Command("template save", "/E t.dbf", [](Script& s) { Press(s, "Shift+F6"); },
                              {{"data/tabulor/templates/." + folded, SweepKeep::kWhole}});
  save.lead = [](Script& s) { Press(s, "Shift+Del"); };
  SweepAndKeep(save);
}

// The plug-in's key of the registry file: the settings the dialog saves.
std::string SettingsKey(const std::string&, const std::string& bytes) {
  const std::string head = "[HKEY_CURRENT_USER\\Software\\Far\\Plugins\\Tabulor]";
  const size_t at = bytes.find(head);
  if (at == std::string::npos) return std::string();
  const size_t end = bytes.find("\n[", at);
  return bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST_F(WriteFaults, SettingsSave) {
  Put("t.dbf", Small());
  SweepCommand save = Command("settings save", "/E t.dbf", [](Script& s) { Press(s, "Alt+F1 Tab Space Enter"); },
                              {{"registry.reg", SweepKeep::kWhole}});
  save.view = SettingsKey;
  save.expect = [](const auto& before, const auto& after) {
    return SettingsKey("", after.at("registry.reg")).find("\"ShowRecNum\"=dword:00000001") != std::string::npos &&
                   SettingsKey("", before.at("registry.reg")).find("\"ShowRecNum\"=dword:00000000") != std::string::npos
               ? std::string()
               : "ShowRecNum did not go from 0 to 1";
  };
  SweepAndKeep(save);
}

// The pack rebuilds the table and leaves the memo file as it is (the kept
// records keep their block numbers).
TEST_F(WriteFaults, Pack) {
  Put("t.dbf", Small(true));
  SweepCommand pack = Pack("pack", "/E t.dbf", "t.dbf");
  pack.expect = Adds(1, true);
  SweepAndKeep(pack);
  Fresh();
  PutMemoTable(2, folder, "m", 4, true);
  SweepAndKeep(Pack("pack with memos", "/E m.tbl", "m.tbl"));
}

TEST_F(WriteFaults, Import) {
  Put("t.dbf", Small());
  Put("s.dbf", PeopleTable(4));
  SweepCommand import = Command("import", "/E t.dbf", ImportKeys("s.dbf"), {{"t.dbf", SweepKeep::kAppended}});
  import.expect = Adds(4);
  SweepAndKeep(import);
  // With memos: each appended record's memo is copied to the table's memo
  // file, one after the other.
  Fresh();
  PutMemoTable(2, folder, "m");
  PutMemoTable(2, folder, "s", 4);
  SweepCommand memos = Command("import with memos", "/E m.tbl", ImportKeys("s.tbl"),
                               {{"m.tbl", SweepKeep::kAppended}, {"m.FPT", SweepKeep::kMemoPrefix}});
  memos.table = "m.tbl";
  SweepAndKeep(memos);
}

}  // namespace
