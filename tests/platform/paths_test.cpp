// The path helpers, as a table of cases written with '/' (turned into '\' for
// the Win32 build, which runs the system's own helpers): the same answers on
// both platforms, apart from the cases marked as POSIX rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

std::string Native(std::string path) {
#if defined(_WIN32)
  std::replace(path.begin(), path.end(), '/', '\\');
#endif
  return path;
}

struct Case {
  const char* path;
  const char* argument;  // unused by RemoveFileSpec
  const char* expected;
  bool answer;
  bool posixOnly;
};

void Check(bool (*operation)(char*, const char*), const Case& c) {
#if defined(_WIN32)
  if (c.posixOnly) return;
#endif
  char buffer[300] = {};
  std::strcpy(buffer, Native(c.path).c_str());
  EXPECT_EQ(operation(buffer, Native(c.argument).c_str()), c.answer)
      << c.path << " | " << c.argument;
  EXPECT_EQ(std::string(buffer), Native(c.expected)) << c.path << " | " << c.argument;
}

TEST(PathsTest, RemoveFileSpec) {
  const Case cases[] = {
      {"/plug/Tabulor.so", "", "/plug", true, false},
      {"/a/b/", "", "/a/b", true, false},
      {"/file", "", "/", true, false},
      {"/", "", "/", false, false},
      {"name", "", "", true, false},
      {"dir/name", "", "dir", true, false},
      {"", "", "", false, false},
  };
  for (const Case& c : cases)
    Check([](char* path, const char*) { return PlatPathRemoveFileSpec(path); }, c);
}

TEST(PathsTest, Append) {
  const std::string longName(250, 'x');
  const Case cases[] = {
      {"/plug", "t.dbf", "/plug/t.dbf", true, false},
      {"/plug/", "t.dbf", "/plug/t.dbf", true, false},
      {"/plug", "data/t.dbf", "/plug/data/t.dbf", true, false},
      {"", "t.dbf", "t.dbf", true, false},
      {"/plug", "/data/t.dbf", "/data/t.dbf", true, true},  // absolute stays whole
      {"/plug/abcdefghij", longName.c_str(), "", false, false},  // too long: emptied
  };
  for (const Case& c : cases) Check(PlatPathAppend, c);
}

TEST(PathsTest, RenameExtension) {
  const std::string longName = "/" + std::string(255, 'x');
  const Case cases[] = {
      {"/plug/t.dbf", ".tpl", "/plug/t.tpl", true, false},
      {"/plug/t", ".tpl", "/plug/t.tpl", true, false},
      {"/data.old/table", ".tpl", "/data.old/table.tpl", true, false},
      {"/plug/t.tar.gz", ".tpl", "/plug/t.tar.tpl", true, false},
      {longName.c_str(), ".tpl", longName.c_str(), false, false},
  };
  for (const Case& c : cases) Check(PlatPathRenameExtension, c);
}

}  // namespace
