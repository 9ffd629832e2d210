// The standard functions: number conversion, formatted text, sorting, the
// OEM code page's case, trimming and quoting in place, paths, the
// clipboard, key names and unique temporary names. Null strings are
// answered with nothing done (and null or 0 returned).
#include "hosts/core/standard_functions.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/core/host_codepages.h"
#include "hosts/core/host_files.h"
#include "hosts/core/host_state.h"
#include "hosts/core/key_names.h"
#include "platform/platform.h"

namespace {

// Implements the table of helper functions a plug-in calls for numbers, text, sorting, paths and
// the clipboard. StandardFunctionsFill at the end puts these file-local functions into the record,
// and the plug-in reaches them through its pointers. Text is edited in place in the caller's
// buffer, so functions that lengthen it need spare room there. Case questions go through the OEM
// code page helpers. Between calls only the host's clipboard and the counter of MkTemp are kept.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HOST_API Atoi(const char* s) { return s ? std::atoi(s) : 0; }
int64_t HOST_API Atoi64(const char* s) { return s ? std::strtoll(s, nullptr, 10) : 0; }

// Collects the digits from the lowest up in a local buffer, then writes them out in reverse. Radix
// 2 is the longest case, 64 digits for a 64-bit value, so out then needs 65 bytes.
char* ToText(int64_t value, char* out, int radix, bool isSigned) {
  if (!out) return nullptr;
  if (radix < 2 || radix > 36) radix = 10;
  char digits[72];
  int n = 0;
  // Only decimal shows a minus sign. In another radix a negative value appears as its bit pattern:
  // Itoa64 of -1 in radix 16 gives sixteen "f".
  const bool negative = isSigned && value < 0 && radix == 10;
  // Negated as unsigned, because the smallest int64_t has no positive counterpart; this way it
  // still yields 9223372036854775808.
  uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  if (!isSigned) v = static_cast<uint32_t>(value);
  // The body runs at least once, so that 0 gives "0" and not an empty text.
  do {
    const int d = static_cast<int>(v % radix);
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    v /= radix;
  } while (v);
  char* p = out;
  if (negative) *p++ = '-';
  while (n) *p++ = digits[--n];
  *p = 0;
  return out;
}

char* HOST_API Itoa(int value, char* out, int radix) {
  // The detour through uint32_t keeps other radixes to 32 bits: -1 in radix 16 gives "ffffffff",
  // eight digits and not sixteen.
  return radix == 10 ? ToText(value, out, 10, true) : ToText(static_cast<uint32_t>(value), out, radix, false);
}
char* HOST_API Itoa64(int64_t value, char* out, int radix) { return ToText(value, out, radix, true); }

int HOST_CDECL Sprintf(char* buffer, const char* format, ...) {
  if (!buffer || !format) return -1;
  va_list args;
  va_start(args, format);
  // No size is passed, so the buffer must hold the whole result with its terminator.
  const int n = std::vsprintf(buffer, format, args);
  va_end(args);
  return n;
}

int HOST_CDECL Snprintf(char* buffer, size_t size, const char* format, ...) {
  if (!buffer || !format) return -1;
  va_list args;
  va_start(args, format);
  // Answers the length of the full text even when it was cut: 12345 with "%d" and size 4 stores
  // "123" and answers 5. An answer of size or more therefore means a cut.
  const int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  return n;
}

int HOST_CDECL Sscanf(const char* buffer, const char* format, ...) {
  if (!buffer || !format) return -1;
  va_list args;
  va_start(args, format);
  const int n = std::vsscanf(buffer, format, args);
  va_end(args);
  return n;
}

void HOST_API Qsort(void* base, size_t count, size_t width, HostCompareFn compare) {
  if (base && compare && width) std::qsort(base, count, width, compare);
}

void* HOST_API Bsearch(const void* key, const void* base, size_t count, size_t width,
                       HostCompareFn compare) {
  // The array must already be in the order of the same compare function.
  if (!key || !base || !compare || !width) return nullptr;
  return std::bsearch(key, base, count, width, compare);
}

// Heap sort over raw elements, for the comparison with a user parameter.
void HOST_API QsortEx(void* base, size_t count, size_t width, HostCompareExFn compare, void* user) {
  // With fewer than two elements there is nothing to do, and count - 1 further down would wrap for
  // 0.
  if (!base || !compare || !width || count < 2) return;
  char* a = static_cast<char*>(base);
  // Room for one element, needed by swap because the width is known only at run time.
  std::vector<char> tmp(width);
  auto at = [&](size_t i) { return a + i * width; };
  auto swap = [&](size_t i, size_t j) {
    std::memcpy(tmp.data(), at(i), width);
    std::memcpy(at(i), at(j), width);
    std::memcpy(at(j), tmp.data(), width);
  };
  // Moves the element at root down until neither child below end is greater. The children of i are
  // 2i + 1 and 2i + 2, and the greater one is taken, so that it may stand above its sibling.
  auto sift = [&](size_t root, size_t end) {
    for (size_t child; (child = 2 * root + 1) < end; root = child) {
      if (child + 1 < end && compare(at(child), at(child + 1), user) < 0) ++child;
      if (compare(at(root), at(child), user) >= 0) return;
      swap(root, child);
    }
  };
  // The elements from count / 2 on have no children, so building the heap starts just before them:
  // with 5 elements it sifts 1, then 0.
  for (size_t i = count / 2; i-- > 0;) sift(i, count);
  // The greatest element is at 0; it goes to the end, the heap shrinks by one and is repaired.
  // Equal elements may change their order.
  for (size_t end = count - 1; end > 0; --end) {
    swap(0, end);
    sift(0, end);
  }
}

// A character counts as lower case when upper-casing changes it, so digits and signs are neither
// lower nor upper. Only the low byte of c is looked at.
int HOST_API IsLower(unsigned c) { return OemUpper(static_cast<unsigned char>(c)) != (c & 0xFF); }
int HOST_API IsUpper(unsigned c) { return OemLower(static_cast<unsigned char>(c)) != (c & 0xFF); }
int HOST_API IsAlpha(unsigned c) { return OemIsAlpha(static_cast<unsigned char>(c)); }
int HOST_API IsAlphanum(unsigned c) {
  return OemIsAlpha(static_cast<unsigned char>(c)) || ((c & 0xFF) >= '0' && (c & 0xFF) <= '9');
}
unsigned HOST_API Upper(unsigned c) { return OemUpper(static_cast<unsigned char>(c)); }
unsigned HOST_API Lower(unsigned c) { return OemLower(static_cast<unsigned char>(c)); }

void HOST_API UpperBuf(char* buf, int length) {
  // A null buffer or a length of 0 or less ends the loop at once. The length is counted, so zero
  // bytes do not stop it.
  for (int i = 0; buf && i < length; ++i) buf[i] = static_cast<char>(OemUpper(static_cast<unsigned char>(buf[i])));
}
void HOST_API LowerBuf(char* buf, int length) {
  for (int i = 0; buf && i < length; ++i) buf[i] = static_cast<char>(OemLower(static_cast<unsigned char>(buf[i])));
}
void HOST_API Strupr(char* s) { if (s) UpperBuf(s, static_cast<int>(std::strlen(s))); }
void HOST_API Strlwr(char* s) { if (s) LowerBuf(s, static_cast<int>(std::strlen(s))); }

// Compares in upper case, up to n characters, or to the terminator when n is negative. A null
// string sorts before any other and equals another null.
int HOST_API Strnicmp(const char* a, const char* b, int n) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  for (int i = 0; n < 0 || i < n; ++i) {
    const int x = OemUpper(static_cast<unsigned char>(a[i]));
    const int y = OemUpper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
    // Both characters are equal here, so a zero means that both strings end together.
    if (!x) return 0;
  }
  return 0;
}
int HOST_API Stricmp(const char* a, const char* b) { return Strnicmp(a, b, -1); }

