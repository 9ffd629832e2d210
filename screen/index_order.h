// The grid in a tag's order: the window's records taken from the order's
// cursor (shell/browse_indexes.h) instead of the record numbers, the moves of
// rows.h in that order, the menu that chooses the order and the seek to the
// first key at or past a value typed key by key. The row map still holds record
// numbers; its first one, with the key its record gives, places the cursor,
// so that everything that sets the top record (a search, the go-to, a view
// template) works in the order too. A tag the grid can follow has a key
// this system evaluates in the machine's collation.
#pragma once

#include <cstdint>

#include "shell/answers.h"
#include "shell/browser.h"

bool OrderActive(const Browser& b);
// True when tag of file can be the grid's order.
bool OrderCanFollow(const Browser& b, uint16_t file, uint16_t tag);

// DrawGrid's walk: the record of the window's first row (the order's entry
// of rowMap[0], or the first entry past where its key belongs), then the
// records after it; 0 where there is none, or a page cannot be read.
uint32_t OrderTopRecord(Browser& b);
uint32_t OrderNextRecord(Browser& b);

// The moves of rows.h in the order (their answers the same).
RedrawLevel OrderMoveUp(Browser& b, uint16_t rows);
RedrawLevel OrderMoveDown(Browser& b, uint16_t rows);
RedrawLevel OrderFirst(Browser& b);
RedrawLevel OrderLast(Browser& b);
void OrderFillWindow(Browser& b);

// After a change of record: the window placed so that the record (or, when
// the tag no longer holds it, the entry after where its key belongs) stays
// on the cursor's row, and drawn.
void OrderFollow(Browser& b, uint32_t record);

// The menu of orders (record order, then every tag of every index file);
// kCommandChanged when the order changed (the grid from its first entry).
CommandResult ChooseOrder(Browser& b);
// A key typed to seek: a character joins the value typed so far, Backspace
// takes the last one back; the cursor goes to the first entry of the order
// at or past the value (a text as a prefix of the keys; a date from its
// year or year and month on), and the title shows the value. A value that
// finds nothing, or is no value of the key, leaves the cursor where it is.
// kCommandChanged (what changed drawn).
CommandResult SeekTyped(Browser& b, int key);
// The seek ends (any other key): the value is forgotten, the title drawn.
void EndSeek(Browser& b);
