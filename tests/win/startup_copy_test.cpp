// SetStartupInfo inside the plug-in: the copies are taken whole, the copy's
// FSF points at the copied table, and nothing points back into the host's
// records, which live on its stack.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/host_api.h"
#include "shell/host_copy.h"

extern "C" void HOST_API SetStartupInfo(const PluginStartupInfo* info);

namespace {

const char* HOST_API FakeGetMsg(intptr_t, int id) { return id == 5 ? "five" : ""; }
void HOST_API FakeUnquote(char* text) { text[0] = '!'; }

TEST(StartupCopyTest, CopiesBothTablesAndRedirectsFsf) {
  FarStandardFunctions functions{};
  functions.StructSize = sizeof functions;
  functions.Unquote = FakeUnquote;
  PluginStartupInfo record{};
  record.StructSize = sizeof record;
  std::strcpy(record.ModuleName, "/opt/tabulor/plugins/Tabulor/Tabulor.so");
  record.ModuleNumber = 9;
  record.GetMsg = FakeGetMsg;
  record.FSF = &functions;
  SetStartupInfo(&record);
  std::memset(&record, 0, sizeof record);
  std::memset(&functions, 0, sizeof functions);

  EXPECT_STREQ(hostInfo.ModuleName, "/opt/tabulor/plugins/Tabulor/Tabulor.so");
  EXPECT_EQ(hostInfo.ModuleNumber, 9);
  ASSERT_EQ(hostInfo.FSF, &hostFunctions);
  EXPECT_EQ(hostFunctions.StructSize, static_cast<int>(sizeof functions));
  ASSERT_NE(hostInfo.GetMsg, nullptr);
  EXPECT_STREQ(hostInfo.GetMsg(hostInfo.ModuleNumber, 5), "five");
  char text[] = "x";
  hostInfo.FSF->Unquote(text);
  EXPECT_STREQ(text, "!");
}

}  // namespace
