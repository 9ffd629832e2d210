// The batch commands' shared pieces (batch_run.h): the lines said through
// the host's writer, the options read from a table of them, the progress
// line and SIGINT, the exit statuses and the table's opening.
#include "run/batch_run.h"

#include <cctype>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/table_layout.h"
#include "platform/platform.h"
#include "run/browse_run.h"
#include "shell/answers.h"
#include "shell/browse_indexes.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "transfer/index_rebuild.h"

namespace {

// Set by BeginBatchCall and used by all the writers below without a null test, so that call must
// come first. Only the pointer is kept: the BatchCall must last as long as the command.
const BatchCall* batchCall = nullptr;
// The type a signal handler may write to. The handler does nothing but set it; ProgressStep and
// BatchInterrupted read it.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void NoteInterrupt(int) { interrupted = 1; }

// The options: name, short letter (0 none), whether a value follows, and the
// commands that take it (first letters: e export, i import, p pack, n info,
// c check).
struct OptionSpec {
  // Written without its dashes.
  const char* name;
  char letter;
  bool value;
  const char* commands;
};
// An option needs its entry here and its case in SetOption; with the entry alone it would be
// accepted and change nothing.
constexpr OptionSpec kOptions[] = {
    {"format", 0, true, "e"},        {"standard", 0, false, "e"},      {"columns", 0, true, "e"},
    {"sort", 0, true, "e"},          {"alphabet", 0, false, "e"},      {"where", 0, true, "e"},
    {"join", 0, true, "e"},          {"marked-from", 0, true, "e"},    {"encoding", 0, true, "ei"},
    {"separator", 0, true, "ei"},    {"no-header", 0, false, "e"},     {"deleted", 0, false, "e"},
    {"structure", 0, false, "e"},    {"from", 0, true, "i"},           {"lossy", 0, false, "i"},
    {"json", 0, false, "n"},         {"own", 'o', false, "eipnc"},     {"standard-layout", 's', false, "eipnc"},
    {"settings", 0, false, "eipnc"}, {"quiet", 'q', false, "eipnc"}, {"memo", 0, false, "p"},
};

// The command's letter in OptionSpec::commands.
char CommandLetter(const char* command) {
  // info and import begin with the same letter, so info is given 'n' and import keeps 'i'.
  if (std::strcmp(command, "info") == 0) return 'n';
  return command[0];
}

const OptionSpec* FindOption(const char* word, char command) {
  for (const OptionSpec& spec : kOptions) {
    // A long option is compared after its two dashes. A short one must be exactly a dash and its
    // letter, so "-q" is found but "-qo" is not. An option of another command gives null just like
    // an unknown one: "--json" is found for info, not for export.
    const bool named = word[1] == '-' ? std::strcmp(word + 2, spec.name) == 0
                                      : spec.letter != 0 && word[1] == spec.letter && word[2] == 0;
    if (named && std::strchr(spec.commands, command)) return &spec;
  }
  return nullptr;
}

int SetFormat(BatchOptions& o, const char* text) {
  // text and fixed are the same export format and differ only in the flag. Both members are set
  // each time, so a later --format fully replaces an earlier one.
  static const struct { const char* name; int format; bool fixed; } kFormats[] = {
      {"csv", kExportCsv, false}, {"text", kExportText, false}, {"fixed", kExportText, true},
      {"html", kExportHtml, false}, {"dbf", kExportDbf, false}};
  for (const auto& f : kFormats) {
    if (std::strcmp(text, f.name) != 0) continue;
    o.format = f.format;
    o.fixed = f.fixed;
    return kBatchDone;
  }
  BatchError(Msg(MBatchBadFormat), text);
  return kBatchRefused;
}

int SetJoin(BatchOptions& o, const char* text) {
  // The order must follow the Combinator values from kCombineAnd up: "xor", at index 2, becomes
  // kCombineAnd + 2.
  static const char* const kJoins[] = {"and", "or", "xor", "nxo"};
  for (uint16_t i = 0; i < 4; ++i) {
    if (std::strcmp(text, kJoins[i]) != 0) continue;
    o.join = static_cast<uint16_t>(kCombineAnd + i);
    return kBatchDone;
  }
  BatchError(Msg(MBatchBadJoin), text);
  return kBatchRefused;
}

// value is null for an option that takes none. Values are kept as pointers to the call's words,
// not copied, so those words must outlast o. A repeated option replaces the earlier value, except
// --where, which adds a condition.
int SetOption(BatchOptions& o, const OptionSpec& spec, const char* value) {
  const char* name = spec.name;
  if (std::strcmp(name, "format") == 0) return SetFormat(o, value);
  if (std::strcmp(name, "join") == 0) return SetJoin(o, value);
  if (std::strcmp(name, "where") == 0) {
    if (o.whereCount == kBatchConditionsMax) {
      BatchError(Msg(MBatchTooMany), "--where", kBatchConditionsMax);
      return kBatchRefused;
    }
    o.where[o.whereCount++] = value;
    return kBatchDone;
  }
  struct { const char* name; const char** text; } texts[] = {
      {"columns", &o.columns}, {"sort", &o.sort}, {"marked-from", &o.markedFrom},
      {"encoding", &o.encoding}, {"separator", &o.separator}, {"from", &o.from}};
  for (auto& t : texts)
    if (std::strcmp(name, t.name) == 0) *t.text = value;
  struct { const char* name; bool* flag; } flags[] = {
      {"standard", &o.standardOut}, {"alphabet", &o.alphabet}, {"no-header", &o.noHeader},
      {"deleted", &o.deleted}, {"structure", &o.structure}, {"lossy", &o.lossy},
      {"json", &o.json}, {"settings", &o.settings}, {"quiet", &o.quiet},
      {"memo", &o.memo}};
  for (auto& f : flags)
    if (std::strcmp(name, f.name) == 0) *f.flag = true;
  // Both options write the same member, so the one given last holds.
  if (std::strcmp(name, "own") == 0) o.layoutChoice = kLayoutForceSystem;
  if (std::strcmp(name, "standard-layout") == 0) o.layoutChoice = kLayoutForceStandard;
  return kBatchDone;
}

// The progress line: drawn over itself from a second into the run on, at
// each whole percent, and wiped at the end.
struct ProgressLine {
  bool shown;       // a line is on the terminal
  bool allowed;     // standard error is a terminal and --quiet was not given
  uint32_t start;   // tick of the run's start
  uint64_t total;
  uint64_t done;
  int percent;      // the percent drawn last
  const char* command;
};
// One object for the whole run, because BatchError and BatchStatusOf must know whether a line has
// to be wiped.
ProgressLine progressLine;

void ProgressBegin(void* context, const char*, uint64_t total) {
  auto& p = *static_cast<ProgressLine*>(context);
  p.total = total;
  p.done = 0;
  // No percent equals -1, so the first one is drawn even when it is 0. The start tick is left
  // alone: a command with several jobs, such as check, counts its second from BatchJobProgress on.
  p.percent = -1;
}

bool ProgressStep(void* context, uint64_t units) {
  auto& p = *static_cast<ProgressLine*>(context);
  p.done += units;
  // A total of 0 draws nothing, which also keeps the division below from a zero divisor.
  if (p.allowed && p.total != 0 && PlatTickCount() - p.start >= 1000) {
    // 450 of 1200 units give 37. Units beyond the total stay at 100.
    const int percent = static_cast<int>(p.done >= p.total ? 100 : p.done * 100 / p.total);
    if (percent != p.percent) {
      char line[128];
      std::snprintf(line, sizeof line, Msg(MBatchProgress), p.command, percent);
      char text[160];
      // The carriage return takes the cursor back to the line's start, so each percent covers the
      // one before.
      std::snprintf(text, sizeof text, "\r%s", line);
      batchCall->write(batchCall->context, 2, text);
      p.percent = percent;
      p.shown = true;
    }
  }
  // True asks the job to stop. It is returned whether or not a line was drawn, so SIGINT works
  // with --quiet too.
  return interrupted != 0;
}

}  // namespace

