// Our own declarations of the host's 1.7x ANSI plug-in interface: the startup
// record, the standard functions, the plug-in info, dialog, menu, list and
// panel records, the code-table record, the console records it passes, every
// function-pointer type and the constants and key codes we use.
// On 32-bit Windows the records have the host's 2-byte packing and stdcall
// functions, and their sizes and offsets are checked below; elsewhere (our
// own host on Linux) the same records are laid out naturally, since both
// sides of that boundary are built from this one header.
// All strings that cross the interface are in the OEM code page.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && defined(__i386__)
#define TABULOR_HOST_ABI_X86 1
#endif

#if defined(_WIN32)
#define HOST_API __stdcall
#define HOST_CDECL __cdecl
#else
#define HOST_API
#define HOST_CDECL
#endif

#if defined(_WIN32)
#pragma pack(push, 2)
#endif

typedef void* HANDLE;
#ifndef INVALID_HANDLE_VALUE
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#endif

// The host's pointer-sized integer (long in 1.70, LONG_PTR in 1.75).
using HostLong = intptr_t;

inline constexpr int kHostPathMax = 260;  // NM

// ----------------------------------------------------- console records ----

struct HostCoord {
  int16_t X;
  int16_t Y;
};

struct HostSmallRect {
  int16_t Left, Top, Right, Bottom;
};

struct HostRect {
  int32_t left, top, right, bottom;
};

// CHAR_INFO: the OEM character in the low byte of the first word, the colour
// in the low byte of the second.
struct HostCell {
  uint16_t Char;
  uint16_t Attributes;
};

// MOUSE_EVENT_RECORD.
struct HostMouseEvent {
  HostCoord dwMousePosition;
  uint32_t dwButtonState;
  uint32_t dwControlKeyState;
  uint32_t dwEventFlags;
};

// Button state and event flag bits of HostMouseEvent.
inline constexpr uint32_t kMouseLeftButton = 0x1;    // FROM_LEFT_1ST_BUTTON_PRESSED
inline constexpr uint32_t kMouseRightButton = 0x2;   // RIGHTMOST_BUTTON_PRESSED
inline constexpr uint32_t kMouseSecondButton = 0x4;  // FROM_LEFT_2ND_BUTTON_PRESSED
inline constexpr uint32_t kMouseMoved = 0x1;         // MOUSE_MOVED
inline constexpr uint32_t kMouseDoubleClick = 0x2;   // DOUBLE_CLICK
inline constexpr uint32_t kMouseWheeled = 0x4;       // MOUSE_WHEELED
// Control-key state bits of key and mouse event records (dwControlKeyState).
inline constexpr uint32_t kRightAltPressed = 0x01;
inline constexpr uint32_t kLeftAltPressed = 0x02;
inline constexpr uint32_t kRightCtrlPressed = 0x04;
inline constexpr uint32_t kLeftCtrlPressed = 0x08;
inline constexpr uint32_t kShiftPressed = 0x10;

// ------------------------------------------------------- dialog items -----

struct FarList;

struct FarDialogItem {
  int Type;
  int X1, Y1, X2, Y2;
  int Focus;
  union {
    int Selected;
    const char* History;
    const char* Mask;
    FarList* ListItems;
    int ListPos;
    HostCell* VBuf;
  };
  uint32_t Flags;
  int DefaultButton;
  char Data[512];
};

struct FarMenuItem {
  char Text[128];
  int Selected;
  int Checked;
  int Separator;
};

struct FarListItem {
  uint32_t Flags;
  char Text[128];
  uint32_t Reserved[3];
};

struct FarList {
  int ItemsNumber;
  FarListItem* Items;
};

struct FarListPos {
  int SelectPos;
  int TopPos;
};

// DM_GETTEXT / DM_SETTEXT.
struct FarDialogItemData {
  int PtrLength;
  char* PtrData;
};

// ----------------------------------------------------- panels and files ---

struct HostFileTime {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};

// WIN32_FIND_DATAA in the host's packing (318 bytes on 32-bit Windows).
struct FAR_FIND_DATA {
  uint32_t dwFileAttributes;
  HostFileTime ftCreationTime;
  HostFileTime ftLastAccessTime;
  HostFileTime ftLastWriteTime;
  uint32_t nFileSizeHigh;
  uint32_t nFileSizeLow;
  uint32_t dwReserved0;
  uint32_t dwReserved1;
  char cFileName[260];
  char cAlternateFileName[14];
};

