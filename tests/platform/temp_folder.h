// The fixture of the platform tests: a fresh folder for one test (from
// TestFolder), removed with everything in it afterwards.
// Path() gives names inside it as the plug-in passes them (plain ASCII here,
// which is the same in the OEM code page and in UTF-8).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_system.h"

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = TestFolder("platform"); }
  void TearDown() override {
    PlatDisarmFaults();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string Path(const char* name) const { return (folder_ / name).string(); }

  // Writes a whole file through the layer under test.
  void Put(const std::string& path, const std::vector<unsigned char>& bytes) {
    PlatFile file = PlatFileOpen(path.c_str(), kFileWrite | kCreateAlways);
    ASSERT_NE(file, kNoFile);
    uint32_t done = 0;
    ASSERT_TRUE(PlatFileWrite(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &done));
    ASSERT_EQ(done, bytes.size());
    PlatFileClose(file);
  }

  // Reads a whole file back with the standard library, bypassing the layer.
  std::vector<unsigned char> Contents(const std::string& path) const {
    std::vector<unsigned char> bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
      int c;
      while ((c = std::fgetc(in)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
      std::fclose(in);
    }
    return bytes;
  }

  static std::vector<unsigned char> Pattern(size_t size, unsigned seed = 1) {
    std::vector<unsigned char> bytes(size);
    uint32_t state = seed;
    for (auto& b : bytes) {
      state = state * 1103515245u + 12345u;
      b = static_cast<unsigned char>(state >> 16);
    }
    return bytes;
  }

  std::filesystem::path folder_;
};
