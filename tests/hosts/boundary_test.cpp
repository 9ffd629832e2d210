// The plug-in boundary: the host loads a module by its five exports, hands
// it the startup record, and starts it from the command line, the panel of
// the current folder or the configuration menu.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/hosts/probe_session.h"

using ::testing::HasSubstr;

TEST(Boundary, CommandLineTextReachesOpenPluginWithoutTrailingBlanks) {
  Script s = ProbeScript();
  const int box = Look(s);
  Press(s, "Enter");
  ASSERT_EQ(RunCommandLine(s, "hello world   "), kRunOk) << s.error;
  const std::string screen = ScreenText(Shot(s, box));
  EXPECT_THAT(screen, HasSubstr("hello world"));
  EXPECT_THAT(screen, HasSubstr("Probe"));
  EXPECT_EQ(s.eventsTaken, 1);
}

// A misspelt key would press nothing: the script refuses to run at all, and
// keeps the refusal as its first failure.
TEST(Boundary, AnUnknownKeyNameRefusesTheRun) {
  Script s = ProbeScript();
  Press(s, "Enter Ctrl+Entr");
  EXPECT_EQ(RunCommandLine(s, "hello"), kRunBadScript);
  EXPECT_THAT(s.error, HasSubstr("Ctrl+Entr"));
  EXPECT_THAT(s.failed, HasSubstr("Ctrl+Entr"));
  EXPECT_EQ(s.eventsTaken, 0);
  EXPECT_EQ(ReadFolderFile(s, "probe.log"), "") << "the module was not started";
}

TEST(Boundary, StartupRecordHasTheHostsSizesAndModuleName) {
  static PluginStartupInfo seen;
  static int fsfSize;
  Script s = ProbeScript();
  ASSERT_EQ(RunScenario(s, [](const PluginStartupInfo& info) {
              seen = info;
              fsfSize = info.FSF->StructSize;
            }),
            kRunOk);
  EXPECT_EQ(seen.StructSize, static_cast<int>(sizeof(PluginStartupInfo)));
  EXPECT_EQ(fsfSize, static_cast<int>(sizeof(FarStandardFunctions)));
  EXPECT_THAT(std::string(seen.ModuleName), HasSubstr("Probe"));
  EXPECT_EQ(seen.ModuleNumber, 0);
}

TEST(Boundary, PluginsMenuOpensTheFileUnderThePanelCursor) {
  Script s = ProbeScript();
  WriteFolderFile(s, "a.dbf", "x");
  WriteFolderFile(s, "b.dbf", "x");
  ASSERT_EQ(RunPluginsMenu(s, "b.dbf"), kRunOk) << s.error;
  EXPECT_THAT(ReadFolderFile(s, "probe.log"), HasSubstr("open b.dbf"));
  EXPECT_THAT(ReadFolderFile(s, "probe.log"), HasSubstr("plugin 0"));
}

TEST(Boundary, PanelMovesTheCursorAndEntersFolders) {
  Script s = ProbeScript();
  WriteFolderFile(s, "a.dbf", "x");
  WriteFolderFile(s, "c.dbf", "x");
  std::filesystem::create_directory(std::filesystem::path(s.folder) / "sub");
  WriteFolderFile(s, "sub/inner.dbf", "x");
  const int panel = Look(s);
  Press(s, "Home Down Enter");  // "..", "sub", "a.dbf", "c.dbf": enter sub
  Press(s, "Down Enter");             // "..", "inner.dbf"
  ASSERT_EQ(RunPanel(s, ""), kRunOk) << s.error;
  EXPECT_THAT(ScreenText(Shot(s, panel)), HasSubstr("a.dbf"));
  EXPECT_THAT(ReadFolderFile(s, "sub/probe.log"), HasSubstr("open inner.dbf"));
}

TEST(Boundary, ConfigureIsCalledWithZero) {
  Script s = ProbeScript();
  ASSERT_EQ(RunConfigure(s), kRunOk);
  EXPECT_EQ(ReadFolderFile(s, "probe.log"), "configure 0\n");
}

TEST(Boundary, AModuleThatCannotBeLoadedIsReported) {
  Script s = ProbeScript();
  s.plugin = s.folder + "/missing.so";
  EXPECT_EQ(RunCommandLine(s, "x"), kRunLoadFailed);
  EXPECT_THAT(s.error, HasSubstr("missing.so"));
}