// Removes every quote, not just an outer pair: a"b"c becomes abc. The write position never passes
// the read position, so one buffer is enough.
void HOST_API Unquote(char* s) {
  if (!s) return;
  char* out = s;
  for (char* p = s; *p; ++p)
    if (*p != '"') *out++ = *p;
  *out = 0;
}

// Replaces %name% by the variable's value and answers the size the full result needs with its
// terminator, even when dst was too small and the text was cut.
uint32_t HOST_API ExpandEnvironment(const char* src, char* dst, size_t size) {
  if (!src || !dst || size == 0) return 0;
  std::string out;
  for (const char* p = src; *p; ++p) {
    const char* close = *p == '%' ? std::strchr(p + 1, '%') : nullptr;
    // An empty name, as in "%%", is not looked up; the percent sign is copied like any character.
    if (close && close > p + 1) {
      const std::string name(p + 1, close);
      if (const char* value = std::getenv(name.c_str())) {
        out += value;
        // The loop's own step then passes the closing percent sign.
        p = close;
        continue;
      }
    }
    // For an unset name only the first percent sign is copied, so its closing one can still open
    // the next name: with A unset and B set to x, "%A%B%" gives "%Ax".
    out.push_back(*p);
  }
  std::snprintf(dst, size, "%s", out.c_str());
  return static_cast<uint32_t>(out.size() + 1);
}

