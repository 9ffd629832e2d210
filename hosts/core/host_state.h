// The one host state of the process: the installed front end, the console
// and the layers drawn on it, the host settings, the clipboard text, the
// files to delete after the plug-in's call, and the last run error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/core/front_end.h"

// What a modal object (dialog, menu, list, help window) covered: the console
// as it was when the object opened, and the cells the object last drew over,
// so that a move, a redraw or the close restores exactly what lay beneath.
struct HostLayer {
  std::vector<HostCell> saved;
  int savedWidth = 0;
  int savedHeight = 0;
  HostSmallRect drawn{0, 0, -1, -1};
};

struct HostSettings {
  std::string language = "English";
  std::string helpLanguage = "English";
  int oemCodePage = 437;
  int ansiCodePage = 1252;
  bool oemNamed = false;   // the registry names the OEM page (else the locale's default)
  bool ansiNamed = false;
  std::vector<std::string> codeTables;  // charset names, in menu order
};

struct HostState {
  HostFrontEnd frontEnd{};
  bool installed = false;
  HostConsole console{};
  std::vector<HostCell> cells;
  bool inputEnded = false;
  HostSettings settings;
  std::string clipboard;
  std::string lastError;
  std::string moduleOemPath;              // ModuleName of the loaded plug-in
  std::vector<std::string> pendingDeletes;  // OEM paths, removed after the call
  std::vector<HostLayer*> layers;         // open modal objects, bottom first
  int tablePage = 0;                      // the code page the opened table names, 0 unknown
  std::vector<uint32_t> lostCharacters;   // typed characters the OEM page lacks, told once
  // What the plug-in asked of the host through its startup copy during its
  // last OpenPlugin call: the warning boxes it showed and the dialogs it ran.
  int pluginWarnings = 0;
  int pluginDialogs = 0;
  bool batch = false;                     // a batch command runs: boxes become lines on stderr
};

HostState& Host();

// Marks the host as running a batch command (HostRunBatch): the locale's
// code pages and language, no host setting read; HostShutdown ends it.
void HostInstallBatch();

// Sets HostLastError's text (UTF-8) and answers code.
int HostFail(int code, const std::string& message);
