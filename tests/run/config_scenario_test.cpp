// The configuration dialog through the real module, the same on every
// platform: natively through Tabulor.so, and as the Windows build through
// Tabulor.dll under wine, where the dialog's heap, its items and lists and
// the registry values are the Win32 ones.
#include <string>

#include "platform/platform.h"
#include "screen_read.h"
#include "screen_test.h"
#include "stored_settings.h"

namespace {

using Scenario = ScreenTest;

TEST_F(Scenario, ConfigurationShowsStoredValuesAndSavesEdits) {
  PutSetting(s, "ExpSep", TextValue(";"));
  PutSetting(s, "CodeTable", DwordValue(2));
  const int dialog = Look(s);
  Press(s, "Tab Space Tab Tab Ctrl+Y");  // record numbers on, then the separator
  Type(s, "b3");
  Press(s, "Tab Tab Tab Tab Tab Tab Enter End Enter");  // the last code table
  Press(s, "Tab Enter");                         // Enter in the memo list's field: Save
  const int after = Look(s);
  EXPECT_EQ(RunConfigure(s), 0) << s.error;
  const ScriptScreen& d = Shot(s, dialog);
  EXPECT_TRUE(HasText(d, "[ ] Show record numbers")) << ScreenText(d);
  EXPECT_TRUE(HasText(d, ";   Separator of text exports"));
  EXPECT_TRUE(HasText(d, "ISO-8859-5"));
  EXPECT_FALSE(HasText(Shot(s, after), "Charset of tables")) << "the dialog closed";
  EXPECT_EQ(GetSetting(s, "ShowRecNum"), DwordValue(1));
  EXPECT_EQ(GetSetting(s, "ExpSep"), TextValue("\xB3"));
  EXPECT_EQ(GetSetting(s, "CodeTable"), DwordValue(6));
  EXPECT_EQ(GetSetting(s, "MaskChar"), TextValue("?%"));
  EXPECT_EQ(GetSetting(s, "MemExt"), TextValue("D:E"));
}

}  // namespace
