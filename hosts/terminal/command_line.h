// The `tabulor` program's arguments: its own options (--help, --version,
// --config, --plugin PATH, and -- to end them) and the plug-in's switches in
// their Linux spelling (-e/--edit, -d/--stored, -n/--numbers,
// -m/--memo-screen; short ones may be bundled, -en), then the plug-in's
// command text: the switches as /E /D /N /M, then the remaining arguments
// joined with blanks, each one that holds a blank put in double quotes, as the
// host's command line would read "Tabulor:/E "my table.dbf"". The slash forms
// may also be given as they are. After "--" every argument is part of the
// file's name, even one that looks like a switch ("/E" is passed as "/./E").
// Wrong options answer a usage error with a message rather than a guess.
// A first word that names a batch command (export, import, pack, info,
// check, help; batch_help.h) starts that command instead: the words from
// there on are its own.
#pragma once

#include <cstddef>

enum ProgramMode : int {
  kModeOpenFile,    // OpenPlugin from the command line with `text`
  kModePanel,       // no file: the panel of the current folder
  kModeConfigure,   // --config
  kModeHelp,        // --help
  kModeVersion,     // --version
  kModeUsageError,  // `error` says what is wrong
  kModeBatch,       // a batch command: argv[batchAt] names it
};

struct ProgramArguments {
  int mode;
  const char* pluginPath;  // --plugin's value, or null
  char text[1024];         // the command text in UTF-8 (kModeOpenFile)
  char error[256];
  int batchAt;             // kModeBatch: where the command's name is
};

void ParseArguments(int argc, char** argv, ProgramArguments* arguments);

// Finds the plug-in module: --plugin, else $TABULOR_PLUGIN, else
// plugins/Tabulor/Tabulor.so beside the program (exePath), else
// ../lib/tabulor/Tabulor.so from the program's folder (an installed copy); a
// folder names the module inside it. The answer is an absolute path; false, with out holding
// the path tried, when no such file can be read.
bool ResolvePluginPath(const char* option, const char* exePath, char* out, size_t capacity);
