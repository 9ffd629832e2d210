// The fault sweep fixture: runs, rules and the sweep loop.
#include "fault_sweep.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

#include "file_bytes.h"
#include "hosts/core/host_state.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Runs a command again and again from one saved folder state, with a single fault armed each time,
// and judges what is left on disk and on screen. Sweep takes the start state, makes a clean run
// for the complete result and the call counts, and derives from those counts which calls to fail.
// RunOnce restores the folder, scripts the keys and gathers the outcome, and Judge compares each
// file with the start and the clean result by its rule. The fixture's start map is shared by all
// runs until Fresh empties it.
constexpr int kKinds = 5;  // read, write, seek, flush, rename

// The registry file of the run: the host keeps its histories there, so only
// a command that names it is held to it.
constexpr const char* kRegistryFile = "registry.reg";

// The lines of the error boxes (message catalogue) and of the commands' own
// failure messages.
const char* const kErrorLines[] = {
    "Cannot open or create the file",
    "Cannot read or write a record",
    "Cannot write the file",
    "Not enough memory",
    "Cannot copy the memo to or from its temporary file",
    "Cannot write the view template",
    "Cannot open the settings in the registry",
    "Cannot read a record or a memo of the source table",
    "The disk is full",
};

// Names are relative to the folder and use forward slashes, so they match the keys of
// SweepCommand::files on every platform. Directories themselves are not recorded, so an empty one
// goes unnoticed.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
    if (entry.is_regular_file(ignored))
      files[fs::relative(entry.path(), folder, ignored).generic_string()] = FileBytes(entry.path());
  return files;
}

// Empties the folder but keeps the folder itself, then writes the files back, making parent
// directories for names that contain a slash. An empty map just clears the folder, which is how
// Fresh uses it.
void Restore(const fs::path& folder, const std::map<std::string, std::string>& files) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
  for (const auto& [name, bytes] : files) {
    const fs::path path = folder / name;
    fs::create_directories(path.parent_path(), ignored);
    WriteFileBytes(path, bytes);
  }
}

ScriptStep KeyStep(int key) {
  ScriptStep step;
  step.event.kind = kHostEventKey;
  step.event.key = key;
  return step;
}

// True when the browse screen is the one modal object and its key bar shows.
bool BrowseScreenOnTop() {
  const HostConsole* c = HostGetConsole();
  std::string bottom;
  // Cells are stored row by row, so the bottom row starts at (height - 1) * width: on an 80 by 25
  // console that is cells 1920 to 1999.
  for (int x = 0; x < c->width; ++x)
    bottom.push_back(static_cast<char>(c->cells[static_cast<size_t>(c->height - 1) * c->width + x].Char));
  return Host().layers.size() == 1 && bottom.find("1Help") != std::string::npos;
}

// Esc on every box over the browse screen (or on a box shown before it
// opened), one at a time.
void CloseBoxes(Script& s, int tries) {
  // Stops as soon as the browse screen is on top, so that no Esc reaches the screen itself, and
  // after the given number of tries if a box keeps coming back.
  if (Host().layers.empty() || BrowseScreenOnTop() || tries == 0) return;
  ScriptStep again;
  again.kind = ScriptStep::kCall;
  again.call = [tries](Script& sc) { CloseBoxes(sc, tries - 1); };
  // Both steps go to the front of the script, so they are pushed in reverse: Esc is taken first,
  // then the call that looks again with one try less. Steps already waiting, such as the final
  // Down, stay behind them.
  s.steps.push_front(std::move(again));
  s.steps.push_front(KeyStep(KEY_ESC));
}

// Reports the first match in the order of kErrorLines, not in screen order, and leaves line
// untouched when there is none.
bool HasErrorLine(const ScriptScreen& screen, std::string* line) {
  const std::string text = ScreenText(screen);
  for (const char* e : kErrorLines)
    if (text.find(e) != std::string::npos) {
      *line = e;
      return true;
    }
  return false;
}

