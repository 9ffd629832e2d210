// The stored form of each field: what a table opened in each layout and
// version gives every kind of descriptor, the forms moving with a change of
// layout and of the version byte, and every field list the engine builds
// (an open table, a created one, its copied and added fields) carrying the
// forms of its own layout and version.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/field_forms.h"
#include "engine/field_values.h"
#include "engine/table_create.h"
#include "engine/table_layout.h"
#include "engine_test.h"

namespace {

using FieldForms = EngineTest;

// Every field of the list has the form its table's layout and version give.
void ExpectFormsCurrent(const DbfTable& t, const std::string& what) {
  int i = 0;
  for (const FieldDesc* f = t.firstField; f != nullptr; f = f->next, ++i)
    EXPECT_EQ(f->form, DecideFieldForm(t.layout, t.header.version, *f)) << what << ", field " << i;
}

std::vector<FieldForm> Forms(const DbfTable& t) {
  std::vector<FieldForm> forms;
  for (const FieldDesc* f = t.firstField; f != nullptr; f = f->next) forms.push_back(f->form);
  return forms;
}

TEST_F(FieldForms, EachDescriptorInEachLayoutAndVersion) {
  struct Case {
    FieldSpec field;
    FieldForm system;    // either version
    FieldForm standard;  // outside Visual FoxPro (0x03, 0xF5)
    FieldForm foxPro;    // standard, Visual FoxPro (0x30-0x32)
  } cases[] = {
      {{"C", 'C', 10}, kFormCountedText, kFormPaddedText, kFormPaddedText},
      {{"V", 'V', 10}, kFormVarText, kFormVarText, kFormVarText},
      {{"Q", 'Q', 6}, kFormVarText, kFormVarText, kFormVarText},
      {{"DUMMY", '#', 4}, kFormPlainText, kFormPlainText, kFormPlainText},
      {{"N8", 'N', 8}, kFormInt64, kFormNumberText, kFormNumberText},
      {{"N10", 'N', 10}, kFormNumberText, kFormNumberText, kFormNumberText},
      {{"N9", 'N', 9}, kFormNumberText, kFormNumberText, kFormNumberText},
      {{"F8", 'F', 8}, kFormNumberText, kFormNumberText, kFormNumberText},
      {{"I", 'I', 4}, kFormInt32, kFormInt32, kFormInt32},
      {{"Y", 'Y', 8}, kFormCurrency, kFormCurrency, kFormCurrency},
      {{"B8", 'B', 8}, kFormDoubleTime, kFormObjectDigits, kFormDouble},
      {{"B10", 'B', 10}, kFormDoubleTime, kFormObjectDigits, kFormDouble},
      {{"B4", 'B', 4}, kFormDoubleTime, kFormObjectU32, kFormDouble},
      {{"D", 'D', 8}, kFormDate, kFormDate, kFormDate},
      {{"T8", 'T', 8}, kFormJulianTime, kFormJulianTime, kFormJulianTime},
      {{"T14", 'T', 14}, kFormDigitsTime, kFormDigitsTime, kFormDigitsTime},
      {{"T9", 'T', 9}, kFormDigitsTime, kFormDigitsTime, kFormDigitsTime},
      {{"L", 'L', 1}, kFormLogical, kFormLogical, kFormLogical},
      {{"M10", 'M', 10}, kFormMemoBinary, kFormMemoDigits, kFormMemoDigits},
      {{"M4", 'M', 4}, kFormMemoBinary, kFormMemoU32, kFormMemoU32},
      {{"M8", 'M', 8}, kFormMemoBinary, kFormMemoDigits, kFormMemoDigits},
      {{"G10", 'G', 10}, kFormBlob, kFormObjectDigits, kFormObjectDigits},
      {{"G4", 'G', 4}, kFormBlob, kFormObjectU32, kFormObjectU32},
      {{"P10", 'P', 10}, kFormBlankBlob, kFormObjectDigits, kFormObjectDigits},
      {{"W", 'W', 8}, kFormUnknown, kFormUnknown, kFormUnknown},
      {{"LOWER", 'c', 8}, kFormUnknown, kFormUnknown, kFormUnknown},
      {NullFlagsSpec(1), kFormNullFlags, kFormNullFlags, kFormNullFlags},
  };
  struct Opening { bool standard; uint8_t version; FieldForm Case::*expected; } openings[] = {
      {false, 0x03, &Case::system},   {false, 0x30, &Case::system},   {true, 0x03, &Case::standard},
      {true, 0xF5, &Case::standard},  {true, 0x30, &Case::foxPro},    {true, 0x32, &Case::foxPro},
  };
  for (const Opening& o : openings) {
    TableSpec spec;
    spec.version = o.version;
    spec.standard = o.standard;
    for (const Case& c : cases) spec.fields.push_back(c.field);
    DbfTable t;
    const std::string path = Put("forms.dbf", TableBytes(spec));
    ASSERT_FALSE(OpenFailed(OpenTableAs(t, path.c_str(), 1, o.standard ? kLayoutForceStandard : kLayoutForceSystem)));
    const FieldDesc* f = t.firstField;
    for (const Case& c : cases) {
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->form, c.*o.expected) << c.field.type << c.field.length << (o.standard ? " standard " : " system ")
                                        << std::hex << int{o.version};
      f = f->next;
    }
    CloseTable(t);
  }
}

