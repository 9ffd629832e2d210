// The pack job: the live records are copied, in file order, into a new table
// in a temporary file beside the open one (engine/file_rewrite.h), which then
// replaces the table in one atomic step; the kept index files are written
// again from the packed table and replace theirs right after it; the table
// and its memo file are opened again. Asked to, it compacts the memo file
// too: the kept records' memos go to a new memo file that replaces the old
// one with the table.
//
// Invariants of the pack (the fault-injection tests cite them):
//  P1. Until the replace, the pack writes, truncates or removes neither the
//      table file nor its memo file: every byte goes to the temporary file
//      (R1, R2). (Closing the table for the replace writes a header change
//      the run still owed, as every close does.)
//  P2. The temporary file replaces the table only after every record was read
//      completely and every write, the header with the final record count and
//      the sync of the temporary file succeeded; the replace is atomic (R3, R4).
//  P3. A failure of any step before the replace (create, read, write, header,
//      sync, the replace itself) or a stop (Esc on the screen) leaves the
//      table and its memo file byte for byte as they were, removes the
//      temporary file (R5) and is answered with its error (a stop with none).
//      A file that ends before the record count of its header is such a
//      failure: the records read so far never replace it.
//  P4. Without compaction the memo file is never rewritten: the kept
//      records keep their block numbers and the blocks of removed records
//      stay where they are.
//  P5. The rebuilt table has the open table's fields in their order and under
//      their names (its _NullFlags field copied, never a second one added), the
//      same header length, header bytes 12-31 and header tail; each record
//      takes exactly the new record length (bytes past the last field, which
//      belong to no field, are dropped). A kept record's flag byte is ' ':
//      a byte that is neither ' ' nor '*' reads as live and is stored so.
//  P6. After the replace the table is opened again with its memo file, the
//      masks and the layout it had (the records that told the layout apart
//      may be gone, or the run forced it); when that fails the table stays
//      closed and the result says so (the browse screen then closes, so
//      nothing of the run reads it).
//  P7. With compaction the kept records' memos are copied, in record order,
//      into a new memo file of the memo file's kind and block size at its own
//      temporary name beside it (W1-W3), each record written with its new
//      block numbers in its fields' own form; a reference that reads no memo
//      fails the pack (P3) with its record and field, for the memo file's
//      blocks are then not all known.
//  P8. Then the new memo file and the new table, both complete and flushed,
//      replace the old pair through the recoverable pair commit (C1-C5 of
//      engine/pair_commit.h): the memo file first and the table last under a
//      commit record, so that a crash leaves the old pair, the new pair, or
//      the old table beside the new memo file under the record, which the
//      next open completes or rolls back.
//  P9. From before the first record is read until the table is closed for
//      the replace, the pack holds every family's file lock on the table
//      (table_locks.h), so no program that locks writes a record the copy
//      would miss; a lock another program holds refuses the pack before
//      anything is written (kErrTableLocked). A count the run still owed is
//      written before the locks are taken.
//  P10. Each kept index file that can be rebuilt is written again from the
//      packed table, complete and flushed in a temporary file of its own,
//      before the table is replaced; one that cannot be written fails the
//      pack as P3 says. The index files replace theirs right after the
//      table, nothing written between; when the table is not replaced,
//      neither is any of them. An index file that cannot replace its own is
//      named in the result (it holds the record numbers of before the pack).
#include "transfer/pack_job.h"

#include <cstdio>
#include <cstring>

#include "engine/buffered_writer.h"
#include "engine/checked_io.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/file_rewrite.h"
#include "engine/index_build.h"
#include "engine/memo_file.h"
#include "engine/memo_layout.h"
#include "engine/table_create.h"
#include "engine/table_layout.h"
#include "engine/table_locks.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "transfer/export_pair.h"


