// The clipboard through the terminal: text the plug-in copies is sent as an
// OSC 52 sequence (UTF-8, base64), which xterm-like terminals, tmux (with
// set-clipboard on) and ssh sessions pass to the desktop's clipboard. The
// host core keeps its own copy of the text either way.
#pragma once

#include <cstddef>

// The OSC 52 sequence that sets the clipboard to utf8[0, count); answers its
// full length (it is written only when it fits capacity, else nothing).
size_t BuildOsc52(const char* utf8, size_t count, char* out, size_t capacity);
