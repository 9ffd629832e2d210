// The warning box of the editing commands for input they refuse (a date that
// is not one, a memo text its layout cannot hold): message 1, the subject (a
// column title, or none) and the refusal, with the one button and the help
// of the editing topic.
#pragma once

void EditNotice(int message, const char* subject);
