// Modules on POSIX: dlopen with the symbols kept local to the module.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include "hosts/core/host_codepages.h"
#include "hosts/core/loader.h"

void* ModuleOpen(const char* path, std::string* error) {
  void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!h && error) *error = dlerror();
  return h;
}

void* ModuleSymbol(void* module, const char* name) { return dlsym(module, name); }
void ModuleClose(void* module) { dlclose(module); }

std::string ModuleOemPath(const char* path) {
  char full[PATH_MAX];
  return Utf8ToOem(realpath(path, full) ? full : path, nullptr);
}
