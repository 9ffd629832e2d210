// Internal to platform/: the system's own calls under the common file layer
// (file_layer.cpp), and the table of calls the layer goes through
// (file_calls.cpp: these by default, a test's volume when one is installed).
// posix/ and win32/ each implement the Sys calls; paths are OEM, as the
// callers hand them over. Every call answers false on failure.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The calls files are opened through now.
const PlatFileCalls& CurrentFileCalls();

// The entries of PlatFileCalls, without the context (see platform.h).
int SysOpen(const char* path, uint32_t flags, PlatSysFile* file);
void SysClose(const PlatSysFile& file);
bool SysReadAt(const PlatSysFile& file, int64_t offset, void* buffer, uint32_t size,
               uint32_t* done);
bool SysWriteAt(const PlatSysFile& file, int64_t offset, const void* buffer, uint32_t size,
                uint32_t* done);
bool SysFlush(const PlatSysFile& file);
// True when the system call that failed last did so for a full disk or quota.
bool SysLastErrorDiskFull();
bool SysSize(const PlatSysFile& file, int64_t* size);
bool SysChanged(const PlatSysFile& file, uint64_t* time);
bool SysSetSize(const PlatSysFile& file, int64_t size);
bool SysDelete(const char* path);
bool SysRename(const char* from, const char* to);
bool SysReplace(const char* replacement, const char* target);
bool SysFlushFolder(const char* path);
int SysKeepAccess(const PlatSysFile& file, const char* model);
bool SysExists(const char* path);
// Names are given in the OEM code page; on POSIX a name that does not convert
// whole is left out (no OEM path could name it).
bool SysListFolder(const char* folder, void (*each)(void* eachContext, const char* name),
                   void* eachContext);
// The identity of the file a path names (links followed); false when none.
bool SysIdOf(const char* path, PlatFileId* id);
bool SysLock(const PlatSysFile& file, uint64_t offset, uint64_t length, bool exclusive);
bool SysUnlock(const PlatSysFile& file, uint64_t offset, uint64_t length);
