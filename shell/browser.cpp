// The module-wide state of the plug-in and the new Browser of a run.
#include "shell/browser.h"

#include <new>

Browser* browser = nullptr;
PlatHeap runHeap = nullptr;
const char* codeLabel = " Win";
uint8_t compiledMasks[kMaskSlotCount][kMaskSize];
char dateEditTemplate[kMaskSize] = "99/99/9999";
char dateTimeEditTemplate[kMaskSize] = "99/99/9999-99:99:99";
char loadedMemoList[kMemoListSize] = "D:E";

Browser* NewBrowser() {
  void* block = RunAlloc(sizeof(Browser));
  return block ? new (block) Browser{} : nullptr;
}
