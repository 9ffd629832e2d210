// The form decision: one switch over the type letter, the layout and the
// length where they matter.
#include "engine/field_forms.h"

#include "engine/dbf_table.h"
#include "engine/table_layout.h"

FieldForm DecideFieldForm(uint8_t layout, uint8_t version, const FieldDesc& field) {
  const bool standard = layout == kLayoutStandard;
  // The standard layout's block numbers: a u32 in four bytes, else digits.
  const bool fourBytes = field.length == 4;
  switch (field.type) {
    case 'C': return standard ? kFormPaddedText : kFormCountedText;
    case 'V': case 'Q': return kFormVarText;
    case '#': return kFormPlainText;
    case 'N': return !standard && field.length == 8 ? kFormInt64 : kFormNumberText;
    case 'F': return kFormNumberText;
    case 'I': return kFormInt32;
    case 'Y': return kFormCurrency;
    case 'B':
      if (!standard) return kFormDoubleTime;
      if (IsVisualFoxPro(version)) return kFormDouble;
      return fourBytes ? kFormObjectU32 : kFormObjectDigits;
    case 'D': return kFormDate;
    case 'T': return field.length == 8 ? kFormJulianTime : kFormDigitsTime;
    case 'L': return kFormLogical;
    case 'M':
      if (!standard) return kFormMemoBinary;
      return fourBytes ? kFormMemoU32 : kFormMemoDigits;
    case 'G':
    case 'P':
      if (standard) return fourBytes ? kFormObjectU32 : kFormObjectDigits;
      return field.type == 'G' ? kFormBlob : kFormBlankBlob;
    case '0': return kFormNullFlags;
    default: return kFormUnknown;
  }
}

void ClassifyFields(DbfTable& table) {
  for (FieldDesc* f = table.firstField; f != nullptr; f = f->next)
    f->form = DecideFieldForm(table.layout, table.header.version, *f);
}
