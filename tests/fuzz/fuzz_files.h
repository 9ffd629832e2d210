// Scratch files for fuzz targets: one name per process in a memory-backed
// folder when there is one, so that each input costs no disk traffic.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

inline std::string FuzzScratchPath(const char* name) {
  const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(folder) + "/tabulor-fuzz-" + std::to_string(getpid()) + "-" + name;
}

inline void FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  if (size > 0) std::fwrite(data, 1, size, out);
  std::fclose(out);
}
