// The module-wide state of the plug-in and the run memory helpers.
#include "shell/browser.h"

#include <new>

Browser* gBrowser = nullptr;
PlatHeap gRunHeap = nullptr;
const char* codeLabel = " Win";
uint8_t compiledMasks[kMaskSlotCount][kMaskSize];
char dateEditTemplate[kMaskSize] = "99/99/9999";
char dateTimeEditTemplate[kMaskSize] = "99/99/9999-99:99:99";

void* RunAlloc(size_t size) { return gRunHeap ? PlatHeapAlloc(gRunHeap, size) : nullptr; }

void RunFree(void* block) {
  if (block && gRunHeap) PlatHeapFree(gRunHeap, block);
}

Browser* NewBrowser() {
  void* block = RunAlloc(sizeof(Browser));
  return block ? new (block) Browser{} : nullptr;
}