// Reads a little-endian number by starting at its highest byte: the bytes 2C 01 with width 2 give
// 0x012C, or 300. The caller must make sure that at + width lies within b.
uint32_t Le(const std::string& b, size_t at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

struct Geometry {
  uint32_t count = 0, header = 0, record = 0;
};
// Takes the record count, header length and record length from the table's first 32 bytes. The
// lower bounds turn away data that cannot be a table, but g may already be filled in when the
// answer is false.
bool GeometryOf(const std::string& b, Geometry* g) {
  if (b.size() < 32) return false;
  g->count = Le(b, 4, 4);
  g->header = Le(b, 8, 2);
  g->record = Le(b, 10, 2);
  return g->header >= 32 && g->record > 0;
}

// Unit 0 is the header and unit n is record n, counted from 1. With a 97-byte header and 20-byte
// records, record 3 starts at 97 + 2 * 20 = 137. A record cut off by the end of the file comes
// back short, and one beyond it comes back empty, so neither equals a full record.
std::string Unit(const std::string& b, const Geometry& g, uint32_t unit) {
  if (unit == 0) return b.substr(0, g.header);
  const size_t at = g.header + size_t{unit - 1} * g.record;
  return at >= b.size() ? std::string() : b.substr(at, g.record);
}

// Where a unit first differs from its old and its complete form.
std::string FirstDifferences(const std::string& now, const std::string& old, const std::string& done) {
  // Gives the length of the common start. When one string is the beginning of the other, that is
  // the length of the shorter.
  auto first = [&](const std::string& other) {
    size_t i = 0;
    while (i < now.size() && i < other.size() && now[i] == other[i]) ++i;
    return std::to_string(i);
  };
  return " (from the old at byte " + first(old) + ", from the complete at byte " + first(done) + ")";
}

// kRecords: every unit old or new, or allowed partial.
std::string CheckRecords(const SweepCommand& c, const std::string& name, const std::string& old,
                         const std::string& now, const std::string& done, int mode) {
  Geometry g;
  if (!GeometryOf(old, &g)) return name + ": the old file is no table";
  // Equal lengths let the old geometry serve for all three versions, so a damaged header in the
  // new file cannot shift the record offsets.
  if (now.size() != old.size() || done.size() != old.size()) return name + ": its length changed";
  std::string out;
  for (uint32_t u = 0; u <= g.count; ++u) {
    const std::string unit = Unit(now, g, u);
    if (unit == Unit(old, g, u) || unit == Unit(done, g, u)) continue;
    // The command's own exception is asked only after both plain comparisons failed, and it gets
    // the fault mode because what is allowed may depend on it.
    if (c.partialUnit && c.partialUnit(Unit(old, g, u), unit, Unit(done, g, u), mode)) continue;
    out += name + (u == 0 ? ": the header" : ": record " + std::to_string(u)) + " is neither old nor new" +
           FirstDifferences(unit, Unit(old, g, u), Unit(done, g, u)) + "; ";
  }
  const size_t end = g.header + size_t{g.count} * g.record;
  if (now.substr(end) != old.substr(end)) out += name + ": bytes after the records changed; ";
  return out;
}

// kAppended: a prefix of the appended records that the header counts.
std::string CheckAppended(const std::string& name, const std::string& old, const std::string& now,
                          const std::string& done) {
  Geometry go, gd, gn;
  if (!GeometryOf(old, &go) || !GeometryOf(done, &gd) || !GeometryOf(now, &gn)) return name + ": no table";
  // From here on the old geometry is used to cut up the new file, which is right only while both
  // lengths are unchanged.
  if (gn.header != go.header || gn.record != go.record) return name + ": its header geometry changed";
  const uint32_t c = gn.count;
  if (c < go.count || c > gd.count)
    return name + ": counts " + std::to_string(c) + " records (before " + std::to_string(go.count) +
           ", complete " + std::to_string(gd.count) + ")";
  std::string out;
  std::string header = now.substr(0, go.header);
  std::string asOld = header, asDone = header;
  // The count in bytes 4 to 7 may lie between the two versions, so it is replaced before
  // comparing. With 3 records before, 8 when complete and 5 now, asOld gets the 3 and asDone the
  // 8, and one of the two must then match its header in full.
  asOld.replace(4, 4, old.substr(4, 4));
  asDone.replace(4, 4, done.substr(4, 4));
  if (asOld != Unit(old, go, 0) && asDone != Unit(done, go, 0)) out += name + ": the header is neither old nor new; ";
  for (uint32_t r = 1; r <= c; ++r) {
    const std::string unit = Unit(now, go, r);
    // Records that existed before may be old or complete, but an added one must be complete. With
    // 3 records before and 4 counted now, records 1 to 3 have two allowed forms and record 4 has
    // one.
    if (r <= go.count ? unit == Unit(old, go, r) || unit == Unit(done, go, r) : unit == Unit(done, go, r)) continue;
    out += name + ": record " + std::to_string(r) + " is not as before or complete" +
           FirstDifferences(unit, Unit(old, go, r), Unit(done, go, r)) + "; ";
  }
  const size_t end = go.header + size_t{c} * go.record;
  // The size is tested first because substr throws when its start lies past the end. The marker
  // text makes a file shorter than its count fail the comparison below.
  const std::string tail = now.size() >= end ? now.substr(end) : std::string("?short");
  const std::string oldTail = old.substr(go.header + size_t{go.count} * go.record);
  const std::string doneTail = done.substr(gd.header + size_t{gd.count} * gd.record);
  if (tail != oldTail && tail != doneTail)
    out += name + ": " + std::to_string(now.size()) + " bytes where the header counts " + std::to_string(end) + "; ";
  return out;
}

}  // namespace

