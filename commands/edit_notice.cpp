// The refusal box of the editing commands.
#include "commands/edit_notice.h"

#include "commands/messages.h"
#include "commands/report_error.h"
#include "shell/host_calls.h"

void EditNotice(int message, const char* subject) { ReportRefusal(Msg(message), subject); }
