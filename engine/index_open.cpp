// Index files opened for a table: format, headers, tags compiled, and the
// search for a table's indexes beside it.
#include "engine/index_open.h"

#include <cstring>

#include "engine/checked_io.h"
#include "engine/engine_heap.h"
#include "engine/index_formats.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool ExtensionIs(const char* path, const char* extension) {
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr || std::strlen(dot + 1) != std::strlen(extension)) return false;
  for (size_t i = 0; extension[i] != '\0'; ++i)
    if (Lower(dot[1 + i]) != extension[i]) return false;
  return true;
}

uint8_t FormatOf(const char* path) {
  if (ExtensionIs(path, "cdx")) return kIndexCdx;
  if (ExtensionIs(path, "idx")) return kIndexIdxCompact;  // the header decides which kind
  if (ExtensionIs(path, "mdx")) return kIndexMdx;
  if (ExtensionIs(path, "ndx")) return kIndexNdx;
  if (ExtensionIs(path, "ntx")) return kIndexNtx;
  return kIndexNone;
}

bool IsFox(uint8_t format) {
  return format == kIndexCdx || format == kIndexIdxCompact || format == kIndexIdxStandard;
}

// Gives the tag its key type and trail byte from the expression's type, and
// decides whether it can be kept current.
void JudgeTag(const IndexFile& ix, IndexTag& tag, int keyCode, int forCode) {
  if (std::strcmp(tag.collation, "MACHINE") != 0) {
    tag.stale = kStaleCollation;
    return;
  }
  if (keyCode != kExprOk) {
    tag.stale = kStaleExpression;
    return;
  }
  if (forCode != kExprOk || (tag.filter != nullptr && tag.filter->type != kExprLogical)) {
    tag.stale = kStaleFilter;
    return;
  }
  const uint8_t type = tag.key->type;
  bool fits = true;
  if (IsFox(ix.format) || ix.format == kIndexNtx) {
    if (type == kExprText || type == kExprLogical) {
      tag.keyType = 'C';
      fits = type == kExprText || IsFox(ix.format);
    } else {
      tag.keyType = type;
      fits = IsFox(ix.format) ? tag.keyLength == 8 : (type == kExprNumber || tag.keyLength >= 8);
    }
    tag.trailByte = tag.keyType == 'C' ? ' ' : 0;
  } else if (ix.format == kIndexNdx) {
    if (tag.keyType == 'C') {
      fits = type == kExprText;
    } else {
      fits = type == kExprNumber || type == kExprDate;
      tag.keyType = type;
    }
  } else {
    fits = (tag.keyType == 'C' && type == kExprText) || (tag.keyType == 'N' && type == kExprNumber) ||
           (tag.keyType == 'D' && type == kExprDate);
  }
  if (!fits) tag.stale = kStaleKeyType;
  else if (tag.unique) tag.stale = kStaleUnique;
}

int CompileTags(IndexFile& ix, const DbfTable& table, const char* alias) {
  for (uint32_t i = 0; i < ix.tagCount; ++i) {
    IndexTag& tag = ix.tags[i];
    if (tag.keyType == 0) tag.keyType = 'C';
    if (tag.trailByte == 0 && IsFox(ix.format)) tag.trailByte = ' ';
    if (!SetIndexCapacity(ix, &tag)) return kIndexBadFile;
    tag.key = static_cast<IndexExpr*>(EngineAlloc(sizeof(IndexExpr)));
    if (tag.key == nullptr) return kIndexNoMemory;
    const bool clipper = ix.format == kIndexNtx;
    int keyCode = CompileExpr(table, alias, tag.keyText, clipper, tag.key);
    int forCode = kExprOk;
    if (tag.forText[0] != '\0') {
      tag.filter = static_cast<IndexExpr*>(EngineAlloc(sizeof(IndexExpr)));
      if (tag.filter == nullptr) return kIndexNoMemory;
      forCode = CompileExpr(table, alias, tag.forText, clipper, tag.filter);
    }
    JudgeTag(ix, tag, keyCode, forCode);
    if (keyCode != kExprOk) {
      EngineFree(tag.key);
      tag.key = nullptr;
    }
    if (forCode != kExprOk || tag.stale == kStaleFilter) {
      EngineFree(tag.filter);
      tag.filter = nullptr;
    }
    // A key that names a field this table lacks belongs to another table.
    tag.foreign = keyCode == kExprUnknownField;
  }
  return kIndexOk;
}

}  // namespace

