/* The table the batch benchmark runs on: COUNT records of 148 bytes in the
 * standard layout of dBase III (version 03h, code page mark 1252), like the
 * tables other programs are measured on: NAME C(40), CITY C(30), QTY N(10),
 * AMOUNT N(12,2), BORN D, ACTIVE L, NOTE C(46); every tenth record flagged
 * deleted, so a pack has work to do. The same bytes on every run.
 *
 *   standard_table FILE COUNT
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define RECORD 148
#define FIELDS 7
#define BATCH 4096

static const struct { const char* name; char type; unsigned length, decimals; } kFields[FIELDS] = {
    {"NAME", 'C', 40, 0}, {"CITY", 'C', 30, 0},  {"QTY", 'N', 10, 0},  {"AMOUNT", 'N', 12, 2},
    {"BORN", 'D', 8, 0},  {"ACTIVE", 'L', 1, 0}, {"NOTE", 'C', 46, 0}};
static const char* const kFirst[] = {"Anna", "Boris", "Clara", "Dmitri", "Elena", "Felix", "Greta", "Hugo"};
static const char* const kLast[] = {"Novak", "Keller", "Okafor", "Weber", "Moreau", "Costa", "Berg", "Hansen"};
static const char* const kCities[] = {"Turku", "Tallinn", "Gdansk", "Lodz", "Oslo", "Porto, Norte", "Tartu"};

static void Put16(unsigned char* p, unsigned v) { p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; }
static void Put32(unsigned char* p, uint32_t v) { Put16(p, v & 0xFFFF); Put16(p + 2, v >> 16); }

/* Left-aligned text padded with blanks. */
static void Text(unsigned char* at, unsigned width, const char* text) {
  size_t n = strlen(text);
  if (n > width) n = width;
  memset(at, ' ', width);
  memcpy(at, text, n);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: standard_table FILE COUNT\n");
    return 2;
  }
  const uint32_t count = (uint32_t)strtoul(argv[2], NULL, 10);
  FILE* out = fopen(argv[1], "wb");
  if (!out) return 1;
  const unsigned headerLength = 32 + 32 * FIELDS + 1;
  unsigned char header[32 + 32 * FIELDS + 1];
  memset(header, 0, sizeof header);
  header[0] = 0x03;
  header[1] = 125, header[2] = 6, header[3] = 30;
  Put32(header + 4, count);
  Put16(header + 8, headerLength);
  Put16(header + 10, RECORD);
  header[29] = 0x03; /* code page 1252 */
  unsigned offset = 1;
  for (int f = 0; f < FIELDS; ++f) {
    unsigned char* d = header + 32 + 32 * f;
    memcpy(d, kFields[f].name, strlen(kFields[f].name));
    d[11] = (unsigned char)kFields[f].type;
    d[16] = (unsigned char)kFields[f].length;
    d[17] = (unsigned char)kFields[f].decimals;
    offset += kFields[f].length;
  }
  if (offset != RECORD) return 3;
  header[headerLength - 1] = 0x0D;
  fwrite(header, 1, headerLength, out);

  static unsigned char block[BATCH * RECORD];
  uint64_t seed = 88172645463325252ull;
  for (uint32_t r = 0; r < count;) {
    uint32_t n = 0;
    for (; n < BATCH && r < count; ++n, ++r) {
      unsigned char* rec = block + (size_t)n * RECORD;
      seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
      char text[64];
      rec[0] = r % 10 == 9 ? '*' : ' ';
      snprintf(text, sizeof text, "%s %s %u", kFirst[seed % 8], kLast[(seed >> 3) % 8], r + 1);
      Text(rec + 1, 40, text);
      Text(rec + 41, 30, kCities[(seed >> 6) % 7]);
      snprintf(text, sizeof text, "%10u", (unsigned)((seed >> 9) % 100000));
      memcpy(rec + 71, text, 10);
      snprintf(text, sizeof text, "%12.2f", (double)((seed >> 20) % 10000000) / 100.0);
      memcpy(rec + 81, text, 12);
      snprintf(text, sizeof text, "%04u%02u%02u", 1940 + (unsigned)((seed >> 30) % 70),
               1 + (unsigned)((seed >> 37) % 12), 1 + (unsigned)((seed >> 41) % 28));
      memcpy(rec + 93, text, 8);
      rec[101] = (seed >> 45) % 3 == 0 ? 'F' : 'T';
      Text(rec + 102, 46, (seed >> 50) % 4 == 0 ? "called back, \"urgent\"" : "");
    }
    if (fwrite(block, RECORD, n, out) != n) return 1;
  }
  fputc(0x1A, out);
  return fclose(out) == 0 ? 0 : 1;
}
