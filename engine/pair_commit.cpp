// The pair commit and its recovery. The record is "<table>.~tab-pair": the
// bytes "TABPAIR1", the writer's process number (u32 little-endian), then
// five names without folder, each a u16 little-endian length and its bytes
// (the table's target, the new table, the memo file's target, the new memo
// file, the copy of the old memo file, empty when there was none), then an
// FNV-1a checksum (u32 little-endian) of everything before it. A commit
// that has to go back renames its record to "<table>.~tab-back" first.
//
// Invariants of the pair commit (the crash tests cite them):
//  C1. Before the record is written, the new table and memo file are
//      complete and flushed at their temporary names and the old memo file
//      has a flushed copy: from the files it names the commit can be
//      completed, and until the table is replaced, rolled back.
//  C2. The record is written whole to a temporary file, flushed, and renamed
//      into place (which makes its name durable) before the first rename of
//      the commit; a record therefore is always complete.
//  C3. The memo file is replaced first and the table second, each rename
//      durable before the next step. The named temporary files are removed
//      only by these renames, by the rollback and by the recovery (never as
//      leftovers), so that a new table still at its temporary name means the
//      table was not replaced.
//  C4. A commit whose table cannot be replaced goes back under a record of
//      its own (the commit record renamed): the new table goes, the new memo
//      file goes, the old memo file's copy is put back (or the new memo file
//      removed when there was no old one), the record last. Every step can
//      be repeated, so a crash on the way back is recovered by going on.
//  C5. Recovery completes a commit record (the new memo file, then the new
//      table renamed into place, whichever is still at its temporary name;
//      the copy of the old memo file and the record removed) and finishes
//      the rollback of a rollback record. A record of another process that
//      still runs is left alone; a record that cannot be read is no record
//      of ours (C2) and is left alone too.
#include "engine/pair_commit.h"

#include <cstring>
#include <initializer_list>

#include "engine/byte_order.h"
#include "engine/checked_io.h"
#include "engine/temporary_files.h"

