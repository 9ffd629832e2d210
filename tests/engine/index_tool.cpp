// The engine's side of the index interop test: writes the seeded people
// table, builds index files of every format from it, walks a tag in our
// order, and changes records through the two steps that keep the table's
// indexes current, so that another program's reader can be run between.
//   index-tool people TABLE COUNT SEED
//   index-tool build TABLE INDEX NAME=EXPR[;FOR]...   (.cdx/.mdx: several tags)
//   index-tool walk TABLE INDEX [TAG]                  "key<TAB>recno" lines
//   index-tool edit TABLE INDEX... RECNO FIELD TEXT    one field of a record
//   index-tool append TABLE INDEX... FIELD=TEXT...     a new record
//   index-tool delete TABLE INDEX... RECNO             the deletion flag turned over
// Exit code 0 on success; the engine's code on stderr otherwise.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dbf_table.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/index_build.h"
#include "engine/index_keys.h"
#include "engine/index_open.h"
#include "engine/index_write.h"
#include "index_tables.h"

namespace {

int Fail(const char* what, int code) {
  std::fprintf(stderr, "%s: code %d\n", what, code);
  return 1;
}

std::string Alias(const char* path) {
  std::string s = path;
  size_t slash = s.find_last_of("/\\");
  if (slash != std::string::npos) s = s.substr(slash + 1);
  size_t dot = s.find('.');
  if (dot != std::string::npos) s = s.substr(0, dot);
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s;
}

uint8_t FormatOf(const std::string& path, bool standard) {
  std::string ext = path.substr(path.find_last_of('.') + 1);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (ext == "cdx") return kIndexCdx;
  if (ext == "idx") return standard ? kIndexIdxStandard : kIndexIdxCompact;
  if (ext == "mdx") return kIndexMdx;
  if (ext == "ndx") return kIndexNdx;
  return kIndexNtx;
}

FieldDesc* FieldNamed(DbfTable& t, const char* name) {
  for (FieldDesc* f = t.firstField; f != nullptr; f = f->next)
    if (strcasecmp(f->name, name) == 0) return f;
  return nullptr;
}

int People(int argc, char** argv) {
  if (argc < 5) return 2;
  const Bytes bytes = TableBytes(PeopleTable(static_cast<uint32_t>(std::atoi(argv[4])),
                                             static_cast<uint32_t>(std::atoi(argv[3]))));
  FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return Fail("write", 1);
  std::fclose(out);
  return 0;
}

int Build(DbfTable& t, int argc, char** argv) {
  std::vector<std::string> names, keys, fors;
  bool standard = false;
  for (int i = 4; i < argc; ++i) {
    std::string spec = argv[i];
    if (spec == "--standard") {
      standard = true;
      continue;
    }
    const size_t eq = spec.find('='), semi = spec.find(';');
    names.push_back(spec.substr(0, eq));
    keys.push_back(spec.substr(eq + 1, semi == std::string::npos ? std::string::npos : semi - eq - 1));
    fors.push_back(semi == std::string::npos ? "" : spec.substr(semi + 1));
  }
  std::vector<IndexTagSpec> specs;
  for (size_t i = 0; i < names.size(); ++i)
    specs.push_back({names[i].c_str(), keys[i].c_str(), fors[i].c_str(), 0, 0, 0});
  const int code = BuildIndexFile(argv[3], FormatOf(argv[3], standard), t, Alias(argv[2]).c_str(), specs.data(),
                                  static_cast<uint16_t>(specs.size()), 0);
  return code == kIndexOk ? 0 : Fail("build", code);
}

int Walk(DbfTable& t, int argc, char** argv) {
  IndexFile ix;
  int code = OpenIndexFile(ix, argv[3], t, Alias(argv[2]).c_str(), 1);
  if (code != kIndexOk) return Fail("open", code);
  // A tag by its name; a file of one tag takes any name.
  uint16_t tag = 0;
  if (argc > 4 && ix.tagCount > 1)
    while (tag < ix.tagCount && strcasecmp(ix.tags[tag].name, argv[4]) != 0) ++tag;
  if (tag >= ix.tagCount) return Fail("no tag", 0);
  for (const KeyEntry& e : WalkTag(ix, tag, false, &code)) std::printf("%s\t%u\n", e.key.c_str(), e.recno);
  CloseIndexFile(ix);
  return code == kIndexOk ? 0 : Fail("walk", code);
}

// The record's change through every index: new keys, the record, old keys.
int Change(DbfTable& t, const std::vector<std::string>& indexes, uint32_t recno, const Bytes& before,
           bool append) {
  std::vector<IndexFile> files(indexes.size());
  for (size_t i = 0; i < indexes.size(); ++i) {
    int code = OpenIndexFile(files[i], indexes[i].c_str(), t, nullptr, 0);
    if (code != kIndexOk) return Fail("open", code);
  }
  const Bytes after(t.recordBuffer, t.recordBuffer + t.header.recordLength);
  for (IndexFile& ix : files) {
    int code = IndexAddKeys(ix, t, recno, append ? nullptr : before.data(), after.data());
    if (code != kIndexOk) return Fail("add keys", code);
  }
  int code = append ? AppendRecordAndCount(t) : WriteRecord(t);
  if (code != kRecordOk) return Fail("record", code);
  for (IndexFile& ix : files) {
    code = IndexDropKeys(ix, t, recno, append ? nullptr : before.data(), after.data());
    if (code != kIndexOk) return Fail("drop keys", code);
    std::printf("%s reads %llu writes %llu\n", ix.path, static_cast<unsigned long long>(ix.pageReads),
                static_cast<unsigned long long>(ix.pageWrites));
    CloseIndexFile(ix);
  }
  return 0;
}

int Edit(DbfTable& t, int argc, char** argv) {
  if (argc < 7) return 2;
  std::vector<std::string> indexes(argv + 3, argv + argc - 3);
  const uint32_t recno = static_cast<uint32_t>(std::atoi(argv[argc - 3]));
  if (ReadRecord(t, recno) != kRecordOk) return Fail("read", 1);
  const Bytes before(t.recordBuffer, t.recordBuffer + t.header.recordLength);
  t.currentField = FieldNamed(t, argv[argc - 2]);
  if (t.currentField == nullptr) return Fail("no field", 0);
  SetFieldText(t, argv[argc - 1]);
  return Change(t, indexes, recno, before, false);
}

int Delete(DbfTable& t, int argc, char** argv) {
  if (argc < 5) return 2;
  std::vector<std::string> indexes(argv + 3, argv + argc - 1);
  const uint32_t recno = static_cast<uint32_t>(std::atoi(argv[argc - 1]));
  if (ReadRecord(t, recno) != kRecordOk) return Fail("read", 1);
  const Bytes before(t.recordBuffer, t.recordBuffer + t.header.recordLength);
  t.recordBuffer[0] = t.recordBuffer[0] == '*' ? ' ' : '*';
  return Change(t, indexes, recno, before, false);
}

int Append(DbfTable& t, int argc, char** argv) {
  std::vector<std::string> indexes;
  int i = 3;
  for (; i < argc && std::strchr(argv[i], '=') == nullptr; ++i) indexes.push_back(argv[i]);
  ReadRecord(t, 1);
  for (FieldDesc* f = t.firstField; f != nullptr; f = f->next) {
    t.currentField = f;
    ClearField(t);
  }
  t.recordBuffer[0] = ' ';
  for (; i < argc; ++i) {
    std::string a = argv[i];
    const size_t eq = a.find('=');
    t.currentField = FieldNamed(t, a.substr(0, eq).c_str());
    if (t.currentField == nullptr) return Fail("no field", 0);
    SetFieldText(t, a.substr(eq + 1).c_str());
  }
  return Change(t, indexes, t.header.recordCount + 1, Bytes(), true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string command = argv[1];
  if (command == "people") return People(argc, argv);
  PlatHeap heap = PlatHeapCreate(1 << 20);
  SetEngineHeap(heap);
  DbfTable t;
  int code = OpenTable(t, argv[2], 0);
  if (OpenFailed(code)) return Fail("open table", code);
  int result = 2;
  if (command == "build" && argc >= 5) result = Build(t, argc, argv);
  else if (command == "walk" && argc >= 4) result = Walk(t, argc, argv);
  else if (command == "edit") result = Edit(t, argc, argv);
  else if (command == "append") result = Append(t, argc, argv);
  else if (command == "delete") result = Delete(t, argc, argv);
  CloseTable(t);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  return result;
}