void BeginBatchCall(const BatchCall* call) {
  batchCall = call;
  // Cleared for each call, so that an interrupt or a progress line of an earlier call in the same
  // process does not carry over.
  interrupted = 0;
  progressLine = ProgressLine{};
}

void BatchError(const char* format, ...) {
  if (progressLine.shown) {
    // The message goes on a line of its own, not after the progress.
    batchCall->write(batchCall->context, 2, "\r\x1b[K");
    progressLine.shown = false;
  }
  // The prefix takes 9 characters and the message starts on its terminator. The size given to
  // vsnprintf keeps one byte back for the line break, so even a message that is cut ends its line.
  char line[1024] = "tabulor: ";
  va_list args;
  va_start(args, format);
  std::vsnprintf(line + 9, sizeof line - 10, format, args);
  va_end(args);
  std::strcat(line, "\n");
  batchCall->write(batchCall->context, 2, line);
}

void BatchWrite(const char* text) { batchCall->write(batchCall->context, 1, text); }

// argv[0] is the command's word, so argc must be at least 1. Options and plain words may come in
// any order; the first word or option that does not fit ends the reading with a refusal.
int ParseBatchOptions(int argc, const char* const* argv, BatchOptions& o) {
  o.command = argv[0];
  const char command = CommandLetter(o.command);
  const char* positional[2] = {};
  int positionals = 0;
  // Set by "--": all words after it are taken as names, so a table whose name begins with a dash
  // can be given.
  bool wordsOnly = false;
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (!wordsOnly && std::strcmp(word, "--") == 0) {
      wordsOnly = true;
      continue;
    }
    // A lone "-" is not an option but a plain word, which export takes as its OUT.
    if (!wordsOnly && word[0] == '-' && word[1] != 0) {
      // Only long options take a value after "=". "--separator=;" is split into the name
      // "--separator" and the value ";".
      const char* equals = word[1] == '-' ? std::strchr(word, '=') : nullptr;
      char name[64];
      std::snprintf(name, sizeof name, "%.*s", equals ? static_cast<int>(equals - word) : 63, word);
      const OptionSpec* spec = FindOption(name, command);
      // A value given to an option that takes none is refused like an unknown option.
      if (!spec || (equals && !spec->value)) {
        BatchError(Msg(MBatchNoOption), name, o.command);
        return kBatchRefused;
      }
      const char* value = nullptr;
      // Without "=" the next word is the value, whatever it begins with, and the loop passes over
      // it. "--from=" gives an empty value, not a missing one.
      if (spec->value) {
        if (equals) value = equals + 1;
        else if (i + 1 < argc) value = argv[++i];
        else {
          BatchError(Msg(MBatchNeedsValue), name);
          return kBatchRefused;
        }
      }
      // kBatchDone is 0, so any other status ends the reading; SetOption has already said the
      // reason.
      if (const int set = SetOption(o, *spec, value)) return set;
      continue;
    }
    const int room = command == 'e' ? 2 : 1;
    if (positionals == room) {
      BatchError(Msg(MBatchExtraWord), word);
      return kBatchRefused;
    }
    positional[positionals++] = word;
  }
  if (positionals == 0) {
    BatchError(Msg(MBatchNoTable), o.command);
    return kBatchRefused;
  }
  o.table = positional[0];
  // Null when only the table was named.
  o.out = positional[1];
  return kBatchDone;
}

