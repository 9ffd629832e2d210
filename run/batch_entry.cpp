// RunBatch, the Linux module's entry for the terminal program's batch
// commands (host_api.h): a run heap and a Browser as a browse run has them,
// the options read, the command run, everything released. Nothing of the
// screen is drawn; the host says the boxes the shared code shows as lines.
#include <cstring>

#include "engine/engine_heap.h"
#include "run/batch_run.h"
#include "shell/browse_indexes.h"
#include "shell/host_calls.h"
#include "shell/messages.h"

#if defined(_WIN32)
#define TABULOR_BATCH_EXPORT  // the host program that calls it is Linux's; the DLL exports the five alone
#else
#define TABULOR_BATCH_EXPORT __attribute__((visibility("default")))
#endif

namespace {

constexpr size_t kBatchHeapStart = 0x20000;

struct BatchCommand {
  const char* name;
  int (*run)(Browser& b, const BatchOptions& o);
};
constexpr BatchCommand kCommands[] = {
    {"export", BatchExport}, {"import", BatchImport}, {"pack", BatchPack},
    {"info", BatchInfo},     {"check", BatchCheck},
};

int RunCommand(const BatchCall& call) {
  BatchOptions o;
  if (const int parsed = ParseBatchOptions(call.argc, call.argv, o)) return parsed;
  for (const BatchCommand& command : kCommands)
    if (std::strcmp(command.name, o.command) == 0) return command.run(*browser, o);
  BatchError(Msg(MBatchNoOption), o.command, "tabulor");
  return kBatchRefused;
}

}  // namespace

extern "C" TABULOR_BATCH_EXPORT int HOST_API RunBatch(const BatchCall* call) {
  if (call == nullptr || call->argc < 1 || call->write == nullptr) return kBatchRefused;
  BeginBatchCall(call);
  runHeap = PlatHeapCreate(kBatchHeapStart);
  if (!runHeap) return kBatchFailed;
  SetEngineHeap(runHeap);
  int status = kBatchFailed;
  if (Browser* b = NewBrowser()) {
    browser = b;
    status = RunCommand(*call);
    CloseBrowseIndexes(*b);
    CloseTable(b->table);
  }
  browser = nullptr;
  SetEngineHeap(nullptr);
  PlatHeapDestroy(runHeap);
  runHeap = nullptr;
  return status;
}
