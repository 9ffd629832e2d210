// Index files on the 1,000,000-record benchmark table (a working copy of
// it, since the edits write records):
//   1. 1,000 edits of NAME, AMOUNT or BORN written as the browse screen
//      writes them (WriteRecord, the index keeper watching), through a
//      compound index of three tags (.CDX, .MDX) and through three
//      single-tag files (.NDX, .NTX): the page reads and writes per edit
//      (mean, worst) and the time per edit, on the first 10,000, 100,000
//      and all 1,000,000 records, so that the cost can be seen not to grow
//      with the table;
//   2. the rebuild of a single-tag index of NAME over all records against
//      its yardstick, the sorted export of the same key (the export job,
//      a text file of NAME sorted by NAME), alternately in pairs, medians
//      and their ratio.
//
//   index_bench [pairs]   (table: TABULOR_BENCH_TABLE or the one target
//                         bench_table writes)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/index_build.h"
#include "engine/index_keeper.h"
#include "engine/index_open.h"
#include "engine/index_write.h"
#include "transfer/export_job.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string TablePath() {
  const char* path = std::getenv("TABULOR_BENCH_TABLE");
  return path != nullptr ? path : TABULOR_BENCH_DEFAULT_TABLE;
}

// The first count records of the table, as a table of their own.
bool CopyPrefix(const std::string& from, const std::string& to, uint32_t count) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return false;
  uint8_t header[32];
  if (std::fread(header, 1, 32, in) != 32) return false;
  const uint32_t headerLength = header[8] | header[9] << 8, recordLength = header[10] | header[11] << 8;
  std::vector<uint8_t> bytes(headerLength + size_t{count} * recordLength);
  std::fseek(in, 0, SEEK_SET);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
  std::fclose(in);
  if (got != bytes.size()) return false;
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(count >> (8 * i));
  FILE* out = std::fopen(to.c_str(), "wb");
  if (out == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && ok;
}

uint32_t gState = 12345;
uint32_t Next() {
  gState = gState * 1664525u + 1013904223u;
  return gState >> 8;
}

const IndexTagSpec kTags[] = {{"NAME", "NAME", nullptr, 0, 0, 0},
                              {"AMOUNT", "AMOUNT", nullptr, 0, 0, 0},
                              {"BORN", "BORN", nullptr, 0, 0, 0}};

struct EditFigures {
  double readsMean, writesMean, secondsMedian;
  uint64_t readsWorst, writesWorst;
};

// 1,000 edits of the table the keeper keeps set current for; the figures
// of the files together.
EditFigures Edits(DbfTable& t, TableIndexes& set) {
  const char* const names[] = {"Ada Quill", "Zed Young", "Mira Oak", "Bo Lind", "Ines Fjord", "Kai Umber"};
  EditFigures f{};
  std::vector<double> times;
  uint64_t reads = 0, writes = 0;
  auto pages = [&set](uint64_t* r, uint64_t* w) {
    *r = *w = 0;
    for (uint16_t i = 0; i < set.count; ++i) *r += set.files[i].pageReads, *w += set.files[i].pageWrites;
  };
  for (int edit = 0; edit < 1000; ++edit) {
    const uint32_t n = 1 + Next() % t.header.recordCount;
    uint64_t r0, w0, r1, w1;
    pages(&r0, &w0);
    const auto start = Clock::now();
    if (ReadRecord(t, n) != kRecordOk) std::exit(1);
    char text[32];
    const uint32_t field = edit % 3;
    t.currentField = FieldAt(t, field == 0 ? 0 : field == 1 ? 3 : 5);
    if (field == 0) std::snprintf(text, sizeof text, "%s %u", names[Next() % 6], Next() % 1000);
    else if (field == 1) std::snprintf(text, sizeof text, "%u.%02u", Next() % 20000, Next() % 100);
    else std::snprintf(text, sizeof text, "%04u%02u%02u", 1950 + Next() % 60, 1 + Next() % 12, 1 + Next() % 28);
    SetFieldText(t, text);
    if (WriteRecord(t) != kRecordOk) std::exit(1);
    times.push_back(Seconds(start));
    pages(&r1, &w1);
    reads += r1 - r0;
    writes += w1 - w0;
    f.readsWorst = std::max(f.readsWorst, r1 - r0);
    f.writesWorst = std::max(f.writesWorst, w1 - w0);
  }
  f.readsMean = reads / 1000.0;
  f.writesMean = writes / 1000.0;
  f.secondsMedian = Median(times);
  return f;
}

