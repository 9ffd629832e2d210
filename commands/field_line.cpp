// Edit lines of fields, both ways.
#include "commands/field_line.h"

#include <cstdio>
#include <cstring>

#include "engine/autoincrement.h"
#include "engine/date_fields.h"
#include "screen/code_tables.h"

namespace {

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
  const bool null = IsFieldNull(t);
  if (IsDateField(t)) {
    char shown[kMaskTextSize];
    if (null) FormatDateTime(shown, DateTimeParts{}, CompiledMaskOf(form));
    else DateFieldLine(t, CompiledMaskOf(form), shown);
    std::snprintf(line->text, sizeof line->text, "%s", shown);
    line->mask = TemplateOf(form);
    line->width = static_cast<uint16_t>(std::strlen(line->mask) + 1);
    line->editable = true;
    return;
  }
  char text[kFieldTextSize];
  const bool tooLong = !null && FieldText(t, text, false) >= kEditTextSize;
  if (!null) FieldEditText(t, line->text);
  if ((b.flags & TableCodePage) && IsTextField(t)) ToDisplay(b, line->text, nullptr);
  // Fields of unknown types and autoincrement counters are the table's own.
  line->editable = HasTextValue(form) && !IsMemoForm(form) && !tooLong && IsFieldWritable(t, *t.currentField);
}

int PutFieldLine(Browser& b, const FieldLine& shown, const char* typed, int* reason) {
  *reason = kStoreDone;
  if (!shown.editable || std::strcmp(shown.text, typed) == 0) return kLineUnchanged;
  DbfTable& t = b.table;
  if (IsDateField(t)) {
    if (StoreDateFieldLine(t, typed, CompiledMaskOf(t.currentField->form)) != kDateLineInvalid) return kLineStored;
    *reason = kStoreBadDateTime;
    return kLineRefused;
  }
  char text[kEditTextSize];
  std::snprintf(text, sizeof text, "%s", typed);
  if ((b.flags & TableCodePage) && IsTextField(t)) FromDisplay(b, text, nullptr);
  *reason = SetFieldText(t, text);
  return *reason == kStoreDone ? kLineStored : kLineRefused;
}

int ReadStoredRecord(Browser& b, uint32_t n) { return ReadRecordFresh(b.table, n); }
