// Which records `tabulor export` writes: the records a --marked-from file
// lists, those that meet the --where conditions (the condition search's
// own test, run by its mark-all job), or the records both choose. They
// become the run's marks, which the export job takes as the screen's marks.
#include "run/batch_selection.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "commands/condition.h"
#include "commands/search_job.h"
#include "screen/mark_set.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

constexpr uint32_t kChunk = 64 * 1024;

// Marks each record number of the text (digits between blanks, commas or
// line breaks) that the table holds; false for any other byte.
bool MarkListed(Browser& b, const char* text, size_t size, uint64_t* number, bool* inNumber) {
  for (size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= '0' && c <= '9') {
      *number = *number > UINT32_MAX ? *number : *number * 10 + (c - '0');
      *inNumber = true;
      continue;
    }
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ',') return false;
    if (*inNumber && *number >= 1 && *number <= RecordCount(b)) SetMark(b, static_cast<uint32_t>(*number));
    *number = 0;
    *inNumber = false;
  }
  return true;
}

// Reads the list from the file (a pipe too; standard input for "-") into
// the marks.
bool ReadMarkList(Browser& b, const char* path) {
  const bool standardInput = std::strcmp(path, "-") == 0;
  char name[kPathMax * 3];
  std::FILE* file = standardInput ? stdin : PlatNameToSystem(path, name, sizeof name) ? std::fopen(name, "rb") : nullptr;
  if (!file) return false;
  char* chunk = static_cast<char*>(RunAlloc(kChunk));
  bool read = chunk != nullptr;
  uint64_t number = 0;
  bool inNumber = false;
  while (read) {
    const size_t got = std::fread(chunk, 1, kChunk, file);
    if (got == 0) break;
    read = MarkListed(b, chunk, got, &number, &inNumber);
  }
  read = read && !std::ferror(file) && MarkListed(b, " ", 1, &number, &inNumber);
  RunFree(chunk);
  if (!standardInput) std::fclose(file);
  return read;
}

// Reads "FIELD OP VALUE" into condition which; false when it does not.
bool ReadCondition(Browser& b, int which, const char* text) {
  static const struct { const char* text; uint16_t op; } kOperators[] = {
      {"<>", kOpNotEqual}, {">=", kOpGreaterEqual}, {"<=", kOpLessEqual},
      {"=", kOpEqual},     {">", kOpGreater},       {"<", kOpLess}};
  const char* p = text;
  while (*p == ' ') ++p;
  const char* name = p;
  while (*p && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')) ++p;
  const size_t nameLength = static_cast<size_t>(p - name);
  while (*p == ' ') ++p;
  for (const auto& op : kOperators) {
    const size_t n = std::strlen(op.text);
    if (nameLength == 0 || std::strncmp(p, op.text, n) != 0) continue;
    const int field = BatchFieldNamed(b, name, nameLength);
    if (field < 0) {
      char named[64];
      std::snprintf(named, sizeof named, "%.*s", static_cast<int>(nameLength), name);
      BatchError(Msg(MBatchNoField), named);
      return false;
    }
    p += n;
    while (*p == ' ') ++p;
    ConditionArea& c = b.condition;
    c.conditionField[which] = static_cast<uint16_t>(field);
    c.conditionOperator[which] = op.op;
    std::snprintf(c.conditionText[which], kTextMax, "%s", p);
    ConvertConditionValue(b, which);
    return true;
  }
  BatchError(Msg(MBatchBadCondition), text);
  return false;
}

// Marks the records that meet the conditions of o, among the marked ones
// when a list was read (the others' marks cleared).
int MarkMeeting(Browser& b, const BatchOptions& o, const JobProgress* progress) {
  for (int i = 0; i < o.whereCount; ++i)
    if (!ReadCondition(b, i, o.where[i])) return kBatchRefused;
  b.condition.combinator = o.whereCount == 2 ? o.join : static_cast<uint16_t>(kCombineNone);
  b.flags |= ConditionSearch;
  const uint32_t words = (b.markCapacity + 15) / 16;
  uint16_t* listed = nullptr;
  if (o.markedFrom) {
    listed = static_cast<uint16_t*>(RunAlloc(words * sizeof(uint16_t) + 2));
    if (!listed) return ReportError(b, kErrMemory), kBatchFailed;
    std::memcpy(listed, b.marks, words * sizeof(uint16_t));
    UnmarkAll(b);
  }
  SearchJob job;
  job.conditions = &b.condition;
  job.anyChar = b.search.maskChars[0];
  job.anyRun = b.search.maskChars[1];
  MarkSet marks = MarksOf(b);
  const JobOutcome outcome = MarkMatching(b.table, marks, job, true, progress);
  b.markedCount = marks.count;
  if (listed) {
    uint32_t count = 0;
    for (uint32_t w = 0; w < words; ++w) {
      b.marks[w] &= listed[w];
      for (uint16_t bits = b.marks[w]; bits; bits &= static_cast<uint16_t>(bits - 1)) ++count;
    }
    b.markedCount = count;
    RunFree(listed);
  }
  if (outcome.error != 0) ReportError(b, outcome.error);
  return BatchStatusOf(outcome);
}

}  // namespace

int BatchSelect(Browser& b, const BatchOptions& o, const JobProgress* progress, RecordSelection* selection) {
  *selection = RecordSelection{};
  if (!o.markedFrom && o.whereCount == 0) return kBatchDone;
  if (!EnsureMarkSet(b)) return ReportError(b, kErrMemory), kBatchFailed;
  if (o.markedFrom && !ReadMarkList(b, o.markedFrom)) {
    BatchError(Msg(MBatchBadMarks), o.markedFrom);
    return kBatchRefused;
  }
  if (o.whereCount > 0)
    if (const int status = MarkMeeting(b, o, progress)) return status;
  // No record chosen is an empty selection, not every record.
  *selection = RecordSelection{b.marks, b.markCapacity, b.markedCount};
  return kBatchDone;
}
