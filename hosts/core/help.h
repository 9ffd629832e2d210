// The help viewer for a plug-in's .hlf file: topics, the fixed title lines,
// paragraphs wrapped to the window, highlighted text, links between topics
// (also into another folder's help), scrolling and a way back.
#pragma once

#include <string>
#include <vector>

#include "shell/host_api.h"

struct HelpCell {
  unsigned char ch;
  uint8_t kind;  // 0 text, 1 highlighted, 2 link
  int link;      // index into HelpPage::links for links, else -1
};

struct HelpPage {
  std::string title;                         // .PluginContents of the file
  std::vector<std::vector<HelpCell>> header; // the fixed '$' lines
  std::vector<std::vector<HelpCell>> body;   // wrapped to the width asked
  std::vector<std::string> links;            // link targets ("Topic" or "<folder>Topic")
};

// Renders topic of the .hlf text for a window width; false when the file
// has no such topic (topic names compare case-insensitively).
bool HelpRender(const std::string& hlf, const std::string& topic, int width, HelpPage* page);

// ShowHelp of the startup record.
int HOST_API HostShowHelp(const char* moduleName, const char* topic, uint32_t flags);
// F1 in a dialog or menu: topic of the running plug-in's help file, or a
// "<folder>Topic" reference.
void HelpShowPluginTopic(const char* topic);
