// Edit-line histories kept per name for the life of the process: the newest
// entry last, no duplicates, at most kHistoryMax entries a name.
#pragma once

#include <string>
#include <vector>

inline constexpr size_t kHistoryMax = 64;

void HistoryAdd(const char* name, const std::string& text);
// The entries of a name, newest first (empty for an unknown name).
std::vector<std::string> HistoryEntries(const char* name);
void HistoryClearAll();
