// Opening and closing a run's index files, the keeper's policy, and the
// boxes of the changes an index refuses.
#include "shell/browse_indexes.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

// An expression as the refusal box shows it: at most this many characters.
constexpr int kShownExpression = 60;

void CloseOrderCursor(BrowseIndexes& x) {
  if (x.orderFile >= 0) CloseIndexCursor(&x.cursor);
  x.orderFile = -1;
}

void StopWatching(BrowseIndexes& x) {
  if (x.watching) DetachIndexKeeper(x.keeper);
  x.watching = 0;
}

// A run whose table may be written keeps its indexes current, or writes
// nothing at all: without the keeper the table opens for reading only.
void StartWatching(Browser& b, BrowseIndexes& x) {
  if (b.readOnly || x.set.count + (x.set.structuralCode != kIndexOk) == 0) return;
  if (AttachIndexKeeper(x.keeper, b.table, &x.set)) {
    x.watching = 1;
    return;
  }
  b.readOnly = 1;
  ReportError(b, kErrMemory);
}

}  // namespace

const char* IndexFileName(const BrowseIndexes& x, uint16_t file, char* shown, size_t size) {
  return ShownFileName(x.set.files[file].path, shown, size);
}

void ApplyIndexPolicy(Browser& b) {
  if (!b.indexes) return;
  b.indexes->keeper.acceptStale = (b.indexPolicy & kAcceptStaleIndex) != 0;
  b.indexes->keeper.clearFlag = (b.indexPolicy & kClearIndexFlag) != 0;
}

void OpenBrowseIndexes(Browser& b) {
  void* block = RunAlloc(sizeof(BrowseIndexes));
  if (!block) {
    // Without memory for the list, nothing tells whether the table has
    // indexes: it is not written.
    b.readOnly = 1;
    ReportError(b, kErrMemory);
    return;
  }
  auto* x = new (block) BrowseIndexes{};
  OpenTableIndexes(b.table, b.fileName, static_cast<uint8_t>(b.readOnly), &x->set);
  if (x->set.count == 0 && x->set.structuralCode == kIndexOk && !x->set.structuralMissing) {
    RunFree(x);
    return;
  }
  b.indexes = x;
  ApplyIndexPolicy(b);
  StartWatching(b, *x);
}

void CloseBrowseIndexes(Browser& b) {
  BrowseIndexes* x = b.indexes;
  if (!x) return;
  CloseOrderCursor(*x);
  StopWatching(*x);
  CloseTableIndexes(&x->set);
  RunFree(x);
  b.indexes = nullptr;
  b.orderLabel[0] = 0;
}

void SuspendBrowseIndexes(Browser& b, IndexChoice* choice) {
  *choice = IndexChoice{};
  BrowseIndexes* x = b.indexes;
  if (!x) return;
  for (uint16_t i = 0; i < x->set.count; ++i)
    if (x->set.kept[i]) std::memcpy(choice->kept[i], x->set.files[i].path, sizeof choice->kept[i]);
  if (x->orderFile >= 0) {
    std::memcpy(choice->orderPath, x->set.files[x->orderFile].path, sizeof choice->orderPath);
    std::memcpy(choice->orderTag, x->set.files[x->orderFile].tags[x->orderTag].name, kIndexNameMax);
  }
  CloseOrderCursor(*x);
  StopWatching(*x);
}

void ReopenBrowseIndexes(Browser& b, const IndexChoice& choice) {
  CloseBrowseIndexes(b);
  OpenBrowseIndexes(b);
  BrowseIndexes* x = b.indexes;
  if (!x) return;
  // The choice reaches the keeper before it watches the first write.
  for (uint16_t i = 0; i < x->set.count; ++i)
    for (const auto& path : choice.kept)
      if (path[0] != 0 && std::strcmp(path, x->set.files[i].path) == 0) x->set.kept[i] = 1;
  for (uint16_t i = 0; choice.orderPath[0] != 0 && i < x->set.count; ++i) {
    if (std::strcmp(choice.orderPath, x->set.files[i].path) != 0) continue;
    for (uint16_t t = 0; t < x->set.files[i].tagCount; ++t)
      if (std::strncmp(choice.orderTag, x->set.files[i].tags[t].name, kIndexNameMax) == 0)
        SelectIndexOrder(b, static_cast<int16_t>(i), t);
  }
}

bool FollowIndexFiles(Browser& b) {
  BrowseIndexes* x = b.indexes;
  if (!x) return false;
  bool moved = false;
  for (uint16_t i = 0; !moved && i < x->set.count; ++i)
    moved = x->set.files[i].file != kNoFile && !PlatIsSameFile(x->set.files[i].file, x->set.files[i].path);
  if (!moved) return false;
  IndexChoice choice;
  SuspendBrowseIndexes(b, &choice);
  ReopenBrowseIndexes(b, choice);
  return true;
}

bool SelectIndexOrder(Browser& b, int16_t file, uint16_t tag) {
  BrowseIndexes* x = b.indexes;
  b.orderLabel[0] = 0;
  b.seekText[0] = 0;
  if (!x) return file < 0;
  CloseOrderCursor(*x);
  if (file < 0 || file >= x->set.count || tag >= x->set.files[file].tagCount) return file < 0;
  IndexFile& ix = x->set.files[file];
  if (!OpenIndexCursor(&x->cursor, &ix, tag)) return false;
  x->orderFile = file;
  x->orderTag = tag;
  const IndexTag& t = ix.tags[tag];
  // FoxPro's descending tags keep their keys ascending: the order walks
  // them from the end. dBase's are stored descending and walk forward.
  x->backwards = t.descending && !t.reversed;
  std::snprintf(b.orderLabel, sizeof b.orderLabel, "%.*s", static_cast<int>(kIndexNameMax), t.name);
  return true;
}

bool RefuseIndexChange(Browser& b) {
  if (!b.indexes || !b.indexes->watching) return false;
  IndexKeeper& k = b.indexes->keeper;
  uint16_t file = 0, tag = 0;
  int code = kIndexOk;
  if (!KeeperRefuses(k, &file, &tag, &code)) return false;
  k.refusedCode = code;
  k.refusedFile = file;
  k.refusedTag = tag;
  ReportIndexRefusal(b);
  return true;
}

void ReportIndexRefusal(const Browser& b) {
  if (!b.indexes) {
    ReportError(b, kErrWrite);
    return;
  }
  const BrowseIndexes& x = *b.indexes;
  const IndexKeeper& k = x.keeper;
  char line[256];
  if (k.refusedFile >= x.set.count) {
    std::snprintf(line, sizeof line, "%s", Msg(MIndexStructuralUnread));
  } else {
    char shown[kPathMax];
    const char* name = IndexFileName(x, k.refusedFile, shown, sizeof shown);
    if (k.refusedCode == kIndexNotCurrent) {
      const IndexTag& tag = x.set.files[k.refusedFile].tags[k.refusedTag];
      std::snprintf(line, sizeof line, Msg(MIndexNotCurrent), name, static_cast<int>(kIndexNameMax), tag.name,
                    kShownExpression, tag.keyText);
    } else {
      std::snprintf(line, sizeof line, Msg(k.refusedCode == kIndexReadOnly ? MIndexReadOnly : MIndexFailed), name);
    }
  }
  ReportTableLine(b, line);
}

void FlushIndexFlag(Browser& b) {
  if (!b.indexes || b.indexes->keeper.flagCleared == 0) return;
  FlushHeader(b.table);
  if ((b.table.headerChanged & kHeaderEdited) == 0) b.indexes->keeper.flagCleared = 0;
}
