// The table of calls the file layer goes through: the system's own unless a
// test has installed a volume of its own. Process-wide, single-threaded.
#include "platform/sys_file.h"

namespace {

constexpr PlatFileCalls kSystemCalls = {
    nullptr,
    [](void*, const char* path, uint32_t flags, PlatSysFile* file) { return SysOpen(path, flags, file); },
    [](void*, const PlatSysFile& file) { SysClose(file); },
    [](void*, const PlatSysFile& file, int64_t offset, void* buffer, uint32_t size, uint32_t* done) {
      return SysReadAt(file, offset, buffer, size, done);
    },
    [](void*, const PlatSysFile& file, int64_t offset, const void* buffer, uint32_t size, uint32_t* done) {
      return SysWriteAt(file, offset, buffer, size, done);
    },
    [](void*, const PlatSysFile& file) { return SysFlush(file); },
    [](void*, const PlatSysFile& file, int64_t* size) { return SysSize(file, size); },
    [](void*, const PlatSysFile& file, int64_t size) { return SysSetSize(file, size); },
    [](void*, const char* path) { return SysDelete(path); },
    [](void*, const char* from, const char* to) { return SysRename(from, to); },
    [](void*, const char* replacement, const char* target) { return SysReplace(replacement, target); },
    [](void*, const char* path) { return SysFlushFolder(path); },
    [](void*, const PlatSysFile& file, const char* model) { return SysKeepAccess(file, model); },
    [](void*, const char* path) { return SysExists(path); },
    [](void*, const char* path, PlatFileId* id) { return SysIdOf(path, id); },
    [](void*, const char* folder, void (*each)(void*, const char*), void* eachContext) {
      return SysListFolder(folder, each, eachContext);
    },
    [](void*, const PlatSysFile& file, uint64_t* time) { return SysChanged(file, time); },
    [](void*, const PlatSysFile& file, uint64_t offset, uint64_t length, bool exclusive) {
      return SysLock(file, offset, length, exclusive);
    },
    [](void*, const PlatSysFile& file, uint64_t offset, uint64_t length) { return SysUnlock(file, offset, length); },
};

PlatFileCalls installedCalls = kSystemCalls;

}  // namespace

const PlatFileCalls& CurrentFileCalls() { return installedCalls; }

void PlatInstallFileCalls(const PlatFileCalls* calls) { installedCalls = calls != nullptr ? *calls : kSystemCalls; }
