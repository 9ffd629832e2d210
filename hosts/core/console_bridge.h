// The bridge between the front end's input and the plug-in's own console
// reads (PlatConsoleSize, PlatConsolePendingEvents, PlatConsoleReadEvents,
// which the progress meter's Esc polling uses). The plug-in may read the
// events queued before the host next waits, and what it reads is gone from
// the host's queue, on every platform alike:
//  - POSIX: the platform layer reads through the provider installed here,
//    straight from the front end's queue; lending and reclaiming do nothing.
//  - Windows: the platform layer reads the process's real console, so while
//    the plug-in has control its input holds the pending events and its
//    screen buffer has the virtual console's size; when control comes back
//    the events the plug-in read are taken from the queue and the rest of
//    the console input is dropped. Without a front end that can look ahead
//    (or without a console) nothing is written and the real console answers.
#pragma once

// At HostInstallFrontEnd and HostShutdown.
void ConsoleBridgeInstall();
void ConsoleBridgeRemove();
// The host hands control to the plug-in (an entry point is called, or a
// modal loop took its event and may call the dialog procedure next).
void ConsoleBridgeLend();
// Control is back with the host (a modal loop is about to wait, or an entry
// point returned).
void ConsoleBridgeReclaim();
