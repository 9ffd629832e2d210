// The fixture of tests that call the plug-in's routines directly inside the
// host core: the core gets a small front end (queued input, the console kept
// at every wait), the plug-in code linked into the test gets the core's
// startup record, and the built language file is loaded.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "browse_unit.h"
#include "hosts/core/front_end.h"

class HostUnit : public BrowseUnit {
 public:
  static std::deque<HostEvent> pending;   // input the host will read
  static std::vector<std::string> waits;  // the console at every wait
  // Keys the host will read next.
  static void Queue(const std::vector<int>& keys);
  // Keys after those, hidden from the plug-in's console polling (the
  // progress meter, which drops what it reads) until the host waits for the
  // first of them: the answers to a box that comes after a long operation.
  static void QueueForBox(const std::vector<int>& keys);
  static size_t hiddenFrom;  // index in pending of the first hidden key
  // Row y of the console as bytes (OEM), now or of a given console.
  static std::string ConsoleRowOf(const HostConsole& console, int y);

 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Row(int y) const;
  // Opens path for writing as a browse run opens its table: the settings
  // loaded (which opens the memo file), the columns built and an 80 x 25
  // screen drawn from record 1.
  void OpenAsRun(const std::string& path);
  // The host reads the queue again after it once ran out (a run of several
  // commands in one test).
  void ResumeInput();

 private:
  PluginStartupInfo info{};
  FarStandardFunctions functions{};
};
