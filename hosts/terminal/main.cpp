// The `tabulor` program: runs the Tabulor plug-in in this terminal through the
// host core, from the command line (`tabulor [switches] FILE`), from the panel
// of the current folder (`tabulor`), or in its configuration (`tabulor
// --config`). It needs a terminal of at least 80 x 25 cells; without one it
// says so on stderr and exits with 1, as for wrong arguments. A table that
// could not be opened exits with 1 too, the status of refused input: the
// plug-in showed why in a warning box and ran no dialog. `tabulor export ...`
// and the other batch commands run without a terminal (batch_help.h lists
// them; the plug-in runs them). SIGTERM and SIGHUP
// close the plug-in's dialogs as Esc would; the exit status is then 128 +
// the signal.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "hosts/core/command_text.h"
#include "hosts/core/front_end.h"
#include "hosts/terminal/batch_help.h"
#include "hosts/terminal/command_line.h"
#include "hosts/terminal/terminal_front_end.h"
#include "hosts/terminal/terminfo_keys.h"

namespace {

// The smallest console the plug-in's screens are laid out for.
constexpr int kMinimumWidth = 80;
constexpr int kMinimumHeight = 25;
// The exit status of a run whose table could not be opened: refused input.
constexpr int kTableNotOpened = 1;

constexpr char kUsage[] =
    "Usage: tabulor [OPTIONS] [SWITCHES] FILE\n"
    "       tabulor [OPTIONS]\n"
    "       tabulor --config\n"
    "\n"
    "Browses and edits a DBF table in this terminal. Without a FILE, the files\n"
    "of the current folder are listed and Enter opens the one chosen.\n"
    "\n"
    "Switches (before FILE):\n"
    "  -e, --edit, /E         open the table for editing (it is read-only otherwise)\n"
    "  -d, --stored, /D       show the text as stored, without charset conversion\n"
    "  -n, --numbers, /N      show record numbers\n"
    "  -m, --memo-screen, /M  edit memo texts on the whole screen\n"
    "  -s, --standard, /S     read the table in the standard layout of other programs\n"
    "  -o, --own, /O          read the table in Tabulor's own layout\n"
    "\n"
    "Options:\n"
    "  --config        open the configuration dialog\n"
    "  --plugin PATH   the plug-in module (or its folder) to run; default\n"
    "                  $TABULOR_PLUGIN, else plugins/Tabulor/ beside tabulor,\n"
    "                  else ../lib/tabulor/ from tabulor's folder\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Commands without the screen: tabulor export|import|pack|info|check ...;\n"
    "'tabulor help' lists them.\n"
    "  --              end of options and switches: what follows is the FILE\n"
    "\n"
    "Memo texts open in $VISUAL or $EDITOR (else sensible-editor, editor, vi).\n"
    "Settings: $TABULOR_REGISTRY, else $XDG_CONFIG_HOME/tabulor/registry.reg.\n"
    "The terminal needs at least 80 x 25 cells. See tabulor(1).\n";

int Fail(int code, const char* message, const char* detail) {
  std::fprintf(stderr, "tabulor: ");
  std::fprintf(stderr, message, detail);
  std::fputc('\n', stderr);
  return code;
}

// A batch command: its help from here, the command itself in the plug-in.
int RunBatch(int argc, char** argv, int at, const char* modulePath) {
  const char* command = argv[at];
  const int count = argc - at - 1;
  const char* const* words = argv + at + 1;
  if (std::strcmp(command, "help") == 0) {
    const char* topic = count > 0 ? words[0] : "help";
    const char* text = BatchHelp(topic);
    if (!text) return Fail(1, "no command '%s'; 'tabulor help' lists them", topic);
    std::fputs(text, stdout);
    return 0;
  }
  if (AsksForHelp(count, words)) {
    std::fputs(BatchHelp(command), stdout);
    return 0;
  }
  const int status = HostRunBatch(modulePath, argc - at, argv + at, isatty(STDERR_FILENO) != 0);
  if (*HostLastError() != 0) Fail(status, "%s", HostLastError());
  return status;
}

int RunPlugin(const ProgramArguments& arguments, const char* modulePath, const char* oemText) {
  switch (arguments.mode) {
    case kModeOpenFile: return HostRunCommandLine(modulePath, oemText);
    case kModeConfigure: return HostRunConfigure(modulePath);
    default: return HostRunPluginsMenu(modulePath, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  ProgramArguments arguments;
  ParseArguments(argc, argv, &arguments);
  switch (arguments.mode) {
    case kModeHelp: std::fputs(kUsage, stdout); return 0;
    case kModeVersion: std::printf("tabulor %s\n", TABULOR_VERSION); return 0;
    case kModeUsageError:
      std::fprintf(stderr, "tabulor: %s\nTry 'tabulor --help'.\n", arguments.error);
      return 1;
    default: break;
  }

  char exePath[1024] = {};
  if (readlink("/proc/self/exe", exePath, sizeof exePath - 1) < 0) {
    std::snprintf(exePath, sizeof exePath, "%s", argv[0]);
  }
  char modulePath[1024];
  const bool helpOnly = arguments.mode == kModeBatch &&
                        (std::strcmp(argv[arguments.batchAt], "help") == 0 ||
                         AsksForHelp(argc - arguments.batchAt - 1, argv + arguments.batchAt + 1));
  if (!ResolvePluginPath(arguments.pluginPath, exePath, modulePath, sizeof modulePath) && !helpOnly) {
    return Fail(1, "no plug-in module at %s (name one with --plugin PATH or TABULOR_PLUGIN)",
                modulePath);
  }
  if (arguments.mode == kModeBatch) return RunBatch(argc, argv, arguments.batchAt, modulePath);
  int width = 0, height = 0;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) ||
      !TerminalSize(STDOUT_FILENO, &width, &height)) {
    return Fail(1, "%s", "needs a terminal: standard input and output must be one");
  }
  if (width < kMinimumWidth || height < kMinimumHeight) {
    char size[64];
    std::snprintf(size, sizeof size, "%d x %d", width, height);
    return Fail(1, "the terminal has %s cells; Tabulor needs at least 80 x 25", size);
  }

  static TerminalProgram program;
  program.heap = PlatHeapCreate(0x10000);
  program.editor = EditorBridge{&program.screen, program.heap, stdin, stderr};
  RemoveEditorLeftovers();
  const HostFrontEnd frontEnd = TerminalFrontEnd(&program);
  HostInstallFrontEnd(&frontEnd, width, height);  // also sets the code pages

  // The table named picks the code pages, before any name is converted.
  char oemText[sizeof arguments.text] = {};
  std::string refused;
  if (arguments.mode == kModeOpenFile && !HostCommandTextToOem(arguments.text, oemText, sizeof oemText, &refused)) {
    HostShutdown();
    return Fail(2, "%s", refused.c_str());
  }
  char why[1400];
  if (!OpenScreen(&program.screen, stdout, stdin, nullptr, program.heap, why, sizeof why)) {
    HostShutdown();
    return Fail(1, "%s", why);
  }
  if (!OpenTerminalInput(&program.input, STDIN_FILENO, STDOUT_FILENO)) {
    CloseScreen(&program.screen);
    HostShutdown();
    return Fail(1, "%s", "cannot watch the terminal's input");
  }
  LoadTerminfoKeys(&program.input.decoder);
  program.input.decoder.unicodeToOem = DecoderUnicodeToOem;

  const int result = RunPlugin(arguments, modulePath, oemText);

  CloseTerminalInput(&program.input);
  CloseScreen(&program.screen);
  // Ended by a signal: the plug-in was closed in order, and the status says why.
  int code = program.input.endSignal != 0 ? 128 + program.input.endSignal : 0;
  if (result != kRunOk) {
    code = Fail(1, "%s", HostLastError());
  } else if (code == 0 && arguments.mode == kModeOpenFile && HostRunShowedOnlyFailure()) {
    code = Fail(kTableNotOpened, "%s", "the table was not opened");
  }
  HostShutdown();
  PlatHeapDestroy(program.heap);
  return code;
}
