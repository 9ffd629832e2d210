// Encoding and decoding the journal's entries, byte by byte, and reading
// them through a window of the file. Every length read from the file is
// checked against the payload it claims to fill, so a damaged journal is
// taken as ending there, never read past.
#include "engine/journal_format.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/checked_io.h"
#include "engine/engine_heap.h"

namespace {

constexpr uint32_t kWindow = 1024 * 1024;
// The largest payload a writer makes: a chunk of records or memo bytes with
// what goes around it.
constexpr uint32_t kPayloadMax = kChunkBytes + 64 * 1024 + 2 * kTailMax + 64;

uint32_t PutName(uint8_t* p, const char* name) {
  const auto length = static_cast<uint16_t>(strnlen(name, kJournalNameMax));
  PutLe16(p, length);
  std::memcpy(p + 2, name, length);
  return 2u + length;
}

bool GetName(const uint8_t* p, uint32_t left, char* name, uint32_t* used) {
  if (left < 2) return false;
  const uint16_t length = GetLe16(p);
  if (length > kJournalNameMax || 2u + length > left) return false;
  std::memcpy(name, p + 2, length);
  name[length] = 0;
  *used = 2u + length;
  return std::memchr(name, 0, length) == nullptr;
}

uint32_t PutMemoState(uint8_t* p, const MemoState& m) {
  p[0] = m.known;
  PutLe64(p + 1, m.size);
  std::memcpy(p + 9, m.counter, 4);
  return 13;
}

void GetMemoState(const uint8_t* p, MemoState* m) {
  m->known = p[0];
  m->size = GetLe64(p + 1);
  std::memcpy(m->counter, p + 9, 4);
}

uint32_t Checksum(const uint8_t* entry, uint32_t length) {
  return Fnv1a(entry, kFrameHead + length);
}

}  // namespace

uint32_t PutFileEntry(uint8_t* p, const FileEntry& e) {
  PutLe32(p, e.process);
  PutLe16(p + 4, e.headerLength);
  PutLe16(p + 6, e.recordLength);
  uint32_t at = 8;
  at += PutName(p + at, e.table);
  return at + PutName(p + at, e.memo);
}

uint32_t PutBegin(uint8_t* p, const BeginEntry& e) {
  PutLe32(p, e.number);
  PutLe32(p + 4, e.undoes);
  p[8] = e.kind;
  p[9] = e.subject;
  PutLe32(p + 10, e.table.count);
  PutLe64(p + 14, e.table.size);
  const uint16_t tail = e.table.tailLength > kTailMax ? static_cast<uint16_t>(kTailMax) : e.table.tailLength;
  PutLe16(p + 22, tail);
  std::memcpy(p + 24, e.table.tail, tail);
  return 24u + tail + PutMemoState(p + 24 + tail, e.memo);
}

uint32_t PutEnd(uint8_t* p, const EndEntry& e) {
  PutLe32(p, e.count);
  PutLe64(p + 4, e.tableSize);
  return 12 + PutMemoState(p + 12, e.memo);
}

uint32_t PutChange(uint8_t* p, const ChangeEntry& e) {
  PutLe32(p, e.record);
  PutLe16(p + 4, e.offset);
  PutLe16(p + 6, e.length);
  std::memcpy(p + 8, e.was, e.length);
  std::memcpy(p + 8 + e.length, e.now, e.length);
  return 8u + 2u * e.length;
}

uint32_t PutAppend(uint8_t* p, uint32_t record) {
  PutLe32(p, record);
  return 4;
}

uint32_t PutHeader(uint8_t* p, const HeaderEntry& e) {
  std::memcpy(p, e.was, kHeaderImage);
  std::memcpy(p + kHeaderImage, e.now, kHeaderImage);
  return 2 * kHeaderImage;
}

uint32_t PutMemo(uint8_t* p, const MemoEntry& e) { return PutMemoState(p, e.from) + PutMemoState(p + 13, e.to); }

uint32_t PutMemoBytes(uint8_t* p, const MemoBytesEntry& e) {
  PutLe64(p, e.at);
  std::memcpy(p + 8, e.bytes, e.length);
  return 8 + e.length;
}

uint32_t PutCut(uint8_t* p, const CutEntry& e, uint32_t recordLength) {
  PutLe32(p, e.from);
  PutLe32(p + 4, e.to);
  PutLe32(p + 8, e.first);
  PutLe32(p + 12, e.records);
  PutLe16(p + 16, e.tailLength);
  std::memcpy(p + 18, e.tail, e.tailLength);
  const uint32_t bytes = e.records * recordLength;
  std::memcpy(p + 18 + e.tailLength, e.bytes, bytes);
  return 18u + e.tailLength + bytes;
}

