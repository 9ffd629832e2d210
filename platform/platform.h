// The system services the plug-in and our host use, with one meaning on every
// platform: files, the run heap, the current user's registry key, the console,
// path helpers, OEM/ANSI conversion and charset tables, time, and a fault seam
// for tests.
// win32/ implements them with the Win32 calls; posix/ gives them the same
// meaning on Linux. Every path and every text given here is in the OEM code
// page, as the host hands them over; the POSIX layer converts paths to the file
// system's encoding itself. No function throws; failures are answered as
// false, null or the invalid file value.
#pragma once

#include <cstddef>
#include <cstdint>

// On Linux the library is shared and keeps everything but this API hidden.
#if defined(__GNUC__) && !defined(_WIN32)
#pragma GCC visibility push(default)
#endif

// ---------------------------------------------------------------- files ----

// An open file; kNoFile (-1) when none, like INVALID_HANDLE_VALUE. 0 never
// names an open file either, so a zero-filled record holds no file.
// Share modes follow the Win32 rule on both platforms: a new handle's access
// must be shared by every handle open on the file, and theirs by it (on POSIX
// between our own opens, in any process, through open-file-description
// locks; deleting or renaming an open file is not refused there).
using PlatFile = intptr_t;
inline constexpr PlatFile kNoFile = -1;

// Open flags: the access, share, disposition and hint words of CreateFileA.
enum PlatOpenFlag : uint32_t {
  kFileRead = 0x01,        // GENERIC_READ
  kFileWrite = 0x02,       // GENERIC_WRITE
  kShareRead = 0x04,       // FILE_SHARE_READ
  kShareWrite = 0x08,      // FILE_SHARE_WRITE
  kCreateAlways = 0x10,    // CREATE_ALWAYS; without it OPEN_EXISTING
  kRandomAccess = 0x20,    // FILE_FLAG_RANDOM_ACCESS
  kSequentialScan = 0x40,  // FILE_FLAG_SEQUENTIAL_SCAN
  kHiddenFile = 0x80,      // FILE_ATTRIBUTE_HIDDEN (on POSIX: no effect)
  kOwnBlocks = 0x100,      // no system flag: every read goes straight to the
                           // system (the caller reads in blocks of its own)
};
// A file made with kCreateAlways never follows a link under its name (POSIX:
// O_NOFOLLOW): whatever a link leads to is never created or emptied.

enum PlatSeekFrom : int { kSeekBegin = 0, kSeekCurrent = 1, kSeekEnd = 2 };

