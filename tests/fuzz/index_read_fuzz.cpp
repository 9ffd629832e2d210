// The index readers and the key-expression compiler on fuzzed bytes. The
// first byte chooses what the rest is: an index file of one of the five
// formats (.CDX, .IDX, .NDX, .MDX, .NTX, opened for a small table of the
// fields its keys name) walked both ways, sought, counted and then changed
// by one entry in and out; or an expression compiled and evaluated on the
// table's record. Every file is on the in-memory volume.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/dbf_table.h"
#include "engine/engine_heap.h"
#include "engine/index_cursor.h"
#include "engine/index_expr.h"
#include "engine/index_keys.h"
#include "engine/index_open.h"
#include "engine/index_write.h"
#include "memory_volume.h"

namespace {

// A standard table of one record: NAME C(5), AGE N(3), DAY D, OK L.
MemoryVolume::Bytes TableImage() {
  MemoryVolume::Bytes b(32 + 4 * 32 + 1, 0);
  b[0] = 0x30;
  const uint16_t headerLength = static_cast<uint16_t>(b.size());
  const uint16_t recordLength = 1 + 5 + 3 + 8 + 1;
  b[4] = 1;
  b[8] = static_cast<uint8_t>(headerLength);
  b[9] = static_cast<uint8_t>(headerLength >> 8);
  b[10] = static_cast<uint8_t>(recordLength);
  const struct { const char* name; char type; uint8_t length; } fields[] = {
      {"NAME", 'C', 5}, {"AGE", 'N', 3}, {"DAY", 'D', 8}, {"OK", 'L', 1}};
  for (int i = 0; i < 4; ++i) {
    uint8_t* d = b.data() + 32 + 32 * i;
    std::memcpy(d, fields[i].name, std::strlen(fields[i].name));
    d[11] = static_cast<uint8_t>(fields[i].type);
    d[16] = fields[i].length;
  }
  b.back() = 0x0D;
  const char record[] = " BOB  4020240131T";
  b.insert(b.end(), record, record + recordLength);
  return b;
}

void Walk(IndexFile& ix, uint16_t tag, const uint8_t* seek, size_t seekLength) {
  IndexCursor c;
  if (!OpenIndexCursor(&c, &ix, tag)) return;
  char text[2 * kIndexKeyMax + 1];
  int steps = 0;
  for (int code = IndexFirst(&c); code == kIndexOk && steps < 400; code = IndexNext(&c), ++steps) {
    IndexKeyText(ix, ix.tags[tag], c.key, text);
    if (std::strlen(text) > 2 * kIndexKeyMax) __builtin_trap();
  }
  steps = 0;
  for (int code = IndexLast(&c); code == kIndexOk && steps < 400; code = IndexPrev(&c), ++steps) {}
  uint8_t key[kIndexKeyMax] = {};
  std::memcpy(key, seek, seekLength < ix.tags[tag].keyLength ? seekLength : ix.tags[tag].keyLength);
  if (IndexSeek(&c, key) == kIndexOk) {
    IndexNext(&c);
    IndexPrev(&c);
  }
  CloseIndexCursor(&c);
  uint32_t count = 0;
  IndexCountKeys(ix, tag, &count);
  // One entry in and out again, on whatever the pages hold.
  if (ix.tags[tag].stale == kStaleNone && !ix.readOnly) {
    IndexInsertEntry(ix, tag, key, 7);
    IndexRemoveEntry(ix, tag, key, 7);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kNames[] = {"t.cdx", "t.idx", "t.ndx", "t.mdx", "t.ntx"};
  MemoryVolume volume;
  volume.Put("t.dbf", TableImage());
  PlatHeap heap = PlatHeapCreate(0x40000);
  SetEngineHeap(heap);
  DbfTable table;
  if (!OpenFailed(OpenTable(table, "t.dbf", 1))) {
    const uint8_t kind = data[0] % 6;
    if (kind == 5) {
      const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
      IndexExpr* e = static_cast<IndexExpr*>(EngineAlloc(sizeof(IndexExpr)));
      if (e != nullptr && CompileExpr(table, "T", text.c_str(), (data[0] & 0x80) != 0, e) == kExprOk) {
        ExprValue v;
        EvalExpr(*e, table, table.recordBuffer, 1, &v);
        if (v.type == kExprText && v.length > kExprTextMax) __builtin_trap();
      }
      EngineFree(e);
    } else {
      volume.Put(kNames[kind], MemoryVolume::Bytes(data + 1, data + size));
      IndexFile ix;
      if (OpenIndexFile(ix, kNames[kind], table, "T", 0) == kIndexOk) {
        for (uint16_t t = 0; t < ix.tagCount && t < 4; ++t) Walk(ix, t, data + 1, size - 1);
        CloseIndexFile(ix);
      }
    }
  }
  CloseTable(table);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  return 0;
}
