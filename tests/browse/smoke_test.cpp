#include "screen_test.h"

TEST_F(ScreenTest, Smoke) {
  Put("t.dbf", PeopleTable(5));
  const int shot = Look(s);
  Press(s, "Down Down");
  const int shot2 = Look(s);
  Press(s, "Esc");
  RunCommandLine(s, "/N t.dbf");
  std::printf("result %d error %s\n%s\n----\n%s\n", s.result, s.error.c_str(), ScreenText(Shot(s, shot)).c_str(), ScreenText(Shot(s, shot2)).c_str());
}
