// The traced child: PTRACE_SYSCALL stops at every entry and exit.
#include "traced_child.h"

#if defined(TABULOR_TRACED_CHILD)

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

bool ChangesAFile(const user_regs_struct& r) {
  switch (r.orig_rax) {
    case SYS_open: return (r.rsi & (O_CREAT | O_TRUNC)) != 0;
    case SYS_openat: return (r.rdx & (O_CREAT | O_TRUNC)) != 0;
    case SYS_creat:
    case SYS_truncate:
    case SYS_ftruncate:
    case SYS_rename:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_unlink:
    case SYS_unlinkat: return true;
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev: return r.rdi > 2;
    default: return false;
  }
}

bool RenamesAFile(const user_regs_struct& r) {
  return r.orig_rax == SYS_rename || r.orig_rax == SYS_renameat || r.orig_rax == SYS_renameat2;
}

bool FlushesAFile(const user_regs_struct& r) { return r.orig_rax == SYS_fsync || r.orig_rax == SYS_fdatasync; }

uint32_t KilledAt(const std::function<void()>& body, CallKind kind, uint32_t kill, KillPoint point,
                  const CallObserver& observe) {
  const pid_t child = fork();
  if (child == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  uint32_t calls = 0;
  bool entering = true, counting = false;
  long deliver = 0;
  while (ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(deliver)) == 0 &&
         waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
    deliver = 0;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      deliver = WSTOPSIG(status);  // a signal of the child's own: passed on
      continue;
    }
    user_regs_struct r{};
    ptrace(PTRACE_GETREGS, child, nullptr, &r);
    bool stop = false;
    if (entering) {
      counting = kind(r);
      if (counting && point == kKillOnEntry) stop = ++calls == kill;
    } else {
      if (observe) observe(child, r);
      if (counting && point == kKillAfterSuccess && static_cast<int64_t>(r.rax) >= 0) stop = ++calls == kill;
    }
    if (stop) {
      ::kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return calls;
    }
    entering = !entering;
  }
  return calls;
}

#endif