struct PluginPanelItem {
  FAR_FIND_DATA FindData;
  uint32_t PackSizeHigh;
  uint32_t PackSize;
  uint32_t Flags;
  uint32_t NumberOfLinks;
  char* Description;
  char* Owner;
  char** CustomColumnData;
  int CustomColumnNumber;
  uintptr_t UserData;
  uint32_t CRC32;
  uint32_t Reserved[2];
};

struct PanelInfo {
  int PanelType;
  int Plugin;
  HostRect PanelRect;
  PluginPanelItem* PanelItems;
  int ItemsNumber;
  PluginPanelItem* SelectedItems;
  int SelectedItemsNumber;
  int CurrentItem;
  int TopPanelItem;
  int Visible;
  int Focus;
  int ViewMode;
  char ColumnTypes[80];
  char ColumnWidths[80];
  char CurDir[260];
  int ShortNames;
  int SortMode;
  uint32_t Flags;
  uint32_t Reserved;
};

// ------------------------------------------------------------ code tables -

struct CharTableSet {
  unsigned char DecodeTable[256];  // table's encoding -> OEM
  unsigned char EncodeTable[256];  // OEM -> table's encoding
  unsigned char UpperTable[256];
  unsigned char LowerTable[256];
  char TableName[128];
};

// --------------------------------------------------------- plug-in info ---

struct PluginInfo {
  int StructSize;
  uint32_t Flags;
  const char* const* DiskMenuStrings;
  int* DiskMenuNumbers;
  int DiskMenuStringsNumber;
  const char* const* PluginMenuStrings;
  int PluginMenuStringsNumber;
  const char* const* PluginConfigStrings;
  int PluginConfigStringsNumber;
  const char* CommandPrefix;
  uint32_t Reserved;
};

// ------------------------------------------------------ function pointers -

typedef HostLong(HOST_API* FARWINDOWPROC)(HANDLE hDlg, int Msg, int Param1, HostLong Param2);

typedef int(HOST_API* HostMenuFn)(intptr_t PluginNumber, int X, int Y, int MaxHeight,
                                  uint32_t Flags, const char* Title, const char* Bottom,
                                  const char* HelpTopic, const int* BreakKeys, int* BreakCode,
                                  const FarMenuItem* Item, int ItemsNumber);
typedef int(HOST_API* HostDialogFn)(intptr_t PluginNumber, int X1, int Y1, int X2, int Y2,
                                    const char* HelpTopic, FarDialogItem* Item,
                                    int ItemsNumber);
typedef int(HOST_API* HostMessageFn)(intptr_t PluginNumber, uint32_t Flags,
                                     const char* HelpTopic, const char* const* Items,
                                     int ItemsNumber, int ButtonsNumber);
typedef const char*(HOST_API* HostGetMsgFn)(intptr_t PluginNumber, int MsgId);
typedef int(HOST_API* HostControlFn)(HANDLE hPlugin, int Command, void* Param);
typedef HANDLE(HOST_API* HostSaveScreenFn)(int X1, int Y1, int X2, int Y2);
typedef void(HOST_API* HostRestoreScreenFn)(HANDLE hScreen);
typedef int(HOST_API* HostGetDirListFn)(const char* Dir, PluginPanelItem** pPanelItem,
                                        int* pItemsNumber);
typedef int(HOST_API* HostGetPluginDirListFn)(intptr_t PluginNumber, HANDLE hPlugin,
                                              const char* Dir, PluginPanelItem** pPanelItem,
                                              int* pItemsNumber);
typedef void(HOST_API* HostFreeDirListFn)(const PluginPanelItem* PanelItem);
typedef int(HOST_API* HostViewerFn)(const char* FileName, const char* Title, int X1, int Y1,
                                    int X2, int Y2, uint32_t Flags);
typedef int(HOST_API* HostEditorFn)(const char* FileName, const char* Title, int X1, int Y1,
                                    int X2, int Y2, uint32_t Flags, int StartLine,
                                    int StartChar);
typedef int(HOST_API* HostCmpNameFn)(const char* Pattern, const char* String, int SkipPath);
typedef int(HOST_API* HostCharTableFn)(int Command, char* Buffer, int BufferSize);
typedef void(HOST_API* HostTextFn)(int X, int Y, int Color, const char* Str);
typedef int(HOST_API* HostEditorControlFn)(int Command, void* Param);
typedef int(HOST_API* HostShowHelpFn)(const char* ModuleName, const char* Topic,
                                      uint32_t Flags);
