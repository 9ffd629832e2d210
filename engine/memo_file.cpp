// Finding and opening the memo file, and copying a memo's text out. The span
// of every memo is checked against the memo file's size before the first
// byte is copied: a block number past the file or inside its header, a
// length field near 4 GiB or a block size that cannot hold a block header
// answer 14 at once.
#include "engine/memo_file.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/checked_io.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/memo_layout.h"
#include "engine/memo_lookup.h"
#include "engine/table_layout.h"

namespace {

constexpr uint32_t kMemoHeaderRead = kMemoHeaderSize;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
// A list character matches a name character when equal, or when it plus 32
// equals it (the list is upper-cased, names may be either).
bool ListCharMatches(char list, char name) { return list == name || list + 32 == name; }

// One TABLEEXT:MEMOEXT entry of the list.
struct ExtEntry {
  const char* tableExt;
  uint32_t tableLength;
  const char* memoExt;
  uint32_t memoLength;
  bool last;  // no comma follows
};

// Parses the entry at p; answers the start of the next one.
const char* ParseEntry(const char* p, ExtEntry* e) {
  const char* end = p;
  while (*end != '\0' && *end != ',') ++end;
  const char* colon = p;
  while (colon < end && *colon != ':') ++colon;
  e->tableExt = p;
  e->tableLength = static_cast<uint32_t>(colon - p);
  e->memoExt = colon < end ? colon + 1 : end;
  e->memoLength = static_cast<uint32_t>(end - e->memoExt);
  e->last = *end == '\0';
  return *end == ',' ? end + 1 : end;
}

}  // namespace

int MemoKindOfVersion(uint8_t version) {
  switch (version) {
    case 0x83: return kMemoDbase3;
    case 0x8B: return kMemoDbase4;
    case 0x30: case 0x31: case 0x32: case 0x43: case 0xF5: case 0xFB: return kMemoFoxPro;
    default: return -1;
  }
}

int MemoKindFor(uint8_t version, const DbfTable& source) {
  const int kind = MemoKindOfVersion(version);
  if (kind >= 0 || version != source.header.version || source.memoFile == kNoFile) return kind;
  return source.memoKind;
}

int MemoFileName(char* name, const char* list) {
  int dot = -1;
  uint32_t length = 0;
  for (; length < kMemoNameSize - 1 && name[length] != '\0'; ++length) {
    if (name[length] == '.') dot = static_cast<int>(length);
    else if (IsSeparator(name[length])) dot = -1;
  }
  name[length] = '\0';
  if (list == nullptr) return dot >= 0 ? dot : static_cast<int>(length);

  ExtEntry e;
  if (dot >= 0) {
    const char* ext = name + dot + 1;
    for (const char* p = list; *p != '\0';) {
      p = ParseEntry(p, &e);
      if (e.tableLength == 0) continue;
      uint32_t i = 0;
      while (i < e.tableLength && ListCharMatches(e.tableExt[i], ext[i])) ++i;
      if (i < e.tableLength) continue;
      if (e.memoLength == 0) {
        name[dot] = '\0';
        return dot;
      }
      uint32_t at = static_cast<uint32_t>(dot) + 1;
      for (uint32_t k = 0; k < e.memoLength && at < kMemoNameSize - 1; ++k) name[at++] = e.memoExt[k];
      // Before a comma the name ends after MEMOEXT; the list's last entry
      // keeps the old extension's characters beyond it.
      if (!e.last || at > length) name[at] = '\0';
      return kMemoNameComplete;
    }
    return dot;
  }
  for (const char* p = list; *p != '\0';) {
    p = ParseEntry(p, &e);
    if (e.tableLength != 0 || e.tableExt[0] != ':') continue;
    if (e.memoLength == 0) break;
    uint32_t at = length;
    if (at < kMemoNameSize - 1) name[at++] = '.';
    for (uint32_t k = 0; k < e.memoLength && at < kMemoNameSize - 1; ++k) name[at++] = e.memoExt[k];
    name[at] = '\0';
    return kMemoNameComplete;
  }
  return static_cast<int>(length);
}

