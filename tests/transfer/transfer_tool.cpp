// Runs an export or an import the way a user does, through the scripted
// host and the built module, for the interop scripts, which read the
// results with other programs:
//
//   transfer-tool MODULE TABLE export TARGET dbf [standard | dos]
//       F9, the target name, the .dbf format, the standard-layout box when
//       asked for, or the charset <<Dos>> (the text converted to the
//       screen's OEM page), Save, and the completion message;
//   transfer-tool MODULE TABLE export TARGET csv [bom] [semicolon]
//       the same with the .csv format, its encoding list on UTF-8 with a
//       byte-order mark, its separator list on the semicolon;
//   transfer-tool MODULE TABLE import SOURCE
//       Shift+F9 on the table opened for editing, the source's name, Enter,
//       and Enter again on a box that asks about values that do not fit.
//
// TARGET is the export's name without extension. The host is given no code
// pages: the table picks them. Exit code 0 when
// the completion message came (export) or the table was left with its
// records (import), 1 (with the last screens) otherwise.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "hosts/script/script_host.h"

namespace {

bool Has(int argc, char** argv, int from, const char* word) {
  for (int i = from; i < argc; ++i)
    if (std::strcmp(argv[i], word) == 0) return true;
  return false;
}

int Usage() {
  std::fprintf(stderr,
               "usage: transfer-tool MODULE TABLE export TARGET dbf [standard | dos]\n"
               "       transfer-tool MODULE TABLE export TARGET csv [bom] [semicolon]\n"
               "       transfer-tool MODULE TABLE import SOURCE\n");
  return 2;
}

int Failed(const Script& s, int a, int b) {
  std::fprintf(stderr, "%s\n--- before:\n%s\n--- after:\n%s\n", s.failed.c_str(), ScreenText(Shot(s, a)).c_str(),
               ScreenText(Shot(s, b)).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  const std::filesystem::path table = std::filesystem::absolute(argv[2]);
  const std::string action = argv[3];
  Script s = ScriptFor(argv[1], table.parent_path().string());
  s.recordWaits = true;
  if (action == "import") {
    Press(s, "Shift+F9");
    Type(s, std::filesystem::absolute(argv[4]).string());
    Press(s, "Enter");
    const int asked = Look(s);
    Press(s, "Enter");
    const int done = Look(s);
    RunCommandLine(s, "/E " + table.filename().string());
    return s.failed.empty() ? 0 : Failed(s, asked, done);
  }
  if (action != "export" || argc < 6) return Usage();
  const std::string format = argv[5];
  if (format != "dbf" && format != "csv") return Usage();
  Press(s, "F9 Ctrl+Y");
  Type(s, std::filesystem::absolute(argv[4]).string());
  Press(s, format == "dbf" ? "Tab Enter Home Down Down Enter Shift+Tab"         // the format list: .dbf
                           : "Tab Enter Home Down Down Down Enter Shift+Tab");  // .csv
  if (format == "dbf" && Has(argc, argv, 6, "standard")) Press(s, "Tab Tab Tab Tab Space");  // the standard-layout box
  if (format == "dbf" && Has(argc, argv, 6, "dos"))
    Press(s, "Tab Tab Enter Home Down Enter Shift+Tab Shift+Tab");  // the charset list
  // The CSV lists come last in the dialog: Shift+Tab from the name reaches them.
  if (format == "csv" && Has(argc, argv, 6, "semicolon")) Press(s, "Shift+Tab Enter Home Down Enter Tab");
  if (format == "csv" && Has(argc, argv, 6, "bom")) Press(s, "Shift+Tab Shift+Tab Enter Home Down Enter Tab Tab");
  const int dialog = Look(s);
  Press(s, "Enter");
  const int done = Look(s);
  Press(s, "Enter");
  RunCommandLine(s, table.filename().string());
  const std::string shown = ScreenText(Shot(s, done));
  if (!s.failed.empty() || shown.find("records exported") == std::string::npos) return Failed(s, dialog, done);
  return 0;
}