typedef intptr_t(HOST_API* HostAdvControlFn)(intptr_t ModuleNumber, int Command, void* Param);
typedef int(HOST_API* HostInputBoxFn)(const char* Title, const char* SubTitle,
                                      const char* HistoryName, const char* SrcText,
                                      char* DestText, int DestLength, const char* HelpTopic,
                                      uint32_t Flags);
typedef int(HOST_API* HostDialogExFn)(intptr_t PluginNumber, int X1, int Y1, int X2, int Y2,
                                      const char* HelpTopic, FarDialogItem* Item,
                                      int ItemsNumber, uint32_t Reserved, uint32_t Flags,
                                      FARWINDOWPROC DlgProc, HostLong Param);
typedef HostLong(HOST_API* HostSendDlgMessageFn)(HANDLE hDlg, int Msg, int Param1,
                                                 HostLong Param2);
typedef HostLong(HOST_API* HostDefDlgProcFn)(HANDLE hDlg, int Msg, int Param1,
                                             HostLong Param2);
typedef int(HOST_API* HostViewerControlFn)(int Command, void* Param);

// Standard functions.
typedef int(HOST_CDECL* HostCompareFn)(const void*, const void*);
typedef int(HOST_CDECL* HostCompareExFn)(const void*, const void*, void* userParam);
typedef int(HOST_API* HostRecursiveSearchFn)(const void* findData, const char* FullName,
                                             void* Param);

struct FarStandardFunctions {
  int StructSize;
  int(HOST_API* atoi)(const char* s);
  int64_t(HOST_API* atoi64)(const char* s);
  char*(HOST_API* itoa)(int value, char* string, int radix);
  char*(HOST_API* itoa64)(int64_t value, char* string, int radix);
  int(HOST_CDECL* sprintf)(char* Buffer, const char* Format, ...);
  int(HOST_CDECL* sscanf)(const char* Buffer, const char* Format, ...);
  void(HOST_API* qsort)(void* base, size_t nelem, size_t width, HostCompareFn fcmp);
  void*(HOST_API* bsearch)(const void* key, const void* base, size_t nelem, size_t width,
                           HostCompareFn fcmp);
  void(HOST_API* qsortex)(void* base, size_t nelem, size_t width, HostCompareExFn fcmp,
                          void* userParam);
  int(HOST_CDECL* snprintf)(char* Buffer, size_t Sizebuf, const char* Format, ...);
  uint32_t Reserved[8];
  int(HOST_API* LIsLower)(unsigned Ch);
  int(HOST_API* LIsUpper)(unsigned Ch);
  int(HOST_API* LIsAlpha)(unsigned Ch);
  int(HOST_API* LIsAlphanum)(unsigned Ch);
  unsigned(HOST_API* LUpper)(unsigned LowerChar);
  unsigned(HOST_API* LLower)(unsigned UpperChar);
  void(HOST_API* LUpperBuf)(char* Buf, int Length);
  void(HOST_API* LLowerBuf)(char* Buf, int Length);
  void(HOST_API* LStrupr)(char* s);
  void(HOST_API* LStrlwr)(char* s);
  int(HOST_API* LStricmp)(const char* s1, const char* s2);
  int(HOST_API* LStrnicmp)(const char* s1, const char* s2, int n);
  void(HOST_API* Unquote)(char* Str);
  uint32_t(HOST_API* ExpandEnvironmentStr)(const char* src, char* dst, size_t size);
  char*(HOST_API* LTrim)(char* Str);
  char*(HOST_API* RTrim)(char* Str);
  char*(HOST_API* Trim)(char* Str);
  char*(HOST_API* TruncStr)(char* Str, int MaxLength);
  char*(HOST_API* TruncPathStr)(char* Str, int MaxLength);
  char*(HOST_API* QuoteSpaceOnly)(char* Str);
  char*(HOST_API* PointToName)(const char* Path);
  void(HOST_API* GetPathRoot)(const char* Path, char* Root);
  int(HOST_API* AddEndSlash)(char* Path);
  int(HOST_API* CopyToClipboard)(const char* Data);
  char*(HOST_API* PasteFromClipboard)();
  int(HOST_API* FarKeyToName)(int Key, char* KeyText, int Size);
  int(HOST_API* FarNameToKey)(const char* Name);
  int(HOST_API* FarInputRecordToKey)(const void* Record);
  char*(HOST_API* XLat)(char* Line, int StartPos, int EndPos, const CharTableSet* TableSet,
                        uint32_t Flags);
  int(HOST_API* GetFileOwner)(const char* Computer, const char* Name, char* Owner);
  int(HOST_API* GetNumberOfLinks)(const char* Name);
  void(HOST_API* FarRecursiveSearch)(const char* InitDir, const char* Mask,
                                     HostRecursiveSearchFn Func, uint32_t Flags,
                                     void* Param);
  char*(HOST_API* MkTemp)(char* Dest, const char* Prefix);
  void(HOST_API* DeleteBuffer)(char* Buffer);
  int(HOST_API* ProcessName)(const char* param1, char* param2, uint32_t flags);
  int(HOST_API* MkLink)(const char* Src, const char* Dest, uint32_t Flags);
  int(HOST_API* ConvertNameToReal)(const char* Src, char* Dest, int DestSize);
  int(HOST_API* GetReparsePointInfo)(const char* Src, char* Dest, int DestSize);
};

