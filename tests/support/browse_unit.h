// The fixture of the browse tests that call the plug-in's routines directly:
// a run heap made current (as a browse run does), a fresh Browser in it, and a
// private registry file in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "shell/browser.h"

class BrowseUnit : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A REG_SZ value with its terminator, or a REG_DWORD, under the settings key.
  void PutText(const char* name, const std::string& text);
  void PutBytes(const char* name, const std::string& bytes);
  void PutDword(const char* name, uint32_t value);
  // The stored value, or nothing (empty optional-like: found = false).
  bool GetText(const char* name, std::string* text);
  bool GetDword(const char* name, uint32_t* value);

  Browser* b = nullptr;
  std::filesystem::path folder;
};
