// The cut-off runner and the engine's reading back of what a crash left.
#include "crash_points.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/memo_file.h"

namespace {

void PutAll(MemoryVolume& volume, const Files& files) {
  for (const auto& [path, bytes] : files) volume.Put(path, bytes);
}

}  // namespace

const std::vector<CrashModel> kEveryCrashModel = {{MemoryVolume::kCrashPrefix, 512},
                                                   {MemoryVolume::kCrashBlocks, 512}};

uint32_t EveryCrash(const Files& before, const std::function<void()>& run,
                    const std::function<void(const Files& left, bool end)>& check,
                    const std::vector<CrashModel>& models, const std::function<void()>& prepare) {
  uint32_t firstCuts = 0;
  for (const CrashModel& model : models) {
    std::map<Files, uint32_t> earlier;
    std::set<Files> last;
    uint32_t cuts = 0;
    {
      MemoryVolume volume;
      PutAll(volume, before);
      if (prepare) prepare();
      volume.RecordCrashes(model);
      run();
      earlier = volume.EarlierCrashes();
      last = volume.LastCrashes();
      cuts = volume.Cuts();
    }
    if (firstCuts == 0) firstCuts = cuts;
    const std::string mode = model.mode == MemoryVolume::kCrashBlocks
                                 ? "blocks of " + std::to_string(model.blockSize) + " bytes"
                                 : "prefixes";
    for (const auto& [left, cut] : earlier) {
      SCOPED_TRACE("crash at cut-off " + std::to_string(cut) + " of " + std::to_string(cuts) + ", " + mode);
      check(left, false);
    }
    for (const Files& left : last) {
      SCOPED_TRACE("crash at the last cut-off (" + std::to_string(cuts) + "), " + mode);
      check(left, true);
    }
  }
  return firstCuts;
}

std::vector<std::string> Strays(const Files& files, const std::vector<std::string>& keep) {
  std::vector<std::string> strays;
  for (const auto& entry : files) {
    bool kept = false;
    for (const std::string& name : keep) kept = kept || entry.first == name;
    if (!kept) strays.push_back(entry.first);
  }
  return strays;
}

TableRead ReadTable(const Files& files, const std::string& path, const char* memoList) {
  TableRead read;
  MemoryVolume volume;
  PutAll(volume, files);
  DbfTable t;
  read.open = OpenTable(t, path.c_str(), 1);
  read.header = t.header;
  if (!OpenFailed(read.open)) {
    OpenMemo(t, path.c_str(), memoList);
    FieldDesc* memoField = nullptr;
    for (FieldDesc* f = t.firstField; f != nullptr && memoField == nullptr; f = f->next)
      if (IsMemoForm(f->form)) memoField = f;
    if (t.memoFile != kNoFile) {
      int64_t size = 0;
      PlatFileSize(t.memoFile, &size);
      read.memoSize = static_cast<uint64_t>(size);
    }
    const std::string out = path + ".memo-read";
    for (uint32_t n = 1; n <= t.header.recordCount; ++n) {
      if (ReadRecord(t, n) != kRecordOk) {
        read.readError = true;
        break;
      }
      read.records.emplace_back(t.recordBuffer, t.recordBuffer + t.header.recordLength);
      if (t.memoFile == kNoFile || memoField == nullptr) continue;
      t.currentField = memoField;
      const int code = ExportMemo(t, out.c_str(), nullptr);
      const Bytes text = volume.Contents(out);
      read.memos.push_back(code == kMemoDone     ? std::string(text.begin(), text.end())
                           : code == kMemoNoBlock ? std::string()
                                                  : "code " + std::to_string(code));
    }
  }
  CloseTable(t);
  return read;
}