struct PluginStartupInfo {
  int StructSize;
  char ModuleName[260];
  intptr_t ModuleNumber;
  const char* RootKey;
  HostMenuFn Menu;
  HostDialogFn Dialog;
  HostMessageFn Message;
  HostGetMsgFn GetMsg;
  HostControlFn Control;
  HostSaveScreenFn SaveScreen;
  HostRestoreScreenFn RestoreScreen;
  HostGetDirListFn GetDirList;
  HostGetPluginDirListFn GetPluginDirList;
  HostFreeDirListFn FreeDirList;
  HostViewerFn Viewer;
  HostEditorFn Editor;
  HostCmpNameFn CmpName;
  HostCharTableFn CharTable;
  HostTextFn Text;
  HostEditorControlFn EditorControl;
  FarStandardFunctions* FSF;
  HostShowHelpFn ShowHelp;
  HostAdvControlFn AdvControl;
  HostInputBoxFn InputBox;
  HostDialogExFn DialogEx;
  HostSendDlgMessageFn SendDlgMessage;
  HostDefDlgProcFn DefDlgProc;
  uint32_t Reserved;
  HostViewerControlFn ViewerControl;
};

// The five entry points the host looks up by their plain names.
typedef int(HOST_API* GetMinFarVersionFn)();
typedef void(HOST_API* SetStartupInfoFn)(const PluginStartupInfo* Info);
typedef void(HOST_API* GetPluginInfoFn)(PluginInfo* Info);
typedef HANDLE(HOST_API* OpenPluginFn)(int OpenFrom, intptr_t Item);
typedef int(HOST_API* ConfigureFn)(int ItemNumber);

// The terminal program's batch commands (`tabulor export ...`): the one
// entry of the Linux module beside the five, looked up by the name
// "RunBatch" after SetStartupInfo. The host hands over the words after the
// program's name, converted to the OEM code page, and a writer that puts OEM
// text on standard output (stream 1) or standard error (2) in the
// terminal's encoding. The answer is the program's exit status.
struct BatchCall {
  int argc;
  const char* const* argv;
  void (*write)(void* context, int stream, const char* oemText);
  void* context;
  int errorIsTerminal;  // nonzero: standard error is a terminal (a progress line may be drawn)
};
typedef int(HOST_API* RunBatchFn)(const BatchCall* call);

#if defined(_WIN32)
#pragma pack(pop)
#endif

// ------------------------------------------------------------- constants --

// MAKEFARVERSION(1, 70, 1634)
inline constexpr int kMinHostVersion = 0x06620146;

// Dialog item types.
enum : int {
  DI_TEXT = 0, DI_VTEXT = 1, DI_SINGLEBOX = 2, DI_DOUBLEBOX = 3, DI_EDIT = 4,
  DI_PSWEDIT = 5, DI_FIXEDIT = 6, DI_BUTTON = 7, DI_CHECKBOX = 8, DI_RADIOBUTTON = 9,
  DI_COMBOBOX = 10, DI_LISTBOX = 11, DI_USERCONTROL = 255,
};

