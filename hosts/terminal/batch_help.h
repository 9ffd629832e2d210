// The batch commands' names and their help texts (`tabulor help CMD`,
// `tabulor CMD --help`): the program knows the words that start a batch
// command and prints their help itself, before any module is loaded; the
// commands run in the plug-in (HostRunBatch).
#pragma once

// True for export, import, pack, info, check and help.
bool IsBatchCommand(const char* word);
// The help of command (help alone: the list of commands); null for a word
// that names none.
const char* BatchHelp(const char* command);
// True when the words of a batch command (after its name, before "--") ask
// for its help.
bool AsksForHelp(int argc, const char* const* words);