uint32_t FrameEntry(uint8_t* out, uint8_t kind, uint32_t length) {
  PutLe32(out, length);
  out[4] = kind;
  PutLe32(out + kFrameHead + length, Checksum(out, length));
  PutLe32(out + kFrameHead + length + 4, length);
  return kFrameSize + length;
}

bool GetFileEntry(const Entry& e, FileEntry* out) {
  if (e.kind != kEntryFile || e.length < 12) return false;
  const uint8_t* p = e.payload;
  out->process = GetLe32(p);
  out->headerLength = GetLe16(p + 4);
  out->recordLength = GetLe16(p + 6);
  uint32_t used = 0, more = 0;
  return GetName(p + 8, e.length - 8, out->table, &used) && out->table[0] != 0 &&
         GetName(p + 8 + used, e.length - 8 - used, out->memo, &more) && 8 + used + more == e.length;
}

bool GetBegin(const Entry& e, BeginEntry* out) {
  if (e.kind != kEntryBegin || e.length < 24) return false;
  const uint8_t* p = e.payload;
  out->number = GetLe32(p);
  out->undoes = GetLe32(p + 4);
  out->kind = p[8];
  out->subject = p[9];
  out->table.count = GetLe32(p + 10);
  out->table.size = GetLe64(p + 14);
  out->table.tailLength = GetLe16(p + 22);
  if (out->table.tailLength > kTailMax || e.length != 24u + out->table.tailLength + 13u) return false;
  std::memcpy(out->table.tail, p + 24, out->table.tailLength);
  GetMemoState(p + 24 + out->table.tailLength, &out->memo);
  return true;
}

bool GetEnd(const Entry& e, EndEntry* out) {
  if (e.kind != kEntryEnd || e.length != 25) return false;
  out->count = GetLe32(e.payload);
  out->tableSize = GetLe64(e.payload + 4);
  GetMemoState(e.payload + 12, &out->memo);
  return true;
}

bool GetChange(const Entry& e, ChangeEntry* out) {
  if (e.kind != kEntryChange || e.length < 8) return false;
  const uint8_t* p = e.payload;
  out->record = GetLe32(p);
  out->offset = GetLe16(p + 4);
  out->length = GetLe16(p + 6);
  out->was = p + 8;
  out->now = p + 8 + out->length;
  return out->record != 0 && e.length == 8u + 2u * out->length;
}

bool GetAppend(const Entry& e, uint32_t* record) {
  if (e.kind != kEntryAppend || e.length != 4) return false;
  *record = GetLe32(e.payload);
  return *record != 0;
}

bool GetHeader(const Entry& e, HeaderEntry* out) {
  if (e.kind != kEntryHeader || e.length != 2 * kHeaderImage) return false;
  std::memcpy(out->was, e.payload, kHeaderImage);
  std::memcpy(out->now, e.payload + kHeaderImage, kHeaderImage);
  return true;
}

bool GetMemo(const Entry& e, MemoEntry* out) {
  if (e.kind != kEntryMemo || e.length != 26) return false;
  GetMemoState(e.payload, &out->from);
  GetMemoState(e.payload + 13, &out->to);
  return true;
}

bool GetMemoBytes(const Entry& e, MemoBytesEntry* out) {
  if (e.kind != kEntryMemoBytes || e.length < 8) return false;
  out->at = GetLe64(e.payload);
  out->length = e.length - 8;
  out->bytes = e.payload + 8;
  return true;
}

bool GetCut(const Entry& e, uint32_t recordLength, CutEntry* out) {
  if (e.kind != kEntryCut || e.length < 18 || recordLength == 0) return false;
  const uint8_t* p = e.payload;
  out->from = GetLe32(p);
  out->to = GetLe32(p + 4);
  out->first = GetLe32(p + 8);
  out->records = GetLe32(p + 12);
  out->tailLength = GetLe16(p + 16);
  if (out->tailLength > kTailMax || out->to >= out->from || out->first <= out->to || out->records == 0 ||
      out->records > out->from - out->first + 1)
    return false;
  out->tail = p + 18;
  out->bytes = p + 18 + out->tailLength;
  return static_cast<uint64_t>(e.length) == 18u + out->tailLength + uint64_t{out->records} * recordLength;
}

// ------------------------------------------------------------- reading ----

bool ReaderBegin(JournalReader& r, PlatFile file, uint64_t size) {
  r = JournalReader{file, size, static_cast<uint8_t*>(EngineAlloc(kWindow)), 0, 0, kWindow};
  return r.window != nullptr;
}

void ReaderEnd(JournalReader& r) {
  EngineFree(r.window);
  r = JournalReader{};
}