// Dialog item flags (several names share a bit; the item type decides).
enum : uint32_t {
  DIF_COLORMASK = 0x000000FF,
  DIF_SETCOLOR = 0x00000100,
  DIF_BOXCOLOR = 0x00000200,
  DIF_GROUP = 0x00000400,
  DIF_LEFTTEXT = 0x00000800,
  DIF_MOVESELECT = 0x00001000,
  DIF_SHOWAMPERSAND = 0x00002000,
  DIF_CENTERGROUP = 0x00004000,
  DIF_NOBRACKETS = 0x00008000,
  DIF_MANUALADDHISTORY = 0x00008000,
  DIF_SEPARATOR = 0x00010000,
  DIF_VAREDIT = 0x00010000,
  DIF_SEPARATOR2 = 0x00020000,
  DIF_EDITOR = 0x00020000,
  DIF_LISTNOAMPERSAND = 0x00020000,
  DIF_LISTNOBOX = 0x00040000,
  DIF_HISTORY = 0x00040000,
  DIF_BTNNOCLOSE = 0x00040000,
  DIF_CENTERTEXT = 0x00040000,
  DIF_EDITEXPAND = 0x00080000,
  DIF_DROPDOWNLIST = 0x00100000,
  DIF_USELASTHISTORY = 0x00200000,
  DIF_MASKEDIT = 0x00400000,
  DIF_SELECTONENTRY = 0x00800000,
  DIF_3STATE = 0x00800000,
  DIF_LISTWRAPMODE = 0x01000000,
  DIF_LISTAUTOHIGHLIGHT = 0x02000000,
  DIF_HIDDEN = 0x10000000,
  DIF_READONLY = 0x20000000,
  DIF_NOFOCUS = 0x40000000,
  DIF_DISABLE = 0x80000000,
};

// Dialog messages and notifications.
enum : int {
  DM_FIRST = 0, DM_CLOSE = 1, DM_ENABLE = 2, DM_ENABLEREDRAW = 3, DM_GETDLGDATA = 4,
  DM_GETDLGITEM = 5, DM_GETDLGRECT = 6, DM_GETTEXT = 7, DM_GETTEXTLENGTH = 8, DM_KEY = 9,
  DM_MOVEDIALOG = 10, DM_SETDLGDATA = 11, DM_SETDLGITEM = 12, DM_SETFOCUS = 13,
  DM_REDRAW = 14, DM_SETTEXT = 15, DM_SETMAXTEXTLENGTH = 16, DM_SHOWDIALOG = 17,
  DM_GETFOCUS = 18, DM_GETCURSORPOS = 19, DM_SETCURSORPOS = 20, DM_GETTEXTPTR = 21,
  DM_SETTEXTPTR = 22, DM_SHOWITEM = 23, DM_ADDHISTORY = 24, DM_GETCHECK = 25,
  DM_SETCHECK = 26, DM_SET3STATE = 27, DM_LISTSORT = 28, DM_LISTGETITEM = 29,
  DM_LISTGETCURPOS = 30, DM_LISTSETCURPOS = 31, DM_LISTDELETE = 32, DM_LISTADD = 33,
  DM_LISTADDSTR = 34, DM_LISTUPDATE = 35, DM_LISTINSERT = 36, DM_LISTFINDSTRING = 37,
  DM_LISTINFO = 38, DM_LISTGETDATA = 39, DM_LISTSETDATA = 40, DM_LISTSETTITLES = 41,
  DM_LISTGETTITLES = 42, DM_RESIZEDIALOG = 43, DM_SETITEMPOSITION = 44,
  DM_GETDROPDOWNOPENED = 45, DM_SETDROPDOWNOPENED = 46, DM_SETHISTORY = 47,
  DM_GETITEMPOSITION = 48, DM_SETMOUSEEVENTNOTIFY = 49, DM_EDITUNCHANGEDFLAG = 50,
  DM_GETITEMDATA = 51, DM_SETITEMDATA = 52, DM_LISTSET = 53,

  DN_FIRST = 0x1000, DN_BTNCLICK = 0x1001, DN_CTLCOLORDIALOG = 0x1002,
  DN_CTLCOLORDLGITEM = 0x1003, DN_CTLCOLORDLGLIST = 0x1004, DN_DRAWDIALOG = 0x1005,
  DN_DRAWDLGITEM = 0x1006, DN_EDITCHANGE = 0x1007, DN_ENTERIDLE = 0x1008,
  DN_GOTFOCUS = 0x1009, DN_HELP = 0x100A, DN_HOTKEY = 0x100B, DN_INITDIALOG = 0x100C,
  DN_KILLFOCUS = 0x100D, DN_LISTCHANGE = 0x100E, DN_MOUSECLICK = 0x100F,
  DN_DRAGGED = 0x1010, DN_RESIZECONSOLE = 0x1011, DN_MOUSEEVENT = 0x1012,

