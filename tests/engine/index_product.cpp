// index-product: changes a table with index files through the browse screen
// of the built module under the scripted host, keys pressed as a user does,
// for the index interop test that reads the index files back with another
// program's reader after each kind of change. Every run first keeps the
// files found beside the table that --keep names (F2, the index list, Enter
// on each), as a user chooses them for the run.
//
//   index-product TABLE [--keep FILE,FILE...] STEP
//     edit:REC:TEXT      NAME of record REC edited in place (Enter, the text, Enter)
//     save:REC:TEXT      the same in the record editor (F4), saved
//     append:TEXT        the record editor's Append of the first record, NAME given
//     delete:REC         the deletion flag of record REC turned over (Del)
//     replace:FROM:TO    Ctrl+F7 over NAME in all records, without questions
//     import:PATH        Shift+F9 with PATH
//     pack               Ctrl+F2, confirmed
//     order:FILE:TAG     Alt+F2 to that tag (any tag of a one-tag file); prints the
//                        record numbers of the grid's rows, one a line
//
// Exit code 0 when the step ran and no box refused it; 1 with a message.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_heap.h"
#include "engine/index_open.h"
#include "hosts/script/script_host.h"
#include "screen_read.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

bool SameName(const char* path, const std::string& name) {
  return strcasecmp(std::filesystem::path(path).filename().string().c_str(), name.c_str()) == 0;
}

// Where the table's index files stand in the index list and in the order
// menu, as the module finds them.
struct Places {
  std::vector<std::string> files;
  std::vector<int> listLine;   // the file's line in the index list
  std::vector<int> firstEntry; // its first tag's entry in the order menu
  std::vector<std::vector<std::string>> tags;
};

Places Find(const std::string& table) {
  Places p;
  DbfTable t{};
  if (OpenFailed(OpenTable(t, table.c_str(), 1))) return p;
  TableIndexes set;
  OpenTableIndexes(t, table.c_str(), 1, &set);
  int line = set.structuralMissing || set.structuralCode != kIndexOk ? 1 : 0, entry = 1;
  for (uint16_t i = 0; i < set.count; ++i) {
    p.files.push_back(set.files[i].path);
    p.listLine.push_back(line);
    p.firstEntry.push_back(entry);
    p.tags.emplace_back();
    for (uint16_t k = 0; k < set.files[i].tagCount; ++k) p.tags.back().push_back(set.files[i].tags[k].name);
    line += 1 + set.files[i].tagCount;
    entry += set.files[i].tagCount;
  }
  CloseTableIndexes(&set);
  CloseTable(t);
  return p;
}

void Downs(Script& s, int count) {
  for (int i = 0; i < count; ++i) Press(s, "Down");
}

void GoTo(Script& s, const std::string& record) {
  Press(s, "Alt+F8");
  Type(s, record);
  Press(s, "Enter");
}

// The keys of a step; false for one it does not know.
bool QueueStep(Script& s, const Places& places, const std::vector<std::string>& step) {
  const std::string& kind = step[0];
  auto arg = [&](size_t i) { return i < step.size() ? step[i] : std::string(); };
  if (kind == "edit" || kind == "save") {
    GoTo(s, arg(1));
    Press(s, kind == "edit" ? "Enter Ctrl+Y" : "F4 Ctrl+Y");
    Type(s, arg(2));
    Press(s, "Enter");
  } else if (kind == "append") {
    Press(s, "F4 Ctrl+Y");
    Type(s, arg(1));
    Press(s, "Shift+Tab Enter");
  } else if (kind == "delete") {
    GoTo(s, arg(1));
    Press(s, "Del");
  } else if (kind == "replace") {
    Press(s, "Ctrl+F7");
    Type(s, arg(1));
    Press(s, "Tab");
    Type(s, arg(2));
    Press(s, "Enter");
  } else if (kind == "import") {
    Press(s, "Shift+F9");
    Type(s, arg(1));
    Press(s, "Enter");
  } else if (kind == "pack") {
    Press(s, "Ctrl+F2 Enter");
    Look(s);
    Press(s, "Enter");
  } else if (kind == "order") {
    for (size_t i = 0; i < places.files.size(); ++i) {
      if (!SameName(places.files[i].c_str(), arg(1))) continue;
      size_t tag = 0;
      while (places.tags[i].size() > 1 && tag < places.tags[i].size() && strcasecmp(places.tags[i][tag].c_str(), arg(2).c_str()) != 0)
        ++tag;
      if (tag == places.tags[i].size()) return false;
      Press(s, "Alt+F2 Home");
      Downs(s, places.firstEntry[i] + static_cast<int>(tag));
      Press(s, "Enter");
      return true;
    }
    return false;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: index-product TABLE [--keep FILE,...] STEP\n");
    return 1;
  }
  const std::filesystem::path table = std::filesystem::absolute(argv[1]);
  std::vector<std::string> keep;
  int at = 2;
  if (argc > 4 && std::strcmp(argv[2], "--keep") == 0) {
    keep = Split(argv[3], ',');
    at = 4;
  }
  const std::vector<std::string> step = Split(argv[at], ':');
  PlatHeap heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);
  const Places places = Find(table.string());
  const std::string folder = table.parent_path().string();
  Script s = ScriptFor(TABULOR_PLUGIN_MODULE, folder);
  // Room for every record of the tables the test writes on one screen.
  s.width = 100;
  s.height = 400;
  for (const std::string& name : keep) {
    for (size_t i = 0; i < places.files.size(); ++i) {
      if (!SameName(places.files[i].c_str(), name)) continue;
      Press(s, "F2 Tab Enter Home");
      Downs(s, places.listLine[i]);
      Press(s, "Enter Esc");
    }
  }
  const char* failure = nullptr;
  if (!QueueStep(s, places, step)) failure = "no such step, or no such file or tag";
  const int after = Look(s);
  if (failure == nullptr) RunCommandLine(s, "/E /N " + table.filename().string());
  std::filesystem::remove(std::filesystem::path(folder) / "registry.reg");
  std::string why;
  if (failure == nullptr && !s.failed.empty()) why = "the run failed: " + s.failed;
  else if (failure == nullptr && (!HasText(Shot(s, after), "1Help") || HasText(Shot(s, after), "nothing is written")))
    why = "no browse screen at the end:\n" + ScreenText(Shot(s, after));
  if (failure != nullptr) why = failure;
  if (why.empty() && step[0] == "order") {
    const ScriptScreen& grid = Shot(s, after);
    for (int row = 0; row < FilledRows(grid); ++row) std::printf("%d\n", RowNumber(grid, row));
  }
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  if (why.empty()) return 0;
  std::fprintf(stderr, "index-product: %s: %s\n", argv[at], why.c_str());
  return 1;
}
