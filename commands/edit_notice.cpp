// The refusal box of the editing commands.
#include "commands/edit_notice.h"

#include "engine/typed_values.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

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

void EditNotice(int message, const char* subject) { ReportRefusal(Msg(message), subject); }
