// The current user's registry key: typed values round trip (numbers and byte
// strings such as the single byte 0xB3), the answer whether a key is new, and
// on POSIX the file behind it: damaged text reads as missing values,
// several keys and several writers share one file without losing values, and
// a store that fails is answered and keeps the file.
#include <gtest/gtest.h>

#include <cstdlib>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <string>

#include "platform/platform.h"
#include "temp_folder.h"

namespace {

class RegistryTest : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
#if defined(_WIN32)
    // The real registry (wine's, in the test prefix): a key of its own per run.
    subKey_ = "Software\\TabulorTests\\" + std::to_string(PlatTickCount()) + "-" + folder_.filename().string();
#else
    file_ = Path("registry.reg");
    setenv("TABULOR_REGISTRY", file_.c_str(), 1);
    subKey_ = "Software\\Tabulor";
#endif
  }

  std::string Text() const {
    auto bytes = Contents(file_);
    return std::string(bytes.begin(), bytes.end());
  }

  std::string subKey_;
  std::string file_;
};

uint32_t QueryDword(PlatRegKey key, const char* name, bool* found) {
  uint32_t value = 0, type = 0, size = sizeof value;
  *found = PlatRegQueryValue(key, name, &type, &value, &size) && type == kRegDword && size == 4;
  return value;
}

TEST_F(RegistryTest, ValuesRoundTripAndANewKeyIsReportedAsNew) {
  bool created = false;
  PlatRegKey key = PlatRegOpenKey(subKey_.c_str(), &created);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(created);
  const uint32_t number = 0x8000000A;
  const char separator[] = "\xB3";
  EXPECT_TRUE(PlatRegSetValue(key, "ShowRecNum", kRegDword, &number, 4));
  EXPECT_TRUE(PlatRegSetValue(key, "ExpSep", kRegSz, separator, 2));
  EXPECT_TRUE(PlatRegSetValue(key, "MemExt", kRegSz, "DBT,FPT", 8));
  EXPECT_TRUE(PlatRegSetValue(key, "Gone", kRegDword, &number, 4));
  EXPECT_FALSE(PlatRegSetValue(key, "Bad", kRegDword, &number, 2)) << "a DWORD is 4 bytes";
  PlatRegCloseKey(key);

  key = PlatRegOpenKey(subKey_.c_str(), &created);
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(created);
  bool found = false;
  EXPECT_EQ(QueryDword(key, "showrecnum", &found), number) << "names ignore case";
  EXPECT_TRUE(found);
  char text[16] = {};
  uint32_t type = 0, size = sizeof text;
  ASSERT_TRUE(PlatRegQueryValue(key, "ExpSep", &type, text, &size));
  EXPECT_EQ(type, kRegSz);
  EXPECT_EQ(size, 2u);
  EXPECT_STREQ(text, separator);
  size = 3;
  EXPECT_FALSE(PlatRegQueryValue(key, "MemExt", &type, text, &size)) << "buffer too small";
  EXPECT_EQ(size, 8u);
  size = 0;
  EXPECT_TRUE(PlatRegQueryValue(key, "MemExt", &type, nullptr, &size)) << "size only";
  EXPECT_EQ(size, 8u);
  EXPECT_FALSE(PlatRegQueryValue(key, "Missing", &type, text, &size));
  EXPECT_TRUE(PlatRegDeleteValue(key, "Gone"));
  EXPECT_FALSE(PlatRegDeleteValue(key, "Gone"));
  PlatRegCloseKey(key);

  key = PlatRegOpenKey(subKey_.c_str(), &created);
  QueryDword(key, "Gone", &found);
  EXPECT_FALSE(found) << "the deletion was stored";
  PlatRegCloseKey(key);
}

TEST_F(RegistryTest, AKeyClosedWithoutValuesStillExists) {
  bool created = false;
  PlatRegCloseKey(PlatRegOpenKey(subKey_.c_str(), &created));
  EXPECT_TRUE(created);
  PlatRegKey again = PlatRegOpenKey(subKey_.c_str(), &created);
  EXPECT_FALSE(created);
  PlatRegCloseKey(again);
}

#if !defined(_WIN32)
TEST_F(RegistryTest, TheFileIsReadableRegedit4Text) {
  PlatRegKey key = PlatRegOpenKey(subKey_.c_str(), nullptr);
  const uint32_t ten = 10;
  PlatRegSetValue(key, "Num", kRegDword, &ten, 4);
  PlatRegSetValue(key, "Sep", kRegSz, "\xB3", 2);
  PlatRegSetValue(key, "Path", kRegSz, "a\\b \"c\"", 8);
  PlatRegCloseKey(key);
  EXPECT_EQ(Text(),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tabulor]\n"
            "\"Num\"=dword:0000000a\n\"Sep\"=hex(1):b3,00\n\"Path\"=\"a\\\\b \\\"c\\\"\"\n");
}

