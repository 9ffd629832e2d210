// Choosing the run's code pages from the table (see table_code_pages.h).
#include "hosts/core/table_code_pages.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "hosts/core/host_codepages.h"
#include "hosts/core/host_state.h"
#include "platform/platform.h"

namespace {

constexpr int kMarkAt = 29;
constexpr uint32_t kSampleBytes = 256 * 1024;

struct Family {
  CodePagePair pair;
  std::initializer_list<int> pages;  // the pages the pair shows
};

const Family kFamilies[] = {
    {{866, 1251}, {866, 1251, 855, 20866, 21866, 28595, 10007}},
    {{852, 1250}, {852, 1250, 28592, 10029}},
    {{737, 1253}, {737, 869, 1253, 28597}},
    {{857, 1254}, {857, 1254, 28599}},
    {{775, 1257}, {775, 1257, 28594, 28613}},
    {{862, 1255}, {862, 1255, 28598}},
    {{864, 1256}, {864, 1256, 28596}},
    {{874, 874}, {874}},
    {{850, 1252}, {850, 858}},
    {{865, 1252}, {865}},
    {{860, 1252}, {860}},
    {{861, 1252}, {861}},
    {{863, 1252}, {863}},
    {{437, 1252}, {437, 1252, 28591, 28605, 10000}},
};

// The OEM page the host's own texts are written in, 0 when any will do.
int LanguageOemPage(const std::string& language) { return language == "Russian" ? 866 : 0; }

bool ReadAt(const char* oemPath, int64_t offset, void* buffer, uint32_t size, uint32_t* done) {
  *done = 0;
  const PlatFile file = PlatFileOpen(oemPath, kFileRead | kShareRead | kShareWrite);
  if (file == kNoFile) return false;
  const bool read = PlatFileSeek(file, offset, kSeekBegin, nullptr) && PlatFileRead(file, buffer, size, done);
  PlatFileClose(file);
  return read;
}

// The page the .cpg beside the table names, 0 for none.
int CpgPage(const char* oemPath) {
  std::string path = oemPath;
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  path += ".cpg";
  char found[4096];
  if (!PlatFileFindAnyCase(path.c_str(), oemPath, found, sizeof found)) return 0;
  char text[65];
  uint32_t done = 0;
  if (!ReadAt(found, 0, text, sizeof text - 1, &done)) return 0;
  return PlatCodePageOfName(text, done, 0, 0);
}

// The pair whose OEM page has most of the letters (above ASCII) of the
// table's first records read as UTF-8; {0, 0} when there are none.
CodePagePair Utf8Pair(const char* oemPath) {
  uint8_t header[12];
  uint32_t done = 0;
  if (!ReadAt(oemPath, 0, header, sizeof header, &done) || done < sizeof header) return {0, 0};
  const int64_t start = header[8] | header[9] << 8;
  std::string sample(kSampleBytes, '\0');
  if (!ReadAt(oemPath, start, sample.data(), kSampleBytes, &done)) return {0, 0};
  sample.resize(done);
  CodePagePair best{0, 0};
  int bestCount = 0;
  for (const Family& f : kFamilies) {
    char name[24];
    PlatCharsetName(f.pair.oem, name, sizeof name);
    uint32_t table[256];
    if (!PlatCharsetToUnicode(name, table)) continue;
    int count = 0;
    for (size_t i = 0; i < sample.size();) {
      const int length = PlatUtf8Length(sample.data() + i, sample.size() - i);
      if (length < 2) {
        ++i;
        continue;
      }
      uint32_t c = static_cast<uint8_t>(sample[i]) & (0xFF >> (length + 1));
      for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<uint8_t>(sample[i + k]) & 0x3F);
      i += static_cast<size_t>(length);
      for (int b = 0x80; b < 256; ++b)
        if (table[b] == c) {
          ++count;
          break;
        }
    }
    if (count > bestCount) {
      best = f.pair;
      bestCount = count;
    }
  }
  return best;
}

void UsePages(int oem, int ansi) {
  PlatSetCodePages(oem, ansi);
  CodePagesSetOem(oem);
}

// The settings' pages: those they name, else the pair of the OEM page the
// host's language needs, else the locale's defaults.
CodePagePair SettingsPages(const HostSettings& s) {
  const int language = LanguageOemPage(s.language);
  const CodePagePair needed = language ? PartnerPages(language) : CodePagePair{s.oemCodePage, s.ansiCodePage};
  return {s.oemNamed ? s.oemCodePage : needed.oem, s.ansiNamed ? s.ansiCodePage : needed.ansi};
}

}  // namespace

CodePagePair PartnerPages(int codePage) {
  for (const Family& f : kFamilies)
    for (int page : f.pages)
      if (page == codePage) return f.pair;
  return {0, 0};
}

int TableCodePageOf(const char* oemPath) {
  uint8_t header[32];
  uint32_t done = 0;
  if (oemPath == nullptr || !ReadAt(oemPath, 0, header, sizeof header, &done) || done < sizeof header) return 0;
  // A mark of a page of its own wins; 0x57 only says "the system's ANSI page".
  if (const int marked = PlatCodePageOfMark(header[kMarkAt], 0)) return marked;
  return CpgPage(oemPath);
}

void HostChooseCodePages(const char* oemPath) {
  HostState& host = Host();
  const HostSettings& s = host.settings;
  host.tablePage = TableCodePageOf(oemPath);
  CodePagePair pages = SettingsPages(s);
  if (host.tablePage != 0) {
    const CodePagePair pair =
        host.tablePage == kPlatUtf8CodePage ? Utf8Pair(oemPath) : PartnerPages(host.tablePage);
    const int language = LanguageOemPage(s.language);
    if (pair.oem != 0 && (language == 0 || language == pair.oem)) {
      if (!s.oemNamed) pages.oem = pair.oem;
      if (!s.ansiNamed) pages.ansi = pair.ansi;
      // Where the system's pages stand (Windows), the screen keeps the
      // settings' pages: it must show what the plug-in converts to.
      if (!PlatSetCodePages(pages.oem, pages.ansi)) pages = SettingsPages(s);
    }
  }
  UsePages(pages.oem, pages.ansi);
}

void HostUseSettingsCodePages() {
  Host().tablePage = 0;
  const CodePagePair pages = SettingsPages(Host().settings);
  UsePages(pages.oem, pages.ansi);
}
