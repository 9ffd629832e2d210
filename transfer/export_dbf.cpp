// The DBF writer: a new table with one field per shown column (the null-flags
// field left out), named by the column titles, and the records of the walk
// copied field by field with their null and length bits, the text of C, V
// and Q fields converted as the dialog chose. Memo, general and picture
// fields are copied as stored (references into the source's memo file).
//
// Invariants (the export tests cite them):
//  D1. The new table is created at the rewrite's temporary name beside the
//      target and replaces the target only when its records, its header with
//      the final record count and the flush all succeeded (R1-R5); on any
//      failure, and after a failed walk, the target is as it was and the
//      temporary file is gone.
//  D2. Esc keeps the records copied so far: the table is completed with its
//      count and replaces the target.
//  D3. Field names are unique (letter case aside), never empty and at most
//      10 characters: an empty title takes the field's own name, a repeated
//      one a number at its end; "_NullFlags" is never taken by a column.
//  D4. Each copied value keeps its null state and length bit at the bit
//      positions of the new table, which has its own _NullFlags field when
//      any field needs one.
//  D5. A header or record that would pass 65,535 bytes is refused (error 3)
//      before anything is written.
#include <cstdio>
#include <cstring>

#include "commands/messages.h"
#include "commands/report_error.h"
#include "engine/buffered_writer.h"
#include "engine/field_values.h"
#include "engine/file_rewrite.h"
#include "engine/number_text.h"
#include "engine/table_create.h"
#include "transfer/export.h"
#include "transfer/export_output.h"
#include "transfer/export_walk.h"

namespace {

constexpr size_t kNameMax = 10;

bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const char ca = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
    const char cb = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

bool NameTaken(const DbfTable& t, const char* name) {
  if (SameName(name, "_NullFlags")) return true;
  for (const FieldDesc* f = t.firstField; f; f = f->next)
    if (SameName(f->name, name)) return true;
  return false;
}

// The field name of a column: its title cut to 10 characters, converted, or
// the field's own name when the title is blank; a number at its end while
// the name is taken.
void FieldName(const Browser& b, const DbfTable& t, const ColumnDesc& column, const FieldDesc& field,
               char (&out)[kNameMax + 1]) {
  char title[kColumnTitleMax + 1];
  ExportTitleText(b, column, title);
  const char* start = title;
  while (*start == ' ') ++start;
  size_t length = std::strlen(start);
  if (length > kNameMax) length = kNameMax;
  while (length > 0 && start[length - 1] == ' ') --length;
  if (length == 0) {
    start = field.name;
    length = strnlen(field.name, kNameMax);
  }
  std::snprintf(out, sizeof out, "%.*s", static_cast<int>(length), start);
  for (int n = 1; NameTaken(t, out) && n < 100000; ++n) {
    char digits[8];
    const int d = std::snprintf(digits, sizeof digits, "%d", n);
    const size_t keep = length + d > kNameMax ? kNameMax - d : length;
    std::snprintf(out, sizeof out, "%.*s%s", static_cast<int>(keep), start, digits);
  }
}

uint8_t VersionByte(const Browser& b) {
  const uint8_t own = b.table.header.version;
  if (!(b.flags & ExportVersion) || b.exportVersion[0] == 0 || b.exportVersion[1] == 0) return own;
  const char pair[3] = {b.exportVersion[0], b.exportVersion[1], 0};
  const int64_t value = ParseHex(pair, -1);
  return value < 0 ? own : static_cast<uint8_t>(value);
}

// A copied field: where it comes from and where it goes.
struct CopiedField {
  const FieldDesc* source;
  const FieldDesc* target;
};

bool BitSet(const uint8_t* flags, uint8_t byte, uint8_t mask) {
  return mask != 0 && flags != nullptr && (flags[byte] & mask) != 0;
}

// Converts bytes in place up to the first zero byte among them.
void ConvertBytes(const Browser& b, uint8_t* bytes, uint32_t count) {
  char text[kFieldTextSize];
  if (count >= sizeof text) count = sizeof text - 1;
  std::memcpy(text, bytes, count);
  text[count] = 0;
  ConvertExportText(b, text);
  std::memcpy(bytes, text, count);
}

// Bytes of fields that lie side by side in both records go in one copy.
struct CopySpan {
  uint32_t from, to, length;
};

// The spans of the copied fields, in run memory (*count of them).
CopySpan* CopySpans(const CopiedField* fields, uint32_t count, uint32_t* spans) {
  *spans = 0;
  auto* list = static_cast<CopySpan*>(RunAlloc(sizeof(CopySpan) * (count + 1)));
  if (!list) return nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    const FieldDesc& from = *fields[i].source;
    const FieldDesc& to = *fields[i].target;
    CopySpan* last = *spans ? &list[*spans - 1] : nullptr;
    if (last && last->from + last->length == from.offset && last->to + last->length == to.offset) {
      last->length += from.length;
    } else {
      list[(*spans)++] = {from.offset, to.offset, from.length};
    }
  }
  return list;
}

