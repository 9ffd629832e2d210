// An unconfirmed replace over a million records, run in a child process that
// is killed (SIGKILL) half way through, as a crash or a kill -9 stops it:
// the table is left half replaced beside the run's journal, and the next
// start of a run on it asks, rolls the run back and says so, leaving the
// table byte for byte as it was. Linux only (fork).
#if defined(__linux__)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "commands/replace_job.h"
#include "engine/engine_heap.h"
#include "engine/run_journal.h"
#include "host_unit.h"
#include "table_bytes.h"
#include "shell/run_recovery.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kRecords = 100000;  // the instrumented build is some ten times slower
#else
constexpr uint32_t kRecords = 1000000;
#endif

Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The replace in the child: every "a" of NAME replaced by "XY", killed once
// half the records were walked.
[[noreturn]] void ReplaceAndDie(const std::string& path) {
  PlatHeap heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);
  DbfTable table{};
  if (OpenTable(table, path.c_str(), 0) != kOpenReadWrite) _exit(2);
  RunJournal journal;
  char journalPath[kJournalPathMax];
  if (!JournalPathBeside(path.c_str(), journalPath) || !OpenJournal(journal, table, journalPath, nullptr, 1ull << 32))
    _exit(2);
  JournalBeginStep(journal, kStepReplace);
  SearchJob job;
  std::strcpy(job.key, "A");
  job.keyLength = 1;
  for (int c = 0; c < 256; ++c) job.fold[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
  job.fieldCount = 1;
  job.current = 0;
  job.replacing = true;
  std::strcpy(job.replacement, "XY");
  uint64_t walked = 0;
  JobProgress progress;
  progress.context = &walked;
  progress.step = [](void* context, uint64_t units) {
    if ((*static_cast<uint64_t*>(context) += units) >= kRecords / 2) kill(getpid(), SIGKILL);
    return false;
  };
  MarkSet none;
  ReplaceMatches(table, none, job, false, &progress);
  _exit(3);  // the kill never came
}

class KilledReplace : public HostUnit {};

TEST_F(KilledReplace, TheNextOpenRollsTheHalfDoneRunBackByteForByte) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.fields = {{"NAME", 'C', 10}, {"CITY", 'C', 6}};
  const Bytes record = RecordBytes().Text("Anna", 10).Text("Bath", 6);
  spec.records.assign(kRecords, record);
  const std::string path = (folder / "big.dbf").string();
  {
    const Bytes bytes = TableBytes(spec);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  const Bytes before = FileBytes(path);
  const std::string journal = path + ".~tab-journal";

  const pid_t child = fork();
  if (child == 0) ReplaceAndDie(path);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

  const Bytes killed = FileBytes(path);
  ASSERT_EQ(killed.size(), before.size());
  const size_t header = before.size() - size_t{kRecords} * 17;
  uint32_t replaced = 0;
  for (uint32_t r = 0; r < kRecords; ++r) replaced += killed[header + r * 17u + 1] == 'X';
  EXPECT_GT(replaced, kRecords / 4) << "the run got half way";
  EXPECT_LT(replaced, kRecords) << "and no further";
  ASSERT_TRUE(std::filesystem::exists(journal));

  // The next start: the question answered with its first button (roll back),
  // then the report.
  std::snprintf(b->fileName, sizeof b->fileName, "%s", path.c_str());
  Queue({KEY_ENTER, KEY_ENTER});
  RecoverAtStart(*b);
  bool asked = false, said = false;
  for (const std::string& w : waits) {
    asked = asked || w.find("cut off before it ended") != std::string::npos;
    said = said || w.find("was rolled back") != std::string::npos;
  }
  EXPECT_TRUE(asked);
  EXPECT_TRUE(said);
  EXPECT_TRUE(FileBytes(path) == before) << "the table byte for byte as before the replace";
  EXPECT_FALSE(std::filesystem::exists(journal));
}

}  // namespace

#endif
