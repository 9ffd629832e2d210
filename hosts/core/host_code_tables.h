// CharTable of the startup record: the host's code tables, built from the
// charset list of the host settings against the OEM code page. Charsets
// the system does not know are left out of the list.
#pragma once

#include "shell/host_api.h"

// Builds the record of one charset; false when the charset is unknown.
bool CodeTableBuild(const char* charset, CharTableSet* set);
int HOST_API HostCharTable(int command, char* buffer, int bufferSize);
