// View templates as a user meets them, through the scripted host and the
// built module: natively and, as the same program, against Tabulor.dll under
// wine. One fixed template image is both what a save writes and what a load
// shows, so a template made on one platform opens on the other byte for
// byte. Saving (Shift+F6, Shift+F10, at close with "AutoSave"), the default
// view (Alt+F6), deleting (Ctrl+F6), a failed save, a template from a wider
// console, and where the file lies for a bare name and for a full path.
//
// On Windows the templates lie beside the module, a folder every scenario
// program shares: each test names its table uniquely and removes its files.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#if defined(_WIN32)
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "platform/platform.h"
#include "file_bytes.h"
#include "screen_read.h"
#include "screen_test.h"

namespace fs = std::filesystem;

namespace {

// ------------------------------------------------------- template image ---

std::string Le(uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

std::string Rec(int tag, const std::string& data) { return Le(tag, 2) + Le(data.size(), 2) + data; }
std::string Word(int tag, int64_t value) { return Rec(tag, Le(static_cast<uint64_t>(value), 8)); }

// A 42-byte column record: two 4-byte link slots (zero), width, field,
// text offset, editor page and item, the 26-byte title.
std::string Column(int tag, int width, int field, int offset, const std::string& title) {
  std::string title26 = title;
  title26.resize(26, '\0');
  return Rec(tag, std::string(8, '\0') + Le(width, 2) + Le(field, 2) + Le(offset, 2) + std::string(2, '\0') + title26);
}

std::string Mask(int tag, const std::string& compiled) {
  std::string slot = compiled;
  slot.resize(32, '\0');
  return Rec(tag, slot);
}

// The view of PeopleTable after "Ctrl+Right Right Shift+Del Down Down" on a
// first run with the default settings: QTY and NAME shown, WHEN hidden, the
// cursor on NAME (position 1) in grid row 2, top record 1.
std::string FixedImage(uint32_t topRecord = 1, uint32_t flags = 0x79) {
  const std::string date = "\x01\x02/\x01\x12/\x01\x24";                         // dd/mm/yyyy
  const std::string dateTime = date + "-\x01\x32:\x01\x42:\x01\x52";            // -hh:mi:se
  std::string search(782, '\0');
  search[12] = '?';  // maskChars
  search[13] = '%';
  return Word(0, 3) + Rec(1, "") +
         Column(2, 6, 1, 0, "QTY") + Column(2, 11, 0, 0, "NAME") +  // shown, head first
         Column(3, 9, 2, 0, "WHEN") +                               // hidden
         Word(4, 1) + Word(5, topRecord) + Word(6, 2) +             // position, top record, cursor row
         Rec(7, search) + Rec(8, std::string(1034, '\0')) +
         Word(9, flags) +  // 0x79: TableCodePage and the four export defaults
         Mask(10, date) + Mask(11, dateTime) + Mask(12, date) + Mask(13, dateTime) + Mask(14, date) +
         Mask(15, dateTime) + Word(16, 0) + Rec(9999, "");
}

// --------------------------------------------------------------- fixture ---

class Templates : public ScreenTest {
 protected:
  void TearDown() override {
    for (const fs::path& p : made_) {
      std::error_code ignored;
      fs::remove_all(p, ignored);
    }
    ScreenTest::TearDown();
  }

  // Where the plug-in keeps the template of a table of the folder: by the
  // table's full, resolved path; on Windows that is beside the table, on
  // POSIX the whole path folded into one hidden name of the data folder.
  fs::path TemplateOf(const std::string& table) {
    fs::path full = fs::canonical(folder / table).replace_extension(".tpl");
#if defined(_WIN32)
    fs::path p = full;
#else
    std::string folded;
    for (char c : full.string()) folded += c == '/' ? std::string("%2F") : c == '%' ? std::string("%25") : std::string(1, c);
    fs::path p = folder / "data" / "tabulor" / "templates" / ("." + folded);
#endif
    made_.push_back(p);
    return p;
  }

  void UseAutoSave() {
    ScriptRegistryBegin(s);
    PlatRegKey key = PlatRegOpenKey("Software\\Far\\Plugins\\Tabulor", nullptr);
    ASSERT_NE(key, nullptr);
    const uint32_t on = 1;
    PlatRegSetValue(key, "AutoSave", kRegDword, &on, sizeof on);
    PlatRegCloseKey(key);
    ScriptRegistryEnd();
  }

  std::vector<fs::path> made_;
};

const char kArrange[] = "Ctrl+Right Right Shift+Del Down Down";
const char kSaved[] = "The view template has been saved";
const char kCannot[] = "Cannot write the view template";

TEST_F(Templates, SaveWritesTheFixedImage) {
  const std::string table = Put("tplsave.dbf", PeopleTable(30));
  const fs::path file = TemplateOf(table);
  Press(s, kArrange);
  Press(s, "Shift+F6");
  const int box = Look(s);
  Press(s, "Esc Esc");
  Run("/E " + table);
  EXPECT_TRUE(HasText(Shot(s, box), kSaved)) << ScreenText(Shot(s, box));
  EXPECT_EQ(FileBytes(file), FixedImage());
}

TEST_F(Templates, FixedImageOpensAsSaved) {
  const std::string table = Put("tplload.dbf", PeopleTable(30));
  const fs::path file = TemplateOf(table);
  fs::create_directories(file.parent_path());
  WriteFileBytes(file, FixedImage());
  const int start = Look(s);
  Run("/E " + table);
  const ScriptScreen& a = Shot(s, start);
  EXPECT_EQ(HeaderLine(a), "*│ QTY │ NAME     │") << ScreenText(a);
  EXPECT_EQ(FieldOf(a), 1) << "NAME is current";
  EXPECT_EQ(CursorRowOf(a), 2);
  EXPECT_EQ(CursorRecordOf(a), 3);
  EXPECT_EQ(FileBytes(file), FixedImage()) << "a run that only looks leaves the template as it was";
}

// One template per table file: a view saved under the bare name opens by
// the full path, by a path through ".." and (on POSIX) through a link; a
// table of the same name in another folder, with other fields, keeps its own
// file, and opening it never removes the first table's.
TEST_F(Templates, EveryPathOfATableFindsItsOneTemplate) {
  const std::string table = Put("tplone.dbf", PeopleTable(30));
  const fs::path file = TemplateOf(table);
  fs::create_directories(folder / "sub");
  TableSpec other;
  other.fields = {{"CODE", 'N', 4}};
  other.records = {RecordBytes().Text("   1", 4)};
  Put("sub/tplone.dbf", other);
  const fs::path otherFile = TemplateOf("sub/tplone.dbf");
  Press(s, kArrange);
  Press(s, "Shift+F6 Esc Esc");
  Run(table);
  ASSERT_EQ(FileBytes(file), FixedImage());
  Start();
  Press(s, "Shift+F6 Esc Esc");
  Run("sub/tplone.dbf");
  EXPECT_TRUE(fs::exists(otherFile)) << otherFile;
  EXPECT_EQ(FileBytes(file), FixedImage()) << "the other folder's table of the name left it alone";
  std::vector<std::string> spellings = {Path(table), (folder / "sub" / ".." / table).string()};
#ifndef _WIN32
  fs::create_symlink(folder / table, folder / "tpllink.dbf");
  spellings.push_back("tpllink.dbf");
#endif
  for (const std::string& spelling : spellings) {
    Start();
    const int shown = Look(s);
    Run(spelling);
    EXPECT_EQ(HeaderLine(Shot(s, shown)), "*│ QTY │ NAME     │") << spelling << "\n" << ScreenText(Shot(s, shown));
  }
  EXPECT_EQ(FileBytes(file), FixedImage());
#if defined(_WIN32)
  EXPECT_TRUE(GetFileAttributesA(file.string().c_str()) & FILE_ATTRIBUTE_HIDDEN) << file;
#endif
}

// The keys: Alt+F6 gives the default view and keeps the file, Ctrl+F6 gives
// it and removes the file; Shift+F10 saves without a box and closes; with
// "AutoSave" leaving by Esc saves.
TEST_F(Templates, DefaultViewDeleteAndSaveAtClose) {
  const std::string table = Put("tplkeys.dbf", PeopleTable(30));
  const fs::path file = TemplateOf(table);
  Press(s, "Shift+F6 Esc");  // a first template, replaced at close
  Press(s, kArrange);
  Press(s, "Shift+F10");
  const int closed = Look(s);
  Run("/E " + table);
  EXPECT_FALSE(HasText(Shot(s, closed), kSaved)) << "no box at close";
  EXPECT_FALSE(HasText(Shot(s, closed), "1Help")) << "the dialog closed";
  EXPECT_EQ(FileBytes(file), FixedImage());

  const int loaded = Look(s);
  Press(s, "Alt+F6");
  const int reset = Look(s);
  Run("/E " + table);
  EXPECT_EQ(HeaderLine(Shot(s, loaded)), "*│ QTY │ NAME     │");
  EXPECT_EQ(HeaderLine(Shot(s, reset)), "*│ NAME     │ QTY │ WHEN   │") << ScreenText(Shot(s, reset));
  EXPECT_EQ(CursorRowOf(Shot(s, reset)), 0);
  EXPECT_EQ(FileBytes(file), FixedImage()) << "Alt+F6 keeps the template";

  Press(s, "Ctrl+F6");
  const int deleted = Look(s);
  Run("/E " + table);
  EXPECT_EQ(HeaderLine(Shot(s, deleted)), "*│ NAME     │ QTY │ WHEN   │");
  EXPECT_FALSE(fs::exists(file));

  UseAutoSave();
  Press(s, kArrange);
  Press(s, "Esc");
  Run("/E " + table);
  EXPECT_EQ(FileBytes(file), FixedImage(1, 0x8079)) << "saved when the run ended, the AutoSave bit with the flags";
}

// A save that cannot replace the file (a folder stands under its name) says
// so, interactively and at close, and never confirms.
TEST_F(Templates, FailedSaveSaysSo) {
  const std::string table = Put("tplfail.dbf", PeopleTable(3));
  const fs::path file = TemplateOf(table);
  fs::create_directories(file);
  Press(s, "Shift+F6");
  const int interactive = Look(s);
  Press(s, "Esc Shift+F10");
  const int atClose = Look(s);
  Run(table);
  EXPECT_TRUE(HasText(Shot(s, interactive), kCannot)) << ScreenText(Shot(s, interactive));
  EXPECT_TRUE(HasText(Shot(s, atClose), kCannot)) << ScreenText(Shot(s, atClose));
  EXPECT_FALSE(HasText(Shot(s, interactive), kSaved));
  EXPECT_FALSE(HasText(Shot(s, atClose), kSaved));
  EXPECT_TRUE(fs::is_directory(file));
}

// The table lost records since the save: the window opens at record 1.
TEST_F(Templates, TopRecordBeyondTheTableOpensAtTheFirstRecord) {
  const std::string table = Put("tplshrunk.dbf", PeopleTable(30));
  const fs::path file = TemplateOf(table);
  fs::create_directories(file.parent_path());
  WriteFileBytes(file, FixedImage(40));
  const int start = Look(s);
  Run(table);
  EXPECT_EQ(HeaderLine(Shot(s, start)), "*│ QTY │ NAME     │");
  EXPECT_EQ(CursorRecordOf(Shot(s, start)), 3) << "record 1 on top, the cursor in row 2";
}

// Twelve columns of 21 cells: at 200 × 60 the window is scrolled to the end
// and a column is widened; the same template opens at 80 × 25 with every
// column, the widths as saved, and the current column inside the screen.
TEST_F(Templates, SavedWideAndScrolledOpensOnASmallConsole) {
  TableSpec spec;
  spec.version = 0x03;
  for (int i = 1; i <= 12; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "F%d", i);
    spec.fields.push_back({name, 'C', 20});
  }
  for (int r = 1; r <= 70; ++r) {
    RecordBytes record;
    for (int i = 1; i <= 12; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "r%df%d", r, i);
      record.CText(text, 20);
    }
    spec.records.push_back(record);
  }
  const std::string table = Put("tplwide.dbf", spec);
  const fs::path file = TemplateOf(table);
  Start(200, 60);
  Press(s, "End Left Shift+Right PgDn");
  const int wide = Look(s);
  Press(s, "Shift+F6 Esc Esc");
  Run(table);
  const ScriptScreen w = Shot(s, wide);  // a copy: Start makes a new script
  EXPECT_EQ(FieldOf(w), 11) << ScreenText(w);
  EXPECT_EQ(HeaderLine(w).find("│ F1 "), std::string::npos) << "scrolled right";
  ASSERT_TRUE(fs::exists(file));

  Start(80, 25);
  const int small = Look(s);
  Press(s, "End");
  const int end = Look(s);
  Run(table);
  const ScriptScreen& a = Shot(s, small);
  EXPECT_EQ(HeaderLine(a).rfind("*│ F1 ", 0), 0u) << ScreenText(a);
  EXPECT_EQ(FieldOf(a), 4) << "the last column that fits whole: 2 + 4 × 19 cells";
  EXPECT_GE(CursorRowOf(a), 0);
  EXPECT_LE(CursorRowOf(a), 21);
  EXPECT_GE(CurrentCellX(a), 0);
  const ScriptScreen& e = Shot(s, end);
  EXPECT_EQ(FieldOf(e), 12) << "every column is there";
  const std::string header = HeaderLine(w);
  const size_t f11 = header.find("│ F11");
  ASSERT_NE(f11, std::string::npos) << ScreenText(w);
  const std::string widened = header.substr(f11, header.find("│", f11 + 1) - f11);
  EXPECT_NE(HeaderLine(e).find(widened + "│"), std::string::npos) << "F11 as wide as saved\n" << ScreenText(e);
  EXPECT_NE(HeaderLine(e).find("│ F10              │"), std::string::npos) << "the others as they were";
}

}  // namespace
