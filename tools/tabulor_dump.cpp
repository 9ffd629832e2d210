// tabulor-dump: prints a table through the engine, for scripts and for
// checking files made by other programs. The header (with "layout: standard"
// for a table in the standard layout) and the fields first,
// then one line per record: the deletion flag byte, a tab, and the text of
// each field (null check on), separated by tabs. With --memo each memo's text
// follows its record line. Control bytes, tabs and backslashes in texts are
// written as \xNN, \t and \\ so that every record stays one line.
//
//   tabulor-dump [--memo] [--memext LIST] FILE
//
// Exit code 0; 1 with the open code on stderr when the table does not open;
// 2 when a record cannot be read; 3 for a bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/dbf_table.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"

namespace {

const char* MemoKindName(const DbfTable& t) {
  if (t.memoFile == kNoFile) return "none";
  switch (t.memoKind) {
    case kMemoDbase3: return "dBase III";
    case kMemoDbase4: return "dBase IV";
    default: return "FoxPro";
  }
}

void PutEscaped(const char* text, size_t length, FILE* out) {
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') std::fputs("\\\\", out);
    else if (c == '\t') std::fputs("\\t", out);
    else if (c < 0x20 || c == 0x7F) std::fprintf(out, "\\x%02X", c);
    else std::fputc(c, out);
  }
}

void PrintHeader(const DbfTable& t) {
  const DbfHeader& h = t.header;
  std::printf("version: 0x%02X\n", h.version);
  std::printf("updated: %04d-%02d-%02d\n", UpdateYear(h, t.layout), h.updateMonth, h.updateDay);
  std::printf("records: %u\n", h.recordCount);
  std::printf("header length: %u\n", h.headerLength);
  std::printf("record length: %u\n", h.recordLength);
  std::printf("table flags: 0x%02X\n", h.tableFlags);
  std::printf("fields: %u\n", t.fieldCount);
  // Only a standard table says so: the dumps of the system's own tables stay as they were.
  if (t.layout == kLayoutStandard) std::printf("layout: standard\n");
  if (t.memoFile == kNoFile) std::printf("memo: none\n");
  else std::printf("memo: %s, block size %u\n", MemoKindName(t), t.memoBlockSize);
}

void PrintFields(DbfTable& t) {
  char type[kTypeTextSize];
  uint32_t index = 1;
  for (t.currentField = t.firstField; t.currentField != nullptr; t.currentField = t.currentField->next) {
    char name[sizeof t.currentField->name + 1] = {};
    std::memcpy(name, t.currentField->name, sizeof t.currentField->name);
    std::printf("field %u: %-10s %s\n", index++, name, FieldTypeText(t, type));
  }
}

// Prints each memo of the buffered record after its line.
void PrintMemos(DbfTable& t, const std::string& scratch) {
  for (t.currentField = t.firstField; t.currentField != nullptr; t.currentField = t.currentField->next) {
    if (!IsMemoForm(t.currentField->form)) continue;
    uint32_t block = 0;
    int code = ExportMemo(t, scratch.c_str(), &block);
    if (code == kMemoNoBlock) continue;
    char name[sizeof t.currentField->name + 1] = {};
    std::memcpy(name, t.currentField->name, sizeof t.currentField->name);
    if (code != kMemoDone) {
      std::printf("  memo %s #%u: code %d\n", name, block, code);
      continue;
    }
    std::string text;
    if (FILE* in = std::fopen(scratch.c_str(), "rb")) {
      char chunk[4096];
      size_t n;
      while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, n);
      std::fclose(in);
    }
    std::remove(scratch.c_str());
    std::printf("  memo %s #%u: ", name, block);
    PutEscaped(text.data(), text.size(), stdout);
    std::fputc('\n', stdout);
  }
}

int Dump(DbfTable& t, const char* path, bool memos, const char* memext) {
  int code = OpenTable(t, path, 1);
  if (OpenFailed(code)) {
    std::fprintf(stderr, "tabulor-dump: %s: open code %d\n", path, code);
    return 1;
  }
  OpenMemo(t, path, memext);
  PrintHeader(t);
  PrintFields(t);
  std::string scratch = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                        "/tabulor-dump-" + std::to_string(reinterpret_cast<uintptr_t>(&t)) + ".memo";
  char text[kFieldTextSize];
  for (uint32_t n = 1; n <= t.header.recordCount; ++n) {
    if (ReadRecord(t, n) != kRecordOk) {
      std::fflush(stdout);
      std::fprintf(stderr, "tabulor-dump: %s: record %u cannot be read\n", path, n);
      return 2;
    }
    std::fputc(t.recordBuffer[0], stdout);
    for (t.currentField = t.firstField; t.currentField != nullptr; t.currentField = t.currentField->next) {
      std::fputc('\t', stdout);
      PutEscaped(text, FieldText(t, text, true), stdout);
    }
    std::fputc('\n', stdout);
    if (memos) PrintMemos(t, scratch);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool memos = false;
  const char* memext = nullptr;
  const char* path = nullptr;
  bool usable = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--memo") == 0) memos = true;
    else if (std::strcmp(argv[i], "--memext") == 0 && i + 1 < argc) memext = argv[++i];
    else if (path == nullptr && argv[i][0] != '-') path = argv[i];
    else usable = false;
  }
  if (!usable || path == nullptr) {
    std::fprintf(stderr, "usage: tabulor-dump [--memo] [--memext LIST] FILE\n");
    return 3;
  }
  PlatHeap heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);
  DbfTable table;
  int result = Dump(table, path, memos, memext);
  CloseTable(table);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  return result;
}
