// A body of code run in a child process traced system call by system call
// (Linux on x86-64), killed at a chosen call as a crash would stop it there:
// right after the k-th call of a kind succeeded, or as it enters the k-th
// call of a kind, before that call acts. For writers that call the file
// system beneath the in-memory volume, and for a process killed between two
// renames.
#pragma once

#if defined(__linux__) && defined(__x86_64__)
#define TABULOR_TRACED_CHILD 1

#include <sys/types.h>
#include <sys/user.h>

#include <cstdint>
#include <functional>

// Whether a call (its registers at entry) is one of the kind counted.
using CallKind = bool (*)(const user_regs_struct& registers);

// A creation or truncation, a write past the standard streams, a cut, a
// rename, a removal.
bool ChangesAFile(const user_regs_struct& registers);
// rename, renameat, renameat2.
bool RenamesAFile(const user_regs_struct& registers);
// fsync, fdatasync.
bool FlushesAFile(const user_regs_struct& registers);

enum KillPoint : int {
  kKillAfterSuccess,  // after the kill-th call of the kind succeeded
  kKillOnEntry,       // as the kill-th call of the kind begins, before it acts
};
// Sees every call of the child as it returns (registers with its answer),
// before a kill after it.
using CallObserver = std::function<void(pid_t child, const user_regs_struct& registers)>;
// Runs body in a traced child, killed with SIGKILL at kill (never when kill
// is 0, then it runs to its end). Answers the number of calls of the kind it
// made (successful ones for kKillAfterSuccess).
uint32_t KilledAt(const std::function<void()>& body, CallKind kind, uint32_t kill, KillPoint point,
                  const CallObserver& observe = nullptr);

#endif
