// Input for the host's modal loops: the console is shown, then the next
// event is taken from the front end. A wheel turn arrives as the key
// KEY_MSWHEEL_UP / KEY_MSWHEEL_DOWN (with the modifiers held); a resize has
// already been applied to the console when it is handed on. Once the input
// has ended every wait answers Esc at once, so every loop unwinds.
#pragma once

#include "hosts/core/front_end.h"

HostEvent InputWait();
// True once the front end said no more input will come.
bool InputEnded();
// Installs the platform console provider that shares the front end's queue
// (the plug-in's Esc polling reads it while no host loop waits).
void InputInstallConsoleProvider();
// The next key of the modal loop, with mouse and resize events dropped
// (ACTL_WAITKEY and the host's simple loops use it).
int InputWaitKey();