char* HOST_API LTrim(char* s) {
  if (!s) return s;
  size_t skip = 0;
  while (IsBlank(s[skip])) ++skip;
  // The text moves to the front, so s itself stays the start of the string; the + 1 takes the
  // terminator along.
  std::memmove(s, s + skip, std::strlen(s + skip) + 1);
  return s;
}
char* HOST_API RTrim(char* s) {
  if (!s) return s;
  size_t n = std::strlen(s);
  while (n > 0 && IsBlank(s[n - 1])) s[--n] = 0;
  return s;
}
// Trimming the right end first leaves less text to move.
char* HOST_API Trim(char* s) { return LTrim(RTrim(s)); }

// Keeps the end of the text, where a path has its file name: "abcdefgh" with max 6 becomes
// "...fgh". Below 3 there is no room for the dots and the text is simply cut.
char* HOST_API TruncStr(char* s, int max) {
  if (!s || max < 0) return s;
  const int n = static_cast<int>(std::strlen(s));
  if (n <= max) return s;
  if (max < 3) {
    s[max] = 0;
    return s;
  }
  std::memmove(s + 3, s + n - (max - 3), max - 3 + 1);
  std::memcpy(s, "...", 3);
  return s;
}

// Needs two spare bytes in the buffer when the text has a space. Text without one, even with tabs,
// stays unquoted.
char* HOST_API QuoteSpaceOnly(char* s) {
  if (!s || !std::strchr(s, ' ')) return s;
  const size_t n = std::strlen(s);
  std::memmove(s + 1, s, n);
  s[0] = '"';
  s[n + 1] = '"';
  s[n + 2] = 0;
  return s;
}

// The text after the last separator or drive colon: "C:a.txt" gives "a.txt", and a path ending in
// a separator gives an empty name. The result points into path, so it lives as long as path does.
char* HOST_API PointToName(const char* path) {
  if (!path) return nullptr;
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return const_cast<char*>(name);
}

// "C:\dir" gives "C:\", a leading slash gives that slash alone, and a relative path gives an empty
// root. The buffer needs 4 bytes.
void HOST_API GetPathRoot(const char* path, char* root) {
  if (!root) return;
  *root = 0;
  if (!path) return;
  if (path[0] && path[1] == ':') std::snprintf(root, 4, "%c:\\", path[0]);
  else if (path[0] == '/' || path[0] == '\\') std::snprintf(root, 2, "%c", path[0]);
}

int HOST_API AddEndSlash(char* path) {
  if (!path) return 0;
  const size_t n = std::strlen(path);
  if (n > 0 && (path[n - 1] == '\\' || path[n - 1] == '/')) return 1;
  // Follows the path's own style: a forward slash if it has one, else a backslash if it has one,
  // else the platform's. Needs one spare byte; an empty path becomes the separator alone.
  const char sep = std::strchr(path, '/') ? '/' : std::strchr(path, '\\') ? '\\' : PathSeparator();
  path[n] = sep;
  path[n + 1] = 0;
  return 1;
}

int HOST_API CopyToClipboard(const char* data) {
  HostState& host = Host();
  // The host keeps its own copy, which PasteFromClipboard reads; the front end is only told of the
  // change. Null empties it.
  host.clipboard = data ? data : "";
  if (host.installed && host.frontEnd.setClipboard)
    host.frontEnd.setClipboard(host.frontEnd.context, host.clipboard.c_str());
  return 1;
}

