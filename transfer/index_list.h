// The list of the table's index files and their tags, reached from the
// table information (F2): for each file whether it is the table's structural
// index or one found beside it, whether Tabulor keeps it current (and why it
// cannot); for each tag its key expression, FOR clause, unique, descending,
// collation and number of keys. Enter on a file found beside a writable
// table keeps it current from then on, or no longer.
#pragma once

#include "shell/browser.h"

void IndexListMenu(Browser& b);
