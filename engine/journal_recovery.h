// A journal that a run left behind when it did not end (killed, or the
// machine stopped): found at the next open of its table, its last step
// rolled back from it, or kept (a cut-off undo or redo is then finished),
// and the journal removed. The recovery writes the saved bytes at their
// places in the files themselves, with no merge: the run that made them is
// gone, and its records are the journal's to put back. Every action can be
// repeated (J7 of journal_recovery.cpp), so a recovery that is itself cut
// off is done again at the next open.
#pragma once

#include <cstdint>

// What the journal at a path holds.
struct JournalFound {
  uint32_t process = 0;  // the run that wrote it
  bool busy = false;     // that run still goes on (another process, or this one)
  bool readable = false; // its file entry could be read
  bool steps = false;    // it holds a step
  uint8_t kind = 0;      // of the last step (StepKind)
  uint8_t subject = 0;   // the command kind that step is or takes back
  bool ended = false;    // the last step ended before the run stopped
  uint32_t records = 0;  // records that step changed or appended
};
// False when no file is at path.
bool FindJournal(const char* path, JournalFound* found);

enum RecoverChoice : int {
  kRecoverRollBack = 0,  // the table and memo file as before the last step
  kRecoverKeep = 1,      // as they are (a last step that is an undo or redo finished)
};
enum RecoverCode : int {
  kRecovered = 0,           // done, the journal removed
  kRecoverFailed = 1,       // a file could not be read or written: the journal stays for the next open
  kRecoverOtherTable = 2,   // the table's lengths are not the journal's: left as it is
};
int RecoverJournal(const char* journalPath, const char* tablePath, int choice);
