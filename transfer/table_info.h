// The table information dialog: the header facts (kind of table, last update,
// flags, lengths, field count), the list of fields with their types, and
// the temporary files other runs left beside the table that the start did
// not remove (their process still runs, or a pending commit needs them). A
// table with a memo file gets a Check button (the memo check), a table with
// index files the list of them (index_list.h); an empty table opened for
// writing is also offered a first record.
#pragma once

#include "shell/browser.h"

// The field number (0-based) of the entry chosen with Enter; -2 when the
// add-record button was pressed; -1 otherwise (Esc, or no memory: error 4).
int TableInfoDialog(Browser& b);

// "dBase III+", "dBase IV", "FoxPro", "FoxPro(ai)" or "<Unknown>".
const char* TableKindName(uint8_t version);