TEST_F(RegistryTest, DamagedTextReadsAsMissingValues) {
  const std::string header = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tabulor]\n";
  struct Case {
    std::string text;
    bool keyExists;
    bool goodFound;  // "Good"=dword:00000007 survives
  } cases[] = {
      {"", false, false},
      {std::string("\x00\xFF\x13garbage\n[[[", 13), false, false},
      {"[HKEY_CURRENT_USER\\Software\\Tabulor]\n\"Good\"=dword:00000007\n", false, false},
      {header + "\"Bad\"=dword:zz\n\"Good\"=dword:00000007\n", true, true},
      {header + "\"Bad\"=hex(1):b3,0\n\"Bad\"=\"open\n\"Good\"=dword:00000007\n", true, true},
      {header + "\"Bad\"=hex(1):b3,\\\n", true, false},  // cut in a continuation
      {header + "\"Good\"=dword:123456789\n", true, false},
      {header + "=dword:1\n\"Good\"\n", true, false},
  };
  for (const Case& c : cases) {
    {
      FILE* out = std::fopen(file_.c_str(), "wb");
      std::fwrite(c.text.data(), 1, c.text.size(), out);
      std::fclose(out);
    }
    bool created = false;
    PlatRegKey key = PlatRegOpenKey(subKey_.c_str(), &created);
    ASSERT_NE(key, nullptr) << c.text;
    EXPECT_EQ(created, !c.keyExists) << c.text;
    bool found = false;
    uint32_t good = QueryDword(key, "Good", &found);
    EXPECT_EQ(found, c.goodFound) << c.text;
    if (found) {
      EXPECT_EQ(good, 7u);
    }
    char buffer[8];
    uint32_t type = 0, size = sizeof buffer;
    EXPECT_FALSE(PlatRegQueryValue(key, "Bad", &type, buffer, &size)) << c.text;
    PlatRegCloseKey(key);
  }
}

TEST_F(RegistryTest, KeysAndWritersShareTheFileWithoutLosingValues) {
  PlatRegKey plugin = PlatRegOpenKey(subKey_.c_str(), nullptr);
  PlatRegKey host = PlatRegOpenKey("Software\\TabulorHost", nullptr);
  PlatRegKey second = PlatRegOpenKey(subKey_.c_str(), nullptr);
  const uint32_t one = 1, two = 2, three = 3;
  PlatRegSetValue(plugin, "A", kRegDword, &one, 4);
  PlatRegSetValue(host, "Width", kRegDword, &two, 4);
  PlatRegSetValue(second, "B", kRegDword, &three, 4);
  PlatRegCloseKey(plugin);
  PlatRegCloseKey(second);  // knew nothing of A, must not drop it
  PlatRegCloseKey(host);
  bool found = false;
  PlatRegKey check = PlatRegOpenKey(subKey_.c_str(), nullptr);
  EXPECT_EQ(QueryDword(check, "A", &found), 1u);
  EXPECT_TRUE(found);
  EXPECT_EQ(QueryDword(check, "B", &found), 3u);
  EXPECT_TRUE(found);
  PlatRegCloseKey(check);
  check = PlatRegOpenKey("Software\\TabulorHost", nullptr);
  EXPECT_EQ(QueryDword(check, "Width", &found), 2u);
  EXPECT_TRUE(found);
  PlatRegCloseKey(check);
}

// A registry path that names no regular file opens no key and is left as it
// is: a FIFO would hang the read, a device never end, and a folder or either
// would be replaced by the new file.
TEST_F(RegistryTest, APathThatIsNoFileOpensNoKeyAndStays) {
  const std::string fifo = Path("fifo.reg"), folder = Path("folder.reg");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  for (const std::string& path : {fifo, folder}) {
    SCOPED_TRACE(path);
    setenv("TABULOR_REGISTRY", path.c_str(), 1);
    bool created = true;
    EXPECT_EQ(PlatRegOpenKey(subKey_.c_str(), &created), nullptr);
    EXPECT_FALSE(created);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(path == fifo ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode));
  }
}

TEST_F(RegistryTest, AnUnwritableLocationOpensNoNewKey) {
  setenv("TABULOR_REGISTRY", (Path("no-such-file") + "/x/registry.reg").c_str(), 1);
  Put(Path("no-such-file"), {'x'});  // a file where a folder would have to be
  bool created = true;
  EXPECT_EQ(PlatRegOpenKey(subKey_.c_str(), &created), nullptr);
  EXPECT_FALSE(created);
}

// A key closed after changes answers whether they were stored. A file that
// cannot be read is never written (the merge would store the closing key's
// values alone and lose every other value of the file), and a failed write,
// sync or rename leaves the old file and no temporary one.
TEST_F(RegistryTest, AFailedStoreIsAnsweredAndKeepsTheFile) {
  const uint32_t one = 1;
  PlatRegKey key = PlatRegOpenKey(subKey_.c_str(), nullptr);
  ASSERT_NE(key, nullptr);
  PlatRegSetValue(key, "Kept", kRegDword, &one, 4);
  ASSERT_TRUE(PlatRegCloseKey(key));
  const std::string before = Text();
  for (int kind : {kFaultRead, kFaultWrite, kFaultFlush, kFaultRename}) {
    SCOPED_TRACE(kind);
    key = PlatRegOpenKey(subKey_.c_str(), nullptr);
    ASSERT_NE(key, nullptr);
    PlatRegSetValue(key, "Changed", kRegDword, &one, 4);
    PlatArmFault(kind, 1, kFaultFailOnce);
    EXPECT_FALSE(PlatRegCloseKey(key));
    PlatArmFault(kind, 1, kFaultFailOnce);
    EXPECT_EQ(PlatRegOpenKey("Software\\Other", nullptr), nullptr) << "a new key is not written either";
    PlatDisarmFaults();
    EXPECT_EQ(Text(), before);
    EXPECT_FALSE(PlatFileExists((file_ + ".tmp" + std::to_string(getpid())).c_str()));
  }
}
#endif

}  // namespace