namespace {

constexpr char kCommitSuffix[] = ".~tab-pair";
constexpr char kBackSuffix[] = ".~tab-back";
constexpr uint8_t kMagic[8] = {'T', 'A', 'B', 'P', 'A', 'I', 'R', '1'};
constexpr int kNames = 5;
constexpr uint32_t kNameMax = 255;
constexpr uint32_t kRecordMax = sizeof kMagic + 4 + kNames * (2 + kNameMax) + 4;

enum NameIndex : int { kTable, kNewTable, kMemo, kNewMemo, kOldMemo };

struct Record {
  uint32_t process;
  char names[kNames][kNameMax + 1];
};

size_t Encode(const Record& r, uint8_t* out) {
  size_t at = 0;
  std::memcpy(out, kMagic, sizeof kMagic);
  at += sizeof kMagic;
  PutLe32(out + at, r.process);
  at += 4;
  for (const char* name : r.names) {
    const auto length = static_cast<uint16_t>(std::strlen(name));
    PutLe16(out + at, length);
    std::memcpy(out + at + 2, name, length);
    at += 2u + length;
  }
  PutLe32(out + at, Fnv1a(out, at));
  return at + 4;
}

bool Decode(const uint8_t* in, size_t size, Record* r) {
  if (size < sizeof kMagic + 8 || std::memcmp(in, kMagic, sizeof kMagic) != 0) return false;
  if (GetLe32(in + size - 4) != Fnv1a(in, size - 4)) return false;
  size_t at = sizeof kMagic;
  r->process = GetLe32(in + at);
  at += 4;
  for (int i = 0; i < kNames; ++i) {
    if (at + 2 > size - 4) return false;
    const uint16_t length = GetLe16(in + at);
    at += 2;
    if (length > kNameMax || at + length > size - 4) return false;
    std::memcpy(r->names[i], in + at, length);
    r->names[i][length] = 0;
    at += length;
    // A name of the record is a file of the table's folder, and only the
    // old memo file's copy may be missing.
    if (std::memchr(r->names[i], '/', length) || std::memchr(r->names[i], '\\', length) ||
        std::memchr(r->names[i], 0, length) || (length == 0 && i != kOldMemo))
      return false;
  }
  return at == size - 4;
}

bool Load(const char* path, Record* r) {
  const PlatFile file = PlatFileOpen(path, kFileRead | kShareRead | kShareWrite);
  if (file == kNoFile) return false;
  uint8_t bytes[kRecordMax];
  uint64_t size = 0;
  const bool read = FileLength(file, &size) && size <= kRecordMax &&
                    ReadAllAt(file, 0, bytes, static_cast<uint32_t>(size)) && Decode(bytes, size, r);
  PlatFileClose(file);
  return read;
}

// Writes the record to a temporary file beside table, flushed, and renames
// it to path (C2); false when a record stands there already.
bool Store(const char* table, const Record& r, const char* path) {
  uint8_t bytes[kRecordMax];
  const size_t size = Encode(r, bytes);
  char temporary[kTemporaryPathMax];
  const PlatFile file = CreateTemporary(table, "c", kFileWrite, temporary);
  if (file == kNoFile) return false;
  const bool written = WriteAllAt(file, 0, bytes, static_cast<uint32_t>(size)) && PlatFileFlush(file);
  PlatFileClose(file);
  if (written && PlatFileRename(temporary, path)) return true;
  PlatFileDelete(temporary);
  return false;
}

// The paths of a record's files and of its two record names.
struct Paths {
  char files[kNames][kTemporaryPathMax];
  char commit[kTemporaryPathMax];
  char back[kTemporaryPathMax];
};

bool Joined(char* out, const char* folder, size_t folderLength, const char* name, const char* suffix = "") {
  const size_t nameLength = std::strlen(name), suffixLength = std::strlen(suffix);
  if (folderLength + nameLength + suffixLength >= kTemporaryPathMax) return false;
  std::memcpy(out, folder, folderLength);
  std::memcpy(out + folderLength, name, nameLength);
  std::memcpy(out + folderLength + nameLength, suffix, suffixLength + 1);
  return true;
}

// The record paths beside table; with r, the paths of r's files too.
bool PathsOf(const char* table, const Record* r, Paths* p) {
  const size_t folder = FolderLength(table);
  if (!Joined(p->commit, table, folder, table + folder, kCommitSuffix) ||
      !Joined(p->back, table, folder, table + folder, kBackSuffix))
    return false;
  for (int i = 0; r != nullptr && i < kNames; ++i)
    if (!Joined(p->files[i], table, folder, r->names[i])) return false;
  return true;
}

bool Exists(const char* path) { return PlatFileExists(path); }

// Removes path; true when it is gone (or was never there).
bool Removed(const char* path) { return PlatFileDelete(path) || !Exists(path); }

// C4: the way back, under the rollback record at recordPath.
bool RollBack(const Record& r, const Paths& p, const char* recordPath) {
  if (!Removed(p.files[kNewTable]) || !Removed(p.files[kNewMemo])) return false;
  if (r.names[kOldMemo][0] != 0) {
    if (Exists(p.files[kOldMemo]) && !PlatFileReplace(p.files[kOldMemo], p.files[kMemo])) return false;
  } else if (!Removed(p.files[kMemo])) {
    return false;
  }
  return Removed(recordPath);
}

// C5: the commit completed from where it stopped; a new memo file still at
// its name without the new table (which only the renames remove, C3) means
// the table was never replaced: that commit goes back.
int Complete(const Record& r, const Paths& p) {
  const bool newTable = Exists(p.files[kNewTable]);
  if (!newTable && Exists(p.files[kNewMemo])) return RollBack(r, p, p.commit) ? kPairRolledBack : kPairLeft;
  if (newTable) {
    if (Exists(p.files[kNewMemo]) && !PlatFileReplace(p.files[kNewMemo], p.files[kMemo])) return kPairLeft;
    if (!PlatFileReplace(p.files[kNewTable], p.files[kTable])) return kPairLeft;
  }
  if (!Removed(p.commit)) return kPairLeft;
  if (r.names[kOldMemo][0] != 0) PlatFileDelete(p.files[kOldMemo]);
  return kPairCompleted;
}

const char* BaseName(const char* path) { return path + FolderLength(path); }

bool EndsWith(const char* name, const char* suffix) {
  const size_t length = std::strlen(name), suffixLength = std::strlen(suffix);
  return length > suffixLength && std::strcmp(name + length - suffixLength, suffix) == 0;
}

}  // namespace

