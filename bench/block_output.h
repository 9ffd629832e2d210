/* The output of the benchmarks' plain C yardsticks: bytes collect in a
 * 1 MiB buffer that goes to `target` a block at a time (Drain); a failed
 * write ends the program with 1. Each yardstick includes it once. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define BLOCK (1 << 20)

static unsigned char out[BLOCK + 4096];
static size_t used;
static FILE* target;

static void Drain(void) {
  if (fwrite(out, 1, used, target) != used) exit(1);
  used = 0;
}

static void Put(const void* bytes, size_t n) {
  if (used + n > BLOCK) Drain();
  memcpy(out + used, bytes, n);
  used += n;
}