PlatFile PlatFileOpen(const char* path, uint32_t flags);
// Why the last PlatFileOpen that failed was refused: another handle holds the
// file in a way its share mode forbids (a sharing violation), or the file or
// its medium may not be opened so (access denied, write-protected), or
// anything else (no such file among them).
enum PlatOpenRefusal : int { kRefusedOther = 0, kRefusedInUse = 1, kRefusedDenied = 2 };
int PlatLastOpenRefusal();
// The system calls (and a test's volume) say why they refuse an open.
void PlatNoteOpenRefusal(int refusal);
void PlatFileClose(PlatFile file);
// 64-bit seek; *newPosition (may be null) receives the resulting offset.
bool PlatFileSeek(PlatFile file, int64_t offset, int from, int64_t* newPosition);
// Read and write answer false on failure; a short count is reported in *done
// with true, exactly like ReadFile/WriteFile.
bool PlatFileRead(PlatFile file, void* buffer, uint32_t size, uint32_t* done);
bool PlatFileWrite(PlatFile file, const void* buffer, uint32_t size, uint32_t* done);
bool PlatFileFlush(PlatFile file);
bool PlatFileSize(PlatFile file, int64_t* size);
// What changes whenever a file's bytes change: its size and the time of its
// last change, as exactly as the file system keeps it (POSIX st_mtim,
// Windows LastWriteTime; a volume without times gives 0). Cheap: one call.
struct PlatFileStamp {
  int64_t size;
  uint64_t changed;
  bool operator==(const PlatFileStamp&) const = default;
};
bool PlatFileStampOf(PlatFile file, PlatFileStamp* stamp);
// Cuts an open, writable file to size bytes (SetEndOfFile); the read-ahead
// windows of the file follow. Not a faultable call: it is how writers take
// back what a failed write left.
bool PlatFileSetSize(PlatFile file, int64_t size);
// True when the last write or flush that failed or came up short did so
// because the disk (or the user's quota) is full: the system said so (ENOSPC,
// EDQUOT; ERROR_DISK_FULL), or a write moved fewer bytes than asked. Every
// write and flush sets it anew.
bool PlatDiskFull();
// Forgets the bytes read ahead of the handle, so that the next read sees what
// the file holds now, even when another program has cut or changed it since.
void PlatFileRefresh(PlatFile file);
// Creates a file that did not exist (CREATE_NEW; POSIX O_CREAT | O_EXCL |
// O_NOFOLLOW), open with flags' access, share and hint words. A name that is
// taken, by a file, a folder or a link (even one that leads nowhere), answers
// kNoFile with *taken set, so that the caller can try another name; any
// other failure answers kNoFile with *taken clear.
PlatFile PlatFileCreateNew(const char* path, uint32_t flags, bool* taken);
// Delete, rename and replace make the change of names durable before they
// answer (POSIX: the folder is flushed; Windows: the move writes through), so
// a file renamed in place stays there after a crash. Only the names: a file's
// own bytes are durable once PlatFileFlush succeeded on it.
bool PlatFileDelete(const char* path);
bool PlatFileRename(const char* from, const char* to);
// Replaces target by replacement atomically: afterwards either the old target
// or the replacement stands under the target's name, never neither. The
// replacement is not flushed here: its writer flushes it before.
bool PlatFileReplace(const char* replacement, const char* target);
bool PlatFileExists(const char* path);
// Gives the open file the owner, group and permission bits of the file at
// model, for a file that is to replace it (POSIX fchown, fchmod; Windows: a
// new file takes its folder's permissions, as the old one did, and nothing is
// done). Answers kAccessKept, kAccessNoModel (no file at model: the new file
// keeps what it was made with), kAccessRefused (the owner or the group cannot
// be given, so the new file would change who may write it) or kAccessFailed.
enum PlatAccessAnswer : int { kAccessKept = 0, kAccessNoModel = 1, kAccessRefused = 2, kAccessFailed = 3 };
int PlatFileKeepAccess(PlatFile file, const char* model);
// Temporary names: beside, ".~tab", this process's number in decimal, '-',
// tag (letters, may be empty) and n, so that the leftovers of a killed
// process are known by the number in them. False when it does not fit size.
bool PlatTemporaryName(const char* beside, const char* tag, int n, char* out, size_t size);
// True when name (without folder) has that form; *process gets the number.
bool PlatTemporaryOwner(const char* name, uint32_t* process);
// Calls each(eachContext, name) with the name (no folder) of every entry of
// folder, which ends in its separator ("" for the current folder); false when
// the folder cannot be read.
bool PlatListFolder(const char* folder, void (*each)(void* eachContext, const char* name), void* eachContext);
// True when path names the very file that handle is open on, whatever the
// spelling (another case, "..", a link): the same volume and file index, or
// device and inode. False when path names no file or the handle is unknown.
bool PlatIsSameFile(PlatFile handle, const char* path);

// Finds the existing file that path names where the file system tells letter
// cases apart: path itself when it exists; otherwise the name in its folder
// that equals path's name but for ASCII letter case. Of several such names it
// takes the first (in byte order) whose extension has its letters in the case
// of the letters of spelling's extension at the same places (the last letter's
// case for places beyond it), else the first in byte order. Writes the whole
// path found into found (size bytes) and answers true; false when there is
// none or it does not fit. For opening existing files only: a file to be
// created keeps the name it is given.
bool PlatFileFindAnyCase(const char* path, const char* spelling, char* found, size_t size);

