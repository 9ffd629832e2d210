// Temporary files: the files this system writes before they replace others
// or are removed, under the temporary names of PlatTemporaryName (the
// writing process's number in them), made exclusively and never through a
// link; and the leftovers a killed process leaves under such names, found by
// the number in them, listed, and removed once their process is gone.
// A name that a pending pair commit still needs (pair_commit.h) is never a
// leftover to remove.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// ".~tab", 10 digits, '-', a tag of up to 2 letters and 2 digits.
inline constexpr int kTemporarySuffixMax = 20;
// A 260-character path and the longest suffix.
inline constexpr int kTemporaryPathMax = 260 + kTemporarySuffixMax + 8;

// Makes a new file named beside, ".~tab", this process's number, '-', tag
// (up to 2 letters, may be empty) and n, for the first n from 0 whose name is
// free, first removing the leftovers beside it (RemoveLeftoversBeside).
// flags gives the access, share and hint words; the file is made for its
// owner alone. Answers the open file with its name in path, or kNoFile with
// path empty when none can be made (the name does not fit, the folder
// refuses, or 100 names are taken).
PlatFile CreateTemporary(const char* beside, const char* tag, uint32_t flags, char* path);

// A temporary file found in a folder.
struct Leftover {
  const char* name;  // without folder
  uint32_t process;  // the process that made it
  bool gone;         // that process runs no more: the file is a leftover
  bool needed;       // a pending pair commit names it: it stays
};
// Calls each for every temporary file in folder (which ends in its separator,
// "" for the current folder) whose name begins with prefix (null: any).
// False when the folder cannot be read.
bool FindTemporaries(const char* folder, const char* prefix, void (*each)(void* context, const Leftover& found),
                     void* context);
// Removes the temporary files of folder (beginning with prefix, null: any)
// whose process is gone and that no pending pair commit needs; answers how
// many were removed. Nothing happens without a run heap.
uint32_t RemoveLeftovers(const char* folder, const char* prefix);
// RemoveLeftovers for the temporary files of the file at path: its folder,
// and its name followed by ".~tab".
uint32_t RemoveLeftoversBeside(const char* path);
// RemoveLeftovers for every temporary file in the folder of the file at path.
uint32_t RemoveLeftoversNear(const char* path);
// The length of path's folder part (up to its last '/' or '\', that
// included; 0 when there is none).
size_t FolderLength(const char* path);
