// Keys some terminals cannot send, and the key every terminal sends that the
// program passes on in their place: Ctrl with the keypad's * (Ctrl+Gray *)
// never leaves tmux and many terminal emulators, so Alt+* (Esc, then *)
// stands for it; Ctrl+I is the byte of Tab in every terminal, so Alt+I
// stands for it. The plug-in sees only the key it knows.
#pragma once

// The key the host hands on for a decoded key.
int AliasedKey(int key);
