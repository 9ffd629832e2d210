// The CSV writer: comma-separated values as spreadsheets read them (RFC
// 4180), one line per record, one value per column of the job, optionally a
// line of the column titles first.
//
// Invariants (the export tests cite them):
//  C1. As T1-T3 of the text writer: only a complete file replaces the
//      target (R1-R5); a failed write, flush, replace or walk leaves the
//      target as it was and no temporary file, answered as a failure; a stop
//      leaves the target as it was unless the job keeps the part written.
//  C2. Every line holds the job's columns in their order, joined by the
//      job's separator and ended by CR LF. A value is quoted when it holds
//      the separator, a quote, CR or LF, or begins or ends with a blank, and
//      a memo text whenever it is not empty; a quote inside a quoted value
//      is doubled; nothing else is changed, line breaks included.
//  C3. Values are those of export_values.h for CSV: texts with their
//      leading blanks (a counted text whole), numbers as stored without the
//      blanks around them, D and T in ISO form (YYYY-MM-DD, YYYY-MM-DD
//      HH:MM:SS) or through the job's masks, logicals T or F, memo texts
//      whole, nulls and empty values empty.
//  C4. In UTF-8 each byte of a title or value is written as the character
//      its code page gives it (U+FFFD for a byte that stands for none), after
//      a byte-order mark when the job asks for one; as stored, the bytes are
//      written as they are (after the job's conversion).
#include <cstring>

#include "platform/platform.h"
#include "transfer/export_output.h"
#include "transfer/export_values.h"
#include "transfer/stored_view.h"
#include "transfer/text_bytes.h"

namespace {

// What one byte of a value asks of the writer.
enum ByteClass : uint8_t {
  kPlain = 0,
  kQuoteIt = 1,  // the value is quoted (separator, CR, LF)
  kDouble = 2,   // a quote: doubled, and the value quoted
  kEncode = 4,   // written as its UTF-8 sequence
  kNul = 8,      // a NUL: written as it is, but a stored value is looked at again
};

struct CsvOutput {
  uint8_t classOf[256];
  uint8_t length[256];    // bytes of each byte's sequence
  uint8_t bytes[256][4];  // the sequence
  // The test eight bytes at a time holds: no byte but the separator, a
  // quote, CR, LF and NUL asks for more than a copy, besides every byte
  // from 0x80 on when highBytes.
  bool wordTest;
  bool highBytes;
  uint64_t separators;  // the separator in every byte
};

constexpr uint64_t kEveryByte = 0x0101010101010101u;
constexpr uint64_t kTopBits = kEveryByte << 7;

// True when no byte of v asks for more than a copy (wordTest): a byte equal
// to c makes (x - 1s) & ~x & top bits nonzero for x = v ^ c-in-every-byte.
inline bool PlainWord(const CsvOutput& o, uint64_t v) {
  auto zeroByte = [](uint64_t x) { return (x - kEveryByte) & ~x & kTopBits; };
  uint64_t hit = zeroByte(v ^ o.separators) | zeroByte(v ^ (kEveryByte * '"')) | zeroByte(v ^ (kEveryByte * '\r')) |
                 zeroByte(v ^ (kEveryByte * '\n')) | zeroByte(v);
  if (o.highBytes) hit |= v & kTopBits;
  return hit == 0;
}

void PrepareOutput(const ExportJob& job, uint8_t separator, CsvOutput& o) {
  constexpr uint32_t kReplacement = 0xFFFD;
  const bool utf8 = job.encoding != kEncodeAsStored && job.pageChars != nullptr;
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t c = utf8 ? job.pageChars[b] : b;
    if (c == kPlatNoChar || c > 0x10FFFF) c = kReplacement;
    o.classOf[b] = kPlain;
    if (utf8 && !(b < 0x80 && c == b)) {
      o.classOf[b] = kEncode;
      o.length[b] = static_cast<uint8_t>(PutUtf8(c, o.bytes[b]));
    }
  }
  o.classOf[separator] |= kQuoteIt;
  o.classOf[static_cast<uint8_t>('\r')] |= kQuoteIt;
  o.classOf[static_cast<uint8_t>('\n')] |= kQuoteIt;
  o.classOf[static_cast<uint8_t>('"')] |= kDouble;
  o.classOf[0] |= kNul;
  o.highBytes = utf8;
  o.separators = kEveryByte * separator;
  o.wordTest = true;
  for (uint32_t b = 0; b < 256; ++b) {
    const bool listed = b == separator || b == '"' || b == '\r' || b == '\n' || b == 0 || (b >= 0x80 && o.highBytes);
    if ((o.classOf[b] != kPlain) != listed) o.wordTest = false;
  }
}

