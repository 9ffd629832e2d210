// The host's folder for temporary files and the memo editor's file in it:
// the folder is that of a name the host's MkTemp gives; the file is one of
// this system's temporary files there (engine/temporary_files.h), made
// exclusively, so its leftovers are found and removed like the others.
#pragma once

#include "shell/browser.h"

// The folder with its separator ("" for a bare name) in folder (kPathMax);
// false when the host gives no temporary name.
bool HostTemporaryFolder(char* folder);
// Makes a new, empty temporary file for the memo editor and puts its path in
// path (kTemporaryPathMax); false when none can be made.
bool MakeEditorTemporary(char* path);
