// Runs the DBF export of a table the way a user does, through the scripted
// host and the built module: F9, the target name, the .dbf format, the
// standard-layout box when asked for, Save, and the completion message.
// For the interop script, which reads the results with another program.
//
//   export-dbf-tool MODULE TABLE TARGET [standard | dos]
//
// TARGET is the export's name without extension; "dos" chooses the charset
// <<Dos>> (the text converted to the screen's OEM page). The host is given
// no code pages: the table picks them. Exit code 0 when the completion
// message came, 1 (with the last screens) otherwise.
#include <cstdio>
#include <filesystem>
#include <string>

#include "hosts/script/script_host.h"

int main(int argc, char** argv) {
  const std::string option = argc == 5 ? argv[4] : "";
  if (argc < 4 || argc > 5 || (argc == 5 && option != "standard" && option != "dos")) {
    std::fprintf(stderr, "usage: export-dbf-tool MODULE TABLE TARGET [standard | dos]\n");
    return 2;
  }
  const std::filesystem::path table = std::filesystem::absolute(argv[2]);
  Script s = ScriptFor(argv[1], table.parent_path().string());
  s.recordWaits = true;
  Press(s, "F9 Ctrl+Y");
  Type(s, std::filesystem::absolute(argv[3]).string());
  Press(s, "Tab Enter Home Down Down Enter Shift+Tab");  // the format list: .dbf
  if (option == "standard") Press(s, "Tab Tab Tab Tab Space");  // the standard-layout box
  if (option == "dos") Press(s, "Tab Tab Enter Home Down Enter Shift+Tab Shift+Tab");  // the charset list
  const int dialog = Look(s);
  Press(s, "Enter");
  const int done = Look(s);
  Press(s, "Enter");
  RunCommandLine(s, table.filename().string());
  const std::string shown = ScreenText(Shot(s, done));
  if (!s.failed.empty() || shown.find("records exported") == std::string::npos) {
    std::fprintf(stderr, "%s\n--- the dialog:\n%s\n--- after Save:\n%s\n", s.failed.c_str(),
                 ScreenText(Shot(s, dialog)).c_str(), shown.c_str());
    return 1;
  }
  return 0;
}
