// Memo files: locating the memo file of a table (the "MemExt" list), learning
// its kind and block size, copying one memo's text out to a file, and storing
// edited text back. Block numbers, lengths and the next-free counter taken
// from the file pass the checked reader: a block beyond the memo file or
// inside its 512-byte header, a length running past it, a dBase III memo
// without 0x1A or an unusable block size answer 14, never an unbounded read.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"

enum MemoKind : uint16_t {
  kMemoDbase3 = 0,   // .DBT, 512-byte blocks, text ended by 0x1A
  kMemoDbase4 = 1,   // .DBT, FF FF 08 00, u32 LE length + 8, text
  kMemoFoxPro = 2,   // .FPT, u32 BE type, u32 BE length, text
};

// Memo kind for a table version byte, or -1 when the version has no memo.
int MemoKindOfVersion(uint8_t version);
// The memo kind a new table of version takes: MemoKindOfVersion, or, for a
// version that names none, the kind of the memo file source has open when
// source has that version too (a table another writer marked otherwise).
int MemoKindFor(uint8_t version, const DbfTable& source);

// Size of the name buffer OpenMemo builds the memo path in.
inline constexpr uint32_t kMemoNameSize = 512;
// MemoFileName's answer when the name in the buffer is complete.
inline constexpr int kMemoNameComplete = -1;

// Answers of OpenMemo.
enum MemoOpenCode : int {
  kMemoOpen = 0,       // the memo file is open (now or already before)
  kMemoNotThere = 1,   // the version has no memo file, or none is found
  kMemoUnusable = 2,   // one is found but cannot be opened, or its header read
  kMemoOpenNoMemory = 3,  // one is found but memory ran out for its path; the caller says why
};

// Opens the memo file once per table (nothing when memoFile is open already,
// the version has no memo and the table no memo field, or the file is
// missing, cannot be read or is shorter than 512 bytes) and keeps its path in
// memoPath. A table with M, G or P fields whose version byte names no memo
// kind (another writer's marking) gets the .DBT or the .FPT beside it: the
// .FPT is FoxPro's; a .DBT is dBase III's when its header's byte 16 or the
// version's low bits say 3, or it gives no dBase IV block size, else dBase
// IV's. A file that opens
// only for reading is opened so, with memoReadOnly set: its memos can be
// read, never written. list is the upper-cased "MemExt" text, or null; the
// file is found as memo_lookup.h says. The answer tells a table without a
// memo file from one whose memo file is there but unusable, or kept closed
// for lack of memory.
int OpenMemo(DbfTable& table, const char* tablePath, const char* list);
// Turns the table path in name (kMemoNameSize buffer) into the memo path as
// far as the list says; answers where the kind's default extension (".DBT",
// ".FPT") must be written, or kMemoNameComplete.
int MemoFileName(char* name, const char* list);

// Codes of ExportMemo and ImportMemo.
enum MemoCode : int {
  kMemoDone = 0,
  kMemoNotMemoField = 1,   // current field is not of type M (ExportObject: no binary object)
  kMemoNoBlock = 2,        // block number 0: the record has no memo
  kMemoNoFile = 11,        // the table has no memo file
  kMemoNoMemory = 12,      // no memory for the block buffer
  kMemoCannotCreate = 13,  // output file cannot be created / input not opened
  kMemoBad = 14,           // read error, bad block, text past the file, write error
  kMemoHoldsEndByte = 15,  // CopyMemoFrom: a dBase III memo cannot hold the text's 0x1A
  kMemoSourceBad = 16,     // CopyMemoFrom: the source memo is not there or cannot be read
  // ImportMemo, StoreMemo: the record's write was refused by another
  // program's work (RecordCode kRecordLocked, kRecordGone, kRecordConflict);
  // nothing of the store stays.
  kMemoRecordLocked = 17,
  kMemoRecordGone = 18,
  kMemoRecordConflict = 19,
};
// The RecordCode of a refused record write behind a memo code (kRecordOk for
// kMemoDone, kRecordIoError for any other failure).
inline int RecordCodeOfMemo(int memoCode) {
  switch (memoCode) {
    case kMemoDone: return kRecordOk;
    case kMemoRecordLocked: return kRecordLocked;
    case kMemoRecordGone: return kRecordGone;
    case kMemoRecordConflict: return kRecordConflict;
    default: return kRecordIoError;
  }
}

// Where the text of the memo at block lies in the memo file, checked as
// ExportMemo checks it (buffer: memoBlockSize bytes). blockType is the
// FoxPro block type (1 text, 0 picture), 1 for the other kinds.
struct MemoSpan {
  uint64_t offset;
  uint64_t length;
  uint32_t blockType;
};
int MemoTextSpan(const DbfTable& table, uint32_t block, uint8_t* buffer, MemoSpan* span);

// Copies the current field's memo text into a new file at outPath. The block
// number is stored through outBlock when given. On 14 the output is deleted.
int ExportMemo(DbfTable& table, const char* outPath, uint32_t* outBlock);
// The same for the binary object of a G, P or B field (IsObjectForm; any
// other answers kMemoNotMemoField): the bytes of the block it names in the
// memo file, as stored after the block's header, or, in this system's
// layout, the field's own bytes (kMemoNoBlock when it holds only its fill
// byte, outBlock 0).
int ExportObject(DbfTable& table, const char* outPath, uint32_t* outBlock);
// Stores the text of the file at inPath as the current field's memo, in
// fresh blocks (the old memo's blocks are left as they are). See
// memo_write.cpp for the layout and the guarantees. Callers may ignore the
// code (the old memo stays whole on every failure).
int ImportMemo(DbfTable& table, const char* inPath);
// The same for text in memory (the import and the sample generator use it).
int StoreMemo(DbfTable& table, const uint8_t* text, uint32_t length);

// Makes a new, empty memo file of the kind at path (an existing file is
// emptied) and opens it as the table's memo file for CopyMemoFrom. Answers
// kMemoDone, kMemoBad for an unusable block size or a failed header write
// (the file is then closed), or kMemoCannotCreate.
int CreateMemoFile(DbfTable& table, const char* path, uint16_t kind, uint16_t blockSize);
// Appends a copy of the memo at block of source's memo file to the table's
// memo file, in the table's kind (the FoxPro block type kept between FoxPro
// files), and answers its new block number through newBlock. No record is
// read or written: the caller puts the number into its field. A dBase III
// target refuses a text holding 0x1A (kMemoHoldsEndByte); a source without
// its memo file, or whose memo cannot be read, answers kMemoSourceBad; a
// failed write kMemoBad. The memo writer's W1-W3 hold.
int CopyMemoFrom(DbfTable& table, const DbfTable& source, uint32_t block, uint32_t* newBlock);
// The same for a text in memory (an export that converts the memo's text).
int AppendMemoText(DbfTable& table, const uint8_t* text, uint32_t length, uint32_t* newBlock);
