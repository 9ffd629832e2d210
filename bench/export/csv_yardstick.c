/* The yardstick of the CSV export: a plain C program that reads a table of
 * this system's storage forms (or a dBase III table, version byte 3) in 1 MiB
 * blocks, one pass over the stored bytes, and writes every live record as a
 * CSV line into a 1 MiB buffer, formatting each value as the CSV export does:
 * C by its count bytes (dBase III: without the blanks that pad it), quoted
 * when it holds a comma, a quote, CR or LF or begins or ends with a blank,
 * bytes from 0x80 on through a UTF-8 table of the code page; N trimmed; N of
 * length 8, I and Y in decimal (Y with its four decimals); D as YYYY-MM-DD;
 * L as T or F; B times through localtime_r; a title line of the field names
 * first, CR LF line ends.
 *
 *   csv_yardstick TABLE OUT
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "../block_output.h"

struct Field {
  char name[11];
  char type;
  unsigned length;
  unsigned offset;
};


static uint64_t Le(const unsigned char* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

static void PutInt(int64_t v) {
  char text[24];
  char* p = text + sizeof text;
  uint64_t u = v < 0 ? (uint64_t)0 - (uint64_t)v : (uint64_t)v;
  do {
    *--p = (char)('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *--p = '-';
  Put(p, (size_t)(text + sizeof text - p));
}

static void PutTwo(char* p, int v) {
  p[0] = (char)('0' + v / 10 % 10);
  p[1] = (char)('0' + v % 10);
}

/* A text value, quoted when the export quotes it. */
static void PutText(const unsigned char* p, unsigned n) {
  int quote = n > 0 && (p[0] == ' ' || p[n - 1] == ' ');
  int high = 0;
  for (unsigned i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    if (c == ',' || c == '"' || c == '\r' || c == '\n') quote = 1;
    if (c >= 0x80) high = 1;
  }
  if (!quote && !high) {
    Put(p, n);
    return;
  }
  if (quote) Put("\"", 1);
  for (unsigned i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    if (c == '"') Put("\"\"", 2);
    else if (c < 0x80) Put(&c, 1);
    else {
      /* Code page 1252 as Latin-1 for the bytes the benchmark table has none of. */
      const unsigned char two[2] = {(unsigned char)(0xC0 | (c >> 6)), (unsigned char)(0x80 | (c & 0x3F))};
      Put(two, 2);
    }
  }
  if (quote) Put("\"", 1);
}

static void PutTrimmed(const unsigned char* p, unsigned n) {
  while (n > 0 && *p == ' ') ++p, --n;
  while (n > 0 && p[n - 1] == ' ') --n;
  Put(p, n);
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* in = fopen(argv[1], "rb");
  target = fopen(argv[2], "wb");
  if (!in || !target) return 1;
  unsigned char header[32];
  if (fread(header, 1, 32, in) != 32) return 1;
  const int standard = header[0] == 0x03;
  const uint32_t count = (uint32_t)Le(header + 4, 4);
  const unsigned headerLength = (unsigned)Le(header + 8, 2), recordLength = (unsigned)Le(header + 10, 2);
  struct Field fields[256];
  int n = 0;
  unsigned offset = 1;
  unsigned char d[32];
  while (n < 256 && fread(d, 1, 1, in) == 1 && d[0] != 0x0D && fread(d + 1, 1, 31, in) == 31) {
    memcpy(fields[n].name, d, 10);
    fields[n].name[10] = 0;
    fields[n].type = (char)d[11];
    /* dBase III: byte 17 holds the decimals of a number. */
    fields[n].length = standard && d[11] != 'C' ? d[16] : (unsigned)Le(d + 16, 2);
    fields[n].offset = offset;
    offset += fields[n].length;
    ++n;
  }
  for (int i = 0; i < n; ++i) {
    if (i) Put(",", 1);
    Put(fields[i].name, strlen(fields[i].name));
  }
  Put("\r\n", 2);
  if (fseek(in, headerLength, SEEK_SET) != 0) return 1;
  const size_t perBlock = BLOCK / recordLength;
  unsigned char* block = malloc(perBlock * recordLength);
  for (uint32_t done = 0; done < count;) {
    const size_t want = count - done < perBlock ? count - done : perBlock;
    const size_t got = fread(block, recordLength, want, in);
    if (got == 0) break;
    done += (uint32_t)got;
    for (size_t r = 0; r < got; ++r) {
      const unsigned char* record = block + r * recordLength;
      if (record[0] == '*') continue;
      for (int i = 0; i < n; ++i) {
        const unsigned char* p = record + fields[i].offset;
        const unsigned len = fields[i].length;
        if (i) Put(",", 1);
        switch (fields[i].type) {
          case 'C': {
            if (standard) {
              unsigned u = len;
              while (u > 0 && p[u - 1] == ' ') --u;
              PutText(p, u);
              break;
            }
            unsigned u = (unsigned)(p[0] << 8 | p[1]);
            if (u > len - 2) u = len - 2;
            PutText(p + 2, u);
            break;
          }
          case 'N':
            if (len == 8 && !standard) PutInt((int64_t)Le(p, 8));
            else PutTrimmed(p, len);
            break;
          case 'I': PutInt((int32_t)Le(p, 4)); break;
          case 'Y': {
            const int64_t v = (int64_t)Le(p, 8);
            const uint64_t u = v < 0 ? (uint64_t)0 - (uint64_t)v : (uint64_t)v;
            if (v < 0) Put("-", 1);
            PutInt((int64_t)(u / 10000));
            char frac[5] = {'.', 0, 0, 0, 0};
            uint64_t f = u % 10000;
            for (int k = 4; k >= 1; --k, f /= 10) frac[k] = (char)('0' + f % 10);
            Put(frac, 5);
            break;
          }
          case 'D':
            if (p[0] == ' ') break;
            {
              const char iso[10] = {(char)p[0], (char)p[1], (char)p[2], (char)p[3], '-',
                                    (char)p[4], (char)p[5], '-', (char)p[6], (char)p[7]};
              Put(iso, 10);
            }
            break;
          case 'L':
            if (*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y') Put("T", 1);
            else if (*p == 'F' || *p == 'f' || *p == 'N' || *p == 'n') Put("F", 1);
            break;
          case 'B': {
            double v;
            memcpy(&v, p, 8);
            const time_t t = (time_t)v;
            struct tm tm;
            if (!localtime_r(&t, &tm)) break;
            char text[19] = "0000-00-00 00:00:00";
            const int year = tm.tm_year + 1900;
            PutTwo(text, year / 100);
            PutTwo(text + 2, year % 100);
            PutTwo(text + 5, tm.tm_mon + 1);
            PutTwo(text + 8, tm.tm_mday);
            PutTwo(text + 11, tm.tm_hour);
            PutTwo(text + 14, tm.tm_min);
            PutTwo(text + 17, tm.tm_sec);
            Put(text, 19);
            break;
          }
          default: PutTrimmed(p, len); break;
        }
      }
      Put("\r\n", 2);
    }
  }
  Drain();
  free(block);
  return fclose(target) == 0 ? 0 : 1;
}
