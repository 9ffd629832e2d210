// The table information dialog: the header facts (kind of table, last update,
// flags, lengths, field count) and the list of fields with their types. For
// an empty table opened for writing it also offers to add a first record,
// and for a table with index files the list of them (index_list.h).
#pragma once

#include "shell/browser.h"

// The field number (0-based) of the entry chosen with Enter; -2 when the
// add-record button was pressed; -1 otherwise (Esc, or no memory: error 4).
int TableInfoDialog(Browser& b);

// "dBase III+", "dBase IV", "FoxPro", "FoxPro(ai)" or "<Unknown>".
const char* TableKindName(uint8_t version);
