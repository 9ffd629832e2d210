/* The yardstick of the batch CSV export: a plain C program that reads a
 * table in the standard layout in 1 MiB blocks, one pass, and writes every
 * live record as a CSV line into a 1 MiB buffer: C trimmed of its trailing
 * blanks, quoted when it holds a comma, a quote, CR or LF or begins with a
 * blank, bytes from 0x80 on as the UTF-8 of their Latin-1 character; N
 * trimmed; D as YYYY-MM-DD; L as T or F; a title line of the field names
 * first, CR LF line ends.
 *
 *   standard_csv TABLE OUT
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../block_output.h"

struct Field {
  char name[11];
  char type;
  unsigned length, offset;
};


static void PutText(const unsigned char* p, size_t n) {
  while (n > 0 && p[n - 1] == ' ') --n;
  int quote = n > 0 && p[0] == ' ';
  for (size_t i = 0; i < n && !quote; ++i) quote = p[i] == ',' || p[i] == '"' || p[i] == '\r' || p[i] == '\n';
  if (used + 2 * n + 4 > BLOCK) Drain();
  if (quote) out[used++] = '"';
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    if (c == '"' && quote) out[used++] = '"';
    if (c < 0x80) out[used++] = c;
    else out[used++] = (unsigned char)(0xC0 | (c >> 6)), out[used++] = (unsigned char)(0x80 | (c & 0x3F));
  }
  if (quote) out[used++] = '"';
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* in = fopen(argv[1], "rb");
  target = fopen(argv[2], "wb");
  if (!in || !target) return 1;
  unsigned char h[32];
  if (fread(h, 1, 32, in) != 32) return 1;
  const uint32_t count = h[4] | h[5] << 8 | h[6] << 16 | (uint32_t)h[7] << 24;
  const unsigned headerLength = h[8] | h[9] << 8, recordLength = h[10] | h[11] << 8;
  struct Field fields[255];
  int n = 0;
  unsigned offset = 1;
  for (unsigned at = 32; at + 32 < headerLength && n < 255; at += 32) {
    unsigned char d[32];
    if (fread(d, 1, 32, in) != 32 || d[0] == 0x0D) break;
    memcpy(fields[n].name, d, 11);
    fields[n].name[10] = 0;
    fields[n].type = (char)d[11];
    fields[n].length = d[16];
    fields[n].offset = offset;
    offset += d[16];
    if (n > 0) Put(",", 1);
    Put(fields[n].name, strlen(fields[n].name));
    ++n;
  }
  Put("\r\n", 2);
  fseek(in, headerLength, SEEK_SET);
  static unsigned char block[BLOCK];
  const uint32_t perBlock = BLOCK / recordLength;
  for (uint32_t r = 0; r < count;) {
    const uint32_t want = count - r < perBlock ? count - r : perBlock;
    const size_t got = fread(block, recordLength, want, in);
    if (got == 0) break;
    for (size_t k = 0; k < got; ++k) {
      const unsigned char* rec = block + k * recordLength;
      if (rec[0] == '*') continue;
      for (int f = 0; f < n; ++f) {
        const unsigned char* v = rec + fields[f].offset;
        const unsigned length = fields[f].length;
        if (f > 0) Put(",", 1);
        switch (fields[f].type) {
          case 'N': {
            unsigned s = 0;
            while (s < length && v[s] == ' ') ++s;
            Put(v + s, length - s);
            break;
          }
          case 'D':
            if (v[0] != ' ') {
              char date[10] = {v[0], v[1], v[2], v[3], '-', v[4], v[5], '-', v[6], v[7]};
              Put(date, 10);
            }
            break;
          case 'L':
            if (v[0] == 'T' || v[0] == 't' || v[0] == 'Y' || v[0] == 'y') Put("T", 1);
            else if (v[0] == 'F' || v[0] == 'f' || v[0] == 'N' || v[0] == 'n') Put("F", 1);
            break;
          default: PutText(v, length); break;
        }
      }
      Put("\r\n", 2);
    }
    r += (uint32_t)got;
  }
  Drain();
  return fclose(target) == 0 ? 0 : 1;
}