  DN_CLOSE = DM_CLOSE, DN_KEY = DM_KEY,
  DM_USER = 0x4000,
};

// Check states.
enum : int { BSTATE_UNCHECKED = 0, BSTATE_CHECKED = 1, BSTATE_3STATE = 2, BSTATE_TOGGLE = 3 };

// Message flags.
enum : uint32_t {
  FMSG_WARNING = 0x1, FMSG_ERRORTYPE = 0x2, FMSG_KEEPBACKGROUND = 0x4, FMSG_DOWN = 0x8,
  FMSG_LEFTALIGN = 0x10, FMSG_ALLINONE = 0x20,
  FMSG_MB_OK = 0x10000, FMSG_MB_OKCANCEL = 0x20000, FMSG_MB_ABORTRETRYIGNORE = 0x30000,
  FMSG_MB_YESNO = 0x40000, FMSG_MB_YESNOCANCEL = 0x50000, FMSG_MB_RETRYCANCEL = 0x60000,
  FMSG_MB_MASK = 0x000F0000,
};

// Menu flags.
enum : uint32_t {
  FMENU_SHOWAMPERSAND = 0x1, FMENU_WRAPMODE = 0x2, FMENU_AUTOHIGHLIGHT = 0x4,
  FMENU_REVERSEAUTOHIGHLIGHT = 0x8, FMENU_USEEXT = 0x20,
};

// List item flags.
enum : uint32_t {
  LIF_SELECTED = 0x10000, LIF_CHECKED = 0x20000, LIF_SEPARATOR = 0x40000,
  LIF_DISABLE = 0x80000,
};

// Input box flags.
enum : uint32_t {
  FIB_ENABLEEMPTY = 0x1, FIB_PASSWORD = 0x2, FIB_EXPANDENV = 0x4,
  FIB_NOUSELASTHISTORY = 0x8, FIB_BUTTONS = 0x10, FIB_NOAMPERSAND = 0x20,
};

// DialogEx flags.
enum : uint32_t {
  FDLG_WARNING = 0x1, FDLG_SMALLDIALOG = 0x2, FDLG_NODRAWSHADOW = 0x4, FDLG_NODRAWPANEL = 0x8,
};

// Editor flags and results.
enum : uint32_t {
  EF_NONMODAL = 0x1, EF_CREATENEW = 0x2, EF_ENABLE_F6 = 0x4, EF_DISABLEHISTORY = 0x8,
  EF_DELETEONCLOSE = 0x10, EF_IMMEDIATERETURN = 0x100, EF_DELETEONLYFILEONCLOSE = 0x200,
};
enum : int { EEC_OPEN_ERROR = 0, EEC_MODIFIED = 1, EEC_NOT_MODIFIED = 2, EEC_LOADING_INTERRUPTED = 3 };
// Viewer flags.
enum : uint32_t {
  VF_NONMODAL = 0x1, VF_DELETEONCLOSE = 0x2, VF_ENABLE_F6 = 0x4, VF_DISABLEHISTORY = 0x8,
  VF_IMMEDIATERETURN = 0x100, VF_DELETEONLYFILEONCLOSE = 0x200,
};

// OpenPlugin's OpenFrom.
enum : int {
  OPEN_DISKMENU = 0, OPEN_PLUGINSMENU = 1, OPEN_FINDLIST = 2, OPEN_SHORTCUT = 3,
  OPEN_COMMANDLINE = 4, OPEN_EDITOR = 5, OPEN_VIEWER = 6,
};

// PluginInfo flags.
enum : uint32_t {
  PF_PRELOAD = 0x1, PF_DISABLEPANELS = 0x2, PF_EDITOR = 0x4, PF_VIEWER = 0x8,
  PF_FULLCMDLINE = 0x10,
};

// Control commands.
enum : int { FCTL_CLOSEPLUGIN = 0, FCTL_GETPANELINFO = 1, FCTL_GETANOTHERPANELINFO = 2 };

// Panel types.
enum : int { PTYPE_FILEPANEL = 0, PTYPE_TREEPANEL = 1, PTYPE_QVIEWPANEL = 2, PTYPE_INFOPANEL = 3 };

