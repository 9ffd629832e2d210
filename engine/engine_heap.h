// The engine's memory: every block the engine allocates comes from the current
// run heap, which the owner of a run sets (the shell at the start of a browse
// run, a tool or a test before it opens tables) and clears when the run ends.
// Without a current heap every allocation fails, which callers see as "no memory".
#pragma once

#include <cstddef>

#include "platform/platform.h"

// Makes heap the one the engine allocates from (null: none). Call it with
// null before the heap is destroyed; every call starts a new run for the
// engine (run-long caches are dropped).
void SetEngineHeap(PlatHeap heap);

// A zero-filled block of size bytes rounded up to a multiple of 8, or null.
void* EngineAlloc(size_t size);
// Frees a block from EngineAlloc; null is ignored.
void EngineFree(void* block);
// Bytes EngineAlloc has handed out since the last SetEngineHeap, blocks freed
// since included: a bound of what the run holds at its peak, for checking
// that hostile input cannot make the engine ask for more than it should.
size_t EngineBytesTaken();
// Blocks EngineAlloc has handed out since the last SetEngineHeap and
// EngineFree has not taken back: what a command leaves held when it ends,
// for checking that every way out of it frees what it took.
size_t EngineBlocksHeld();
