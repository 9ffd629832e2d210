// The dialog test harness: one DialogRun at a time, reached by the
// procedure through a module-wide pointer (the procedure has no context).
#include "tests/hosts/dialog_harness.h"

namespace {

// Set by RunDialog before the dialog opens and left pointing at that run afterwards. It is null
// until the first run, so CurrentRun must not be called earlier.
DialogRun* current = nullptr;

HostLong HOST_API Procedure(HANDLE dlg, int msg, int p1, HostLong p2) {
  DialogRun& run = *current;
  HostLong logged = p2;
  if (msg == DN_RESIZECONSOLE || msg == DN_MOUSECLICK) {
    const HostCoord* c = msg == DN_RESIZECONSOLE
                             ? reinterpret_cast<const HostCoord*>(p2)
                             : &reinterpret_cast<const HostMouseEvent*>(p2)->dwMousePosition;
    // For these two messages p2 is a pointer, so the point is stored as a number that tests can
    // compare: (25, 11) becomes 25011.
    logged = c->X * 1000 + c->Y;
  }
  if (msg != DN_CTLCOLORDLGITEM && msg != DN_DRAWDLGITEM && msg != DN_CTLCOLORDIALOG &&
      msg != DN_DRAWDIALOG)
    run.log.push_back(LoggedMessage{msg, p1, logged});
  HostLong answer = 0;
  // The hook runs after the logging, so a message it consumes is still in the log. Its answer
  // counts only when it returns true.
  if (run.hook && run.hook(dlg, msg, p1, p2, &answer)) return answer;
  return run.info->DefDlgProc(dlg, msg, p1, p2);
}

}  // namespace

DialogRun& CurrentRun() { return *current; }

int RunDialog(Script& s, DialogRun* run) {
  current = run;
  return RunScenario(s, [](const PluginStartupInfo& info) {
    DialogRun& r = *current;
    r.info = &info;
    r.answer = info.DialogEx(info.ModuleNumber, r.x1, r.y1, r.x2, r.y2, r.help, r.items.data(),
                             static_cast<int>(r.items.size()), 0, r.flags, Procedure, 77);
    r.info = nullptr;
  });
}

std::vector<LoggedMessage> Logged(const DialogRun& run, int msg) {
  std::vector<LoggedMessage> out;
  for (const LoggedMessage& m : run.log)
    if (m.msg == msg) out.push_back(m);
  return out;
}
