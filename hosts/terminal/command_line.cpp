// The program's arguments and the plug-in module's path (see command_line.h).
#include "hosts/terminal/command_line.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/terminal/batch_help.h"

namespace {

constexpr char kModuleName[] = "Tabulor.so";
constexpr char kPluginFolder[] = "plugins/Tabulor";
constexpr char kInstalledFolder[] = "../lib/tabulor";

void UsageError(ProgramArguments* arguments, const char* format, const char* detail) {
  arguments->mode = kModeUsageError;
  std::snprintf(arguments->error, sizeof arguments->error, format, detail);
}

// Appends one argument to the command text; false when it does not fit.
bool AppendArgument(ProgramArguments* arguments, size_t* length, const char* argument) {
  const bool quote = std::strpbrk(argument, " \t") != nullptr;
  const size_t need = (*length > 0 ? 1 : 0) + std::strlen(argument) + (quote ? 2 : 0);
  if (*length + need >= sizeof arguments->text) return false;
  char* end = arguments->text + *length;
  if (*length > 0) *end++ = ' ';
  if (quote) *end++ = '"';
  std::memcpy(end, argument, std::strlen(argument));
  end += std::strlen(argument);
  if (quote) *end++ = '"';
  *end = 0;
  *length += need;
  return true;
}

// The Linux spellings of the plug-in's switches: -e/--edit, -d/--stored,
// -n/--numbers, -m/--memo-screen, -s/--standard, -o/--own stand for /E, /D,
// /N, /M, /S, /O.
struct SwitchSpelling {
  char letter;        // the short form's letter and the switch's
  const char* word;   // the long form without its dashes
};
constexpr SwitchSpelling kSwitches[] = {
    {'e', "edit"}, {'d', "stored"}, {'n', "numbers"}, {'m', "memo-screen"}, {'s', "standard"}, {'o', "own"}};

// The switch letter of a long form, or 0.
char LongSwitch(const char* word) {
  for (const SwitchSpelling& s : kSwitches)
    if (std::strcmp(word, s.word) == 0) return s.letter;
  return 0;
}

bool IsSwitchLetter(char c) {
  for (const SwitchSpelling& s : kSwitches)
    if (c == s.letter) return true;
  return false;
}

// Adds "/X" to the switches collected so far (repeated ones kept as given,
// as many as 64 bytes hold).
void AddSwitch(char* switches, size_t* length, char letter) {
  if (*length + 4 >= 64) return;
  switches[(*length)++] = '/';
  switches[(*length)++] = static_cast<char>(letter - 'a' + 'A');
  switches[(*length)++] = ' ';
  switches[*length] = 0;
}

// A file name the plug-in would read as a switch ("/E" standing alone) is
// passed as "/./E", which names the same file.
const char* NotASwitch(const char* name, char* spelled, size_t capacity) {
  if (name[0] == '/' && name[1] != 0 && name[1] != '/' && name[1] != '.' && name[2] == 0) {
    std::snprintf(spelled, capacity, "/.%s", name);
    return spelled;
  }
  return name;
}

}  // namespace

