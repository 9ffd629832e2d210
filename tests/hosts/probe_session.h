// Test support for the host's tests: a script for the probe plug-in in a
// fresh folder of its own, scenarios that run inside the probe's
// OpenPlugin with its copy of the startup record, and host settings.
#pragma once

#include <string>

#include "hosts/script/script_host.h"
#include "shell/host_api.h"

using Scenario = void (*)(const PluginStartupInfo& info);

// A script for the probe module in a new empty folder.
Script ProbeScript();
// Runs scenario through the probe: OpenPlugin(OPEN_COMMANDLINE, "call ...").
int RunScenario(Script& s, Scenario scenario);
// Writes a host setting into the script's registry before its run.
void SetHostNumber(const Script& s, const char* name, uint32_t value);
void SetHostText(const Script& s, const char* name, const char* value);
// Creates a file in the script's folder.
void WriteFolderFile(const Script& s, const std::string& name, const std::string& bytes);

// Dialog item builders for scenarios.
FarDialogItem Item(int type, int x1, int y1, int x2, int y2, const char* data, uint32_t flags = 0);
