// The host's ready-made boxes: Menu, Message and InputBox of the startup
// record, and the host's own notices.
#pragma once

#include "shell/host_api.h"

int HOST_API HostMenu(intptr_t pluginNumber, int x, int y, int maxHeight, uint32_t flags,
                      const char* title, const char* bottom, const char* helpTopic,
                      const int* breakKeys, int* breakCode, const FarMenuItem* items,
                      int count);
int HOST_API HostMessage(intptr_t pluginNumber, uint32_t flags, const char* helpTopic,
                         const char* const* items, int count, int buttons);
int HOST_API HostInputBox(const char* title, const char* prompt, const char* historyName,
                          const char* initialText, char* result, int resultSize,
                          const char* helpTopic, uint32_t flags);
