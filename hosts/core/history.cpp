// Histories by name; names compare case-insensitively, as the host's do.
#include "hosts/core/history.h"

#include <algorithm>
#include <map>
#include <strings.h>

namespace {

// Keeps one map for the process from history name to entries; HistoryAdd puts the newest at the
// back, and HistoryEntries hands out a reversed copy that later additions do not alter.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

std::map<std::string, std::vector<std::string>, NoCase>& Histories() {
  static std::map<std::string, std::vector<std::string>, NoCase> histories;
  return histories;
}

}  // namespace

void HistoryAdd(const char* name, const std::string& text) {
  if (!name || !*name || text.empty()) return;
  std::vector<std::string>& entries = Histories()[name];
  // Dropping the old copy first moves a repeated text to the newest end: a, b, then a again leaves
  // b, a.
  entries.erase(std::remove(entries.begin(), entries.end(), text), entries.end());
  entries.push_back(text);
  if (entries.size() > kHistoryMax) entries.erase(entries.begin());
}

std::vector<std::string> HistoryEntries(const char* name) {
  if (!name) return {};
  auto it = Histories().find(name);
  if (it == Histories().end()) return {};
  return std::vector<std::string>(it->second.rbegin(), it->second.rend());
}

void HistoryClearAll() { Histories().clear(); }
