// The browse state of the crash cut-off suites.
#include "crash_unit.h"

#include <algorithm>
#include <cstring>

#include "commands/replace.h"
#include "screen/title.h"

// Puts a browse state through repeated runs for the crash suites. SetUp writes the memo setting
// once the host fixture is up, OpenRun opens a table and resumes input, and CloseRun closes it and
// drops the marks, so the pair can be repeated within one test. ReplaceEverywhere fills the search
// state by hand and calls the command directly.
void CrashUnit::SetUp() {
  HostUnit::SetUp();
  PutText("MemExt", "DBF:");
}

void CrashUnit::TearDown() {
  CloseTable(b->table);
  HostUnit::TearDown();
}

void CrashUnit::OpenRun(const std::string& name) {
  OpenAsRun(Path(name));
  ResumeInput();
}

void CrashUnit::CloseRun() {
  CloseTable(b->table);
  b->marks = nullptr;
  b->markedCount = 0;
  b->markCapacity = 0;
  b->markedOnly = 0;
  pending.clear();
}

void CrashUnit::Type(const std::string& text) {
  for (char c : text) Queue({static_cast<unsigned char>(c)});
}

Files RecordsWithMemos(const std::string& table, const std::string& memoFile, int count, const std::string& prefix,
                       const std::vector<int>& deleted) {
  MemoBytes memo(2, 64);
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 12}, {"CITY", 'C', 12}, {"NOTE", 'M', 4}};
  for (int i = 1; i <= count; ++i) {
    // The memo goes in before its record because the record stores the block number that Add
    // returns.
    const uint32_t block = memo.Add(prefix + " memo " + std::to_string(i));
    RecordBytes r;
    if (std::find(deleted.begin(), deleted.end(), i) != deleted.end()) r.Deleted();
    spec.records.push_back(r.CText(prefix + " " + std::to_string(i), 12)
                               .CText(i % 2 ? "an area" : "Bath", 12)
                               .I32(static_cast<int32_t>(block)));
  }
  return {{table, TableBytes(spec)}, {memoFile, memo.bytes()}};
}

void ReplaceEverywhere(Browser& b, const char* key, const char* text) {
  SearchArea& s = b.search;
  std::strcpy(s.searchText, key);
  std::strcpy(s.replaceText, text);
  s.maskChars[0] = '?';
  s.maskChars[1] = '%';
  s.searchLength = static_cast<int16_t>(std::strlen(key));
  s.searchRunCount = s.replaceRunCount = 0;
  b.flags |= SearchAllColumns | SearchCaseSensitive | ReplaceRunning;
  DrawTitle(b, kTitleIndicator);  // prepares the key, as the dialog does
  // Queued ahead because ReplaceAll runs to its end inside the call, which leaves no later moment
  // to supply the key.
  HostUnit::Queue({KEY_ENTER});    // the count report
  ReplaceAll(b, kSearchAll, 0, 0);
}
