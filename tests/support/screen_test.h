// The fixture of the screen tests: a fresh folder with fixture tables, the
// scripted host running the built plug-in module in it, and short ways to
// read the screen back the way a user sees it. Every run of the script must
// answer kRunOk: an unknown key name or a module that did not load fails the
// test when the script is replaced (Start) or the test ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hosts/script/script_host.h"
#include "table_bytes.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a table into the run's folder; answers its name.
  std::string Put(const std::string& name, const TableSpec& spec);
  std::string Path(const std::string& name) const;
  // A fresh script for the plug-in at the given console size.
  Script& Start(int width = 80, int height = 25);
  // Runs the command line and answers the screen when the queue ran out.
  const ScriptScreen& Run(const std::string& commandLine);

  std::filesystem::path folder;
  Script s;
};

// Stores the host's OEM and ANSI code pages for the script's runs; 0 leaves
// a page to the host (removes its value).
void UseHostCodePages(const Script& s, uint32_t oem, uint32_t ansi);

// A table of n records with a C field NAME (the record number in words), an
// N field QTY and a D field WHEN.
TableSpec PeopleTable(int records);
