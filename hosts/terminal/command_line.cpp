// The program's arguments and the plug-in module's path (see command_line.h).
#include "hosts/terminal/command_line.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kModuleName[] = "Tabulor.so";
constexpr char kPluginFolder[] = "plugins/Tabulor";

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

}  // namespace

void ParseArguments(int argc, char** argv, ProgramArguments* arguments) {
  *arguments = ProgramArguments{};
  arguments->mode = kModePanel;
  bool configure = false;
  int at = 1;
  for (; at < argc; ++at) {
    const char* a = argv[at];
    if (std::strcmp(a, "--") == 0) {
      ++at;
      break;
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
    } else {
      return UsageError(arguments, "unknown option '%s'", a);
    }
  }
  size_t length = 0;
  for (; at < argc; ++at) {
    if (*argv[at] == 0) continue;
    if (std::strchr(argv[at], '"') != nullptr) {
      // The plug-in drops every double quote, so such a name would not open.
      return UsageError(arguments, "a double quote cannot be passed: %s", argv[at]);
    }
    if (!AppendArgument(arguments, &length, argv[at])) {
      return UsageError(arguments, "%s", "the command text is too long");
    }
  }
  if (configure && length > 0) {
    return UsageError(arguments, "%s", "--config takes no file");
  }
  arguments->mode = configure ? kModeConfigure : length > 0 ? kModeOpenFile : kModePanel;
}

bool ResolvePluginPath(const char* option, const char* exePath, char* out, size_t capacity) {
  const char* chosen = option != nullptr ? option : std::getenv("TABULOR_PLUGIN");
  if (chosen != nullptr && *chosen != 0) {
    std::snprintf(out, capacity, "%s", chosen);
  } else {
    const char* slash = std::strrchr(exePath, '/');
    const int folder = slash != nullptr ? static_cast<int>(slash - exePath) : 1;
    std::snprintf(out, capacity, "%.*s/%s", folder, slash != nullptr ? exePath : ".",
                  kPluginFolder);
  }
  struct stat info {};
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
