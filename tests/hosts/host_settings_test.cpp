// The host's language when its settings store none: the locale's messages
// category decides, the stored settings win over it, and the help language
// follows the language unless it is stored itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "hosts/core/host_settings.h"
#include "tests/hosts/probe_session.h"

namespace {

constexpr const char* kLocaleNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

// Sets (or, for null, removes) an environment variable of this process.
void SetEnv(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value ? value : "");
#else
  if (value) setenv(name, value, 1);
  else unsetenv(name);
#endif
}

// The three locale variables for one test, given back as they were.
class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(kLocaleNames[i]);
      had[i] = value != nullptr;
      if (value) saved[i] = value;
    }
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) SetEnv(kLocaleNames[i], had[i] ? saved[i].c_str() : nullptr);
  }
  // LC_ALL, LC_MESSAGES, LANG; null leaves the variable unset.
  void Locale(const char* all, const char* messages, const char* lang) {
    const char* values[] = {all, messages, lang};
    for (int i = 0; i < 3; ++i) SetEnv(kLocaleNames[i], values[i]);
  }

  bool had[3] = {};
  std::string saved[3];
};

struct LocaleCase {
  const char* all;
  const char* messages;
  const char* lang;
  const char* language;
};

TEST_F(LocaleTest, TheFirstSetVariableOfTheMessagesCategoryDecides) {
  const LocaleCase cases[] = {
      {nullptr, nullptr, nullptr, "English"},
      {nullptr, nullptr, "ru_RU.UTF-8", "Russian"},
      {nullptr, nullptr, "ru", "Russian"},
      {nullptr, nullptr, "en_US.UTF-8", "English"},
      {nullptr, nullptr, "C", "English"},
      {nullptr, "ru_RU.KOI8-R", "en_US.UTF-8", "Russian"},   // LC_MESSAGES before LANG
      {nullptr, "en_GB.UTF-8", "ru_RU.UTF-8", "English"},
      {"en_US.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", "English"},  // LC_ALL before both
      {"ru_UA.UTF-8", "en_US.UTF-8", nullptr, "Russian"},
      {"", "ru_RU.UTF-8", nullptr, "Russian"},  // an empty variable counts as unset
      {"", "", "ru_RU.UTF-8", "Russian"},
      {nullptr, nullptr, "uk_UA.UTF-8", "English"},
  };
  for (const LocaleCase& c : cases) {
    Locale(c.all, c.messages, c.lang);
    EXPECT_EQ(HostLocaleLanguage(), c.language)
        << "LC_ALL=" << (c.all ? c.all : "(unset)") << " LC_MESSAGES=" << (c.messages ? c.messages : "(unset)")
        << " LANG=" << (c.lang ? c.lang : "(unset)");
  }
}

// The settings a script's registry gives, read the way the host reads them.
HostSettings LoadedSettings(const Script& s) {
  HostSettings settings;
  ScriptRegistryBegin(s);
  HostLoadSettings(&settings);
  ScriptRegistryEnd();
  return settings;
}

TEST_F(LocaleTest, StoredLanguagesWinOverTheLocaleAndHelpFollowsTheLanguage) {
  Locale(nullptr, nullptr, "ru_RU.UTF-8");
  const Script none = ProbeScript();
  HostSettings loaded = LoadedSettings(none);
  EXPECT_EQ(loaded.language, "Russian");
  EXPECT_EQ(loaded.helpLanguage, "Russian");

  const Script english = ProbeScript();
  SetHostText(english, "Language", "English");
  loaded = LoadedSettings(english);
  EXPECT_EQ(loaded.language, "English");
  EXPECT_EQ(loaded.helpLanguage, "English") << "the help follows the stored language";

  const Script split = ProbeScript();
  SetHostText(split, "Language", "English");
  SetHostText(split, "HelpLanguage", "Russian");
  loaded = LoadedSettings(split);
  EXPECT_EQ(loaded.language, "English");
  EXPECT_EQ(loaded.helpLanguage, "Russian");

  Locale(nullptr, "en_US.UTF-8", "ru_RU.UTF-8");
  loaded = LoadedSettings(none);
  EXPECT_EQ(loaded.language, "English");
  EXPECT_EQ(loaded.helpLanguage, "English");
}

// The whole way: a run of the host under a Russian locale hands the plug-in
// the texts of its Russian language file.
TEST_F(LocaleTest, ARunUnderARussianLocaleReadsTheRussianLanguageFile) {
  static std::string title;
  Locale(nullptr, "ru_RU.UTF-8", nullptr);
  Script s = ProbeScript();
  RunScenario(s, [](const PluginStartupInfo& info) { title = info.GetMsg(info.ModuleNumber, 0); });
  EXPECT_EQ(title, "Probe in Russian");
  Locale("C", nullptr, nullptr);
  Script c = ProbeScript();
  RunScenario(c, [](const PluginStartupInfo& info) { title = info.GetMsg(info.ModuleNumber, 0); });
  EXPECT_EQ(title, "Probe title");
}

}  // namespace