void ParseArguments(int argc, char** argv, ProgramArguments* arguments) {
  *arguments = ProgramArguments{};
  arguments->mode = kModePanel;
  bool configure = false;
  bool namesOnly = false;  // after "--" every argument is the file's name
  char switches[64] = {};
  size_t switchLength = 0;
  int at = 1;
  for (; at < argc; ++at) {
    const char* a = argv[at];
    if (std::strcmp(a, "--") == 0) {
      ++at;
      namesOnly = true;
      break;
    }
    if (a[0] != '-' && switchLength == 0 && !configure && IsBatchCommand(a)) {
      arguments->mode = kModeBatch;
      arguments->batchAt = at;
      return;
    }
    if (a[0] != '-' || a[1] == 0) break;  // switches such as /E begin the text
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      arguments->mode = kModeHelp;
      return;
    }
    if (std::strcmp(a, "--version") == 0) {
      arguments->mode = kModeVersion;
      return;
    }
    if (std::strcmp(a, "--config") == 0) {
      configure = true;
    } else if (std::strcmp(a, "--plugin") == 0) {
      if (at + 1 >= argc) return UsageError(arguments, "%s needs a path", a);
      arguments->pluginPath = argv[++at];
    } else if (std::strncmp(a, "--plugin=", 9) == 0) {
      arguments->pluginPath = a + 9;
    } else if (a[1] == '-' && LongSwitch(a + 2) != 0) {
      AddSwitch(switches, &switchLength, LongSwitch(a + 2));
    } else if (a[1] != '-' && std::all_of(a + 1, a + std::strlen(a), IsSwitchLetter)) {
      for (const char* c = a + 1; *c; ++c) AddSwitch(switches, &switchLength, *c);
    } else {
      return UsageError(arguments, "unknown option '%s'", a);
    }
  }
  // The switches given in their Linux spelling come first, as the plug-in
  // reads switches only before the file's name.
  std::memcpy(arguments->text, switches, switchLength + 1);
  size_t length = switchLength > 0 ? switchLength - 1 : 0;
  arguments->text[length] = 0;
  const size_t switchText = length;
  for (; at < argc; ++at) {
    if (*argv[at] == 0) continue;
    if (std::strchr(argv[at], '"') != nullptr) {
      // The plug-in drops every double quote, so such a name would not open.
      return UsageError(arguments,
                        "a file name with a double quote cannot be passed on the command line: the plug-in "
                        "reads every double quote as one around a name with blanks and drops it. Open it "
                        "from the folder list (tabulor without a FILE): %s",
                        argv[at]);
    }
    char spelled[8];
    const char* word = namesOnly ? NotASwitch(argv[at], spelled, sizeof spelled) : argv[at];
    if (!AppendArgument(arguments, &length, word)) {
      return UsageError(arguments, "%s", "the command text is longer than the 1023 bytes it is read into");
    }
  }
  if (length == switchText && switchText > 0) {
    return UsageError(arguments, "%s", "the switches need a FILE");
  }
  if (configure && length > 0) {
    return UsageError(arguments, "%s", "--config takes no file");
  }
  arguments->mode = configure ? kModeConfigure : length > 0 ? kModeOpenFile : kModePanel;
}

bool ResolvePluginPath(const char* option, const char* exePath, char* out, size_t capacity) {
  const char* chosen = option != nullptr ? option : std::getenv("TABULOR_PLUGIN");
  struct stat info {};
  if (chosen != nullptr && *chosen != 0) {
    std::snprintf(out, capacity, "%s", chosen);
  } else {
    // Beside the program (a build folder), else where an installed program's
    // module lives: <prefix>/bin/tabulor with <prefix>/lib/tabulor/.
    const char* slash = std::strrchr(exePath, '/');
    const int folder = slash != nullptr ? static_cast<int>(slash - exePath) : 1;
    const char* base = slash != nullptr ? exePath : ".";
    std::snprintf(out, capacity, "%.*s/%s", folder, base, kPluginFolder);
    if (stat(out, &info) != 0) std::snprintf(out, capacity, "%.*s/%s", folder, base, kInstalledFolder);
  }
  if (stat(out, &info) == 0 && S_ISDIR(info.st_mode)) {
    const size_t length = std::strlen(out);
    std::snprintf(out + length, capacity - length, "%s%s",
                  length > 0 && out[length - 1] == '/' ? "" : "/", kModuleName);
  }
  if (stat(out, &info) != 0 || !S_ISREG(info.st_mode) || access(out, R_OK) != 0) return false;
  // The loader must not search the library path for a bare name, and the
  // plug-in finds its language, help and template files beside its module.
  char absolute[PATH_MAX];
  if (realpath(out, absolute) != nullptr) std::snprintf(out, capacity, "%s", absolute);
  return true;
}
