// The words for an undo step shown to the user: "a replace", "undo of a
// record saved" (messages 410 ... 420).
#pragma once

#include <cstddef>
#include <cstdint>

// kind and subject as a step holds them (StepKind).
void StepText(uint8_t kind, uint8_t subject, char* out, size_t size);