void EditBench(const std::string& folder, const char* extension, uint8_t format, uint32_t records) {
  const std::string table = folder + "/work.dbf";
  if (!CopyPrefix(TablePath(), table, records)) {
    std::fprintf(stderr, "the table %s cannot be copied (build the target bench_table)\n", TablePath().c_str());
    std::exit(1);
  }
  DbfTable t;
  if (OpenFailed(OpenTable(t, table.c_str(), 0))) std::exit(1);
  const bool compound = format == kIndexCdx || format == kIndexMdx;
  TableIndexes set;
  set.count = compound ? 1 : 3;
  const auto start = Clock::now();
  for (uint16_t i = 0; i < set.count; ++i) {
    const std::string path = folder + "/work" + std::to_string(i) + extension;
    if (BuildIndexFile(path.c_str(), format, t, "WORK", compound ? kTags : &kTags[i], compound ? 3 : 1, 0) != kIndexOk ||
        OpenIndexFile(set.files[i], path.c_str(), t, "WORK", 0) != kIndexOk) {
      std::fprintf(stderr, "the %s index does not build\n", extension);
      std::exit(1);
    }
    set.kept[i] = 1;
  }
  const double built = Seconds(start);
  IndexKeeper keeper;
  if (!AttachIndexKeeper(keeper, t, &set)) std::exit(1);
  const EditFigures f = Edits(t, set);
  DetachIndexKeeper(keeper);
  std::printf("%-5s %9u records  build %6.2f s  per edit: reads %5.2f (worst %2llu) writes %5.2f (worst %2llu)  %6.1f us\n",
              extension, records, built, f.readsMean, static_cast<unsigned long long>(f.readsWorst), f.writesMean,
              static_cast<unsigned long long>(f.writesWorst), f.secondsMedian * 1e6);
  CloseTableIndexes(&set);
  CloseTable(t);
}

// The yardstick: the export job's text export of NAME sorted by NAME, as
// F9 writes a sorted export.
double SortedExport(DbfTable& t, const std::string& out) {
  ExportColumn name;
  name.field = 0;
  name.width = 23;
  std::snprintf(name.title, sizeof name.title, "NAME");
  ExportJob job;
  job.format = kExportText;
  std::snprintf(job.target, sizeof job.target, "%s", out.c_str());
  job.columns = &name;
  job.columnCount = 1;
  job.keys[0].field = 0;
  job.fixedWidth = true;
  const auto start = Clock::now();
  if (RunExport(t, job, nullptr, nullptr).code != kJobDone) {
    std::fprintf(stderr, "the sorted export failed\n");
    std::exit(1);
  }
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 5;
  PlatHeap heap = PlatHeapCreate(1 << 20);
  SetEngineHeap(heap);
  const std::string folder = std::filesystem::path(TablePath()).parent_path().string() + "/index_bench";
  std::filesystem::create_directories(folder);
  std::printf("1,000 edits of NAME, AMOUNT or BORN with three tags kept current:\n");
  const struct { const char* extension; uint8_t format; } kinds[] = {
      {".cdx", kIndexCdx}, {".mdx", kIndexMdx}, {".ndx", kIndexNdx}, {".ntx", kIndexNtx}};
  for (const auto& kind : kinds)
    for (uint32_t records : {10000u, 100000u, 1000000u}) EditBench(folder, kind.extension, kind.format, records);

  std::printf("rebuild of a single-tag index of NAME over 1,000,000 records vs the sorted export of NAME:\n");
  const std::string table = folder + "/work.dbf";
  if (!CopyPrefix(TablePath(), table, 1000000)) std::exit(1);
  DbfTable t;
  if (OpenFailed(OpenTable(t, table.c_str(), 0))) std::exit(1);
  for (const auto& kind : kinds) {
    std::vector<double> rebuild, dump;
    const std::string path = folder + "/name" + kind.extension;
    auto build = [&] {
      const auto start = Clock::now();
      if (BuildIndexFile(path.c_str(), kind.format, t, "WORK", &kTags[0], 1, 0) != kIndexOk) std::exit(1);
      return Seconds(start);
    };
    for (int i = 0; i < pairs; ++i) {
      if (i % 2 == 0) {
        rebuild.push_back(build());
        dump.push_back(SortedExport(t, folder + "/name.txt"));
      } else {
        dump.push_back(SortedExport(t, folder + "/name.txt"));
        rebuild.push_back(build());
      }
    }
    std::printf("%-5s rebuild %6.3f s  sorted export %6.3f s  ratio %5.2f  (%d pairs, medians)\n", kind.extension,
                Median(rebuild), Median(dump), Median(rebuild) / Median(dump), pairs);
  }
  CloseTable(t);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  std::filesystem::remove_all(folder);
  return 0;
}
