// The command text of a start from the command line, as it comes in the file
// system's encoding: switches such as /E, then the table's name, in double
// quotes when it holds blanks. The table it names picks the run's code pages
// (table_code_pages.h); then the text is converted to the OEM code page for
// the plug-in, the name as the platform spells names the page cannot hold
// (PlatNameFromSystem), so it opens by its real bytes.
#pragma once

#include <cstddef>
#include <string>

// The table's name in a command text: after the switches, without quotes.
std::string CommandTextFile(const std::string& text);
// False, with *why (UTF-8) telling the user, when the plug-in cannot be given
// the text: more than the 259 characters the host interface's command line
// holds. (A double quote inside a name cannot be passed either: the plug-in
// drops every one; the front ends refuse such names.)
bool HostCommandTextToOem(const char* systemText, char* oem, size_t size, std::string* why);
