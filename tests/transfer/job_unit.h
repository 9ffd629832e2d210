// The fixture of the tests that run the transfer jobs with no Browser and no
// screen: the engine fixture (a folder, a run heap, the fixture's table) with
// the plug-in's language file loaded for the texts a job writes (the HTML
// mark-up, the progress labels), a record selection built from record
// numbers, and a progress that counts what it is told and asks to stop at a
// chosen step.
#pragma once

#include <string>
#include <vector>

#include "engine/job_progress.h"
#include "engine/mark_bits.h"
#include "engine_test.h"
#include "shell/host_api.h"

class JobUnit : public EngineTest {
 protected:
  void SetUp() override;
  // The files of the folder besides the given ones.
  std::vector<std::string> Others(const std::vector<std::string>& kept) const;

 private:
  PluginStartupInfo info{};
  FarStandardFunctions functions{};
};

// The words of a selection of the given records (capacity: the last record
// rounded up to whole words, at least one).
struct Selected {
  explicit Selected(const std::vector<uint32_t>& records);
  RecordSelection selection() const { return {words.data(), capacity, count}; }

  std::vector<uint16_t> words;
  uint32_t capacity = 0;
  uint32_t count = 0;
};

// Counts phases, steps and units; answers stop at step stopAt (1-based; 0
// never).
struct StopAt {
  explicit StopAt(uint32_t k) : stopAt(k) {}
  JobProgress progress();

  uint32_t stopAt;
  int phases = 0;
  uint64_t total = 0;  // of the last phase
  uint32_t steps = 0;
  uint64_t units = 0;
};
