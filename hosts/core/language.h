// The plug-in's language file (.lng) and the choice of language files: every
// file of an extension in the module's folder is a candidate; the one whose
// ".Language=" name matches the setting wins, else the English one, else the
// last one found.
#pragma once

#include <string>
#include <vector>

#include "shell/host_api.h"

// The chosen file's path ("" when the folder has none).
std::string ChooseLanguageFile(const std::string& oemFolder, const char* extension,
                               const std::string& language);

// Loads the messages of the plug-in at oemModulePath (none when it has no
// language file); the texts stay valid until the next load.
void LanguageLoad(const std::string& oemModulePath, const std::string& language);
// The messages of a .lng text, numbered from 0 (the escapes \\ \" \n \r
// \t \b and "" resolved).
std::vector<std::string> LanguageParse(const std::string& bytes);

const char* HOST_API HostGetMsg(intptr_t pluginNumber, int msgId);
