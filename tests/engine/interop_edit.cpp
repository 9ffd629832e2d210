// interop-edit: changes a table through the engine calls the commands use,
// and through the commands themselves (pack and import run in the built
// module under the scripted host, keys pressed as a user does), for the
// interop test that reads the result back with another program's library.
// Each argument is one step; texts are hexadecimal bytes in the table's own
// code page, so that no shell or terminal recodes them.
//
//   interop-edit TABLE STEP...
//     set:REC:FIELD:HEX     SetFieldText of record REC's field, WriteRecord
//     append                a record of cleared fields (ClearField each), AppendRecord
//     delete:REC / undelete:REC   the deletion flag, WriteRecord
//     memo:REC:FIELD:HEX    StoreMemo of the text as the field's memo
//     refuse:REC:FIELD:HEX  SetFieldText must refuse the text; nothing is written
//     read:REC              an editor's start: the record as the file holds it now
//     write:0:FIELD:HEX     SetFieldText of the record read, WriteRecord; must succeed
//     refused:0:FIELD:HEX   the same; the write must be refused (another program's
//                           work: a lock, records removed, the same value changed)
//     add:0:FIELD:HEX       a record the user adds: blank, the field set, the count
//                           written at once (AppendRecordAndCount)
//     shell:HEX             runs a command (another program) while the table is open
//     pack                  Ctrl+F2 in the browse screen, confirmed; the report must
//                           say the deleted records were removed
//     import:PATH           Shift+F9 with PATH typed; no box may follow
//     import-refused:PATH   the same, and the box of values that do not fit must
//                           follow; it is accepted (those fields left empty)
//     type:REC:FIELD:HEX    in the browse screen, Enter on the field of record REC,
//                           End, the text typed (HEX is UTF-8 here), Enter
//     memo-edit:REC:FIELD:HEX   F4 on the memo field of record REC; the host's
//                           editor saves the text (UTF-8) in the memo's place
//   The browse screen runs with no code pages in the host settings: the
//   table's own code page picks them, as for a user who set nothing.
//
// Exit code 0 when every step did what it says; 1 with a message otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/dbf_table.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "hosts/script/script_host.h"
#include "run/settings.h"

namespace {

std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
  return out;
}

bool SelectNamed(DbfTable& t, const std::string& name) {
  for (FieldDesc* f = t.firstField; f != nullptr; f = f->next) {
    if (strncasecmp(f->name, name.c_str(), sizeof f->name) == 0) {
      t.currentField = f;
      return true;
    }
  }
  return false;
}

// The 0-based place of the named field, 0 when there is none.
int FieldIndex(const DbfTable& t, const std::string& name) {
  int index = 0;
  for (FieldDesc* f = t.firstField; f != nullptr; f = f->next, ++index)
    if (strncasecmp(f->name, name.c_str(), sizeof f->name) == 0) return index;
  return 0;
}

// "kind:REC:FIELD:HEX" split at its first three colons.
struct Step {
  std::string kind, field, text;
  uint32_t record = 0;
};

Step Parse(const std::string& arg) {
  Step s;
  size_t a = arg.find(':');
  s.kind = arg.substr(0, a);
  if (a == std::string::npos) return s;
  size_t b = arg.find(':', a + 1);
  s.record = static_cast<uint32_t>(std::strtoul(arg.substr(a + 1, b - a - 1).c_str(), nullptr, 10));
  if (b == std::string::npos) return s;
  size_t c = arg.find(':', b + 1);
  s.field = arg.substr(b + 1, c - b - 1);
  if (c != std::string::npos) s.text = FromHex(arg.substr(c + 1));
  return s;
}

// True when some row of the screen holds text.
bool Shows(const ScriptScreen& screen, const char* text) { return ScreenText(screen).find(text) != std::string::npos; }

// Runs a command of the browse screen on the table at path (closed by the
// caller) under the scripted host; answers null or what went wrong.
const char* RunCommand(const std::string& path, const std::string& kind, const std::string& source,
                       const Step& step, int column) {
  static std::string failure;
  const std::filesystem::path table(path);
  const std::string folder = table.parent_path().string();
  Script s = ScriptFor(TABULOR_PLUGIN_MODULE, folder);
  // The memo files beside the tables under their kinds' own extensions; the
  // host in English, its code pages left to the table.
  ScriptRegistryBegin(s);
  if (PlatRegKey key = PlatRegOpenKey(kSettingsKey, nullptr)) {
    PlatRegSetValue(key, "MemExt", kRegSz, "DBF:", sizeof "DBF:");
    PlatRegCloseKey(key);
  }
  if (PlatRegKey key = PlatRegOpenKey("Software\\Tabulor\\Host", nullptr)) {
    PlatRegSetValue(key, "Language", kRegSz, "English", sizeof "English");
    PlatRegCloseKey(key);
  }
  ScriptRegistryEnd();
  int report = 0;
  if (kind == "type" || kind == "memo-edit") {
    for (uint32_t n = 1; n < step.record; ++n) Press(s, "Down");
    for (int c = 0; c < column; ++c) Press(s, "Right");
    if (kind == "type") {
      Press(s, "Enter End");
      Type(s, step.text);
      Press(s, "Enter");
    } else {
      QueueEdit(s, step.text);
      Press(s, "F4");
    }
    report = Look(s);
  } else if (kind == "pack") {
    Press(s, "Ctrl+F2 Enter");
    report = Look(s);  // the meter reads no key queued after this
    Press(s, "Enter");
  } else {
    Press(s, "Shift+F9");
    Type(s, source);
    Press(s, "Enter");
    report = Look(s);
    if (kind == "import-refused") Press(s, "Enter");
  }
  const int after = Look(s);
  RunCommandLine(s, "/E " + table.filename().string());
  std::filesystem::remove(std::filesystem::path(folder) / "registry.reg");
  const ScriptScreen& box = Shot(s, report);
  if (!s.failed.empty()) failure = "the run failed: " + s.failed;
  else if (kind == "pack" && !Shows(box, "removed")) failure = "no pack report:\n" + ScreenText(box);
  else if (kind == "import" && !Shows(box, "1Help")) failure = "a box after the import:\n" + ScreenText(box);
  else if (kind == "import-refused" && !Shows(box, "do not fit")) failure = "no refusal box:\n" + ScreenText(box);
  else if (kind == "memo-edit" && (s.editorCalls.size() != 1 || s.editorCalls[0].answer != kEditorSaved))
    failure = "the memo was not saved";
  else if ((kind == "type" || kind == "memo-edit") && !Shows(box, "1Help")) failure = "a box after the edit:\n" + ScreenText(box);
  else if (!Shows(Shot(s, after), "1Help")) failure = "no browse screen afterwards:\n" + ScreenText(Shot(s, after));
  else return nullptr;
  return failure.c_str();
}

