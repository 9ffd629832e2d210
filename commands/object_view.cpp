// A binary object in the host's viewer: its bytes, as the memo file holds
// them after the block's header (or, in this system's layout, the field's
// own bytes), go into a temporary file that the host's viewer shows; the file
// is removed afterwards. Nothing is ever written back. A field that holds no
// object, and a host without a viewer, are said in a box naming the column;
// a record another program removed since it was shown is said by its own
// message, and the table is shown again.
#include "commands/object_view.h"

#include "commands/edit_notice.h"
#include "commands/memo_edit.h"
#include "engine/memo_file.h"
#include "engine/temporary_files.h"
#include "shell/host_calls.h"
#include "shell/messages.h"

void ViewObject(Browser& b) {
  uint32_t record = 0;
  char path[kTemporaryPathMax] = "";
  if (!BeginBlockCopy(b, &record, path)) return;
  uint32_t block = 0;
  const int code = ExportObject(b.table, path, &block);
  char caption[96];
  BlockCaption(b, record, block, caption, sizeof caption);
  if (code == kMemoNoBlock) EditNotice(MObjectNone, caption);
  else if (BlockCopied(b, code) && !hostInfo.Viewer(path, caption, 0, 0, -1, -1, VF_DISABLEHISTORY))
    EditNotice(MObjectNoViewer, caption);
  PlatFileDelete(path);
}
