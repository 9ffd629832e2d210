// The editor and viewer bridge: no front end editor or no file name answers
// EEC_OPEN_ERROR; otherwise the front end's answer (1 saved changed, 2 not).
// The file's text is taken to be in the code page of the table the host
// opened (table_code_pages.h), else in the OEM page.
// The viewer likewise answers FALSE or whether the front end showed it.
#include "hosts/core/editor.h"

#include "hosts/core/host_state.h"
#include "platform/platform.h"

int HOST_API HostEditor(const char* file, const char* title, int, int, int, int, uint32_t flags,
                        int, int) {
  HostState& host = Host();
  if (!file || !*file || !host.installed || !host.frontEnd.runEditor) return EEC_OPEN_ERROR;
  // The plug-in hands a memo over as its table stores it: in the table's
  // own code page, which the host knows when it read the table's mark.
  const int result = host.frontEnd.runEditor(host.frontEnd.context, file, title ? title : "", flags, host.tablePage);
  if (flags & (EF_DELETEONCLOSE | EF_DELETEONLYFILEONCLOSE)) host.pendingDeletes.push_back(file);
  return result;
}

int HOST_API HostViewer(const char* file, const char* title, int, int, int, int, uint32_t flags) {
  HostState& host = Host();
  if (!file || !*file || !host.installed || !host.frontEnd.runViewer) return 0;
  const bool shown = host.frontEnd.runViewer(host.frontEnd.context, file, title ? title : "", flags);
  if (flags & (VF_DELETEONCLOSE | VF_DELETEONLYFILEONCLOSE)) host.pendingDeletes.push_back(file);
  return shown ? 1 : 0;
}

void EditorRemoveClosedFiles() {
  for (const std::string& path : Host().pendingDeletes) PlatFileDelete(path.c_str());
  Host().pendingDeletes.clear();
}
