// The program's arguments: its own options, the plug-in's command text with
// blanks quoted, the usage errors, and where the plug-in module is looked for.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/terminal/clipboard.h"
#include "hosts/terminal/command_line.h"

namespace {

// Checks the terminal program's argument handling and its clipboard escape sequence by comparing
// results with tables of expected values. Parse puts a program name in front of the words, as argv
// has it, and returns the filled record, whose mode, text, plug-in path and error the first two
// tests read. The module lookup runs against a temporary folder tree, and its steps depend on
// order, because the environment variable, the files and the working directory carry over from one
// check to the next. The clipboard test compares whole byte sequences.
ProgramArguments Parse(std::vector<const char*> words) {
  words.insert(words.begin(), "tabulor");
  ProgramArguments a;
  ParseArguments(static_cast<int>(words.size()), const_cast<char**>(words.data()), &a);
  return a;
}

TEST(Arguments, ModesAndCommandText) {
  struct Case {
    std::vector<const char*> words;
    int mode;
    const char* text;
    const char* plugin;
  };
  // The words leave out the program name. Switches and file become one command text, while
  // --plugin and its value are taken out: "-dm --plugin x.so t.dbf" gives the text "/D /M t.dbf"
  // and the path "x.so".
  const Case cases[] = {
      {{}, kModePanel, "", nullptr},
      {{"t.dbf"}, kModeOpenFile, "t.dbf", nullptr},
      {{"/E", "/D", "my table.dbf"}, kModeOpenFile, "/E /D \"my table.dbf\"", nullptr},
      {{"/n", "/M", "data.dbf"}, kModeOpenFile, "/n /M data.dbf", nullptr},
      {{"--plugin", "x.so", "t.dbf"}, kModeOpenFile, "t.dbf", "x.so"},
      {{"--plugin=dir/x.so"}, kModePanel, "", "dir/x.so"},
      {{"--config"}, kModeConfigure, "", nullptr},
      {{"--help", "t.dbf"}, kModeHelp, "", nullptr},
      {{"-h"}, kModeHelp, "", nullptr},
      {{"--version"}, kModeVersion, "", nullptr},
      {{"--", "--odd.dbf"}, kModeOpenFile, "--odd.dbf", nullptr},
      {{"t.dbf", "--help"}, kModeOpenFile, "t.dbf --help", nullptr},  // options end at the text
      {{"", "t.dbf"}, kModeOpenFile, "t.dbf", nullptr},
      // The Linux spellings of the switches come out as the slash forms.
      {{"-e", "t.dbf"}, kModeOpenFile, "/E t.dbf", nullptr},
      {{"--edit", "--numbers", "my t.dbf"}, kModeOpenFile, "/E /N \"my t.dbf\"", nullptr},
      {{"-dm", "--plugin", "x.so", "t.dbf"}, kModeOpenFile, "/D /M t.dbf", "x.so"},
      {{"--stored", "--memo-screen", "/N", "t.dbf"}, kModeOpenFile, "/D /M /N t.dbf", nullptr},
      {{"-s", "--own", "t.dbf"}, kModeOpenFile, "/S /O t.dbf", nullptr},
      {{"-n", "--", "-x.dbf"}, kModeOpenFile, "/N -x.dbf", nullptr},
      {{"--", "/E"}, kModeOpenFile, "/./E", nullptr},  // a file named like a switch
      {{"--", "/data/t.dbf"}, kModeOpenFile, "/data/t.dbf", nullptr},
  };
  for (const Case& c : cases) {
    const ProgramArguments a = Parse(c.words);
    // The first case has no words, so words[0] may not be read there.
    const std::string where = c.words.empty() ? "(none)" : c.words[0];
    EXPECT_EQ(a.mode, c.mode) << where;
    EXPECT_STREQ(a.text, c.text) << where;
    if (c.plugin == nullptr) {
      EXPECT_EQ(a.pluginPath, nullptr) << where;
    } else {
      EXPECT_STREQ(a.pluginPath, c.plugin) << where;
    }
  }
}

TEST(Arguments, UsageErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<const char*> words;
    const char* says;
  };
  // A group of letters fails as a whole if one is unknown: "-ex" is refused although "-e" exists.
  // Long options must match exactly, so "--edits" is not taken as "--edit".
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x", "t.dbf"}, "unknown option '-x'"},
      {{"--plugin"}, "--plugin needs a path"},
      {{"--config", "t.dbf"}, "--config takes no file"},
      {{"a\"b.dbf"}, "double quote"},
      {{"-e"}, "the switches need a FILE"},
      {{"-ex", "t.dbf"}, "unknown option '-ex'"},
      {{"--edits", "t.dbf"}, "unknown option '--edits'"},
  };
  for (const Case& c : cases) {
    const ProgramArguments a = Parse(c.words);
    EXPECT_EQ(a.mode, kModeUsageError) << c.words[0];
    // Only a fragment has to occur, so the wording around it may change.
    EXPECT_NE(std::string(a.error).find(c.says), std::string::npos) << a.error;
  }
  const std::string longName(1100, 'n');
  EXPECT_EQ(Parse({longName.c_str()}).mode, kModeUsageError);
}

