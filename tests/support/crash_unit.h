// The fixture of the crash cut-off suites that call the plug-in's commands:
// the host core answering from a queue of keys (HostUnit), and a browse
// state opened on the in-memory volume installed at the time, as a run opens
// it (the table for writing, the settings with the memo list "DBF:", the
// columns and a drawn 80 x 25 screen). Files are named by their full paths in
// the fixture's folder, which the registry file of the settings shares on
// disk.
#pragma once

#include <string>
#include <vector>

#include "crash_points.h"
#include "host_unit.h"

class CrashUnit : public HostUnit {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return (folder / name).string(); }
  // Opens Path(name) from the volume for writing, as a browse run does.
  void OpenRun(const std::string& name = "t.dbf");
  // Ends the run's table as the run's end does (the header written back) and
  // forgets the marks, so that the next OpenRun starts afresh.
  void CloseRun();
  // The characters of text as keys the host will read next.
  static void Type(const std::string& text);
};

// count records of two text fields and a memo each (a FoxPro table and its
// .FPT): NAME "<prefix> n", CITY "an area" or "Bath", NOTE "<prefix> memo
// n"; the records in deleted are flagged deleted.
Files RecordsWithMemos(const std::string& table, const std::string& memoFile, int count, const std::string& prefix,
                       const std::vector<int>& deleted = {});
// The unconfirmed replace of key by text in every column of every record,
// as Ctrl+F7 runs it; the count report answered.
void ReplaceEverywhere(Browser& b, const char* key, const char* text);