// Byte-range locks as the programs that share a file take them: on any range,
// also far beyond the end of the file, held by the handle until it unlocks
// them or closes. A handle open for writing takes an exclusive lock; one open
// for reading only, a shared one (all POSIX allows), which still keeps every
// writer's lock out. Another handle, in this process or another, cannot take
// an overlapping exclusive lock meanwhile. POSIX: open-file-description fcntl
// locks, which also meet the classic fcntl locks of other programs; Windows:
// LockFileEx. No waiting: false at once when another handle holds a part.
bool PlatFileLock(PlatFile file, uint64_t offset, uint64_t length);
bool PlatFileUnlock(PlatFile file, uint64_t offset, uint64_t length);

// ------------------------------------------------------- system files ----

// The system's calls under the files above, as a table of functions that a
// test may replace by a volume of its own (files in memory, a file that opens
// only for reading, the state a crash would leave). The fault seam, the
// handles and the read-ahead windows stay above the table, so they act on
// whatever volume is installed. Every call answers false on failure.
struct PlatFileId {
  uint64_t volume;  // device, volume serial or the volume's own number
  uint64_t index;   // inode or file index: two handles of one file share it
};
struct PlatSysFile {
  intptr_t native;  // descriptor, HANDLE, or the volume's own handle
  PlatFileId id;
};
// Answers of PlatFileCalls::open.
enum PlatSysOpen : int { kSysOpenFailed = 0, kSysOpened = 1, kSysNameTaken = 2 };
// The disposition of PlatFileCreateNew in the flags of PlatFileCalls::open.
inline constexpr uint32_t kSysCreateNew = 0x100;
struct PlatFileCalls {
  void* context;
  // Opens with the access, share, disposition and hint words of PlatOpenFlag
  // (or kSysCreateNew, which answers kSysNameTaken for a name in use).
  int (*open)(void* context, const char* path, uint32_t flags, PlatSysFile* file);
  void (*close)(void* context, const PlatSysFile& file);
  // One positional transfer that leaves no file pointer behind; it may move
  // fewer bytes than asked (a read moves 0 at the end of the file).
  bool (*readAt)(void* context, const PlatSysFile& file, int64_t offset, void* buffer,
                 uint32_t size, uint32_t* done);
  bool (*writeAt)(void* context, const PlatSysFile& file, int64_t offset, const void* buffer,
                  uint32_t size, uint32_t* done);
  bool (*flush)(void* context, const PlatSysFile& file);
  bool (*size)(void* context, const PlatSysFile& file, int64_t* size);
  // Cuts the file (or extends it with zeros) to size bytes.
  bool (*setSize)(void* context, const PlatSysFile& file, int64_t size);
  bool (*remove)(void* context, const char* path);
  // Fails when the target exists (MoveFileA's rule).
  bool (*rename)(void* context, const char* from, const char* to);
  // Puts the replacement in the target's place in one step (nothing flushed).
  bool (*replace)(void* context, const char* replacement, const char* target);
  // Makes the names of the folder that holds path durable: the creations,
  // removals and renames in it so far (POSIX: fsync of the folder).
  bool (*flushFolder)(void* context, const char* path);
  // PlatFileKeepAccess on a file of this table.
  int (*keepAccess)(void* context, const PlatSysFile& file, const char* model);
  bool (*exists)(void* context, const char* path);
  // The identity of the file a path names (links followed); false when none.
  bool (*idOf)(void* context, const char* path, PlatFileId* id);
  // Calls each(eachContext, name) with the name (no folder) of every entry
  // of folder, which ends in its separator ("" for the current folder);
  // false when the folder cannot be read.
  bool (*listFolder)(void* context, const char* folder,
                     void (*each)(void* eachContext, const char* name), void* eachContext);
  // The time of the file's last change (PlatFileStampOf); may be null.
  bool (*changed)(void* context, const PlatSysFile& file, uint64_t* time);
  // Byte-range locks (PlatFileLock); exclusive or shared as the handle's
  // access allows.
  bool (*lock)(void* context, const PlatSysFile& file, uint64_t offset, uint64_t length, bool exclusive);
  bool (*unlock)(void* context, const PlatSysFile& file, uint64_t offset, uint64_t length);
};
// Installs a copy of calls for the files opened from now on (null: the
// system's own again). A file keeps the calls it was opened with until it is
// closed.
void PlatInstallFileCalls(const PlatFileCalls* calls);