namespace {

bool HasMemoFields(const DbfTable& t) {
  for (const FieldDesc* f = t.firstField; f != nullptr; f = f->next)
    if (f->type == 'M' || f->type == 'G' || f->type == 'P') return true;
  return false;
}

// Marks a .DBT whose kind the version did not tell.
constexpr int kDbtOfUnknownKind = -2;

// The memo file of a table whose version names no memo kind.
int FindByFile(const DbfTable& t, const char* tablePath, const char* list, char* name) {
  if (!HasMemoFields(t)) return -1;
  if (FindMemoFile(tablePath, list, kMemoDbase4, name)) return kDbtOfUnknownKind;
  if (FindMemoFile(tablePath, list, kMemoFoxPro, name)) return kMemoFoxPro;
  return -1;
}

}  // namespace

int OpenMemo(DbfTable& table, const char* tablePath, const char* list) {
  if (table.memoFile != kNoFile) return kMemoOpen;
  int kind = MemoKindOfVersion(table.header.version);
  char name[kMemoNameSize];
  if (kind >= 0 ? !FindMemoFile(tablePath, list, static_cast<uint16_t>(kind), name)
                : (kind = FindByFile(table, tablePath, list, name)) == -1)
    return kMemoNotThere;
  char* path = static_cast<char*>(EngineAlloc(std::strlen(name) + 1));
  if (path == nullptr) return kMemoOpenNoMemory;
  std::strcpy(path, name);

  PlatFile file = PlatFileOpen(name, kFileRead | kFileWrite | kShareRead | kShareWrite | kRandomAccess);
  uint16_t readOnly = 0;
  if (file == kNoFile) {
    // Read-only media or a read-only memo file: the memos can still be read.
    file = PlatFileOpen(name, kFileRead | kShareRead | kShareWrite | kRandomAccess);
    if (file == kNoFile) {
      EngineFree(path);
      return kMemoUnusable;
    }
    readOnly = 1;
  }
  uint8_t header[kMemoHeaderRead];
  if (!ReadAllAt(file, 0, header, kMemoHeaderRead)) {
    PlatFileClose(file);
    EngineFree(path);
    return kMemoUnusable;
  }
  if (kind == kDbtOfUnknownKind) {
    const bool dbase3 = header[16] == 3 || (table.header.version & 0x07) == 3 ||
                        MemoBlockSizeFromHeader(kMemoDbase4, header) == 0;
    kind = dbase3 ? kMemoDbase3 : kMemoDbase4;
  }
  table.memoFile = file;
  table.memoPath = path;
  table.memoReadOnly = readOnly;
  table.memoKind = static_cast<uint16_t>(kind);
  table.memoBlockSize = MemoBlockSizeFromHeader(static_cast<uint16_t>(kind), header);
  return kMemoOpen;
}

int MemoTextSpan(const DbfTable& t, uint32_t block, uint8_t* buffer, MemoSpan* span) {
  uint64_t memoSize;
  if (!FileLength(t.memoFile, &memoSize)) return kMemoBad;
  uint32_t blockSize = t.memoBlockSize;
  uint64_t start = uint64_t{block} * blockSize;
  if (start < kMemoHeaderSize || !SpanFits(start, 1, memoSize)) return kMemoBad;

  uint32_t got = 0;
  if (!ReadAt(t.memoFile, start, buffer, blockSize, &got)) return kMemoBad;
  span->blockType = 1;
  if (t.memoKind == kMemoDbase3) {
    span->offset = start;
    for (uint64_t at = start;;) {
      if (const void* end = std::memchr(buffer, kDbase3End, got)) {
        span->length = at - start + static_cast<uint64_t>(static_cast<const uint8_t*>(end) - buffer);
        return kMemoDone;
      }
      // The last block may be cut short: a writer need not pad it.
      at += blockSize;
      if (!ReadAt(t.memoFile, at, buffer, blockSize, &got) || got == 0) return kMemoBad;
    }
  }
  uint32_t length = 0;
  if (got < kBlockHeaderSize || !DecodeBlockHeader(t.memoKind, buffer, &length)) return kMemoBad;
  // The whole text must lie inside the memo file before anything is copied.
  if (!SpanFits(start + kBlockHeaderSize, length, memoSize)) return kMemoBad;
  if (t.memoKind == kMemoFoxPro) span->blockType = GetBe32(buffer);
  span->offset = start + kBlockHeaderSize;
  span->length = length;
  return kMemoDone;
}

