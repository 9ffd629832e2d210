// The plug-in module through the boundary the host uses: Tabulor.dll loaded
// with LoadLibrary (Tabulor.so with dlopen natively) from plugins/Tabulor/
// beside this program, its five entry points found by their plain names, and
// their answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/host_api.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
using Module = HMODULE;
// The trailing separator stays in the result, so kModulePath can be appended directly:
// C:\t\module_test.exe gives C:\t\. With no separator in the path, npos + 1 wraps to 0 and the
// result is empty.
std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text = path;
  return text.substr(0, text.find_last_of("\\/") + 1);
}
Module Load(const std::string& path) { return LoadLibraryA(path.c_str()); }
void* Find(Module module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}
void Unload(Module module) { FreeLibrary(module); }
const char kModulePath[] = "plugins\\Tabulor\\Tabulor.dll";
#else
using Module = void*;
std::string ProgramFolder() {
  char path[4096] = {};
  // readlink writes no terminating zero, so the text is built from the returned length; a failure,
  // -1, gives an empty folder.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string text(path, length > 0 ? static_cast<size_t>(length) : 0);
  return text.substr(0, text.find_last_of('/') + 1);
}
// RTLD_NOW resolves the module's functions at load, so an unresolved one fails in SetUp and not in
// the middle of a test.
Module Load(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* Find(Module module, const char* name) { return dlsym(module, name); }
void Unload(Module module) { dlclose(module); }
const char kModulePath[] = "plugins/Tabulor/Tabulor.so";
#endif

// Each test gets its own load and unload of the module, so a pointer from Entry must not be used
// after TearDown.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = Load(ProgramFolder() + kModulePath);
    ASSERT_NE(module_, nullptr) << "cannot load " << ProgramFolder() << kModulePath;
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a failed assertion in SetUp, when there is no module to
    // release.
    if (module_ != nullptr) Unload(module_);
  }
  template <typename Function>
  Function Entry(const char* name) {
    // The cast checks nothing: Function must match the exported signature and its calling
    // convention, or the call itself goes wrong.
    return reinterpret_cast<Function>(Find(module_, name));
  }
  Module module_ = nullptr;
};

TEST_F(ModuleTest, TheFiveEntryPointsAreFoundByTheirPlainNames) {
  for (const char* name :
       {"GetMinFarVersion", "SetStartupInfo", "GetPluginInfo", "OpenPlugin", "Configure"})
    EXPECT_NE(Find(module_, name), nullptr) << name;
  // On 32-bit Windows a stdcall function is decorated with an underscore and the byte count of its
  // arguments, here 4 for one pointer. The host asks for the plain name.
  EXPECT_EQ(Find(module_, "SetStartupInfo@4"), nullptr) << "decorated names are not exported";
  EXPECT_EQ(Find(module_, "_SetStartupInfo@4"), nullptr);
}

TEST_F(ModuleTest, EntryPointsAnswerAsTheHostExpects) {
  auto version = Entry<GetMinFarVersionFn>("GetMinFarVersion");
  auto startup = Entry<SetStartupInfoFn>("SetStartupInfo");
  auto info = Entry<GetPluginInfoFn>("GetPluginInfo");
  auto open = Entry<OpenPluginFn>("OpenPlugin");
  auto configure = Entry<ConfigureFn>("Configure");
  ASSERT_TRUE(version && startup && info && open && configure);

  EXPECT_EQ(version(), 0x06620146);

  {  // The host hands over records on its stack and reuses the memory afterwards.
    FarStandardFunctions functions{};
    functions.StructSize = sizeof functions;
    PluginStartupInfo record{};
    record.StructSize = sizeof record;
    std::strcpy(record.ModuleName, "C:\\Far\\Plugins\\Tabulor\\Tabulor.dll");
    record.ModuleNumber = 3;
    record.FSF = &functions;
    startup(&record);
    // Filling both records with 0xCC makes a pointer kept into them lead to garbage, so the calls
    // below work only from the module's own copies.
    std::memset(&record, 0xCC, sizeof record);
    std::memset(&functions, 0xCC, sizeof functions);
  }

  PluginInfo answer{};
  // Nonzero marks are set before the call because a field the module cleared by mistake would look
  // untouched if it had started as zero.
  answer.Flags = 0x1234;  // the host's values: the plug-in leaves them alone
  answer.DiskMenuStringsNumber = 7;
  answer.Reserved = 0x55;
  info(&answer);
  EXPECT_EQ(answer.StructSize, static_cast<int>(sizeof(PluginInfo)));
#if defined(TABULOR_HOST_ABI_X86)
  EXPECT_EQ(answer.StructSize, 44);
#endif
  ASSERT_EQ(answer.PluginMenuStringsNumber, 1);
  EXPECT_STREQ(answer.PluginMenuStrings[0], "Tabulor");
  ASSERT_EQ(answer.PluginConfigStringsNumber, 1);
  // This compares addresses, not texts: both menus must share the same string array.
  EXPECT_EQ(answer.PluginConfigStrings, answer.PluginMenuStrings) << "one string serves both";
  EXPECT_STREQ(answer.CommandPrefix, "Tabulor");
  EXPECT_EQ(answer.Flags, 0x1234u);
  EXPECT_EQ(answer.DiskMenuStrings, nullptr);
  EXPECT_EQ(answer.DiskMenuStringsNumber, 7);
  EXPECT_EQ(answer.Reserved, 0x55u);

  EXPECT_EQ(open(OPEN_DISKMENU, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(configure(0), 0);
}

}  // namespace
