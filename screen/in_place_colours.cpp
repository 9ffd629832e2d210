// Colours of the in-place editor's edit line; everything else is the host's.
#include "screen/in_place_colours.h"

#include "screen/marks.h"
#include "screen/screen_buffer.h"
#include "shell/host_calls.h"

HostLong HOST_API InPlaceEditorProc(HANDLE dialog, int message, int param1, HostLong param2) {
  if (message != DN_CTLCOLORDLGITEM || !browser) return hostInfo.DefDlgProc(dialog, message, param1, param2);
  const Browser& b = *browser;
  const bool marked = IsMarked(b, CursorRecord(b));
  return (static_cast<HostLong>(ColourOf(b, kColEditorThird)) << 16) |
         ColourOf(b, marked ? kColEditLineMarked : kColEditLine);
}