// ShowHelp flags.
enum : uint32_t {
  FHELP_SELFHELP = 0, FHELP_FARHELP = 1, FHELP_CUSTOMFILE = 2, FHELP_CUSTOMPATH = 4,
  FHELP_USECONTENTS = 0x40000000, FHELP_NOSHOWERROR = 0x80000000,
};

// CharTable's detect command.
inline constexpr int FCT_DETECT = 0x40000000;

// File attributes of FAR_FIND_DATA.
inline constexpr uint32_t kFileAttributeHidden = 0x02;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeArchive = 0x20;

// Key codes of the 1.7x host as they arrive in DN_KEY: printable characters
// are their OEM code, extended keys 0x100 + the VK code, modifiers OR-ed on.
enum : int {
  KEY_CTRL = 0x01000000, KEY_ALT = 0x02000000, KEY_SHIFT = 0x04000000,
  KEY_RCTRL = 0x10000000, KEY_RALT = 0x20000000, KEY_CTRLMASK = static_cast<int>(0xFF000000),

  KEY_BS = 0x08, KEY_TAB = 0x09, KEY_ENTER = 0x0D, KEY_ESC = 0x1B, KEY_SPACE = 0x20,
  KEY_BREAK = 0x103,
  KEY_PGUP = 0x121, KEY_PGDN = 0x122, KEY_END = 0x123, KEY_HOME = 0x124,
  KEY_LEFT = 0x125, KEY_UP = 0x126, KEY_RIGHT = 0x127, KEY_DOWN = 0x128,
  KEY_INS = 0x12D, KEY_DEL = 0x12E,
  KEY_NUMPAD0 = 0x160, KEY_NUMPAD5 = 0x165, KEY_NUMPAD9 = 0x169,
  KEY_MULTIPLY = 0x16A, KEY_ADD = 0x16B, KEY_SUBTRACT = 0x16D, KEY_DIVIDE = 0x16F,
  KEY_F1 = 0x170, KEY_F2 = 0x171, KEY_F3 = 0x172, KEY_F4 = 0x173, KEY_F5 = 0x174,
  KEY_F6 = 0x175, KEY_F7 = 0x176, KEY_F8 = 0x177, KEY_F9 = 0x178, KEY_F10 = 0x179,
  KEY_F11 = 0x17A, KEY_F12 = 0x17B,
  KEY_MSWHEEL_UP = 0x203, KEY_MSWHEEL_DOWN = 0x204,
  KEY_NONE = 0x1001, KEY_IDLE = 0x1002,
};

// ------------------------------------------------------- layout checks ----

#if defined(TABULOR_HOST_ABI_X86)
static_assert(sizeof(PluginStartupInfo) == 372);
static_assert(sizeof(FarStandardFunctions) == 228);
static_assert(sizeof(PluginInfo) == 44);
static_assert(sizeof(CharTableSet) == 1152);
static_assert(sizeof(FarDialogItem) == 548);
static_assert(sizeof(FarMenuItem) == 140);
static_assert(sizeof(FarListItem) == 144);
static_assert(sizeof(FarList) == 8);
static_assert(sizeof(FAR_FIND_DATA) == 318);
static_assert(sizeof(PluginPanelItem) == 366);
static_assert(sizeof(PanelInfo) == 496);
static_assert(sizeof(HostMouseEvent) == 16);
static_assert(sizeof(HostCell) == 4);

static_assert(offsetof(PluginStartupInfo, ModuleName) == 4);
static_assert(offsetof(PluginStartupInfo, ModuleNumber) == 264);
static_assert(offsetof(PluginStartupInfo, RootKey) == 268);
static_assert(offsetof(PluginStartupInfo, Menu) == 272);
static_assert(offsetof(PluginStartupInfo, Dialog) == 276);
static_assert(offsetof(PluginStartupInfo, Message) == 280);
static_assert(offsetof(PluginStartupInfo, GetMsg) == 284);
static_assert(offsetof(PluginStartupInfo, Control) == 288);
static_assert(offsetof(PluginStartupInfo, SaveScreen) == 292);
static_assert(offsetof(PluginStartupInfo, RestoreScreen) == 296);
static_assert(offsetof(PluginStartupInfo, GetDirList) == 300);
static_assert(offsetof(PluginStartupInfo, GetPluginDirList) == 304);
static_assert(offsetof(PluginStartupInfo, FreeDirList) == 308);
static_assert(offsetof(PluginStartupInfo, Viewer) == 312);
static_assert(offsetof(PluginStartupInfo, Editor) == 316);
static_assert(offsetof(PluginStartupInfo, CmpName) == 320);
static_assert(offsetof(PluginStartupInfo, CharTable) == 324);
static_assert(offsetof(PluginStartupInfo, Text) == 328);
static_assert(offsetof(PluginStartupInfo, EditorControl) == 332);
static_assert(offsetof(PluginStartupInfo, FSF) == 336);
static_assert(offsetof(PluginStartupInfo, ShowHelp) == 340);
static_assert(offsetof(PluginStartupInfo, AdvControl) == 344);
static_assert(offsetof(PluginStartupInfo, InputBox) == 348);
static_assert(offsetof(PluginStartupInfo, DialogEx) == 352);
static_assert(offsetof(PluginStartupInfo, SendDlgMessage) == 356);
static_assert(offsetof(PluginStartupInfo, DefDlgProc) == 360);
static_assert(offsetof(PluginStartupInfo, Reserved) == 364);
static_assert(offsetof(PluginStartupInfo, ViewerControl) == 368);