namespace {

// The bytes [offset, offset + n) of the file, through the window; the window
// is filled to start at offset (forward) or to end at offset + n (backward).
const uint8_t* Bytes(JournalReader& r, uint64_t offset, uint32_t n, bool backward) {
  if (n > r.capacity || !SpanFits(offset, n, r.size)) return nullptr;
  if (offset >= r.windowStart && offset + n <= r.windowStart + r.windowLength) return r.window + (offset - r.windowStart);
  uint64_t start = offset;
  if (backward) start = offset + n > r.capacity ? offset + n - r.capacity : 0;
  const uint64_t left = r.size - start;
  const uint32_t fill = left < r.capacity ? static_cast<uint32_t>(left) : r.capacity;
  r.windowLength = 0;
  if (!ReadAllAt(r.file, start, r.window, fill)) return nullptr;
  r.windowStart = start;
  r.windowLength = fill;
  return r.window + (offset - start);
}

bool Framed(JournalReader& r, uint64_t offset, uint32_t length, bool backward, Entry* out) {
  if (length > kPayloadMax) return false;
  const uint8_t* frame = Bytes(r, offset, kFrameSize + length, backward);
  if (frame == nullptr || GetLe32(frame) != length) return false;
  if (GetLe32(frame + kFrameHead + length) != Checksum(frame, length) ||
      GetLe32(frame + kFrameHead + length + 4) != length)
    return false;
  *out = Entry{frame[4], offset, offset + kFrameSize + length, length, frame + kFrameHead};
  return true;
}

}  // namespace

bool EntryAt(JournalReader& r, uint64_t offset, Entry* out) {
  const uint8_t* head = Bytes(r, offset, 4, false);
  return head != nullptr && Framed(r, offset, GetLe32(head), false, out);
}

bool EntryBefore(JournalReader& r, uint64_t end, uint64_t floor, Entry* out) {
  if (end < floor + kFrameSize) return false;
  const uint8_t* trailer = Bytes(r, end - 4, 4, true);
  if (trailer == nullptr) return false;
  const uint32_t length = GetLe32(trailer);
  if (length > end - floor - kFrameSize) return false;
  return Framed(r, end - kFrameSize - length, length, true, out);
}

bool ReadFileEntry(JournalReader& r, FileEntry* out, uint64_t* first) {
  const uint8_t* magic = Bytes(r, 0, sizeof kJournalMagic, false);
  if (magic == nullptr || std::memcmp(magic, kJournalMagic, sizeof kJournalMagic) != 0) return false;
  Entry e;
  if (!EntryAt(r, sizeof kJournalMagic, &e) || !GetFileEntry(e, out)) return false;
  *first = e.end;
  return true;
}

bool ScanStep(JournalReader& r, uint64_t offset, uint64_t limit, uint32_t recordLength, StepScan* out) {
  *out = StepScan{};
  Entry e;
  if (!EntryAt(r, offset, &e) || e.end > limit || !GetBegin(e, &out->begin)) return false;
  out->offset = offset;
  out->entries = out->end = e.end;
  for (uint64_t at = e.end; at < limit && EntryAt(r, at, &e) && e.end <= limit && e.kind != kEntryBegin; at = e.end) {
    bool good = true;
    switch (e.kind) {
      case kEntryChange: {
        ChangeEntry c;
        good = GetChange(e, &c) && uint32_t{c.offset} + c.length <= recordLength;
        out->changes += good ? 1 : 0;
        break;
      }
      case kEntryAppend: good = out->firstAppended != 0 || GetAppend(e, &out->firstAppended); break;
      case kEntryHeader: {
        HeaderEntry h;
        good = GetHeader(e, &h);
        if (good && !out->header) std::memcpy(out->headerWas, h.was, kHeaderImage);
        if (good) std::memcpy(out->headerNow, h.now, kHeaderImage);
        out->header = out->header || good;
        break;
      }
      case kEntryMemo: good = GetMemo(e, &out->memoChange) && (out->memo = true); break;
      case kEntryMemoBytes: {
        MemoBytesEntry m;
        good = GetMemoBytes(e, &m);
        break;
      }
      case kEntryCut: {
        CutEntry c;
        good = GetCut(e, recordLength, &c) && (!out->cut || (c.from == out->cutFrom && c.to == out->cutTo));
        if (good && !out->cut) {
          out->cutFrom = c.from;
          out->cutTo = c.to;
          out->cutTailLength = c.tailLength;
          std::memcpy(out->cutTail, c.tail, c.tailLength);
        }
        out->cut = out->cut || good;
        break;
      }
      case kEntryEnd: good = GetEnd(e, &out->last) && (out->ended = true); break;
      default: good = false;
    }
    if (!good) break;
    out->end = e.end;
    if (out->ended) break;
  }
  return true;
}