// The name is looked up by the kind's number, so the order must agree with the kinds given to
// PlatArmFault, or failure messages would name the wrong call.
const char* SweepKindName(int kind) {
  static const char* const names[] = {"read", "write", "seek", "flush", "rename"};
  return kind >= 0 && kind < kKinds ? names[kind] : "?";
}

const char* SweepModeName(int mode) {
  static const char* const names[] = {"fail-once", "fail-after", "short-once", "short-after"};
  return mode >= 0 && mode < 4 ? names[mode] : "?";
}

// Clearing start as well as the folder makes the next Sweep warm up again and take a new snapshot.
void FaultSweep::Fresh() {
  Restore(folder, {});
  start.clear();
}

// Queues the whole script before Run starts it: the lead keys, the arming, the command's keys, the
// disarming, Esc on leftover boxes, and Down. The order matters, since arming before the lead
// would count and fail calls that do not belong to the command.
SweepRun FaultSweep::RunOnce(const SweepCommand& command, const SweepFault& fault) {
  Restore(folder, start);
  Start(64, 16);
  s.recordWaits = true;
  SweepRun run;
  size_t waitsFrom = 0;
  bool counted = false, finalSeen = false;
  if (command.lead) command.lead(s);
  Call(s, [&](Script& sc) {
    PlatDisarmFaults();
    if (fault.k != 0) PlatArmFault(fault.kind, fault.k, fault.mode);
    // Remembers how many screens were recorded before the command, so that an error line shown
    // earlier is not taken for its report.
    waitsFrom = sc.waits.size();
  });
  command.keys(s);
  Call(s, [&](Script&) {
    if (command.armThroughClose) return;
    // The counts are read before disarming and before the boxes are closed, so calls made while
    // the screen closes do not enter them.
    for (int kind = 0; kind < kKinds; ++kind) run.calls[kind] = PlatFaultCalls(kind);
    PlatDisarmFaults();
    counted = true;
  });
  Call(s, [](Script& sc) { CloseBoxes(sc, 4); });
  Press(s, "Down");
  Call(s, [&](Script&) {
    // This step is reached only if the program still asks for input after Down. If the browse
    // screen closed earlier, finalSeen stays false and the run is marked as closed.
    finalSeen = true;
    run.ranOn = BrowseScreenOnTop();
  });
  Run(command.commandLine);
  // Covers armThroughClose, where the counts must include the close, and also a run that ended
  // before the counting step was reached.
  if (!counted)
    for (int kind = 0; kind < kKinds; ++kind) run.calls[kind] = PlatFaultCalls(kind);
  PlatDisarmFaults();
  run.closed = !finalSeen;
  for (size_t i = waitsFrom; i < s.waits.size() && !run.reported; ++i)
    run.reported = HasErrorLine(s.waits[i], &run.reportedText);
  // The editor's failure is kept apart from the error lines, because it shows in the call's answer
  // and not in a message of kErrorLines.
  for (const ScriptEditorCall& call : s.editorCalls) {
    run.editorFailed = run.editorFailed || call.answer == kEditorOpenError;
    run.editorFileLeft = run.editorFileLeft || fs::exists(call.path);
  }
  s.waits.clear();
  run.files = FolderFiles(folder);
  return run;
}

namespace {

using Files = std::map<std::string, std::string>;

// The states a run is judged against: the folder before, the clean run's
// result, and the results of the command's first parts.
struct Judge {
  // Judge refers to the command, the start state and the clean files without copying them, so they
  // must outlive it. The part results are its own.
  const SweepCommand& command;
  const Files& start;
  const Files& clean;
  std::vector<Files> parts;

