// The index list: one menu line for each file and one for each of its tags,
// shown again after each Enter until Esc. The keys of every tag are counted
// once, when the list opens (a walk of each tag).
#include "transfer/index_list.h"

#include <cstdio>
#include <cstring>

#include "engine/index_write.h"
#include "shell/browse_indexes.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

constexpr int kLineSize = sizeof FarMenuItem::Text;

struct Line {
  int16_t file;  // the file of a file's line, -1 for a tag's or a note's
};

int StaleMessage(uint8_t stale) {
  switch (stale) {
    case kStaleExpression: return MIndexStaleExpression;
    case kStaleFilter: return MIndexStaleFilter;
    case kStaleCollation: return MIndexStaleCollation;
    case kStaleKeyType: return MIndexStaleKeyType;
    default: return MIndexStaleUnique;
  }
}

void Append(char* line, const char* text) {
  const size_t used = std::strlen(line);
  std::snprintf(line + used, kLineSize - used, "%s", text);
}

// "NAME.CDX  structural, kept current, left behind by a change" (on a table
// open for writing).
void FileLine(const BrowseIndexes& x, uint16_t i, char* line) {
  const IndexFile& ix = x.set.files[i];
  const IndexKeeper& k = x.keeper;
  char name[kPathMax];
  std::snprintf(line, kLineSize, "%-12s %s", IndexFileName(x, i, name, sizeof name),
                Msg(ix.structural ? MIndexStructural : MIndexFound));
  // A table open for reading changes nothing: no file is kept or left.
  if (!x.watching) return;
  Append(line, ", ");
  const int stale = IndexStaleTag(ix);
  if (x.set.kept[i] && (stale >= 0 || ix.readOnly)) {
    Append(line, Msg(MIndexCannotKeep));
    Append(line, ": ");
    Append(line, Msg(stale >= 0 ? StaleMessage(ix.tags[stale].stale) : MIndexFileReadOnly));
  } else {
    Append(line, Msg(x.set.kept[i] ? MIndexKept : MIndexNotKept));
  }
  if (k.leftStale[i] || k.damaged[i]) {
    Append(line, ", ");
    Append(line, Msg(k.damaged[i] ? MIndexDamaged : MIndexLeftBehind));
  }
}

// "   NAME  key UPPER(NAME) for .NOT. DELETED(), unique, MACHINE, 700 keys".
void TagLine(const IndexTag& tag, int countCode, uint32_t keys, char* line) {
  std::snprintf(line, kLineSize, "   %-10.*s ", static_cast<int>(kIndexNameMax), tag.name);
  Append(line, Msg(MIndexKey));
  Append(line, " ");
  Append(line, tag.keyText);
  if (tag.forText[0] != 0) {
    Append(line, " ");
    Append(line, Msg(MIndexFor));
    Append(line, " ");
    Append(line, tag.forText);
  }
  if (tag.unique) {
    Append(line, ", ");
    Append(line, Msg(MIndexUnique));
  }
  if (tag.descending) {
    Append(line, ", ");
    Append(line, Msg(MIndexDescending));
  }
  Append(line, ", ");
  char collation[kIndexNameMax + 1] = {};
  std::memcpy(collation, tag.collation, kIndexNameMax);
  Append(line, collation);
  Append(line, ", ");
  char count[48];
  if (countCode == kIndexOk) std::snprintf(count, sizeof count, Msg(MIndexKeyCount), static_cast<unsigned>(keys));
  else std::snprintf(count, sizeof count, "%s", Msg(MIndexKeyCountFailed));
  Append(line, count);
  if (tag.stale != kStaleNone) {
    Append(line, ", ");
    Append(line, Msg(MIndexCannotKeep));
    Append(line, ": ");
    Append(line, Msg(StaleMessage(tag.stale)));
  }
}

}  // namespace

void IndexListMenu(Browser& b) {
  BrowseIndexes* x = b.indexes;
  if (!x) return;
  const bool notes = x->set.structuralMissing || x->set.structuralCode != kIndexOk;
  uint32_t count = notes ? 1 : 0;
  for (uint16_t i = 0; i < x->set.count; ++i) count += 1u + x->set.files[i].tagCount;
  auto* items = static_cast<FarMenuItem*>(RunAlloc(sizeof(FarMenuItem) * count));
  auto* lines = static_cast<Line*>(RunAlloc(sizeof(Line) * count));
  auto* keys = static_cast<uint32_t*>(RunAlloc(sizeof(uint32_t) * count));
  auto* codes = static_cast<int*>(RunAlloc(sizeof(int) * count));
  if (items && lines && keys && codes) {
    uint32_t n = 0;
    for (uint16_t i = 0; i < x->set.count; ++i)
      for (uint16_t t = 0; t < x->set.files[i].tagCount; ++t, ++n) codes[n] = IndexCountKeys(x->set.files[i], t, &keys[n]);
    int selected = 0;
    for (;;) {
      uint32_t at = 0, tag = 0;
      if (notes) {
        std::snprintf(items[at].Text, kLineSize, "%s",
                      Msg(x->set.structuralMissing ? MIndexStructuralMissing : MIndexStructuralUnread));
        lines[at++].file = -1;
      }
      for (uint16_t i = 0; i < x->set.count; ++i) {
        FileLine(*x, i, items[at].Text);
        lines[at++].file = static_cast<int16_t>(i);
        for (uint16_t t = 0; t < x->set.files[i].tagCount; ++t, ++tag) {
          TagLine(x->set.files[i].tags[t], codes[tag], keys[tag], items[at].Text);
          lines[at++].file = -1;
        }
      }
      for (uint32_t i = 0; i < count; ++i) items[i].Selected = static_cast<int>(i) == selected;
      const int chosen = hostInfo.Menu(hostInfo.ModuleNumber, -1, -1, b.bottomRow - 4, FMENU_WRAPMODE,
                                       Msg(MIndexListTitle), nullptr, "Indexes", nullptr, nullptr, items,
                                       static_cast<int>(count));
      if (chosen < 0 || chosen >= static_cast<int>(count)) break;
      selected = chosen;
      const int file = lines[chosen].file;
      // The table's own index is always kept; on a table opened for reading
      // nothing is written to keep.
      if (file < 0 || x->set.files[file].structural || !x->watching) continue;
      x->set.kept[file] = x->set.kept[file] ? 0 : 1;
    }
  } else {
    ReportError(b, kErrMemory);
  }
  RunFree(items);
  RunFree(lines);
  RunFree(keys);
  RunFree(codes);
}
