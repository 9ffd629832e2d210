// Record writes made as a batch: the changes of many records collected (the
// record as read and as it is to be written), the table's observers told of
// them once (PrepareRecordWrites: the journal notes and flushes them in one
// go), then each written with WriteRecordChange. Long runs (the replace
// run, the flags over marked records, an undo) write through one, so that
// the journal costs one flush per batch rather than one per record. A
// record is in a batch at most once, so each write starts from what the one
// before it left.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"

struct RecordBatch {
  DbfTable* table = nullptr;
  RecordChange* changes = nullptr;
  uint8_t* images = nullptr;  // was and now of each change
  uint32_t* seen = nullptr;   // the records in the batch, open addressing, 0 empty
  uint32_t capacity = 0;
  uint32_t count = 0;
};

// A batch for table, of up to about a megabyte of images; false when memory
// is short.
bool BatchBegin(RecordBatch& batch, DbfTable& table);
void BatchEnd(RecordBatch& batch);
// The images of a change of record to fill (was, then now, recordLength
// bytes each), or null when the batch is to be written first: it is full,
// or it holds record already.
uint8_t* BatchAdd(RecordBatch& batch, uint32_t record);
// BatchAdd with the buffered record: as read (storedRecord) and as the
// caller changed it (recordBuffer); false when the batch is to be written
// first.
bool BatchAddBuffered(RecordBatch& batch);
// A write of the batch that did not answer kRecordOk is handed to resolve,
// which answers what the batch goes on with (kRecordOk: the next one).
struct BatchResolver {
  void* context = nullptr;
  int (*resolve)(void* context, DbfTable& table, const RecordChange& change, int code) = nullptr;
};
// Writes the batch and empties it: the observers told once, then each
// change in order, up to the first failure that resolve (or, without one,
// none) lets stand. Answers kRecordOk or that failure; *written (may be
// null) gets the changes before it, and the change that failed stays at
// changes[*written] until the batch is added to again.
int BatchWrite(RecordBatch& batch, uint32_t* written, const BatchResolver& resolver = {});
