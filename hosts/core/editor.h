// Editor and viewer of the startup record: the front end edits or shows the
// file; files the plug-in asked to have deleted when the editor or viewer
// closes are removed once the plug-in's call that opened it has returned,
// because the plug-in still reads the saved text after Editor answers.
#pragma once

#include "shell/host_api.h"

int HOST_API HostEditor(const char* file, const char* title, int x1, int y1, int x2, int y2,
                        uint32_t flags, int startLine, int startChar);
// TRUE when the front end showed the file; FALSE without a file name or a
// front end viewer.
int HOST_API HostViewer(const char* file, const char* title, int x1, int y1, int x2, int y2, uint32_t flags);
// Removes the files of delete-on-close editors (after an entry call).
void EditorRemoveClosedFiles();
