// The warning box of the editing commands for input they refuse (a date that
// is not one, a number the field cannot hold, a memo text its layout cannot
// hold): message 1, the subject (a column title, or none) and the refusal,
// with the one button and the help of the editing topic.
#pragma once

void EditNotice(int message, const char* subject);
// The message that says why a value was refused (a StoreCode of
// typed_values.h other than kStoreDone).
int RefusalMessage(int storeCode);
