// An edit line's text taken back into the table's code page without losing
// what the screen could not show: the line was the table text as the screen
// showed it, character for character; every character the user left where
// it was (the alignment of the shown and the typed line that keeps the most
// characters in order) keeps its table bytes, also one the screen showed as
// '?'; only the characters the user typed are converted. Nothing is stored
// that the user did not type, and a typed character the table's page lacks
// is named rather than stored as '?'.
#pragma once

#include <cstddef>

#include "shell/browser.h"

enum TypedCode : int {
  kTypedDone = 0,     // *out holds the table text
  kTypedLacking = 1,  // typed characters the table's page lacks: in lacking
  kTypedTooLong = 2,  // the table text does not fit capacity
  kTypedNoMemory = 3,
};

struct TypedText {
  int code;
  char lacking[16];  // the first characters the page lacks, as typed, terminated
};

// stored: the table text the line was made from (its screen form is
// ToDisplay of it); typed: the line as the user left it. Writes the table
// text into out (capacity bytes with the terminator). In DOS mode typed is
// the table text itself.
TypedText TakeTypedText(const Browser& b, const char* stored, const char* typed, char* out, size_t capacity);

// The refusal of typed characters the code page the table text is read in
// lacks: the box names the page and the characters.
void LackingNotice(const Browser& b, const char* subject, const char* characters);
// True when every character of typed (screen text: a search text, a
// replacement, a condition's value) has a place in the code page the table
// text is read in; otherwise LackingNotice names those it lacks (subject may
// be null) and the answer is false.
bool TypedTextFits(const Browser& b, const char* typed, const char* subject);
