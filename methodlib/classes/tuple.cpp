// The Tuple class's own methods: the text of one tuple and the printers of a tuple and of
// collections of tuples. The collection-kind methods are the template's.
#include <kytmethod/tuples.h>

#include <string_view>

#include "entry.h"

namespace kyt {

namespace {

const char *kindWord(Kind k) {
  switch (k) {
    case Kind::IS: return "Set";
    case Kind::IA: return "Array";
    case Kind::IL: return "List";
    default: return "Bag";
  }
}

}  // namespace

int handleTUPLE(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                ValueCell *result) {
  const std::string_view method = self.method;
  ValueCell *receiver = argv[0];
  const bool one = self.kind == Kind::I;
  if (method == "PRINT" || method == "PRINTTOFILE") {
    const ValueCell *file = method == "PRINTTOFILE" ? argv[1] : nullptr;
    return one ? vql_RovINfPrintTuple(ctx, receiver, file, 1)
               : vql_RovINfTupleSetPrint(ctx, receiver, file, kindWord(self.kind));
  }
  if (method == "CONVERTTOSTRING" && one) {
    if (isNil(receiver)) return setNil(result), 0;
    return vql_RovINfPrintToStringTuple(ctx, receiver, area, result, nullptr, 0);
  }
  return handlePENDING(self, ctx, argv, area, result);
}

}  // namespace kyt
