// The external editor bridge with scripted editors ($VISUAL set to a shell
// command) and scripted answers: what comes back into the OEM file, what the
// host is told, and that nothing the user typed is lost without being asked.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/core/host_codepages.h"
#include "hosts/core/front_end.h"
#include "hosts/terminal/editor_bridge.h"
#include "platform/platform.h"

namespace {

// The OEM text handed to the editor: CRLF lines, a box line (0xC4) and an
// e acute (0x82) of code page 437.
const std::string kOemText = "alpha\r\nbeta \xC4 caf\x82\r\n";

class EditorBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatSetCodePages(437, 1252);
    CodePagesSetOem(437);
    char pattern[] = "/tmp/tabulor-bridge-XXXXXX";
    folder = mkdtemp(pattern);
    setenv("TMPDIR", folder.c_str(), 1);
    path = folder + "/memo.txt";
    std::ofstream(path, std::ios::binary) << kOemText;
    heap = PlatHeapCreate(0x10000);
  }
  void TearDown() override {
    PlatHeapDestroy(heap);
    unsetenv("VISUAL");
    unsetenv("TMPDIR");
    std::system(("rm -rf " + folder).c_str());
  }
  // Runs run with a bridge whose questions read answers; what it said goes
  // to prompts.
  template <typename Run>
  auto WithBridge(const std::string& answers, Run run) {
    FILE* in = fmemopen(const_cast<char*>(answers.data()), answers.size() + 1, "r");
    char* said = nullptr;
    size_t saidSize = 0;
    FILE* out = open_memstream(&said, &saidSize);
    TerminalScreen screen{};  // not open: nothing to hand over
    EditorBridge bridge{&screen, heap, in, out};
    const auto result = run(bridge);
    std::fclose(in);
    std::fclose(out);
    prompts = said;
    std::free(said);
    return result;
  }
  // Runs the bridge with $VISUAL = editor and the answers typed afterwards.
  int Edit(const std::string& editor, const std::string& answers = "") {
    setenv("VISUAL", editor.c_str(), 1);
    return WithBridge(answers, [&](EditorBridge& bridge) {
      return RunExternalEditor(&bridge, path.c_str(), "NOTES\xC4" "7\xC4" "42", codePage);
    });
  }
  // Runs the viewer with $PAGER = pager.
  bool View(const std::string& pager) {
    setenv("PAGER", pager.c_str(), 1);
    const bool shown = WithBridge("\n", [&](EditorBridge& bridge) {
      return RunExternalViewer(&bridge, path.c_str(), "PIC\xC4" "3\xC4" "8");
    });
    unsetenv("PAGER");
    return shown;
  }
  std::string FileText() {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  int CopiesLeft() {
    return std::system(("test -z \"$(find " + folder + " -name 'tabulor-edit-*')\"").c_str()) == 0
               ? 0
               : 1;
  }
  std::string folder, path, prompts;
  int codePage = 0;  // the file's code page for the bridge
  PlatHeap heap;
};

TEST_F(EditorBridgeTest, ASavedChangeComesBackInTheCodePage) {
  // The editor sees UTF-8 under a name made from the title.
  EXPECT_EQ(Edit("sh -c 'grep -q \"beta ─ café\" \"$0\" && case \"$0\" in */NOTES─7─42.txt) "
                 "sed -i s/alpha/gamma/ \"$0\";; esac'"),
            kEditorSaved);
  EXPECT_EQ(FileText(), "gamma\r\nbeta \xC4 caf\x82\r\n");  // CR LF kept
  EXPECT_EQ(CopiesLeft(), 0);
  EXPECT_EQ(prompts, "");
}

TEST_F(EditorBridgeTest, NoSavedChangeLeavesTheFileAlone) {
  struct Case {
    const char* editor;
    const char* why;
  };
  const Case cases[] = {
      {"true", "left without a change"},
      {"sh -c 'sed -i s/alpha/gamma/ \"$0\"; exit 1'", "the editor failed (as vi's :cq)"},
      {"sh -c 'sed -i s/alpha/gamma/ \"$0\"; sed -i s/gamma/alpha/ \"$0\"'", "saved the same"},
      {"rm", "the copy was removed"},
      {"sh -c 'printf \"\\357\\273\\277\" | cat - \"$0\" > \"$0.b\"; mv \"$0.b\" \"$0\"'",
       "only a byte-order mark was added"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Edit(c.editor), kEditorNotSaved) << c.why;
    EXPECT_EQ(FileText(), kOemText) << c.why;
    EXPECT_EQ(CopiesLeft(), 0) << c.why;
  }
}

TEST_F(EditorBridgeTest, AByteOrderMarkIsNotText) {
  EXPECT_EQ(Edit("sh -c 'printf \"\\357\\273\\277new\" > \"$0\"'"), kEditorSaved);
  EXPECT_EQ(FileText(), "new");
}

