// The key sequences the terminal's terminfo entry names (cursor, editing and
// F1-F12 keys, and the extended names such as kUP5 for modified keys) added
// to a key decoder, and whether its Backspace sends DEL. Needs curses to have
// read the entry (after OpenScreen); capabilities the entry lacks are skipped.
#pragma once

#include "hosts/terminal/key_decoder.h"

void LoadTerminfoKeys(KeyDecoder* decoder);
