// The export on the 1,000,000-record benchmark table (warm cache), each
// subject timed against its yardstick alternately in the same run, pairs of
// runs, medians and their ratio:
//   - the CSV export of all columns against csv_yardstick, a plain C program
//     that reads the table in 1 MiB blocks and writes the same CSV through a
//     1 MiB buffer (the two files are compared byte for byte first);
//   - the fixed-width text export against the same yardstick;
//   - the HTML export against the text export;
//   - the DBF export against a copy of the table file (cp), and against the
//     copy flushed to the disk as the export flushes its file (cp, sync);
//   - the sorted CSV export on one numeric key (AMOUNT), and the sorted text
//     export on AMOUNT and on one character key (NAME), at the default sort
//     memory, against the unsorted export of the same format;
// then the peak resident memory of single exports in child processes
// (unsorted, and sorted with several sort memories), and the sorted export on
// further tables (TABLE_3M ... given with --also) to show its time per record
// as the table grows.
//
//   export_bench [--table PATH] [--pairs N] [--also PATH...]
//                (table: TABULOR_BENCH_TABLE or the one target bench_table
//                writes; bench_10m runs it on the 10,000,000-record tables)
//   export_bench --single KIND TABLE OUT [SORT_MEMORY]   (one export; for RSS)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "engine/engine_heap.h"
#include "screen/columns.h"
#include "screen/progress_meter.h"
#include "shell/browser.h"
#include "shell/host_copy.h"
#include "transfer/export.h"

namespace {

std::vector<std::string> gMessages;

// CPU seconds (user and system) of the last timed run: on a shared machine
// the wall clock also counts the time other processes held the CPU (the
// export yields at each progress step), so both are reported.
double gLastCpu = 0;

double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The host's GetMsg from the language file itself: message n is line n + 3.
void LoadMessages() {
  std::ifstream in(TABULOR_LANGUAGE_FILE);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string text;
    for (size_t i = 1; i + 1 < line.size(); ++i) {
      if (line[i] == '\\' && i + 2 < line.size()) ++i;
      text += line[i];
    }
    gMessages.push_back(text);
  }
}
const char* HOST_API StubMsg(intptr_t, int n) {
  return n + 2 < static_cast<int>(gMessages.size()) ? gMessages[n + 2].c_str() : "";
}
void HOST_API StubText(int, int, int, const char*) {}
int HOST_API StubMessage(intptr_t, uint32_t, const char*, const char* const*, int, int) { return 0; }

enum Kind { kText, kHtml, kDbf, kCsv, kSortedNumber, kSortedText, kSortedCsv };