// ------------------------------------------------------------- run heap ----

// A private heap: every block is zero-filled; destroying the heap frees every
// block still allocated (HeapCreate/HeapAlloc(HEAP_ZERO_MEMORY)/HeapDestroy).
struct PlatHeapState;
using PlatHeap = PlatHeapState*;

PlatHeap PlatHeapCreate(size_t initialSize);
void* PlatHeapAlloc(PlatHeap heap, size_t size);
void PlatHeapFree(PlatHeap heap, void* block);
void PlatHeapDestroy(PlatHeap heap);

// ------------------------------------------------------------- registry ----

// One key below HKEY_CURRENT_USER. Values are byte strings (REG_SZ, stored
// with their terminator as given) or 32-bit numbers (REG_DWORD).
struct PlatRegKeyState;
using PlatRegKey = PlatRegKeyState*;

enum PlatRegType : uint32_t { kRegSz = 1, kRegDword = 4 };

// Opens or creates the key; *created (may be null) tells whether it is new.
PlatRegKey PlatRegOpenKey(const char* subKey, bool* created);
// *size is the buffer size on entry and the stored size on return; a value
// larger than the buffer fails (as ERROR_MORE_DATA) with *size the full size.
bool PlatRegQueryValue(PlatRegKey key, const char* name, uint32_t* type,
                       void* data, uint32_t* size);
bool PlatRegSetValue(PlatRegKey key, const char* name, uint32_t type,
                     const void* data, uint32_t size);
bool PlatRegDeleteValue(PlatRegKey key, const char* name);
// Closes the key. False when the values changed through it could not be
// stored (POSIX: the registry file could not be read or written, and it
// stays as it was), or RegCloseKey failed.
bool PlatRegCloseKey(PlatRegKey key);

// -------------------------------------------------------------- console ----

// An input event as the plug-in sees it (a reduced INPUT_RECORD).
struct PlatInputEvent {
  uint16_t eventType;      // kKeyEvent, kMouseEvent, kResizeEvent, other
  uint16_t keyDown;        // key events: nonzero for a press
  uint16_t virtualKey;     // key events: the Windows VK_ code (27 = VK_ESCAPE)
  uint16_t character;      // key events: the OEM character, 0 for none
  uint32_t controlState;   // key and mouse events: modifier state
};
enum PlatInputEventType : uint16_t { kKeyEvent = 1, kMouseEvent = 2, kResizeEvent = 4 };

// The console of the process: on Windows the real one; on POSIX whatever the
// running host installed (the terminal, or the test host's virtual console).
struct PlatConsoleProvider {
  void* context;
  bool (*size)(void* context, int* width, int* height);
  int (*pendingEvents)(void* context);
  int (*readEvents)(void* context, PlatInputEvent* events, int count);
};
// POSIX: the host installs its console (null removes it); the provider is
// copied. Windows: does nothing, the process's console answers.
void PlatInstallConsole(const PlatConsoleProvider* provider);

// Screen-buffer size (GetConsoleScreenBufferInfo's dwSize).
bool PlatConsoleSize(int* width, int* height);
// Number of pending input events (GetNumberOfConsoleInputEvents).
int PlatConsolePendingEvents();
// Reads (and consumes) up to count events; answers how many were read. Like
// ReadConsoleInputA it waits when none is pending: ask PlatConsolePendingEvents
// first.
int PlatConsoleReadEvents(PlatInputEvent* events, int count);

// ---------------------------------------------------------------- paths ----

// PathRemoveFileSpecA, PathAppendA and PathRenameExtensionA; on POSIX the same
// operations on '/' paths. Buffers hold at least 260 characters.
bool PlatPathRemoveFileSpec(char* path);
bool PlatPathAppend(char* path, const char* more);
bool PlatPathRenameExtension(char* path, const char* extension);
// The full path of an existing file (relative paths from the current
// folder; on POSIX links and "." and ".." resolved, on Windows the long form
// of each part) into out (260 characters with the terminator); false when
// the file is not there or the result does not fit.
bool PlatFullPath(const char* path, char* out);