namespace {

// Copies the memo at block into out; answers a MemoCode.
int CopyMemo(const DbfTable& t, uint32_t block, PlatFile out, uint8_t* buffer) {
  MemoSpan span;
  int code = MemoTextSpan(t, block, buffer, &span);
  if (code != kMemoDone) return code;
  uint32_t unused = 0;
  for (uint64_t done = 0; done < span.length;) {
    uint32_t n = span.length - done < t.memoBlockSize ? static_cast<uint32_t>(span.length - done) : t.memoBlockSize;
    if (!ReadAllAt(t.memoFile, span.offset + done, buffer, n)) return kMemoBad;
    if (!PlatFileWrite(out, buffer, n, &unused) || unused != n) return kMemoBad;
    done += n;
  }
  return kMemoDone;
}

}  // namespace

namespace {

// Copies the block the current field names into a new file at outPath.
int ExportBlock(DbfTable& table, const char* outPath, uint32_t* outBlock) {
  if (table.memoFile == kNoFile) return kMemoNoFile;
  uint32_t block = static_cast<uint32_t>(MemoBlockNumber(table));
  if (outBlock != nullptr) *outBlock = block;
  if (block == 0) return kMemoNoBlock;
  if (!MemoBlockSizeUsable(table.memoKind, table.memoBlockSize)) return kMemoBad;

  auto* buffer = static_cast<uint8_t*>(EngineAlloc(table.memoBlockSize));
  if (buffer == nullptr) return kMemoNoMemory;
  PlatFile out = PlatFileOpen(outPath, kFileWrite | kCreateAlways | kSequentialScan);
  if (out == kNoFile) {
    EngineFree(buffer);
    return kMemoCannotCreate;
  }
  int code = CopyMemo(table, block, out, buffer);
  PlatFileClose(out);
  if (code != kMemoDone) PlatFileDelete(outPath);
  EngineFree(buffer);
  return code;
}

// Writes the current field's own bytes into a new file at outPath; a field
// holding nothing but its fill byte holds no object.
int ExportFieldBytes(const DbfTable& table, const char* outPath) {
  const FieldDesc& f = *table.currentField;
  const uint8_t* bytes = table.recordBuffer + f.offset;
  const uint8_t fill = FieldFillByte(f);
  uint32_t used = 0;
  while (used < f.length && bytes[used] == fill) ++used;
  if (used == f.length) return kMemoNoBlock;
  PlatFile out = PlatFileOpen(outPath, kFileWrite | kCreateAlways | kSequentialScan);
  if (out == kNoFile) return kMemoCannotCreate;
  uint32_t done = 0;
  const bool written = PlatFileWrite(out, bytes, f.length, &done) && done == f.length;
  PlatFileClose(out);
  if (written) return kMemoDone;
  PlatFileDelete(outPath);
  return kMemoBad;
}

}  // namespace

int ExportMemo(DbfTable& table, const char* outPath, uint32_t* outBlock) {
  if (table.currentField == nullptr || !IsMemoForm(table.currentField->form)) return kMemoNotMemoField;
  return ExportBlock(table, outPath, outBlock);
}

int ExportObject(DbfTable& table, const char* outPath, uint32_t* outBlock) {
  if (outBlock != nullptr) *outBlock = 0;
  if (table.currentField == nullptr || !IsObjectForm(table.currentField->form)) return kMemoNotMemoField;
  if (IsReferenceForm(table.currentField->form)) return ExportBlock(table, outPath, outBlock);
  return ExportFieldBytes(table, outPath);
}
