// Text in the table's own code page through the editors, on a screen whose
// OEM page (437) lacks most of its letters: a line edited in one place keeps
// the bytes of every character the screen showed as '?', in place, in the
// record editor, in a replacement and in a column title; a typed character
// the table's page lacks is refused with its name, never stored as '?'; a
// UTF-8 table's line that no longer fits its field is refused.
#include <fstream>
#include <string>

#include "screen_read.h"
#include "screen_test.h"

namespace {

constexpr uint16_t kWidth = 24;
constexpr size_t kFirstField = 32 + 32 + 1 + 1;  // header, one descriptor, terminator, deletion flag

// A standard table of one C field holding text in the page that mark or the
// .cpg beside it names.
struct PageCase {
  const char* name;
  uint8_t mark;
  const char* cpg;       // text of t.cpg, or null
  std::string text;      // the field's bytes in that page
};

// "Иванов Иван" in CP866; "«Ґ» №‰" in CP1251; "€ café ‰" in CP1252; "Ёлка ü"
// in UTF-8: each holds characters that OEM 437 lacks.
const PageCase kPages[] = {
    {"866", 0x65, nullptr, "\x88\xA2\xA0\xAD\xAE\xA2 \x88\xA2\xA0\xAD"},
    {"1251", 0xC9, nullptr, "\xAB\xA5\xBB \xB9\x89"},
    {"1252", 0x03, nullptr, "\x80 caf\xE9 \x89"},
    {"UTF-8", 0x00, "UTF-8", "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 \xC3\xBC"},
};

TableSpec OneText(const PageCase& c, const std::string& text) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.codePageMark = c.mark;
  spec.fields = {{"WORD", 'C', kWidth}};
  spec.records = {RecordBytes().Text(text, kWidth)};
  return spec;
}

class CodePageEditing : public ScreenTest {
 protected:
  void PutTable(const PageCase& c, const std::string& text) {
    Put("t.dbf", OneText(c, text));
    if (c.cpg) std::ofstream(Path("t.cpg")) << c.cpg;
  }
  // The field's bytes in the file, blanks at the end cut.
  std::string Stored() const {
    std::string field = ReadFolderFile(s, "t.dbf").substr(kFirstField, kWidth);
    return field.erase(field.find_last_not_of(' ') + 1);
  }
};

TEST_F(CodePageEditing, AnEditAtTheEndChangesOnlyTheTypedByte) {
  struct Editor {
    const char* name;
    const char* keys;  // before the typed x
    const char* done;
  } editors[] = {{"in place", "Enter End", "Enter"}, {"record editor", "F4 End", "Enter"}};
  for (const PageCase& c : kPages)
    for (const Editor& e : editors) {
      SCOPED_TRACE(std::string(c.name) + ", " + e.name);
      Start();
      PutTable(c, c.text);
      Press(s, e.keys);
      Type(s, "x");
      Press(s, e.done);
      const int shot = Look(s);
      Run("/E t.dbf");
      EXPECT_EQ(Stored(), c.text + "x");
      EXPECT_TRUE(HasText(Shot(s, shot), std::string("std ") + c.name)) << TitleLine(Shot(s, shot));
    }
}

TEST_F(CodePageEditing, EditsInTwoPlacesKeepWhatLiesBetween) {
  // "€a€b€" in 1252: a and b become A and B in one edit of the line.
  const PageCase c = kPages[2];
  PutTable(c, "\x80" "a\x80" "b\x80");
  Press(s, "Enter Home Right Del");
  Type(s, "A");
  Press(s, "Right Del");
  Type(s, "B");
  Press(s, "Enter");
  Run("/E t.dbf");
  EXPECT_EQ(Stored(), "\x80" "A\x80" "B\x80");
}

TEST_F(CodePageEditing, AColumnTitleEditedAtItsEndKeepsItsLetters) {
  // The field is named "ЦЕНА" in CP866; shown as stored (F8) in OEM 437 its
  // bytes read "ûàìÇ".
  TableSpec spec = OneText(kPages[0], kPages[0].text);
  spec.fields[0].name = "\x96\x85\x8D\x80";
  Put("t.dbf", spec);
  Press(s, "Shift+Enter End");
  Type(s, "x");
  Press(s, "Enter F8");
  const int shot = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, shot), "ûàìÇx")) << HeaderLine(Shot(s, shot));
}

TEST_F(CodePageEditing, AReplacementKeepsTheRestOfTheField) {
  for (const PageCase& c : kPages) {
    SCOPED_TRACE(c.name);
    Start();
    PutTable(c, c.text + " x");
    Press(s, "Ctrl+F7");
    Type(s, "x");
    Press(s, "Tab");
    Type(s, "yz");
    Press(s, "Enter");  // replace in all records, unconfirmed
    Press(s, "Enter");  // the count report
    Run("/E t.dbf");
    EXPECT_EQ(Stored(), c.text + " yz");
  }
}

TEST_F(CodePageEditing, ATypedCharacterThePageLacksIsNamedAndNothingStored) {
  // The box line of OEM 437 has no place in CP1252; é has one.
  const PageCase c = kPages[2];
  PutTable(c, c.text);
  Press(s, "Enter End");
  Type(s, "│é");
  Press(s, "Enter");
  const int refusal = Look(s);
  Press(s, "Enter");
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, refusal), "The table's code page 1252 has no character for: │"))
      << ScreenText(Shot(s, refusal));
  EXPECT_EQ(Stored(), c.text);
}

TEST_F(CodePageEditing, ATypedCharacterTheScreenLacksIsToldOnce) {
  // € has no place in OEM 437: the host says so the first time, then goes on.
  const PageCase c = kPages[2];
  PutTable(c, c.text);
  Press(s, "Enter End");
  Type(s, "€");
  const int told = Look(s);
  Press(s, "Enter");
  Type(s, "€x");
  const int after = Look(s);
  Press(s, "Enter");
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, told), "The screen's code page 437 has no character U+20AC")) << ScreenText(Shot(s, told));
  EXPECT_FALSE(HasText(Shot(s, after), "has no character")) << "told once";
  EXPECT_EQ(Stored(), c.text + "x");
}

TEST_F(CodePageEditing, AUtf8TextThatNoLongerFitsIsRefused) {
  // 22 of the field's 24 bytes are used; each é typed takes two more.
  const PageCase c = kPages[3];
  const std::string text = "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 0123456789abc";
  struct Case {
    const char* typed;
    std::string stored;
    bool refused;
  } cases[] = {{"é", text + "\xC3\xA9", false}, {"éé", text, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    Start();
    PutTable(c, text);
    Press(s, "Enter End");
    Type(s, k.typed);
    Press(s, "Enter");
    const int after = Look(s);
    Press(s, "Enter");
    Run("/E t.dbf");
    EXPECT_EQ(HasText(Shot(s, after), "takes more bytes than the field holds"), k.refused) << ScreenText(Shot(s, after));
    EXPECT_EQ(Stored(), k.stored);
  }
}

}  // namespace