// ------------------------------------------------------- view templates ----

// The folder that keeps the per-table view templates, at most 260 characters
// with its terminator. Windows: the folder of modulePath (the plug-in's own).
// POSIX: the user's data folder for them, made when missing (modulePath is
// not used: the installation's folder is not the user's to write). False when
// there is none.
bool PlatTemplateFolder(const char* modulePath, char* folder);
// The file in folder for tableFile (the table's path, its extension already
// the template's): Windows appends it by PathAppendA's rules; POSIX folds the
// whole path into one hidden name (a leading dot, '%' and '/' escaped). False
// when the result would not fit 260 characters.
bool PlatTemplateFile(const char* folder, const char* tableFile, char* path);

// --------------------------------------------------- OEM and ANSI text -----

// CharToOemA / OemToCharA: convert a NUL-terminated text; source and
// destination may be the same buffer (the length never changes).
void PlatAnsiToOem(const char* source, char* destination);
void PlatOemToAnsi(const char* source, char* destination);
// The two code pages (numbers such as 866, 1251, 437, 1252). On POSIX they are
// settings of the host, defaulting from the locale; on Windows GetOEMCP/GetACP.
int PlatOemCodePage();
int PlatAnsiCodePage();
// Answers false (and keeps the setting) for a code page the system lacks;
// on Windows the system's pages stand and this answers false.
bool PlatSetCodePages(int oemCodePage, int ansiCodePage);
// OEM bytes to UTF-8 and back (for file names and the terminal); the output
// is always terminated; characters that cannot be converted become '?'.
// Answers the number of characters that could not be converted.
int PlatOemToUtf8(const char* source, char* destination, size_t destinationSize);
int PlatUtf8ToOem(const char* source, char* destination, size_t destinationSize);
// A byte that stands for no character of its charset.
inline constexpr uint32_t kPlatNoChar = 0xFFFFFFFF;
// Fills table[b] with the Unicode character of byte b in the named 8-bit
// charset ("CP866", "WINDOWS-1251", "KOI8-R", "ISO-8859-5"; any case), and
// kPlatNoChar where it has none. Answers false, leaving the table as it was,
// for a charset the system does not know.
bool PlatCharsetToUnicode(const char* charset, uint32_t table[256]);

// ----------------------------------------------------------- file names ----

// Names of the file system as the OEM paths of this layer. POSIX: a name is
// bytes (UTF-8 as a rule); a character the OEM page has is its OEM byte, and
// each byte of a character it lacks (or of bytes that are no UTF-8), and of
// the character U+007F, is written as kPlatNameEscape and two upper-case
// hexadecimal digits, which the file calls read back as that byte: every
// name opens by its real bytes. Windows: the name in UTF-8 converted to OEM,
// which fails for a character the page lacks. False when it does not fit
// size bytes.
inline constexpr char kPlatNameEscape = '\x7F';
bool PlatNameFromSystem(const char* systemName, char* oem, size_t size);
// The file system's bytes of an OEM path; false for an escape that is not
// one (or a path that does not fit).
bool PlatNameToSystem(const char* oem, char* systemName, size_t size);
// An OEM path as it is shown: each escaped character as one '?'.
void PlatShownName(const char* oem, char* shown, size_t size);

// ------------------------------------------------------ code page names ----