struct BenchRun {
  Browser* b = nullptr;
  BenchRun(const std::string& table) {
    runHeap = PlatHeapCreate(0x20000);
    SetEngineHeap(runHeap);
    b = NewBrowser();
    browser = b;
    std::snprintf(b->fileName, sizeof b->fileName, "%s", table.c_str());
    // A console wide enough for every column at its full width.
    b->screenWidth = 160;
    b->bottomRow = 50;
    if (OpenFailed(OpenTable(b->table, b->fileName, 1)) || !BuildColumns(*b)) {
      std::fprintf(stderr, "the table %s does not open (build the target bench_table)\n", table.c_str());
      std::exit(1);
    }
  }
  ~BenchRun() {
    CloseTable(b->table);
    SetEngineHeap(nullptr);
    PlatHeapDestroy(runHeap);
  }
  // One export as F9 runs it after the dialog (sortMemory 0: the default);
  // answers its seconds.
  double Export(Kind kind, const std::string& outBase, uint32_t sortMemory = 0) {
    b->flags = ExportHeader | ExportSkipDeleted | ExportFixedWidth | ExportSeparator;
    b->exportSeparator[0] = '\xB3';
    b->exportSeparator[1] = 0;
    b->exportFormat = kind == kHtml ? kExportHtml : kind == kDbf ? kExportDbf
                    : kind == kCsv || kind == kSortedCsv ? kExportCsv : kExportText;
    b->sortField1 = kind == kSortedNumber || kind == kSortedCsv ? 3 : kind == kSortedText ? 0 : -1;
    b->sortField2 = b->sortField3 = -1;
    b->sortMemory = sortMemory;
    std::snprintf(b->exportName, sizeof b->exportName, "%s", outBase.c_str());
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds(RUSAGE_SELF);
    ExportJob job;
    ExportJobParts parts;
    int code = kJobFailed;
    if (FillExportJob(*b, job, parts)) {
      const JobProgress progress = ScreenJobProgress(*b);
      code = RunExport(b->table, job, &progress, nullptr).code;
    }
    FreeExportJobParts(parts);
    gLastCpu = CpuSeconds(RUSAGE_SELF) - cpu;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (code != kJobDone) {
      std::fprintf(stderr, "the export failed\n");
      std::exit(1);
    }
    return seconds;
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double TimeCommand(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu = CpuSeconds(RUSAGE_CHILDREN);
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
  gLastCpu = CpuSeconds(RUSAGE_CHILDREN) - cpu;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Subject and yardstick alternately, the first of each pair switching; the
// medians of the wall clock (the limit is checked on these) and of the CPU
// time.
void Pair(const char* name, int pairs, const std::function<double()>& subject, const std::function<double()>& yardstick,
          double limit) {
  std::vector<double> s, y, sCpu, yCpu;
  auto one = [](const std::function<double()>& run, std::vector<double>& wall, std::vector<double>& cpu) {
    wall.push_back(run());
    cpu.push_back(gLastCpu);
  };
  for (int i = 0; i < pairs; ++i) {
    if (i % 2 == 0) {
      one(subject, s, sCpu);
      one(yardstick, y, yCpu);
    } else {
      one(yardstick, y, yCpu);
      one(subject, s, sCpu);
    }
  }
  const double ratio = Median(s) / Median(y);
  std::printf("%-44s %7.3f s  yardstick %7.3f s  ratio %5.2f (limit %.1f) %-4s  cpu %7.3f s / %7.3f s  ratio %5.2f\n",
              name, Median(s), Median(y), ratio, limit, ratio <= limit ? "ok" : "OVER", Median(sCpu), Median(yCpu),
              Median(sCpu) / Median(yCpu));
}

// Peak RSS (KiB) of one export in a child process, as the child reads its
// own high-water mark (a forked child's ru_maxrss would count the parent's
// pages it started with).
long ChildPeakKiB(const char* self, const char* kind, const std::string& table, const std::string& out,
                  const char* sortMemory) {
  const std::string command = std::string("'") + self + "' --single " + kind + " '" + table + "' '" + out + "' " +
                              sortMemory + " 2>/dev/null";
  FILE* child = popen(command.c_str(), "r");
  if (!child) return -1;
  long kib = -1;
  if (std::fscanf(child, "peak %ld", &kib) != 1) kib = -1;
  return pclose(child) == 0 ? kib : -1;
}

// VmHWM of this process, KiB.
long OwnPeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

int Single(int argc, char** argv) {
  const std::string kind = argv[2];
  BenchRun run(argv[3]);
  const Kind k = kind == "text" ? kText : kind == "html" ? kHtml : kind == "dbf" ? kDbf : kind == "csv" ? kCsv
               : kind == "sortedN" ? kSortedNumber : kind == "sortedCsv" ? kSortedCsv : kSortedText;
  const double seconds = run.Export(k, argv[4], static_cast<uint32_t>(argc > 5 ? std::atol(argv[5]) : 0));
  std::fprintf(stderr, "%s %.3f s\n", kind.c_str(), seconds);
  std::printf("peak %ld\n", OwnPeakKiB());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  LoadMessages();
  hostInfo.GetMsg = StubMsg;
  hostInfo.Text = StubText;
  hostInfo.Message = StubMessage;
  if (argc >= 5 && std::strcmp(argv[1], "--single") == 0) return Single(argc, argv);

  const char* given = std::getenv("TABULOR_BENCH_TABLE");
  std::string table = given != nullptr ? given : TABULOR_BENCH_DEFAULT_TABLE;
  int pairs = 5;
  std::vector<std::string> also;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--table") && i + 1 < argc) table = argv[++i];
    else if (!std::strcmp(argv[i], "--pairs") && i + 1 < argc) pairs = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--also")) while (i + 1 < argc) also.push_back(argv[++i]);
  }
  const std::filesystem::path dir = std::filesystem::path(table).parent_path() / "export-bench";
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "out").string();
  {
    BenchRun run(table);
    std::printf("%u records, %lld bytes\n", RecordCount(*run.b),
                static_cast<long long>(std::filesystem::file_size(table)));
    const std::string yardstick = "'" CSV_YARDSTICK "' '" + table + "' '" + out + ".yard.csv'";
    // The same work: the export's file and the yardstick's are the same bytes.
    run.Export(kCsv, out);
    TimeCommand(yardstick);
    if (std::filesystem::file_size(out + ".csv") != std::filesystem::file_size(out + ".yard.csv") ||
        std::system(("cmp -s '" + out + ".csv' '" + out + ".yard.csv'").c_str()) != 0) {
      std::fprintf(stderr, "the CSV export and the yardstick wrote different files\n");
      return 1;
    }
    std::printf("the CSV export and the yardstick write the same %lld bytes\n",
                static_cast<long long>(std::filesystem::file_size(out + ".csv")));
    auto csv = [&] { return run.Export(kCsv, out); };
    auto text = [&] { return run.Export(kText, out); };
    Pair("CSV export vs buffered C CSV", pairs, csv, [&] { return TimeCommand(yardstick); }, 1.3);
    Pair("fixed-width text export vs buffered C CSV", pairs, text, [&] { return TimeCommand(yardstick); }, 1.5);
    Pair("HTML export vs text export", pairs, [&] { return run.Export(kHtml, out); }, text, 2.0);
    const std::string copy = "cp '" + table + "' '" + out + ".copy'";
    Pair("DBF export vs cp of the table", pairs, [&] { return run.Export(kDbf, out); },
         [&] { return TimeCommand(copy); }, 5.0);
    // The export flushes its file to the disk before it replaces the target;
    // the same copy made durable, for comparison.
    const std::string durable = copy + " && sync '" + out + ".copy'";
    Pair("DBF export vs cp and sync of the copy", pairs, [&] { return run.Export(kDbf, out); },
         [&] { return TimeCommand(durable); }, 5.0);
    Pair("sorted CSV on AMOUNT (N 10.2) vs unsorted CSV", pairs, [&] { return run.Export(kSortedCsv, out); }, csv,
         2.0);
    Pair("sorted text on AMOUNT (N 10.2) vs unsorted", pairs, [&] { return run.Export(kSortedNumber, out); }, text,
         2.0);
    Pair("sorted text on NAME (C 22) vs unsorted", pairs, [&] { return run.Export(kSortedText, out); }, text, 2.0);
  }
  std::printf("peak RSS of one export (KiB), sort memory 0 = the default:\n");
  const struct { const char* kind; const char* memory; } singles[] = {
      {"csv", "0"}, {"sortedCsv", "0"}, {"text", "0"}, {"sortedN", "1048576"}, {"sortedN", "0"},
      {"sortedN", "67108864"}, {"sortedC", "0"}};
  for (const auto& one : singles)
    std::printf("  %-10s sort memory %9s  %8ld\n", one.kind, one.memory,
                ChildPeakKiB(argv[0], one.kind, table, out, one.memory));
  also.insert(also.begin(), table);
  std::printf("sorted export on AMOUNT as the table grows (median of 3):\n");
  for (const std::string& t : also) {
    BenchRun run(t);
    std::vector<double> s;
    for (int i = 0; i < 3; ++i) s.push_back(run.Export(kSortedNumber, out));
    std::vector<double> u;
    for (int i = 0; i < 3; ++i) u.push_back(run.Export(kText, out));
    std::printf("  %9u records  sorted %7.3f s (%5.0f ns/record)  unsorted %7.3f s  peak RSS sorted %ld KiB\n",
                RecordCount(*run.b), Median(s), Median(s) * 1e9 / RecordCount(*run.b), Median(u),
                ChildPeakKiB(argv[0], "sortedN", t, out, "0"));
  }
  std::filesystem::remove_all(dir);
  return 0;
}