JobProgress BatchJobProgress(const BatchOptions& o) {
  progressLine.allowed = batchCall->errorIsTerminal != 0 && !o.quiet;
  progressLine.start = PlatTickCount();
  progressLine.command = o.command;
  // From here on SIGINT only sets the flag, and the command ends when its job next calls
  // ProgressStep or asks BatchInterrupted.
  std::signal(SIGINT, NoteInterrupt);
  return JobProgress{&progressLine, ProgressBegin, ProgressStep};
}

bool BatchInterrupted() { return interrupted != 0; }

int BatchStatusOf(const JobOutcome& outcome) {
  if (progressLine.shown) {
    // Back to the line's start, then the terminal's sequence that erases to its end.
    batchCall->write(batchCall->context, 2, "\r\x1b[K");
    progressLine.shown = false;
  }
  switch (outcome.code) {
    case kJobDone: return kBatchDone;
    // A job can also be cancelled without SIGINT; that counts as refused, status 1 instead of 130.
    case kJobCancelled: return interrupted ? kBatchInterrupted : kBatchRefused;
    case kJobRefused: return kBatchRefused;
    default: return kBatchFailed;
  }
}

bool BatchOpenTable(Browser& b, const BatchOptions& o, bool forWriting) {
  std::snprintf(b.fileName, sizeof b.fileName, "%s", o.table);
  b.readOnly = forWriting ? 0 : 1;
  b.flags |= TableCodePage;
  b.layoutChoice = o.layoutChoice;
  // Paths are said whole: no box to fit.
  b.screenWidth = 1000;
  b.bottomRow = 24;
  // Not the SIGINT flag of the same name, which it hides here: OpenRunTable sets it when an
  // earlier run on this table did not end.
  bool interrupted = false;
  if (!OpenRunTable(b, o.settings, &interrupted)) return false;
  // Opening may leave the table read only although writing was asked for. A command that changes
  // it cannot go on, so the table is closed again.
  if (forWriting && b.readOnly) {
    CloseTable(b.table);
    return false;
  }
  // A table that is changed keeps its index files current, as on the screen,
  // and after the recovery of a run that did not end they are written again.
  if (!forWriting) return true;
  // The index files must be open before they can be rebuilt or tested for what they can follow.
  OpenBrowseIndexes(b);
  if (interrupted) RebuildAfterInterruptedRun(b);
  // A change the kept indexes cannot follow is refused before the job.
  return !RefuseIndexChange(b);
}

// name needs no terminator, as length bounds it, so it can be a piece of a longer list. The first
// field that matches is returned.
int BatchFieldNamed(const Browser& b, const char* name, size_t length) {
  int index = 0;
  for (const FieldDesc* f = b.table.firstField; f; f = f->next, ++index) {
    size_t n = 0;
    while (n < sizeof f->name && f->name[n] != 0) ++n;
    // Unequal lengths are passed over first, so "NAM" does not match NAME and the loop below stays
    // within both texts.
    if (n != length) continue;
    // The bytes go to toupper as unsigned char, since a negative value from a character above 7Fh
    // would be undefined there.
    bool same = true;
    for (size_t i = 0; i < n && same; ++i)
      same = std::toupper(static_cast<unsigned char>(f->name[i])) == std::toupper(static_cast<unsigned char>(name[i]));
    if (same) return index;
  }
  return -1;
}