namespace {

// Records are read in blocks of about this many bytes; each block is one
// step of the progress (and, on the screen, one look for Esc).
constexpr uint32_t kReadBlock = 256 * 1024;
constexpr uint32_t kWriteBuffer = 256 * 1024;

// How a rebuild ended: kJobDone, kJobCancelled, or the error of a failure.
struct Rebuilt {
  int code;
  int error;
};

uint32_t FieldBytes(const DbfTable& t) {
  uint32_t sum = 0;
  for (const FieldDesc* f = t.firstField; f; f = f->next) sum += f->length;
  return sum;
}

// The new, empty table in the temporary file: the open table's fields, header
// bytes and tail (P5). False when it cannot be made as a true copy.
bool CreateCopy(const DbfTable& source, DbfTable& copy, const char* path) {
  for (const FieldDesc* f = source.firstField; f; f = f->next)
    if (!AddFieldCopy(copy, *f, nullptr)) return false;
  std::memcpy(copy.header.reservedEnd, source.header.reservedEnd, sizeof copy.header.reservedEnd);
  if (CreateTable(copy, path, source.header.version, &source) != kCreateDone) return false;
  if (copy.header.headerLength != source.header.headerLength ||
      copy.header.recordLength != 1 + FieldBytes(source))
    return false;
  // The table flags are the table's, not the creation's: the final header
  // write carries them with the count.
  copy.header.tableFlags = source.header.tableFlags;
  copy.headerChanged |= kHeaderCountChanged;
  return true;
}

// P7: the memos of the record in the copy's buffer (record n of source)
// copied into the copy's memo file, the buffer given their numbers.
Rebuilt CopyRecordMemos(const DbfTable& source, DbfTable& copy, uint32_t n, PackResult& counts) {
  const FieldDesc* g = source.firstField;
  for (FieldDesc* f = copy.firstField; f && g; f = f->next, g = g->next) {
    if (!IsReferenceForm(f->form)) continue;
    copy.currentField = f;
    const int64_t block = MemoBlockNumber(copy);
    if (block == 0) continue;
    uint32_t fresh = 0;
    const int code = block > 0 && block <= UINT32_MAX ? CopyMemoFrom(copy, source, static_cast<uint32_t>(block), &fresh)
                                                      : kMemoSourceBad;
    if (code == kMemoSourceBad || code == kMemoHoldsEndByte) {
      counts.unreadRecord = n;
      counts.unreadField = g;
      return {kJobFailed, MPackMemoUnread};
    }
    if (code != kMemoDone) return {kJobFailed, code == kMemoNoMemory ? kErrMemory : kErrWrite};
    SetMemoBlockNumber(copy, fresh);
  }
  return {kJobDone, 0};
}

// Streams the live records of source into the open copy, a block at a time;
// with compact, each record with its memos (P7).
Rebuilt CopyLiveRecords(const DbfTable& source, DbfTable& copy, const JobProgress* progress, PackResult& counts,
                        bool compact) {
  const uint32_t length = source.header.recordLength;
  const uint32_t newLength = copy.header.recordLength;
  const uint32_t total = source.header.recordCount;
  const uint32_t perBlock = length >= kReadBlock ? 1 : kReadBlock / length;
  auto* block = static_cast<uint8_t*>(EngineAlloc(static_cast<size_t>(perBlock) * length));
  if (!block) return {kJobFailed, kErrMemory};
  BufferedWriter out{};
  Rebuilt result{kJobDone, 0};
  if (!PlatFileSeek(copy.file, copy.header.headerLength, kSeekBegin, nullptr)) result = {kJobFailed, kErrWrite};
  WriterBegin(out, copy.file, kWriteBuffer);
  // What was read ahead for the grid may no longer be in the file: the pass
  // reads the file as it is, so that a file cut short fails the read (P3).
  PlatFileRefresh(source.file);
  JobBegin(progress, Msg(MPackTitle), total);
  for (uint32_t done = 0; result.code == kJobDone && done < total;) {
    const uint32_t n = total - done < perBlock ? total - done : perBlock;
    const uint64_t at = source.header.headerLength + static_cast<uint64_t>(done) * length;
    if (!ReadAllAt(source.file, at, block, n * length)) {
      result = {kJobFailed, kErrRecord};
      break;
    }
    for (uint32_t i = 0; i < n && result.code == kJobDone; ++i) {
      const uint8_t* record = block + static_cast<size_t>(i) * length;
      if (record[0] == kFlagDeleted) {
        ++counts.removed;
        continue;
      }
      if (compact) {
        std::memcpy(copy.recordBuffer, record, newLength);
        result = CopyRecordMemos(source, copy, done + i + 1, counts);
        record = copy.recordBuffer;
      }
      if (record[0] == kFlagLive) {
        WriterPut(out, record, newLength);
      } else {
        WriterPutByte(out, kFlagLive);
        WriterPut(out, record + 1, newLength - 1);
      }
      ++counts.kept;
    }
    done += n;
    if (result.code != kJobDone) break;
    if (out.error != kWriterOk) result = {kJobFailed, kErrWrite};
    else if (JobStep(progress, n)) result = {kJobCancelled, 0};
  }
  if (WriterFinish(out) != kWriterOk && result.code == kJobDone) result = {kJobFailed, kErrWrite};
  EngineFree(block);
  return result;
}

// Writes the rebuilt table into the rewrite's temporary file (and, with
// compaction, the new memo file into its own) and closes them; only
// complete, synced files answer kJobDone (P2).
Rebuilt WriteRebuilt(const DbfTable& source, const PairRewrite& files, const JobProgress* progress,
                     PackResult& counts) {
  DbfTable copy{};
  if (!CreateCopy(source, copy, files.table.temporary) ||
      (files.withMemo &&
       CreateMemoFile(copy, files.memo.temporary, source.memoKind, source.memoBlockSize) != kMemoDone)) {
    CloseTable(copy);
    return {kJobFailed, kErrOpen};
  }
  Rebuilt result = CopyLiveRecords(source, copy, progress, counts, files.withMemo);
  if (result.code == kJobDone) {
    copy.header.recordCount = counts.kept;
    FlushHeader(copy);
    if (copy.headerChanged != 0 || !SyncTable(copy)) result = {kJobFailed, kErrWrite};
    if (files.withMemo && !FileLength(copy.memoFile, &counts.memoAfter)) result = {kJobFailed, kErrWrite};
  }
  // Nothing left for the close to write: the header is written or the file
  // is abandoned anyway.
  copy.headerChanged = 0;
  CloseTable(copy);
  return result;
}

// What the table had that its close forgets.
struct Kept {
  bool withMemo;
  const uint8_t* dateMask;
  const uint8_t* dateTimeMask;
  uint8_t layout;
};

// Opens the table (and its memo file, when it had one) again as it was, in
// its layout and with the masks it had; false when either cannot be opened
// (the table closed).
bool Reopen(DbfTable& table, const PackJob& job, const Kept& kept, PackResult& result) {
  const uint8_t choice = kept.layout == kLayoutStandard ? kLayoutForceStandard : kLayoutForceSystem;
  const int code = OpenTableAs(table, job.path, job.readOnly, choice);
  if (!OpenFailed(code)) OpenMemo(table, job.path, job.memoList);
  if (OpenFailed(code) || (kept.withMemo && table.memoFile == kNoFile)) {
    CloseTable(table);
    return false;
  }
  result.readOnly = code == kOpenReadOnly;
  table.dateMask = kept.dateMask;
  table.dateTimeMask = kept.dateTimeMask;
  return true;
}

// The kept index files written again from the packed table in its
// temporary file, each into a rewrite of its own (P10); *count of them made.
// False, every rewrite given up, when one cannot be written.
bool BuildPackedIndexes(const DbfTable& source, const PackJob& job, const char* packedPath, FileRewrite* rewrites,
                        uint16_t* count) {
  *count = 0;
  TableIndexes& set = *job.indexes;
  DbfTable packed{};
  const uint8_t layout = source.layout == kLayoutStandard ? kLayoutForceStandard : kLayoutForceSystem;
  bool ok = !OpenFailed(OpenTableAs(packed, packedPath, 1, layout));
  char alias[16];
  IndexBaseName(job.path, alias, sizeof alias);
  for (uint16_t i = 0; ok && i < set.count; ++i) {
    if (!set.kept[i] || !IndexFileRebuildable(set.files[i])) continue;
    ok = BuildIndexFileLike(set.files[i], packed, alias, &rewrites[*count]) == kIndexOk;
    if (ok) ++*count;
  }
  CloseTable(packed);
  if (!ok) {
    for (uint16_t i = 0; i < *count; ++i) RewriteAbandon(rewrites[i]);
    *count = 0;
  }
  return ok;
}

// The index files' replaces after the table's (P10); those that fail named.
void CommitIndexes(FileRewrite* rewrites, uint16_t count, bool tableReplaced, PackResult& counts) {
  for (uint16_t i = 0; i < count; ++i) {
    if (!tableReplaced) {
      RewriteAbandon(rewrites[i]);
      continue;
    }
    char target[sizeof rewrites[i].target];
    std::memcpy(target, rewrites[i].target, sizeof target);
    if (RewriteCommit(rewrites[i]) == kRewriteDone) continue;
    if (counts.indexesLeft++ == 0) std::snprintf(counts.firstLeft, sizeof counts.firstLeft, "%s", target);
  }
}

// Starts the new table's temporary file, and the new memo file's with
// compaction.
int BeginPair(PairRewrite& files, const DbfTable& table, const char* path) {
  const int begun = RewriteBegin(files.table, path, false);
  if (begun != kRewriteDone || !files.withMemo) return begun;
  return RewriteBegin(files.memo, table.memoPath, false);
}

}  // namespace

