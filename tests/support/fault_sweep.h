// The fault sweep of one writing command, run as a user runs it: the
// scripted host starts the built module on the folder's table, keys lead up
// to the command, and from the command's first key on the platform's fault
// seam is armed (start-up reads and the first drawing do not count). A clean
// run records the complete result, every file of the folder byte for byte,
// and how many reads, writes, seeks, flushes and renames the command makes.
// Then, for every kind and every k up to that count, the command runs afresh
// with its k-th call failing once, failing from k on, and (reads and writes)
// moving half its bytes at k. After each run:
//   - the failure was reported (an error line of the catalogue was on
//     screen, or the host's editor said it could not save), or the command
//     completed and its result is the complete one;
//   - every file keeps to its rule (SweepKeep): whole files are as before or
//     complete, tables written record by record have every unit as before or
//     as complete, appended records form a prefix the header counts;
//   - no file is left that neither the old folder nor the complete result
//     holds (a temporary file), and the host's editor file is gone;
//   - the program runs on: after Esc on the boxes left open, Down is taken
//     and the browse screen (its key bar) is there, unless the command may
//     close the screen on a failure it reported.
// Native only: the fault seam is shared with the module through the
// platform's shared library.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "screen_test.h"

// What a changed file may look like after a failed run.
enum class SweepKeep {
  // As before or exactly the complete result (absent counts as before for
  // a file the command creates).
  kWhole,
  // A table changed in place: the header (its first headerLength bytes) and
  // every record, each as before or as complete; the length unchanged.
  kRecords,
  // A table that gains records: the header as before or complete but for
  // the count c, before's count <= c <= complete's count; records up to
  // before's count as before or complete, the next ones as complete; the
  // file exactly headerLength + c records long.
  kAppended,
  // A memo file: as before or complete; or, while the table is as before,
  // grown by blocks nothing refers to: only the next-free counter (bytes 0-3)
  // and bytes past the old end differ.
  kMemo,
  // A memo file that memos are appended to one after the other: past the
  // counter, the old bytes followed by a first part of what the complete
  // result appended.
  kMemoPrefix,
};

struct SweepCommand {
  std::string name;
  std::string commandLine;            // "/E t.dbf"
  std::function<void(Script&)> lead;  // keys before the command (unarmed), may be empty
  std::function<void(Script&)> keys;  // the keys that run the command to completion
  std::map<std::string, SweepKeep> files;  // the files it may change, by folder-relative name
  std::string table = "t.dbf";        // the table the kMemo rule looks at
  bool mayClose = false;              // a reported failure may close the browse screen
  // The faults stay armed after the command's keys: through Esc on its
  // boxes, Down, and the close of the screen, which writes what the command
  // left for it (a record count).
  bool armThroughClose = false;
  // Keys that run a first part of the command only (a pack before the record
  // it offers to add): what their clean run leaves is allowed for kWhole
  // files too.
  std::vector<std::function<void(Script&)>> partKeys;
  // Checks the clean run's files against the start (for example that an
  // append added a record); answers what is wrong, "" when nothing.
  std::function<std::string(const std::map<std::string, std::string>& before,
                            const std::map<std::string, std::string>& after)>
      expect;
  // Allows kRecords units other than old or new: given the unit (the header
  // or one record) as it was, as it is and as complete, and the fault's
  // mode, true when the state is allowed (for example each field old or new
  // for a command that writes field by field).
  std::function<bool(const std::string& old, const std::string& now, const std::string& done, int mode)>
      partialUnit;
  // The part of a file the rules look at (all of it when empty): the
  // registry file also holds the host's own keys.
  std::function<std::string(const std::string& name, const std::string& bytes)> view;
};

// One run's faults: kind, k and mode, or none (k = 0).
struct SweepFault {
  int kind = 0;
  uint32_t k = 0;
  int mode = 0;
};

// What one run ended with.
struct SweepRun {
  std::map<std::string, std::string> files;  // folder-relative name -> bytes
  uint32_t calls[5] = {};                    // per kind, counted while armed (clean run: all)
  bool reported = false;                     // an error line was on screen
  std::string reportedText;
  bool editorFailed = false;                 // the host's editor could not save
  bool editorFileLeft = false;
  bool ranOn = false;                        // Down after the boxes, and the browse screen shown
  bool closed = false;                       // the browse screen had closed
};

// Counts of one command's sweep, for the report.
struct SweepTally {
  int runs = 0;
  uint32_t calls[5] = {};  // of the clean run
  int sampled[5] = {};     // k values swept per kind
  double seconds = 0;
  int failures = 0;
  // How the faulted runs ended: complete and quiet (the fault passed the
  // command by or it went round it), complete but reported (a failure first
  // reported, then repaired, as a header written again at the close), every
  // file as before and reported, or an allowed state in between, reported.
  int completeQuiet = 0, completeReported = 0, refused = 0, between = 0;
};

class FaultSweep : public ScreenTest {
 protected:
  // An empty folder, and no start state: the next Sweep takes the folder
  // as its tests put it.
  void Fresh();
  // One run from the start state; fault.k == 0 runs it clean.
  SweepRun RunOnce(const SweepCommand& command, const SweepFault& fault);
  // The clean run, then every fault; failures are test failures naming
  // (command, kind, mode, k) and what was wrong. The k values are 1 … 40
  // and, above that, 20 values spread up to the count, the last included.
  // The first sweep of a test (or after Fresh) takes the folder, after one
  // run without keys, as the state every run starts from; later ones start
  // from the same state.
  SweepTally Sweep(const SweepCommand& command);

  std::map<std::string, std::string> start;  // every file: folder-relative name -> bytes
};

// Kind and mode names for messages.
const char* SweepKindName(int kind);
const char* SweepModeName(int mode);
