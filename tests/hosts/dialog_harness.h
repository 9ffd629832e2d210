// Test support for dialog scenarios: a dialog run through the probe with a
// logging procedure (which tests may give a hook to answer messages
// themselves), the final item array, and the notifications it saw.
#pragma once

#include <functional>
#include <vector>

#include "tests/hosts/probe_session.h"

struct LoggedMessage {
  int msg;
  int p1;
  HostLong p2;  // COORD as X * 1000 + Y, mouse position likewise
  bool operator==(const LoggedMessage&) const = default;
};

struct DialogRun {
  std::vector<FarDialogItem> items;  // given, then written back
  int x1 = -1, y1 = -1, x2 = 40, y2 = 10;
  uint32_t flags = 0;
  const char* help = "Contents";
  // Answers a message instead of DefDlgProc when it returns true.
  std::function<bool(HANDLE, int, int, HostLong, HostLong*)> hook;
  int answer = -99;
  std::vector<LoggedMessage> log;
  const PluginStartupInfo* info = nullptr;  // valid while the dialog runs
};

// The run whose dialog is open (for hooks that send messages back).
DialogRun& CurrentRun();
// Runs the dialog in s (DialogEx with the logging procedure).
int RunDialog(Script& s, DialogRun* run);
// The logged messages of one kind.
std::vector<LoggedMessage> Logged(const DialogRun& run, int msg);