  // The file as the rules see it ("" and *present false when absent). A
  // table's end byte right after its counted records belongs to no record:
  // a take-back whose writes all fail cuts the file without writing it again.
  std::string View(const Files& files, const std::string& name, bool* present) const {
    auto it = files.find(name);
    *present = it != files.end();
    if (!*present) return std::string();
    // The command's view is applied first, so the end byte is looked for in what the rules will
    // compare.
    std::string bytes = command.view ? command.view(name, it->second) : it->second;
    Geometry g;
    // A 97-byte header and 3 records of 20 bytes end at 157. A file of 158 bytes whose last byte
    // is 0x1A loses that byte, while a longer tail is kept and can still fail a rule. Start, clean
    // and faulted files all pass through here, so they are trimmed alike.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dbf") == 0 && GeometryOf(bytes, &g) &&
        bytes.size() == g.header + size_t{g.count} * g.record + 1 && bytes.back() == '\x1A')
      bytes.pop_back();
    return bytes;
  }

  // Every name of the folders the rules look at.
  std::set<std::string> Names(const Files& run) const {
    std::set<std::string> names;
    // The union of the three folders brings in files that a run deleted as well as files that it
    // left behind.
    for (const Files* files : {&start, &clean, &run})
      for (const auto& [name, bytes] : *files) names.insert(name);
    if (!command.files.count(kRegistryFile)) names.erase(kRegistryFile);
    return names;
  }

  // Presence is compared along with the bytes, because View gives an empty string both for an
  // absent file and for an empty one.
  bool AsPart(const std::string& name, const std::string& now, bool isThere) const {
    for (const Files& files : parts) {
      bool there = false;
      if (View(files, name, &there) == now && there == isThere) return true;
    }
    return false;
  }

  // What is wrong with one file of a faulted run by its rule; "" when nothing.
  std::string FileProblems(const std::string& name, const Files& run, int mode, bool* asOld, bool* asDone) const {
    bool wasThere = false, doneThere = false, isThere = false;
    const std::string old = View(start, name, &wasThere);
    const std::string done = View(clean, name, &doneThere);
    const std::string now = View(run, name, &isThere);
    *asOld = isThere == wasThere && now == old;
    *asDone = isThere == doneThere && now == done;
    // Comes before the rule lookup, so a file that neither the start nor the complete result holds
    // is reported even when the command names it.
    if (!wasThere && !doneThere) return "left " + name + " behind; ";
    auto rule = command.files.find(name);
    if (rule == command.files.end()) return *asOld ? "" : "changed " + name + "; ";
    // Settles the states that every rule accepts, so the cases below see only files in between.
    if (*asOld || *asDone) return "";
    if (!isThere) return name + " is gone; ";
    switch (rule->second) {
      case SweepKeep::kWhole:
        return AsPart(name, now, isThere) ? "" : name + " is neither as before nor complete; ";
      case SweepKeep::kRecords:
        return CheckRecords(command, name, old, now, done, mode);
      case SweepKeep::kAppended:
        return CheckAppended(name, old, now, done);
      case SweepKeep::kMemoPrefix:
        // Bytes 0 to 3 hold the counter and are skipped. With 1024 bytes before and 1536 when
        // complete, a file of 1280 passes if its bytes 4 to 1279 equal those of the complete file.
        return now.size() >= old.size() && now.size() <= done.size() && now.size() >= 4 &&
                       done.compare(4, now.size() - 4, now, 4, now.size() - 4) == 0
                   ? ""
                   : name + " is not the old memos and a first part of the appended ones; ";
      case SweepKeep::kMemo: {
        bool tableNow = false, tableWas = false;
        // Growth is accepted only while the table is present and as before, since a changed table
        // might already refer to the new blocks.
        const bool tableOld = View(run, command.table, &tableNow) == View(start, command.table, &tableWas) && tableNow;
        // Apart from the counter, every old byte must still be in place; what follows the old end
        // is not compared.
        const bool grown = now.size() >= old.size() && old.size() >= 4 &&
                           now.compare(4, old.size() - 4, old, 4, old.size() - 4) == 0;
        return tableOld && grown ? "" : name + " is neither as before, complete, nor grown unreferenced; ";
      }
    }
    return "";
  }
};

// The k values for a kind the clean run called n times: 1 … 40, and above
// that 20 values spread up to n, n included.
std::vector<uint32_t> KValues(uint32_t n) {
  std::vector<uint32_t> ks;
  for (uint32_t k = 1; k <= n && k <= 40; ++k) ks.push_back(k);
  // With n = 100 this adds 43, 46 and so on up to 100. With n = 45 the steps are smaller than one
  // and give 40 three times, then 41 to 45 with repeats. The product is taken in 64 bits so that a
  // large count cannot overflow.
  if (n > 40)
    for (int i = 1; i <= 20; ++i) ks.push_back(40 + static_cast<uint32_t>((uint64_t{n - 40} * i) / 20));
  // The values never decrease, so repeats stand next to each other and unique removes them without
  // a sort.
  ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
  return ks;
}

}  // namespace