TEST_F(EditorBridgeTest, CharactersTheCodePageLacksAreAskedAbout) {
  const std::string editor = "sed -i s/alpha/日本/";
  EXPECT_EQ(Edit(editor, "d\n"), kEditorNotSaved);
  EXPECT_EQ(FileText(), kOemText);
  EXPECT_NE(prompts.find("2 character(s) of the edited text are not in code page 437"),
            std::string::npos)
      << prompts;
  EXPECT_NE(prompts.find("(the first on line 1)"), std::string::npos) << prompts;

  // An unclear answer is asked again; "edit again" runs the editor once more.
  EXPECT_EQ(Edit(editor, "x\ne\nd\n"), kEditorNotSaved);
  EXPECT_EQ(FileText(), kOemText);

  EXPECT_EQ(Edit(editor, "s\n"), kEditorSaved);
  EXPECT_EQ(FileText(), "??\r\nbeta \xC4 caf\x82\r\n");
  EXPECT_EQ(Edit("sed -i s/beta/日/", ""), kEditorNotSaved);  // no answer at all: discarded
  EXPECT_EQ(CopiesLeft(), 0);
}

// A file in a table's code page other than the OEM one: the editor sees its
// letters in UTF-8, the text goes back into that page, and a character the
// page lacks is asked about in its name.
TEST_F(EditorBridgeTest, AFileInATablesCodePageIsEditedInItsLetters) {
  codePage = 1251;
  std::ofstream(path, std::ios::binary) << "\xCF\xF0\xE8\xE2\xE5\xF2 \xAB" "1251\xBB\n";  // Привет «1251»
  EXPECT_EQ(Edit("sh -c 'grep -q \"Привет «1251»\" \"$0\" && sed -i s/Привет/Пока/ \"$0\"'"), kEditorSaved);
  EXPECT_EQ(FileText(), "\xCF\xEE\xEA\xE0 \xAB" "1251\xBB\n");
  EXPECT_EQ(Edit("sed -i s/1251/日/", "d\n"), kEditorNotSaved);
  EXPECT_NE(prompts.find("1 character(s) of the edited text are not in code page 1251"), std::string::npos)
      << prompts;
  codePage = kPlatUtf8CodePage;
  std::ofstream(path, std::ios::binary) << "日本\n";
  EXPECT_EQ(Edit("sed -i s/日/月/"), kEditorSaved);
  EXPECT_EQ(FileText(), "月本\n") << "UTF-8 stays UTF-8";
}

TEST_F(EditorBridgeTest, ATextThatCannotBeStoredIsKeptInTheCopy) {
  PlatArmFault(kFaultRename, 1, kFaultFailAfter);  // the replacement cannot be put in place
  EXPECT_EQ(Edit("sed -i s/alpha/gamma/", "\n"), kEditorNotSaved);
  PlatDisarmFaults();
  EXPECT_EQ(FileText(), kOemText);
  const size_t at = prompts.find("it is kept in ");
  ASSERT_NE(at, std::string::npos) << prompts;
  const std::string copy = prompts.substr(at + 14, prompts.find('\n', at) - at - 14);
  EXPECT_NE(copy.find("/tabulor-kept-"), std::string::npos) << "a name no removal of leftovers takes";
  RemoveEditorLeftovers();
  std::ifstream kept(copy, std::ios::binary);
  std::string first;
  std::getline(kept, first);
  EXPECT_EQ(first, "gamma\r");
}

// The copies a killed run left: the folder of a process that is gone goes
// with its file, the folder of a running process stays.
TEST_F(EditorBridgeTest, TheCopyOfAProcessThatIsGoneIsRemoved) {
  const std::string gone = folder + "/tabulor-edit-2000000001-abcdef";
  const std::string running = folder + "/tabulor-edit-" + std::to_string(PlatProcessId()) + "-abcdef";
  for (const std::string& copy : {gone, running}) {
    mkdir(copy.c_str(), 0700);
    std::ofstream(copy + "/NOTES.txt") << "text";
  }
  EXPECT_EQ(Edit("true"), kEditorNotSaved);  // an edit removes them first
  struct stat info {};
  EXPECT_NE(stat(gone.c_str(), &info), 0);
  EXPECT_EQ(stat((running + "/NOTES.txt").c_str(), &info), 0);
}

TEST_F(EditorBridgeTest, AMissingEditorOrFileIsAnOpenError) {
  EXPECT_EQ(Edit("no-such-editor-anywhere", "\n"), kEditorOpenError);
  EXPECT_NE(prompts.find("the editor 'no-such-editor-anywhere' could not be run"),
            std::string::npos)
      << prompts;
  EXPECT_EQ(FileText(), kOemText);
  path = folder + "/missing.txt";
  EXPECT_EQ(Edit("true"), kEditorOpenError);
}

// The viewer: the pager sees a copy of the file byte for byte (no code page
// conversion) under a name made from the title, the copy goes afterwards,
// and a pager that cannot run is said and answered false.
TEST_F(EditorBridgeTest, TheViewerShowsACopyByteForByte) {
  const std::string binary("\x89PNG\0\x1A\xFF\r\n", 9);
  std::ofstream(path, std::ios::binary) << binary;
  const std::string seen = folder + "/seen";
  EXPECT_TRUE(View("sh -c 'case \"$0\" in */PIC─3─8) cp \"$0\" " + seen + ";; esac'"));
  std::ifstream copy(seen, std::ios::binary);
  std::stringstream bytes;
  bytes << copy.rdbuf();
  EXPECT_EQ(bytes.str(), binary);
  EXPECT_EQ(CopiesLeft(), 0);
  EXPECT_EQ(prompts, "");
  EXPECT_FALSE(View("no-such-pager-anywhere"));
  EXPECT_NE(prompts.find("the viewer 'no-such-pager-anywhere' could not be run"), std::string::npos) << prompts;
  EXPECT_EQ(CopiesLeft(), 0);
}

}  // namespace