TEST_F(FieldForms, ReadingTheTableInTheOtherLayoutChangesItsForms) {
  // Both readings fit these descriptors: lengths below 256, no decimals.
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"NAME", 'C', 10}, {"SERIAL", 'N', 8}, {"NOTE", 'M', 10}, {"SEEN", 'B', 8}, {"WHEN", 'T', 8}};
  DbfTable& t = OpenSpec(spec);
  const std::vector<FieldForm> system = {kFormCountedText, kFormInt64, kFormMemoBinary, kFormDoubleTime,
                                         kFormJulianTime};
  const std::vector<FieldForm> standard = {kFormPaddedText, kFormNumberText, kFormMemoDigits, kFormObjectDigits,
                                           kFormJulianTime};
  EXPECT_EQ(Forms(t), system);
  ASSERT_EQ(RelayTable(t, kLayoutForceStandard), 0);
  EXPECT_EQ(Forms(t), standard);
  ASSERT_EQ(RelayTable(t, kLayoutForceSystem), 0);
  EXPECT_EQ(Forms(t), system);

  // A reading that does not fit changes nothing, the forms included.
  TableSpec only;
  only.version = 0x03;
  only.standard = true;
  only.fields = {{"PRICE", 'N', 10, 2}, {"NAME", 'C', 6}};
  DbfTable u;
  ASSERT_FALSE(OpenFailed(OpenTable(u, Put("only.dbf", TableBytes(only)).c_str(), 1)));
  ASSERT_EQ(u.layout, kLayoutStandard);
  EXPECT_EQ(RelayTable(u, kLayoutForceSystem), kOpenBadTable);
  EXPECT_EQ(Forms(u), (std::vector<FieldForm>{kFormNumberText, kFormPaddedText}));
  CloseTable(u);
}

TEST_F(FieldForms, AChangedVersionByteMovesTheFormsDecidedAgain) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.fields = {{"NAME", 'C', 6}, {"RATE", 'B', 8}};
  double half = 0.5;
  Bytes bits(8);
  std::memcpy(bits.data(), &half, 8);
  Bytes record = RecordBytes().Text("x", 6);
  record.insert(record.end(), bits.begin(), bits.end());
  spec.records = {record};
  DbfTable t;
  ASSERT_FALSE(OpenFailed(OpenTableAs(t, Put("rate.dbf", TableBytes(spec)).c_str(), 0, kLayoutForceStandard)));
  t.currentField = FieldAt(t, 1);
  EXPECT_EQ(t.currentField->form, kFormObjectDigits);
  // A Visual FoxPro version byte, as the header editor stores it.
  t.header.version = 0x30;
  ClassifyFields(t);
  EXPECT_EQ(t.currentField->form, kFormDouble);
  char text[kFieldTextSize];
  FieldText(t, text, false);
  EXPECT_STREQ(text, "0.5");
  CloseTable(t);
}

FieldDesc Desc(const char* name, uint8_t type, uint16_t length, uint8_t flags = 0) {
  FieldDesc f;
  std::strncpy(f.name, name, 10);
  f.type = type;
  f.length = length;
  f.fieldFlags = flags;
  return f;
}

TEST_F(FieldForms, EveryFieldListTheEngineBuildsCarriesItsForms) {
  // Copied and added fields have the forms of the table as it stands.
  DbfTable made;
  for (const FieldDesc& f : {Desc("NAME", 'C', 12), Desc("SEEN", 'B', 8), Desc("NOTE", 'M', 10),
                             Desc("SERIAL", 'N', 8, kFieldNullable)})
    ASSERT_TRUE(AddFieldCopy(made, f, nullptr));
  ASSERT_EQ(AddNullFlagsField(made), 1);
  ExpectFormsCurrent(made, "copied into a system table");
  EXPECT_EQ(FieldAt(made, 4)->form, kFormNullFlags);

  // Fields changed after the copy, as a conversion to the standard layout
  // changes them, take their forms in the new table's layout and version.
  FieldAt(made, 0)->length = 10;
  FieldAt(made, 1)->type = 'T';
  made.layout = kLayoutStandard;
  ASSERT_EQ(CreateTable(made, Path("made.dbf").c_str(), 0x30, nullptr), kCreateDone);
  ExpectFormsCurrent(made, "created");
  const std::vector<FieldForm> created = {kFormPaddedText, kFormJulianTime, kFormMemoDigits, kFormNumberText,
                                          kFormNullFlags};
  EXPECT_EQ(Forms(made), created);
  CloseTable(made);

  // The created table reads back with the same forms.
  DbfTable back;
  ASSERT_FALSE(OpenFailed(OpenTableAs(back, Path("made.dbf").c_str(), 1, kLayoutForceStandard)));
  EXPECT_EQ(Forms(back), created);

  // A copy made from a model (as the pack makes one) takes the model's layout.
  DbfTable copy;
  for (const FieldDesc* f = back.firstField; f != nullptr; f = f->next) ASSERT_TRUE(AddFieldCopy(copy, *f, nullptr));
  ExpectFormsCurrent(copy, "copied before the layout is known");
  EXPECT_EQ(FieldAt(copy, 0)->form, kFormCountedText);
  ASSERT_EQ(CreateTable(copy, Path("copy.dbf").c_str(), back.header.version, &back), kCreateDone);
  EXPECT_EQ(Forms(copy), created);
  CloseTable(copy);
  CloseTable(back);
}

}  // namespace