// The caller owns the copy and gives it back through DeleteBuffer, since it comes from the host's
// malloc. An empty clipboard gives an empty string, so null means that memory ran out.
char* HOST_API PasteFromClipboard() {
  const std::string& text = Host().clipboard;
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void HOST_API DeleteBuffer(char* buffer) { std::free(buffer); }

int HOST_API KeyToNameFn(int key, char* text, int size) {
  std::string name;
  if (!text || size <= 0 || !KeyToName(key, &name)) return 0;
  std::snprintf(text, size, "%s", name.c_str());
  return 1;
}
int HOST_API NameToKeyFn(const char* name) { return name ? KeyFromName(name) : -1; }
int HOST_API InputRecordToKey(const void*) { return KEY_NONE; }

char* HOST_API XLat(char* line, int, int, const CharTableSet*, uint32_t) { return line; }
int HOST_API GetFileOwner(const char*, const char*, char* owner) {
  if (owner) *owner = 0;
  return 0;
}
int HOST_API GetNumberOfLinks(const char*) { return 1; }
void HOST_API RecursiveSearch(const char*, const char*, HostRecursiveSearchFn, uint32_t, void*) {}

// Finds a free name but creates no file. dest must have room for kHostPathMax bytes, the longest
// result with its terminator.
char* HOST_API MkTemp(char* dest, const char* prefix) {
  if (!dest) return nullptr;
  static unsigned counter = 0;
  const std::string folder = TempFolder();
  const std::string pre = prefix && *prefix ? prefix : "TAB";
  // The process's number and a count: two processes starting in the same
  // tick never choose the same name (the check below is no lock).
  const unsigned process = ProcessNumber() & 0xFFFFF;
  // The count is cut to 12 bits and repeats after 4096 names, so this many tries go through all of
  // them before giving up.
  for (int tries = 0; tries < 10000; ++tries) {
    char unique[16];
    // Five hex digits of the process and three of the count: process 0x1234 and count 1 give
    // "01234001", after the prefix.
    std::snprintf(unique, sizeof unique, "%05x%03x", process, ++counter & 0xFFF);
    const std::string path = JoinPath(folder, pre + unique);
    if (path.size() < kHostPathMax && !PlatFileExists(path.c_str())) {
      std::memcpy(dest, path.c_str(), path.size() + 1);
      return dest;
    }
  }
  *dest = 0;
  return nullptr;
}

int HOST_API ProcessName(const char*, char*, uint32_t) { return 0; }
int HOST_API MkLink(const char*, const char*, uint32_t) { return 0; }
// Gives the name back unchanged. The answer is the size needed with the terminator, also when dest
// is null or too small, so a caller can ask for the size first.
int HOST_API ConvertNameToReal(const char* src, char* dest, int size) {
  if (!src) return 0;
  const int n = static_cast<int>(std::strlen(src));
  if (dest && size > 0) std::snprintf(dest, size, "%s", src);
  return n + 1;
}
int HOST_API GetReparsePointInfo(const char*, char*, int) { return 0; }

}  // namespace

void StandardFunctionsFill(FarStandardFunctions* f) {
  // Clearing first leaves null in any field not assigned below.
  std::memset(f, 0, sizeof *f);
  f->StructSize = sizeof *f;
  f->atoi = Atoi;
  f->atoi64 = Atoi64;
  f->itoa = Itoa;
  f->itoa64 = Itoa64;
  f->sprintf = Sprintf;
  f->sscanf = Sscanf;
  f->qsort = Qsort;
  f->bsearch = Bsearch;
  f->qsortex = QsortEx;
  f->snprintf = Snprintf;
  f->LIsLower = IsLower;
  f->LIsUpper = IsUpper;
  f->LIsAlpha = IsAlpha;
  f->LIsAlphanum = IsAlphanum;
  f->LUpper = Upper;
  f->LLower = Lower;
  f->LUpperBuf = UpperBuf;
  f->LLowerBuf = LowerBuf;
  f->LStrupr = Strupr;
  f->LStrlwr = Strlwr;
  f->LStricmp = Stricmp;
  f->LStrnicmp = Strnicmp;
  f->Unquote = Unquote;
  f->ExpandEnvironmentStr = ExpandEnvironment;
  f->LTrim = LTrim;
  f->RTrim = RTrim;
  f->Trim = Trim;
  f->TruncStr = TruncStr;
  f->TruncPathStr = TruncStr;
  f->QuoteSpaceOnly = QuoteSpaceOnly;
  f->PointToName = PointToName;
  f->GetPathRoot = GetPathRoot;
  f->AddEndSlash = AddEndSlash;
  f->CopyToClipboard = CopyToClipboard;
  f->PasteFromClipboard = PasteFromClipboard;
  f->FarKeyToName = KeyToNameFn;
  f->FarNameToKey = NameToKeyFn;
  f->FarInputRecordToKey = InputRecordToKey;
  f->XLat = XLat;
  f->GetFileOwner = GetFileOwner;
  f->GetNumberOfLinks = GetNumberOfLinks;
  f->FarRecursiveSearch = RecursiveSearch;
  f->MkTemp = MkTemp;
  f->DeleteBuffer = DeleteBuffer;
  f->ProcessName = ProcessName;
  f->MkLink = MkLink;
  f->ConvertNameToReal = ConvertNameToReal;
  f->GetReparsePointInfo = GetReparsePointInfo;
}
