// Editor of the startup record: the front end edits the file; files the
// plug-in asked to have deleted when the editor closes are removed once
// the plug-in's call that opened the editor has returned, because the
// plug-in still reads the saved text after Editor answers.
#pragma once

#include "shell/host_api.h"

int HOST_API HostEditor(const char* file, const char* title, int x1, int y1, int x2, int y2,
                        uint32_t flags, int startLine, int startChar);
// Removes the files of delete-on-close editors (after an entry call).
void EditorRemoveClosedFiles();
