// Input for the host's modal loops: the console is shown, then the next
// event is taken from the front end. A wheel turn arrives as the key
// KEY_MSWHEEL_UP / KEY_MSWHEEL_DOWN (with the modifiers held); a resize has
// already been applied to the console when it is handed on. Once the input
// has ended every wait answers Esc at once, so every loop unwinds.
#pragma once

#include "hosts/core/front_end.h"
#include "platform/platform.h"

HostEvent InputWait();
// True once the front end said no more input will come.
bool InputEnded();
// The next key of the modal loop, with mouse and resize events dropped
// (ACTL_WAITKEY and the host's simple loops use it).
int InputWaitKey();

// The plug-in's own view of the queue, while it has control: how many
// events are pending, the index-th of them (wheel turns already keys,
// nothing applied; false past the pending ones or when the front end
// cannot look ahead), taking the next one as the plug-in reads it (a resize
// is applied then; false when the input has ended), and the console input
// event an event stands for.
int InputPending();
bool InputPeek(int index, HostEvent* event);
bool InputTakeRead(HostEvent* event);
PlatInputEvent InputConsoleEvent(const HostEvent& event);