// The bytes of text, quotes doubled when quoted, each byte encoded.
void PutBody(BufferedWriter& w, const CsvOutput& o, std::string_view text, uint8_t classes) {
  if ((classes & (kDouble | kEncode)) == 0) return Put(w, text);
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    const uint8_t k = o.classOf[b];
    if ((k & (kDouble | kEncode)) == 0) continue;
    Put(w, text.data() + from, i - from);
    if (k & kDouble) Put(w, "\"\"", 2);
    else Put(w, o.bytes[b], o.length[b]);
    from = i + 1;
  }
  Put(w, text.data() + from, text.size() - from);
}

uint8_t ClassesOf(const CsvOutput& o, std::string_view text) {
  uint8_t classes = 0;
  for (const char c : text) classes |= o.classOf[static_cast<uint8_t>(c)];
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) classes |= kQuoteIt;
  return classes;
}

// Most values need no quotes, no encoding and hold no NUL: they are copied
// while they are looked at. False for any other, the writer as it was.
bool PutPlain(BufferedWriter& w, const CsvOutput& o, std::string_view text) {
  const size_t n = text.size();
  if (w.error == kWriterOk && n <= w.capacity - w.used) {
    const auto* from = reinterpret_cast<const uint8_t*>(text.data());
    uint8_t* to = w.buffer + w.used;
    uint8_t seen = 0;
    size_t i = 0;
    if (o.wordTest) {
      for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, from + i, 8);
        if (!PlainWord(o, v)) {
          seen = kQuoteIt;
          break;
        }
        std::memcpy(to + i, &v, 8);
      }
    }
    for (; i < n && seen == 0; ++i) {
      const uint8_t b = from[i];
      seen |= o.classOf[b];
      to[i] = b;
    }
    if (seen == 0 && (n == 0 || (from[0] != ' ' && from[n - 1] != ' '))) {
      w.used += static_cast<uint32_t>(n);
      return true;
    }
  }
  return false;
}

void PutValue(BufferedWriter& w, const CsvOutput& o, std::string_view text) {
  if (PutPlain(w, o, text)) return;
  const uint8_t classes = ClassesOf(o, text);
  const bool quoted = (classes & (kQuoteIt | kDouble)) != 0;
  if (quoted) Put(w, "\"", 1);
  PutBody(w, o, text, classes);
  if (quoted) Put(w, "\"", 1);
}

// A memo text streams from the memo file, quoted whenever it is not empty.
void PutMemo(ExportRun& run, BufferedWriter& w, const CsvOutput& o, const RunColumn& c) {
  MemoChunks chunks;
  if (!BeginMemoChunks(run, c, chunks) || chunks.left == 0) return;
  Put(w, "\"", 1);
  for (std::string_view part; !(part = NextMemoChunk(run, c, chunks)).empty();) PutBody(w, o, part, kDouble | kEncode);
  Put(w, "\"", 1);
}

}  // namespace

void WriteCsvExport(ExportRun& run) {
  ExportStream s;
  if (!BeginExportStream(run, s)) return;
  const ExportJob& job = run.job;
  const RunColumn* columns = run.columns;
  const uint32_t count = run.columnCount;
  const char separator = static_cast<char>(job.separator ? job.separator : ',');
  CsvOutput output;
  PrepareOutput(job, static_cast<uint8_t>(separator), output);
  BufferedWriter& w = s.writer;
  if (job.encoding == kEncodeUtf8Bom) Put(w, "\xEF\xBB\xBF", 3);

  if (job.header) {
    for (uint32_t i = 0; i < count; ++i) {
      char title[kExportTitleMax + 1];
      ExportTitleText(run, *columns[i].column, title);
      std::string_view text(title);
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      if (i > 0) Put(w, &separator, 1);
      PutValue(w, output, text);
    }
    Put(w, "\r\n", 2);
  }

  if (!job.structureOnly) {
    while (w.error == kWriterOk && run.next(run) == 1) {
      for (uint32_t i = 0; i < count; ++i) {
        const RunColumn& c = columns[i];
        if (i > 0) Put(w, &separator, 1);
        if (c.kind == kValueMemo) {
          PutMemo(run, w, output, c);
          continue;
        }
        // Digits straight into the writer's buffer while it has room.
        if (HasDirectReading(c) && w.error == kWriterOk && w.capacity - w.used >= kDirectRoom &&
            !IsNullValue(run.table, *c.field)) {
          const int n = DirectValue(run, c, reinterpret_cast<char*>(w.buffer + w.used));
          if (n >= 0) {
            w.used += static_cast<uint32_t>(n);
            continue;
          }
        }
        if (IsStoredView(c) && !IsNullValue(run.table, *c.field)) {
          // The stored bytes are looked at for a NUL while they are copied.
          if (!PutPlain(w, output, StoredSpan(run, c))) PutValue(w, output, StoredView(run, c));
          continue;
        }
        PutValue(w, output, ColumnValue(run, c));
      }
      if (run.outcome.code == kJobFailed) break;
      Put(w, "\r\n", 2);
    }
  }
  FinishExportStream(run, s);
}