SweepTally FaultSweep::Sweep(const SweepCommand& command) {
  const auto began = std::chrono::steady_clock::now();
  SweepTally tally;
  if (start.empty()) {
    // Two runs make the settings the plug-in writes on first use and at the
    // next start ("ExpSep"), so that every run starts from the same registry.
    for (int warm = 0; warm < 2; ++warm) {
      Start(64, 16);
      Run(command.commandLine);
    }
    start = FolderFiles(folder);
  }

  // A default SweepFault has k = 0, which arms nothing. The judge keeps a reference to this run's
  // files, so clean must stay alive through the whole sweep.
  const SweepRun clean = RunOnce(command, SweepFault{});
  ++tally.runs;
  Judge judge{command, start, clean.files, {}};
  bool changed = false;
  for (const std::string& name : judge.Names(clean.files)) {
    bool was = false, is = false;
    const bool same = judge.View(start, name, &was) == judge.View(clean.files, name, &is) && was == is;
    // At least one named file must change, or the faulted runs would prove nothing, and a file
    // outside the list must not change at all. Neither failure ends the sweep.
    if (command.files.count(name)) changed = changed || !same;
    else if (!same) ADD_FAILURE() << command.name << ": the clean run changed " << name;
  }
  EXPECT_TRUE(changed) << command.name << ": the clean run changed none of its files";
  if (command.expect) {
    EXPECT_EQ(command.expect(start, clean.files), "") << command.name << ": the clean run";
  }
  EXPECT_FALSE(clean.reported) << command.name << ": the clean run reported " << clean.reportedText;
  EXPECT_TRUE(clean.ranOn) << command.name << ": the clean run did not come back to the browse screen";
  std::copy(std::begin(clean.calls), std::end(clean.calls), tally.calls);
  for (const auto& keys : command.partKeys) {
    // A copy of the command with shorter keys runs clean, and the files it leaves become further
    // allowed states for the kWhole rule.
    SweepCommand part = command;
    part.keys = keys;
    judge.parts.push_back(RunOnce(part, SweepFault{}).files);
    ++tally.runs;
  }

  for (int kind = 0; kind < kKinds; ++kind) {
    // A kind that the clean run did not call gives an empty list and no runs.
    const std::vector<uint32_t> ks = KValues(clean.calls[kind]);
    tally.sampled[kind] = static_cast<int>(ks.size());
    std::vector<int> modes = {kFaultFailOnce, kFaultFailAfter};
    // Only reads and writes move bytes, so only they can be cut short. Fifty writes give 50 values
    // of k and, with three modes, 150 runs; fifty seeks give 100.
    if (kind == kFaultRead || kind == kFaultWrite) modes.push_back(kFaultShortOnce);
    for (int mode : modes)
      for (uint32_t k : ks) {
        const SweepRun run = RunOnce(command, SweepFault{kind, k, mode});
        ++tally.runs;
        std::string problems;
        bool allDone = true, allOld = true;
        for (const std::string& name : judge.Names(run.files)) {
          bool asOld = false, asDone = false;
          problems += judge.FileProblems(name, run.files, mode, &asOld, &asDone);
          allDone = allDone && asDone;
          allOld = allOld && asOld;
        }
        const bool reported = run.reported || run.editorFailed;
        // An unchanged folder is no excuse for silence: unless every file is complete, the user
        // must have been told of the failure.
        if (!allDone && !reported) problems += "not complete, and no failure reported; ";
        if (run.editorFileLeft) problems += "the editor's file is left; ";
        // Closing is accepted only if the command allows it and an error line was on screen; a
        // failure seen by the editor alone is not enough here.
        if (!run.ranOn && !(command.mayClose && run.closed && run.reported))
          problems += run.closed ? "the browse screen closed; " : "the browse screen did not come back after Esc and Down; ";
        // Completeness is tested first, and each faulted run enters exactly one of the four
        // counts, whether or not it also counts as a failure.
        if (allDone) ++(reported ? tally.completeReported : tally.completeQuiet);
        else if (allOld) ++tally.refused;
        else ++tally.between;
        if (!problems.empty()) {
          ++tally.failures;
          ADD_FAILURE() << command.name << ", " << SweepKindName(kind) << " " << SweepModeName(mode) << " k=" << k
                        << ": " << problems << (run.reported ? "(reported: " + run.reportedText + ")" : "");
        }
      }
  }
  tally.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return tally;
}