int CommitPair(FileRewrite& table, FileRewrite& memo, FileRewrite& keep) {
  Record r{};
  r.process = PlatProcessId();
  const char* paths[kNames] = {table.target, table.temporary, memo.target, memo.temporary, keep.temporary};
  const size_t folder = FolderLength(table.target);
  bool recordable = true;
  for (int i = 0; i < kNames; ++i) {
    const char* name = BaseName(paths[i]);
    const bool inFolder = (i == kOldMemo && *paths[i] == 0) ||
                          (FolderLength(paths[i]) == folder && std::strncmp(paths[i], table.target, folder) == 0);
    if (std::strlen(name) > kNameMax || !inFolder) recordable = false;
    else std::strcpy(r.names[i], name);
  }
  // Open files cannot be renamed everywhere.
  for (FileRewrite* rewrite : {&table, &memo, &keep}) {
    if (rewrite->file != kNoFile) PlatFileClose(rewrite->file);
    rewrite->file = kNoFile;
  }
  Paths p;
  if (!recordable || !PathsOf(table.target, &r, &p) || !Store(table.target, r, p.commit)) {
    RewriteAbandon(table);
    RewriteAbandon(memo);
    RewriteAbandon(keep);
    return kPairNotMade;
  }
  if (!PlatFileReplace(memo.temporary, memo.target)) {
    // Nothing renamed: the record goes first, the temporary files after it.
    PlatFileDelete(p.commit);
    RewriteAbandon(table);
    RewriteAbandon(memo);
    RewriteAbandon(keep);
    return kPairNotMade;
  }
  memo.temporary[0] = 0;
  if (PlatFileReplace(table.temporary, table.target)) {
    table.temporary[0] = 0;
    PlatFileDelete(p.commit);
    RewriteAbandon(keep);
    return kPairCommitted;
  }
  // C4: the table stays old, so the memo file goes back.
  if (!PlatFileRename(p.commit, p.back) || !RollBack(r, p, p.back)) return kPairPending;
  table.temporary[0] = keep.temporary[0] = 0;
  return kPairNotMade;
}

int RecoverPair(const char* table) {
  Paths p;
  Record r{};
  if (!PathsOf(table, nullptr, &p)) return kPairNoRecord;
  const bool back = !Load(p.commit, &r);
  if (back && !Load(p.back, &r)) return kPairNoRecord;
  if (r.process != PlatProcessId() && !PlatProcessGone(r.process)) return kPairBusy;
  if (!PathsOf(table, &r, &p) || std::strcmp(r.names[kTable], BaseName(table)) != 0) return kPairLeft;
  if (back) return RollBack(r, p, p.back) ? kPairRolledBack : kPairLeft;
  return Complete(r, p);
}

bool PairRecordNeeds(const char* recordPath, const char* name) {
  Record r{};
  if (!Load(recordPath, &r)) return false;
  for (const char* named : r.names)
    if (*named != 0 && std::strcmp(named, name) == 0) return true;
  return false;
}

bool IsPairRecordName(const char* name) { return EndsWith(name, kCommitSuffix) || EndsWith(name, kBackSuffix); }
