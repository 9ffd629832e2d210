// The refusal box of the editing commands.
#include "commands/edit_notice.h"

#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

void EditNotice(int message, const char* subject) { ReportRefusal(Msg(message), subject); }