JobOutcome RunPack(DbfTable& table, const PackJob& job, const JobProgress* progress, PackResult* result) {
  PackResult counts{};
  JobOutcome outcome{};
  PairRewrite files{};
  files.table.file = files.memo.file = kNoFile;
  files.withMemo = job.compactMemo && table.memoFile != kNoFile;
  FileRewrite indexRewrites[kTableIndexMax];
  uint16_t indexCount = 0;
  if (files.withMemo && (table.memoReadOnly || table.memoPath == nullptr ||
                         !MemoBlockSizeUsable(table.memoKind, table.memoBlockSize))) {
    outcome = {kJobRefused, kErrReadOnly, 0};
  } else if (!TakeTableLocks(table)) {
    outcome = {kJobRefused, kErrTableLocked, 0};
  } else if (const int begun = BeginPair(files, table, job.path); begun != kRewriteDone) {
    ReleaseTableLocks(table);
    PairAbandon(files);
    outcome = {kJobRefused, begun == kRewriteOwnerRefused ? kErrOwnerRefused : kErrOpen, 0};
  } else if (const Rebuilt rebuilt = WriteRebuilt(table, files, progress, counts); rebuilt.code != kJobDone) {
    ReleaseTableLocks(table);
    PairAbandon(files);
    outcome = {rebuilt.code, rebuilt.error, 0};
  } else if (job.indexes != nullptr &&
             !BuildPackedIndexes(table, job, files.table.temporary, indexRewrites, &indexCount)) {
    ReleaseTableLocks(table);
    PairAbandon(files);
    outcome = {kJobFailed, kErrWrite, 0};
  } else {
    // P9: the locks go with the table's handle at the close.
    // The table's own handles, and the index files', must be closed for the
    // replace (a file open on Windows cannot be replaced).
    const Kept kept{table.memoFile != kNoFile, table.dateMask, table.dateTimeMask, table.layout};
    if (files.withMemo) FileLength(table.memoFile, &counts.memoBefore);
    CloseTable(table);
    if (job.indexes != nullptr) CloseTableIndexes(job.indexes);
    const int placed = PairCommit(files);
    counts.compacted = files.withMemo && placed == kPairDone;
    counts.pairPending = placed == kPairMixed;
    CommitIndexes(indexRewrites, indexCount, placed == kPairDone, counts);
    if (!Reopen(table, job, kept, counts)) {
      counts.tableClosed = true;
      outcome = {kJobFailed, kErrOpen, 0};
    } else if (placed != kPairDone) {
      outcome = {kJobFailed, kErrWrite, 0};
    } else {
      outcome = {kJobDone, 0, counts.kept};
    }
  }
  if (result) *result = counts;
  return outcome;
}
