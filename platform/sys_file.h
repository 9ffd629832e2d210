// Internal to platform/: the thin system calls under the common file layer
// (file_layer.cpp). posix/ and win32/ each implement them; paths are OEM, as
// the callers hand them over. Every call answers false on failure.
#pragma once

#include <cstdint>

// Which file a handle refers to (device and inode, or volume and file index),
// so the layer can keep the read-ahead windows of one file's handles coherent.
struct SysFileId {
  uint64_t volume;
  uint64_t index;
};

struct SysFile {
  intptr_t native;  // descriptor or HANDLE
  SysFileId id;
};

// Opens with the access, share, disposition and hint words of PlatOpenFlag.
bool SysOpen(const char* path, uint32_t flags, SysFile* file);
void SysClose(const SysFile& file);
// One positional transfer that leaves no file pointer behind; it may move
// fewer bytes than asked (a read moves 0 at the end of the file). The file
// layer repeats it until the whole count has moved.
bool SysReadAt(const SysFile& file, int64_t offset, void* buffer, uint32_t size,
               uint32_t* done);
bool SysWriteAt(const SysFile& file, int64_t offset, const void* buffer, uint32_t size,
                uint32_t* done);
bool SysFlush(const SysFile& file);
bool SysSize(const SysFile& file, int64_t* size);
bool SysDelete(const char* path);
// Fails when the target exists (MoveFileA's rule).
bool SysRename(const char* from, const char* to);
// Makes the replacement durable and puts it in the target's place.
bool SysReplace(const char* replacement, const char* target);
bool SysExists(const char* path);
// The identity of the file a path names (links followed); false when none.
bool SysIdOf(const char* path, SysFileId* id);