void CopyRecord(const Browser& b, DbfTable& out, const CopiedField* fields, uint32_t count,
                const CopySpan* spans, uint32_t spanCount, uint16_t nullBytes) {
  const DbfTable& in = b.table;
  out.recordBuffer[0] = in.recordBuffer[0];
  if (nullBytes != 0) std::memset(out.nullFlags, 0, nullBytes);
  for (uint32_t i = 0; i < spanCount; ++i)
    std::memcpy(out.recordBuffer + spans[i].to, in.recordBuffer + spans[i].from, spans[i].length);
  for (uint32_t i = 0; i < count; ++i) {
    const FieldDesc& from = *fields[i].source;
    const FieldDesc& to = *fields[i].target;
    const bool varSet = BitSet(in.nullFlags, from.varByte, from.varMask);
    if (b.exportConversion != 0) {
      uint8_t* bytes = out.recordBuffer + to.offset;
      if (from.type == 'C' && from.length > 2) {
        ConvertBytes(b, bytes + 2, from.length - 2u);
      } else if (from.type == 'V' || from.type == 'Q') {
        const uint32_t used = varSet && from.length > 0 ? bytes[from.length - 1] : from.length;
        ConvertBytes(b, bytes, used < from.length ? used : from.length);
      }
    }
    if (BitSet(in.nullFlags, from.nullByte, from.nullMask)) out.nullFlags[to.nullByte] |= to.nullMask;
    if (varSet && to.varMask != 0) out.nullFlags[to.varByte] |= to.varMask;
  }
}

// Builds the field list of the new table; answers the copied fields (run
// memory, *count of them) or null without memory.
CopiedField* BuildFields(const Browser& b, DbfTable& out, uint32_t* count, bool* noMemory) {
  *count = 0;
  *noMemory = false;
  uint32_t shown = 0;
  ExportColumn* columns = ShownExportColumns(b, &shown);
  auto* fields = static_cast<CopiedField*>(RunAlloc(sizeof(CopiedField) * (shown + 1)));
  if (!fields || (shown != 0 && !columns)) {
    RunFree(columns);
    RunFree(fields);
    *noMemory = true;
    return nullptr;
  }
  for (uint32_t i = 0; i < shown; ++i) {
    const FieldDesc* source = columns[i].field;
    if (!source || IsNullFlagsField(*source)) continue;
    char name[kNameMax + 1];
    FieldName(b, out, *columns[i].column, *source, name);
    if (!AddFieldCopy(out, *source, name)) {
      *noMemory = true;
      break;
    }
    fields[(*count)++].source = source;
  }
  RunFree(columns);
  FieldDesc* target = out.firstField;
  for (uint32_t i = 0; i < *count; ++i, target = target->next) fields[i].target = target;
  return fields;
}

// Closes the new table and drops its file; answers the writer's 1.
int Abandon(Browser& b, DbfTable& out, FileRewrite& r, CopiedField* fields, int error) {
  EndExportWalk(b);
  UseViewMasks(b);
  CloseTable(out);
  RewriteAbandon(r);
  RunFree(fields);
  if (error != 0) ReportError(b, error);
  return 1;
}

}  // namespace

int ExportDbf(Browser& b) {
  char target[kRewritePathMax];
  ExportTargetPath(b, target);
  DbfTable out;
  FileRewrite r;
  if (RewriteBegin(r, target, false) != kRewriteDone) {
    r.temporary[0] = 0;
    return Abandon(b, out, r, nullptr, kErrOpen);
  }
  UseExportMasks(b);
  uint32_t count = 0;
  bool noMemory = false;
  CopiedField* fields = BuildFields(b, out, &count, &noMemory);
  if (noMemory) return Abandon(b, out, r, fields, kErrMemory);
  const uint16_t nullBytes = AddNullFlagsField(out);
  std::memcpy(out.header.reserved, b.table.header.reserved, sizeof out.header.reserved);
  const int created = CreateTable(out, r.temporary, VersionByte(b), nullptr);
  if (created != kCreateDone)
    return Abandon(b, out, r, fields, created == kCreateBadFields ? kErrWrite
                                      : created == kCreateNoMemory ? kErrMemory : kErrOpen);

  uint32_t spanCount = 0;
  CopySpan* spans = CopySpans(fields, count, &spanCount);
  if (!spans) return Abandon(b, out, r, fields, kErrMemory);
  BufferedWriter w;
  WriterBegin(w, out.file);
  if (!PlatFileSeek(out.file, out.header.headerLength, kSeekBegin, nullptr)) w.error = kWriterFailed;
  if (!(b.flags & ExportStructureOnly)) {
    while (w.error == kWriterOk && b.nextExportRecord(b) == 1) {
      CopyRecord(b, out, fields, count, spans, spanCount, nullBytes);
      WriterPut(w, out.recordBuffer, out.header.recordLength);
      ++out.header.recordCount;
      out.headerChanged |= kHeaderCountChanged;
    }
  }
  const bool written = WriterFinish(w) == kWriterOk;
  RunFree(spans);
  if (b.exportStatus > kExportFailed) return Abandon(b, out, r, fields, 0);
  if (!written) return Abandon(b, out, r, fields, kErrExportWrite);
  FlushHeader(out);
  if (out.headerChanged != 0 || !PlatFileFlush(out.file)) return Abandon(b, out, r, fields, kErrExportWrite);
  EndExportWalk(b);
  UseViewMasks(b);
  CloseTable(out);
  RunFree(fields);
  if (RewriteCommit(r) != kRewriteDone) {
    ReportError(b, kErrExportWrite);
    return 1;
  }
  return 0;
}