static_assert(offsetof(FarStandardFunctions, sprintf) == 20);
static_assert(offsetof(FarStandardFunctions, sscanf) == 24);
static_assert(offsetof(FarStandardFunctions, snprintf) == 40);
static_assert(offsetof(FarStandardFunctions, LIsLower) == 76);
static_assert(offsetof(FarStandardFunctions, qsort) == 28);
static_assert(offsetof(FarStandardFunctions, LUpperBuf) == 100);
static_assert(offsetof(FarStandardFunctions, LStrupr) == 108);
static_assert(offsetof(FarStandardFunctions, Unquote) == 124);
static_assert(offsetof(FarStandardFunctions, RTrim) == 136);
static_assert(offsetof(FarStandardFunctions, Trim) == 140);
static_assert(offsetof(FarStandardFunctions, CopyToClipboard) == 168);
static_assert(offsetof(FarStandardFunctions, MkTemp) == 204);
static_assert(offsetof(FarStandardFunctions, GetReparsePointInfo) == 224);

static_assert(offsetof(PluginInfo, PluginMenuStrings) == 20);
static_assert(offsetof(PluginInfo, PluginConfigStrings) == 28);
static_assert(offsetof(PluginInfo, CommandPrefix) == 36);

static_assert(offsetof(FarDialogItem, X1) == 4);
static_assert(offsetof(FarDialogItem, Y1) == 8);
static_assert(offsetof(FarDialogItem, X2) == 12);
static_assert(offsetof(FarDialogItem, Y2) == 16);
static_assert(offsetof(FarDialogItem, Focus) == 20);
static_assert(offsetof(FarDialogItem, Selected) == 24);
static_assert(offsetof(FarDialogItem, Flags) == 28);
static_assert(offsetof(FarDialogItem, DefaultButton) == 32);
static_assert(offsetof(FarDialogItem, Data) == 36);

static_assert(offsetof(FarMenuItem, Selected) == 128);
static_assert(offsetof(FarMenuItem, Checked) == 132);
static_assert(offsetof(FarMenuItem, Separator) == 136);
static_assert(sizeof(FarListPos) == 8);
static_assert(offsetof(FarList, Items) == 4);
static_assert(offsetof(FarListItem, Text) == 4);

static_assert(offsetof(PluginPanelItem, PackSizeHigh) == 318);
static_assert(offsetof(PluginPanelItem, Flags) == 326);
static_assert(offsetof(FAR_FIND_DATA, nFileSizeHigh) == 28);
static_assert(offsetof(FAR_FIND_DATA, nFileSizeLow) == 32);
static_assert(offsetof(FAR_FIND_DATA, cFileName) == 44);
static_assert(offsetof(FAR_FIND_DATA, cAlternateFileName) == 304);
static_assert(offsetof(PanelInfo, Plugin) == 4);
static_assert(offsetof(PanelInfo, PanelItems) == 24);
static_assert(offsetof(PanelInfo, ItemsNumber) == 28);
static_assert(offsetof(PanelInfo, CurrentItem) == 40);
static_assert(offsetof(PanelInfo, CurDir) == 220);

static_assert(offsetof(CharTableSet, EncodeTable) == 256);
static_assert(offsetof(CharTableSet, TableName) == 1024);
static_assert(offsetof(HostMouseEvent, dwButtonState) == 4);
static_assert(offsetof(HostMouseEvent, dwEventFlags) == 12);
#endif
