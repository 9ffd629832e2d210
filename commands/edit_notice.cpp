// The refusal box of the editing commands.
#include "commands/edit_notice.h"

#include <cstdio>

#include "engine/typed_values.h"
#include "shell/host_calls.h"
#include "shell/messages.h"

int RefusalMessage(int storeCode) {
  switch (storeCode) {
    case kStoreNotNumber: return MNotNumber;
    case kStoreTooLarge: return MTooLarge;
    case kStoreTooManyDecimals: return MTooManyDecimals;
    case kStoreBadDateTime: return MEditBadDate;
    case kStoreNotLogical: return MNotLogical;
    default: return MNotFieldValue;
  }
}

void EditNotice(int message, const char* subject) {
  char text[256];
  if (subject && *subject)
    std::snprintf(text, sizeof text, "%s\n\n%s\n\n%s\n\n\x01\n%s", Msg(MErrorTitle), subject, Msg(message), Msg(MOk));
  else
    std::snprintf(text, sizeof text, "%s\n\n%s\n\n\x01\n%s", Msg(MErrorTitle), Msg(message), Msg(MOk));
  const char* items = text;
  hostInfo.Message(hostInfo.ModuleNumber, FMSG_WARNING | FMSG_ALLINONE, "Edit",
                   reinterpret_cast<const char* const*>(items), 7, 1);
}
