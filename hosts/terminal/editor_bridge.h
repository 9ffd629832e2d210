// The host's editor and viewer on a terminal.
//
// The editor: the user's own editor ($VISUAL, $EDITOR,
// else the first of sensible-editor, editor and vi on PATH) runs on a UTF-8
// copy of the text file (in the code page of the table the host opened, else
// the OEM page), in a private temporary folder named with the process's
// number, with the terminal handed over to it. Afterwards the copy is
// converted back and written over the file only when its text really changed
// and the editor ended well. Characters the file's code page lacks are never
// dropped in silence: the user edits again, stores them as '?', or discards
// the change. A text that cannot be written back stays in the copy, and the
// user is told where.
#pragma once

#include <cstddef>
#include <cstdio>

#include "hosts/terminal/terminal_screen.h"
#include "platform/platform.h"

struct EditorBridge {
  TerminalScreen* screen;  // handed over while the editor runs
  PlatHeap heap;
  FILE* promptIn;          // the questions after the editor: answers
  FILE* promptOut;         // and the questions themselves
};

// Lets the user edit the file, whose text is in codePage (0: the OEM page);
// answers a HostEditorResult.
int RunExternalEditor(EditorBridge* bridge, const char* oemPath, const char* oemTitle, int codePage);

// Removes the private folders of the copies (tabulor-edit-<process>-…) that
// a process which is gone left in the temporary folder ($TMPDIR, else /tmp),
// with the files in them; a copy kept for the user after a failed store is
// in a folder of another name and stays. Each edit does this first.
void RemoveEditorLeftovers();

// The shell command that starts the user's editor; false when there is none.
bool ChooseEditor(char* out, size_t capacity);

// The host's viewer on a terminal: the user's pager ($PAGER, else the first
// of sensible-pager, less and more on PATH) runs on a copy of the file, byte
// for byte, in a private temporary folder as the editor's copies are (named
// from the title), with the terminal handed over to it; the copy is removed
// afterwards. True when the pager ran; without one, or when it cannot run,
// the user is told why and false answered.
bool RunExternalViewer(EditorBridge* bridge, const char* oemPath, const char* oemTitle);
bool ChooseViewer(char* out, size_t capacity);