int OpenIndexFile(IndexFile& ix, const char* path, const DbfTable& table, const char* alias,
                  uint8_t readOnly) {
  ix = IndexFile{};
  const uint8_t format = FormatOf(path);
  if (format == kIndexNone || std::strlen(path) >= sizeof ix.path) return kIndexNoFile;
  std::memcpy(ix.path, path, std::strlen(path) + 1);
  ix.format = format;
  const uint32_t shared = kFileRead | kShareRead | kRandomAccess;
  if (!readOnly) ix.file = PlatFileOpen(path, shared | kFileWrite);
  if (ix.file == kNoFile) {
    ix.file = PlatFileOpen(path, shared | kShareWrite);
    ix.readOnly = 1;
  }
  if (ix.file == kNoFile) {
    CloseIndexFile(ix);
    return kIndexNoFile;
  }
  uint8_t first[2048] = {};
  uint32_t got = 0;
  int code = kIndexOk;
  ix.tags = static_cast<IndexTag*>(EngineAlloc(sizeof(IndexTag) * kIndexTagMax));
  if (ix.tags == nullptr) code = kIndexNoMemory;
  else if (!FileLength(ix.file, &ix.length)) code = kIndexIoError;
  else if (!ReadAt(ix.file, 0, first, sizeof first, &got)) code = kIndexIoError;
  if (code == kIndexOk) {
    switch (format) {
      case kIndexCdx: case kIndexIdxCompact: code = ReadFoxHeaders(ix, first, got); break;
      case kIndexMdx: code = ReadMdxHeaders(ix, first, got); break;
      case kIndexNdx: code = ReadNdxHeader(ix, first, got); break;
      default: code = ReadNtxHeader(ix, first, got); break;
    }
  }
  if (code == kIndexOk) code = CompileTags(ix, table, alias);
  if (code != kIndexOk) CloseIndexFile(ix);
  return code;
}

namespace {


// dBase IV and later write a structural .MDX; FoxPro a .CDX.
bool PrefersMdx(uint8_t version) {
  switch (version) {
    case 0x04: case 0x05: case 0x7B: case 0x8B: case 0x8E: case 0xCB: case 0x43: case 0x63:
      return true;
    default:
      return false;
  }
}

struct BesideSearch {
  const DbfTable& table;
  const char* folder;
  const char* alias;
  uint8_t readOnly;
  TableIndexes* out;
};

void ConsiderBeside(void* context, const char* name) {
  auto& search = *static_cast<BesideSearch*>(context);
  TableIndexes& set = *search.out;
  if (set.count >= kTableIndexMax) return;
  if (!ExtensionIs(name, "ndx") && !ExtensionIs(name, "ntx") && !ExtensionIs(name, "idx")) return;
  char path[272];
  const size_t folderLength = std::strlen(search.folder), nameLength = std::strlen(name);
  if (folderLength + nameLength >= sizeof path) return;
  std::memcpy(path, search.folder, folderLength);
  std::memcpy(path + folderLength, name, nameLength + 1);
  IndexFile& ix = set.files[set.count];
  if (OpenIndexFile(ix, path, search.table, search.alias, search.readOnly) != kIndexOk) return;
  if (ix.tags[0].foreign) {
    CloseIndexFile(ix);
    return;
  }
  ++set.count;
}

}  // namespace

void OpenTableIndexes(const DbfTable& table, const char* tablePath, uint8_t readOnly, TableIndexes* out) {
  for (IndexFile& ix : out->files) ix = IndexFile{};
  for (uint8_t& kept : out->kept) kept = 0;
  out->count = 0;
  out->structuralMissing = 0;
  out->structuralCode = kIndexOk;
  char alias[16];
  IndexBaseName(tablePath, alias, sizeof alias);
  const size_t length = std::strlen(tablePath);
  if (length + 4 >= 272) return;
  // The folder part and the base (path without its extension).
  size_t folderEnd = length;
  while (folderEnd > 0 && tablePath[folderEnd - 1] != '/' && tablePath[folderEnd - 1] != '\\') --folderEnd;
  const char* dot = std::strrchr(tablePath + folderEnd, '.');
  const size_t baseLength = dot != nullptr ? static_cast<size_t>(dot - tablePath) : length;
  if ((table.header.tableFlags & 0x01) != 0) {
    const char* order[2] = {".cdx", ".mdx"};
    if (PrefersMdx(table.header.version)) {
      order[0] = ".mdx";
      order[1] = ".cdx";
    }
    out->structuralMissing = 1;
    for (const char* extension : order) {
      char wanted[272], found[272];
      std::memcpy(wanted, tablePath, baseLength);
      std::memcpy(wanted + baseLength, extension, 5);
      if (!PlatFileFindAnyCase(wanted, tablePath, found, sizeof found)) continue;
      out->structuralMissing = 0;
      IndexFile& ix = out->files[0];
      out->structuralCode = OpenIndexFile(ix, found, table, alias, readOnly);
      if (out->structuralCode == kIndexOk) {
        ix.structural = 1;
        out->kept[0] = 1;  // the table's own index is always kept current
        out->count = 1;
      }
      break;
    }
  }
  char folder[272];
  std::memcpy(folder, tablePath, folderEnd);
  folder[folderEnd] = '\0';
  BesideSearch search{table, folder, alias, readOnly, out};
  PlatListFolder(folder, ConsiderBeside, &search);
}

void CloseTableIndexes(TableIndexes* set) {
  for (uint32_t i = 0; i < set->count; ++i) CloseIndexFile(set->files[i]);
  set->count = 0;
}
