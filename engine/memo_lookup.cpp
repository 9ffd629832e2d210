// Finding the memo file. The list is looked at first, as always; only when no
// file of the name it gives exists is the default extension tried, the rule
// an empty MEMOEXT gives: so the default list "D:E" (T.DBF looks for T.EBF)
// still opens the T.FPT or T.DBT that a table of the usual kinds has. Where
// several names differ only in case, the one whose extension is spelled as
// the table's own extension is spelled wins.
#include "engine/memo_lookup.h"

#include <cstring>

#include "engine/memo_file.h"
#include "platform/platform.h"

namespace {

// The memo path by the list (null: the default extension alone).
void MemoPathBy(const char* tablePath, const char* list, uint16_t kind, char* name) {
  std::strncpy(name, tablePath, kMemoNameSize - 1);
  name[kMemoNameSize - 1] = '\0';
  int at = MemoFileName(name, list);
  if (at != kMemoNameComplete && static_cast<uint32_t>(at) + 5 <= kMemoNameSize)
    std::memcpy(name + at, kind == kMemoFoxPro ? ".FPT" : ".DBT", 5);
}

}  // namespace

bool FindMemoFile(const char* tablePath, const char* list, uint16_t kind, char* found) {
  char byList[kMemoNameSize];
  MemoPathBy(tablePath, list, kind, byList);
  if (PlatFileFindAnyCase(byList, tablePath, found, kMemoNameSize)) return true;
  char byDefault[kMemoNameSize];
  MemoPathBy(tablePath, nullptr, kind, byDefault);
  return std::strcmp(byDefault, byList) != 0 &&
         PlatFileFindAnyCase(byDefault, tablePath, found, kMemoNameSize);
}
