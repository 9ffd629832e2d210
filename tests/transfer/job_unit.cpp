// The job fixture.
#include "job_unit.h"

#include "hosts/core/language.h"
#include "hosts/core/startup_info.h"

extern "C" void HOST_API SetStartupInfo(const PluginStartupInfo* info);

void JobUnit::SetUp() {
  EngineTest::SetUp();
  StartupInfoFill(&info, &functions, TABULOR_PLUGIN_MODULE);
  SetStartupInfo(&info);
  LanguageLoad(TABULOR_PLUGIN_MODULE, "English");
}

std::vector<std::string> JobUnit::Others(const std::vector<std::string>& kept) const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    bool known = false;
    for (const std::string& k : kept) known = known || k == name;
    if (!known) names.push_back(name);
  }
  return names;
}

Selected::Selected(const std::vector<uint32_t>& records) {
  // At least one word: no records is an empty set, not every record.
  capacity = 16;
  for (uint32_t r : records) capacity = r > capacity ? r : capacity;
  capacity = (capacity + 15) / 16 * 16;
  words.assign(capacity / 16, 0);
  for (uint32_t r : records) {
    words[(r - 1) / 16] |= static_cast<uint16_t>(0x8000u >> ((r - 1) % 16));
    ++count;
  }
}

JobProgress StopAt::progress() {
  JobProgress p;
  p.context = this;
  p.begin = [](void* context, const char*, uint64_t total) {
    auto& s = *static_cast<StopAt*>(context);
    ++s.phases;
    s.total = total;
  };
  p.step = [](void* context, uint64_t units) {
    auto& s = *static_cast<StopAt*>(context);
    s.units += units;
    return ++s.steps == s.stopAt;
  };
  return p;
}
