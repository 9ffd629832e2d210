// Memo texts in the host's editor (F3/F4 on a memo column): the memo is copied
// to a temporary file, edited or viewed, and a saved text is written back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/browser.h"

void EditMemo(Browser& b);
// The start of the memo editor and the object viewer: the record under the
// cursor read as the file holds it (a refusal by another program's work
// said, and the table shown again), the current column's field selected,
// and a new temporary file for its block in path (kTemporaryPathMax); false,
// said, when either fails.
bool BeginBlockCopy(Browser& b, uint32_t* record, char* path);
// Reports an ExportMemo or ExportObject code (nothing for kMemoNoBlock and
// kMemoNotMemoField); true when the block is in the file.
bool BlockCopied(const Browser& b, int code);
// The caption of the host's editor or viewer for a block of the memo file:
// the current column's title (in the screen's code page), the record and the
// block, separated by horizontal lines.
void BlockCaption(const Browser& b, uint32_t record, uint32_t block, char* caption, size_t size);
