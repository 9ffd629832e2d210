/* The yardstick of the export benchmark: a plain C program that reads a
 * table of this system's storage forms with stdio and writes every live
 * record as a CSV line, formatting each value as the text export shows it
 * (C by its count bytes, binary numbers in decimal, B times through
 * localtime and strftime, text fields as stored).
 *
 *   csv_yardstick TABLE OUT
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

struct Field {
  char type;
  unsigned length;
  unsigned offset;
};

static uint64_t Le(const unsigned char* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* in = fopen(argv[1], "rb");
  FILE* out = fopen(argv[2], "wb");
  if (!in || !out) return 1;
  unsigned char header[32];
  if (fread(header, 1, 32, in) != 32) return 1;
  const uint32_t count = (uint32_t)Le(header + 4, 4);
  const unsigned headerLength = (unsigned)Le(header + 8, 2), recordLength = (unsigned)Le(header + 10, 2);
  struct Field fields[256];
  int n = 0;
  unsigned offset = 1;
  unsigned char d[32];
  while (n < 256 && fread(d, 1, 1, in) == 1 && d[0] != 0x0D && fread(d + 1, 1, 31, in) == 31) {
    fields[n].type = (char)d[11];
    fields[n].length = (unsigned)Le(d + 16, 2);
    fields[n].offset = offset;
    offset += fields[n].length;
    ++n;
  }
  fseek(in, headerLength, SEEK_SET);
  unsigned char* record = malloc(recordLength);
  for (uint32_t r = 0; r < count && fread(record, 1, recordLength, in) == recordLength; ++r) {
    if (record[0] == '*') continue;
    for (int i = 0; i < n; ++i) {
      const unsigned char* p = record + fields[i].offset;
      const unsigned len = fields[i].length;
      if (i) fputc(',', out);
      switch (fields[i].type) {
        case 'C': {
          unsigned used = (unsigned)(p[0] << 8 | p[1]);
          if (used > len - 2) used = len - 2;
          fwrite(p + 2, 1, used, out);
          break;
        }
        case 'I': fprintf(out, "%d", (int32_t)Le(p, 4)); break;
        case 'Y': fprintf(out, "%lld", (long long)(int64_t)Le(p, 8)); break;
        case 'B': {
          double v;
          memcpy(&v, p, 8);
          time_t t = (time_t)v;
          struct tm tm;
          char text[32];
          if (localtime_r(&t, &tm) && strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm)) fputs(text, out);
          break;
        }
        case 'N':
          if (len == 8) {
            fprintf(out, "%lld", (long long)(int64_t)Le(p, 8));
            break;
          }
          /* fall through */
        default: fwrite(p, 1, len, out); break;
      }
    }
    fputs("\r\n", out);
  }
  free(record);
  return fclose(out) == 0 ? 0 : 1;
}