// The steps of an editor working beside another program.
const char* RunEditorStep(DbfTable& t, const Step& s) {
  if (s.kind == "read") return ReadRecordFresh(t, s.record) == kRecordOk ? nullptr : "the record cannot be read";
  if (s.kind == "add") BlankRecord(t);
  if (!SelectNamed(t, s.field)) return "no such field";
  if (SetFieldText(t, s.text.c_str()) != kStoreDone) return "the text was refused";
  if (s.kind == "add") return AppendRecordAndCount(t) == kRecordOk ? nullptr : "the record was not added";
  const int written = WriteRecord(t);
  if (s.kind == "write") return written == kRecordOk ? nullptr : "the write was refused";
  const bool refused = written == kRecordLocked || written == kRecordGone || written == kRecordConflict;
  return refused ? nullptr : "the write was not refused";
}

const char* Run(DbfTable& t, const Step& s) {
  if (s.kind == "read" || s.kind == "write" || s.kind == "refused" || s.kind == "add") return RunEditorStep(t, s);
  if (s.kind == "append") {
    for (t.currentField = t.firstField; t.currentField != nullptr; t.currentField = t.currentField->next)
      ClearField(t);
    t.recordBuffer[0] = ' ';
    return AppendRecord(t) == kRecordOk ? nullptr : "append failed";
  }
  if (ReadRecord(t, s.record) != kRecordOk) return "no such record";
  if (s.kind == "delete" || s.kind == "undelete") {
    t.recordBuffer[0] = s.kind == "delete" ? '*' : ' ';
    return WriteRecord(t) == kRecordOk ? nullptr : "write failed";
  }
  if (!SelectNamed(t, s.field)) return "no such field";
  if (s.kind == "memo") {
    const int code = StoreMemo(t, reinterpret_cast<const uint8_t*>(s.text.data()), static_cast<uint32_t>(s.text.size()));
    if (code != kMemoDone) return "memo store failed";
    return WriteRecord(t) == kRecordOk ? nullptr : "write failed";
  }
  const int code = SetFieldText(t, s.text.c_str());
  if (s.kind == "refuse") return code == kStoreRefused ? nullptr : "the text was not refused";
  if (code != kStoreDone) return "the text was refused";
  return WriteRecord(t) == kRecordOk ? nullptr : "write failed";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: interop-edit TABLE STEP...\n");
    return 1;
  }
  PlatHeap heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);
  DbfTable table;
  int result = 0;
  const int code = OpenTable(table, argv[1], 0);
  if (code != kOpenReadWrite) {
    std::fprintf(stderr, "interop-edit: %s: open code %d\n", argv[1], code);
    result = 1;
  } else {
    OpenMemo(table, argv[1], nullptr);
    for (int i = 2; i < argc && result == 0; ++i) {
      const std::string arg = argv[i];
      const std::string kind = arg.substr(0, arg.find(':'));
      const char* failure = nullptr;
      if (kind == "shell") {
        if (std::system(FromHex(arg.substr(arg.find(':') + 1)).c_str()) != 0) failure = "the other program failed";
      } else if (kind == "pack" || kind == "import" || kind == "import-refused" || kind == "type" ||
                 kind == "memo-edit") {
        // The command works on the file: the engine's copy is closed for it
        // and opened again afterwards.
        const Step step = Parse(arg);
        const int column = FieldIndex(table, step.field);
        CloseTable(table);
        failure = RunCommand(argv[1], kind, arg.find(':') == std::string::npos ? "" : arg.substr(arg.find(':') + 1),
                             step, column);
        if (failure == nullptr && OpenTable(table, argv[1], 0) != kOpenReadWrite) failure = "the table does not open again";
        if (failure == nullptr) OpenMemo(table, argv[1], nullptr);
      } else {
        failure = Run(table, Parse(arg));
      }
      if (failure != nullptr) {
        std::fprintf(stderr, "interop-edit: %s: %s\n", argv[i], failure);
        result = 1;
      }
    }
  }
  CloseTable(table);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  return result;
}
