// Edit lines of fields, both ways.
#include "commands/field_line.h"

#include <cstdio>
#include <cstring>

#include "engine/autoincrement.h"
#include "engine/date_fields.h"
#include "screen/code_tables.h"
#include "screen/typed_text.h"

namespace {

bool Converted(const Browser& b, const DbfTable& t) { return (b.flags & TableCodePage) && IsTextField(t); }

// True when the field gives back text as it was stored (blanks at its end
// aside, which the field may trim).
bool HoldsWhole(const DbfTable& t, const char* text) {
  char back[kEditTextSize];
  FieldEditText(t, back);
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') --length;
  return std::strlen(back) >= length && std::memcmp(back, text, length) == 0;
}

// The compiled mask and the edit template of a D or T field.
const uint8_t* CompiledMaskOf(FieldForm form) { return compiledMasks[form == kFormDate ? kMaskDate : kMaskDateTime]; }
const char* TemplateOf(FieldForm form) { return form == kFormDate ? dateEditTemplate : dateTimeEditTemplate; }

}  // namespace

void TakeFieldLine(const Browser& b, FieldLine* line) {
  line->text[0] = '\0';
  line->mask = nullptr;
  line->editable = false;
  line->width = 0;
  const DbfTable& t = b.table;
  if (!t.currentField) return;
  const FieldForm form = t.currentField->form;
  // An edit line keeps its cursor after the text: one cell more shows it whole.
  line->width = static_cast<uint16_t>(FieldDisplayWidth(t) + 1);
  if (IsDateField(t)) {
    char shown[kMaskTextSize];
    DateFieldLine(t, CompiledMaskOf(form), shown);
    std::snprintf(line->text, sizeof line->text, "%s", shown);
    line->mask = TemplateOf(form);
    line->width = static_cast<uint16_t>(std::strlen(line->mask) + 1);
    line->editable = true;
    return;
  }
  char text[kFieldTextSize];
  const bool tooLong = FieldText(t, text, false) >= kEditTextSize;
  FieldEditText(t, line->stored);
  std::memcpy(line->text, line->stored, sizeof line->text);
  if (Converted(b, t)) ToDisplay(b, line->text);
  // Fields of unknown types and autoincrement counters are the table's own.
  line->editable = HasTextValue(form) && !tooLong && IsFieldWritable(t, *t.currentField);
}

int PutFieldLine(Browser& b, FieldLine& shown, const char* typed) {
  shown.lacking[0] = 0;
  if (!shown.editable || std::strcmp(shown.text, typed) == 0) return kLineUnchanged;
  DbfTable& t = b.table;
  if (IsDateField(t))
    return StoreDateFieldLine(t, typed, CompiledMaskOf(t.currentField->form)) == kDateLineInvalid ? kLineRefused
                                                                                                  : kLineStored;
  char text[kEditTextSize];
  if (!Converted(b, t)) {
    std::snprintf(text, sizeof text, "%s", typed);
  } else {
    const TypedText taken = TakeTypedText(b, shown.stored, typed, text, sizeof text);
    if (taken.code == kTypedLacking) {
      std::memcpy(shown.lacking, taken.lacking, sizeof shown.lacking);
      return kLineLacking;
    }
    if (taken.code != kTypedDone) return kLineTooLong;
  }
  if (SetFieldText(t, text) == kStoreRefused) return kLineNumberRefused;
  // A UTF-8 text cut to the field would end inside a character, or lose
  // what the user typed: it is not stored at all.
  if (Utf8View(b) && !HoldsWhole(t, text)) {
    t.bufferedRecord = 0;  // the buffer holds the cut text: read the record again
    return kLineTooLong;
  }
  return kLineStored;
}

int ReadStoredRecord(Browser& b, uint32_t n) { return ReadRecordFresh(b.table, n); }
