// The step's words from the message catalogue.
#include "shell/step_text.h"

#include <cstdio>

#include "engine/run_journal.h"
#include "shell/host_calls.h"
#include "shell/messages.h"

namespace {

const char* SubjectText(uint8_t subject) {
  return Msg(subject <= kStepMemo ? MStepOther + subject : MStepOther);
}

}  // namespace

void StepText(uint8_t kind, uint8_t subject, char* out, size_t size) {
  if (kind == kStepUndo || kind == kStepRedo) std::snprintf(out, size, Msg(kind == kStepUndo ? MUndoOf : MRedoOf), SubjectText(subject));
  else std::snprintf(out, size, "%s", SubjectText(subject));
}
