// The texts of the condition operators.
#include "shell/search_areas.h"

#include "shell/host_calls.h"
#include "shell/messages.h"

const char* OperatorText(unsigned op) {
  constexpr const char* kTexts[] = {"  =", " <>", "  >", " >=", "  <", " <="};
  if (op == kOpIsNull) return Msg(MOpIsNull);
  if (op == kOpIsNotNull) return Msg(MOpIsNotNull);
  return op < 6 ? kTexts[op] : "";
}