TEST(Arguments, PluginModuleIsFoundBesideTheProgramOrWhereItIsNamed) {
  // mkdtemp overwrites the X's in place, so this must be a writable array.
  char folder[] = "/tmp/tabulor-args-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string root = folder;
  // mkdir makes one level at a time, so the parent comes first.
  mkdir((root + "/plugins").c_str(), 0700);
  mkdir((root + "/plugins/Tabulor").c_str(), 0700);
  std::ofstream(root + "/plugins/Tabulor/Tabulor.so") << "module";
  std::ofstream(root + "/other.so") << "module";
  // No file is created under this name; the lookup works from the path alone.
  const std::string exe = root + "/tabulor";
  char path[1024];

  // An inherited value would win over the module beside the program.
  unsetenv("TABULOR_PLUGIN");
  EXPECT_TRUE(ResolvePluginPath(nullptr, exe.c_str(), path, sizeof path));
  EXPECT_EQ(std::string(path), root + "/plugins/Tabulor/Tabulor.so");
  EXPECT_TRUE(ResolvePluginPath((root + "/plugins/Tabulor/").c_str(), exe.c_str(), path,
                                sizeof path));  // a folder names the module in it
  EXPECT_EQ(std::string(path), root + "/plugins/Tabulor/Tabulor.so");

  // The variable now wins over the module beside the program, yet a path passed in wins over the
  // variable: missing.so fails without falling back to other.so.
  setenv("TABULOR_PLUGIN", (root + "/other.so").c_str(), 1);
  EXPECT_TRUE(ResolvePluginPath(nullptr, exe.c_str(), path, sizeof path));
  EXPECT_EQ(std::string(path), root + "/other.so");
  EXPECT_FALSE(ResolvePluginPath((root + "/missing.so").c_str(), exe.c_str(), path, sizeof path));
  EXPECT_EQ(std::string(path), root + "/missing.so");  // said in the message
  unsetenv("TABULOR_PLUGIN");
  EXPECT_FALSE(ResolvePluginPath(nullptr, "/nowhere/tabulor", path, sizeof path));
  // An installed program: <prefix>/bin/tabulor finds <prefix>/lib/tabulor/.
  mkdir((root + "/bin").c_str(), 0700);
  mkdir((root + "/lib").c_str(), 0700);
  mkdir((root + "/lib/tabulor").c_str(), 0700);
  std::ofstream(root + "/lib/tabulor/Tabulor.so") << "module";
  EXPECT_TRUE(ResolvePluginPath(nullptr, (root + "/bin/tabulor").c_str(), path, sizeof path));
  EXPECT_EQ(std::string(path), root + "/lib/tabulor/Tabulor.so");
  // A relative name is made absolute (the loader would search for a bare one).
  char here[1024];
  // The working directory belongs to the whole process, so it is saved here and restored before
  // the folder is deleted.
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(root.c_str()), 0);
  EXPECT_TRUE(ResolvePluginPath("other.so", exe.c_str(), path, sizeof path));
  EXPECT_EQ(std::string(path), root + "/other.so");
  ASSERT_EQ(chdir(here), 0);

  std::system(("rm -rf " + root).c_str());
}

TEST(Clipboard, Osc52CarriesTheTextInBase64) {
  struct Case {
    std::string text, sequence;
  };
  const Case cases[] = {
      {"", "\x1b]52;c;\x07"},
      {"f", "\x1b]52;c;Zg==\x07"},
      {"fo", "\x1b]52;c;Zm8=\x07"},
      {"foo", "\x1b]52;c;Zm9v\x07"},
      {"Field \xe2\x94\x80 7", "\x1b]52;c;RmllbGQg4pSAIDc=\x07"},
  };
  for (const Case& c : cases) {
    char out[64];
    const size_t n = BuildOsc52(c.text.data(), c.text.size(), out, sizeof out);
    // This must stop the test on a mismatch, since the next line reads n bytes from out.
    ASSERT_EQ(n, c.sequence.size());
    EXPECT_EQ(std::string(out, n), c.sequence);
  }
  char small[8] = "unset";
  // The result is the size needed, not the size written: 7 bytes of prefix, 4 of base64 and 1
  // terminator make 12, more than the 8 available.
  EXPECT_EQ(BuildOsc52("foo", 3, small, sizeof small), 12u);  // too small: nothing written
  EXPECT_STREQ(small, "unset");
}

}  // namespace