// The number this system gives UTF-8 among the code pages.
inline constexpr int kPlatUtf8CodePage = 65001;
// The single-byte code page a DBF header's language-driver byte (byte 29)
// names; ansiCodePage for 0x57 (the system's own ANSI page); 0 for no mark
// and for marks of pages this system cannot convert.
int PlatCodePageOfMark(uint8_t mark, int ansiCodePage);
// The mark that names codePage, 0 when none does (UTF-8 has none).
uint8_t PlatMarkOfCodePage(int codePage);
// The code page a code page file (.cpg) names: "CP1251", "ANSI 1251",
// "1252", "UTF-8", "ISO-8859-5", "KOI8-R", "LDID/201", "OEM", "ANSI" (any
// case, blanks, a byte-order mark and line ends around it); oemCodePage and
// ansiCodePage answer the last two. 0 when the text names none.
int PlatCodePageOfName(const char* text, size_t length, int oemCodePage, int ansiCodePage);
// The charset name PlatCharsetToUnicode knows codePage by ("CP1251",
// "UTF-8", "ISO-8859-5", "KOI8-R"), always terminated.
void PlatCharsetName(int codePage, char* out, size_t size);
// The bytes of the well-formed UTF-8 character that starts text[0, n): 1 to
// 4, or 0 for a stray or cut byte, an over-long form or a surrogate.
int PlatUtf8Length(const char* text, size_t n);
// Simple case mapping of Unicode characters (Latin, Greek, Cyrillic).
uint32_t PlatUnicodeUpper(uint32_t c);
uint32_t PlatUnicodeLower(uint32_t c);
// The four tables of a single-byte charset against the OEM code page, as a
// code table of the host holds them, made from both pages' Unicode tables
// (PlatCharsetToUnicode): decode maps a byte of the charset to the OEM
// byte of its character, encode the other way; a character the other side
// lacks keeps an ASCII byte and becomes '?' otherwise, and bytes below 0x20
// stay themselves. upper and lower give each byte's capital and small
// letter in the charset (the byte itself where it has none).
struct PlatCharsetTables {
  uint8_t decode[256];
  uint8_t encode[256];
  uint8_t upper[256];
  uint8_t lower[256];
};
void PlatBuildCharsetTables(const uint32_t charset[256], const uint32_t oem[256],
                            PlatCharsetTables* tables);

// ----------------------------------------------------------------- time ----

struct PlatSystemTime {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
uint32_t PlatTickCount();                  // GetTickCount
void PlatUtcNow(PlatSystemTime* now);      // GetSystemTime
void PlatYield();                          // Sleep(0)
void PlatSleep(uint32_t milliseconds);     // Sleep
// 64-bit local-time conversions (localtime/mktime with 64-bit time values);
// false when the C library refuses the value.
struct PlatLocalTime {
  int year, month, day, hour, minute, second;  // year as written, month 1-12
};
bool PlatLocalTimeFromSeconds(int64_t seconds, PlatLocalTime* out);
bool PlatSecondsFromLocalTime(const PlatLocalTime* in, int64_t* seconds);

// ------------------------------------------------------------ processes ----

// The number of this process (getpid, GetCurrentProcessId).
uint32_t PlatProcessId();
// True only when no process of that number runs on this machine (POSIX: kill
// with signal 0 answers ESRCH; Windows: OpenProcess finds none, or finds it
// ended). A process that runs, or one that cannot be asked, is not gone.
bool PlatProcessGone(uint32_t process);

// ---------------------------------------------------------- fault seam -----

// Tests make the k-th call of one kind (counted from the arming) fail or come
// up short, once or from then on; k = 0 disarms the kind. Short applies to
// reads and writes (half the bytes move); for the other kinds it fails the
// call. A replace counts as one rename (not as a flush: a test can fail the
// flush a writer owes before its replace alone); creating a heap counts as
// an allocation. Unarmed, a check costs a count and one branch.
enum PlatFaultKind : int {
  kFaultRead, kFaultWrite, kFaultSeek, kFaultFlush, kFaultRename, kFaultAlloc,
  kFaultKindCount
};
enum PlatFaultMode : int {
  kFaultFailOnce,     // the k-th call fails
  kFaultFailAfter,    // the k-th call and every later one fail
  kFaultShortOnce,    // the k-th read or write transfers half its bytes
  kFaultShortAfter,   // from the k-th call on, reads and writes come up short
};
void PlatArmFault(int kind, uint32_t k, int mode);
void PlatDisarmFaults();
// Calls of that kind since it was last armed, or since the last disarming.
uint32_t PlatFaultCalls(int kind);

#if defined(__GNUC__) && !defined(_WIN32)
#pragma GCC visibility pop
#endif
