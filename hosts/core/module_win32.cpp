// Modules on Windows: LoadLibraryA and GetProcAddress by plain name.
#include <windows.h>

#include "hosts/core/loader.h"

// Opens a plug-in library, finds its functions by name and frees it again; the HMODULE travels as
// a plain void pointer, null meaning the open failed.
void* ModuleOpen(const char* path, std::string* error) {
  HMODULE h = LoadLibraryA(path);
  if (!h && error) *error = "error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(h);
}

void* ModuleSymbol(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void ModuleClose(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

std::string ModuleOemPath(const char* path) {
  char full[MAX_PATH];
  // On success n leaves out the terminator; for a path too long it is the size needed, and 0 is an
  // error. Only 0 < n < sizeof full therefore means a usable result.
  const DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
  return n > 0 && n < sizeof full ? std::string(full, n) : std::string(path);
}
