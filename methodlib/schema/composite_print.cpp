// The text of one Composite instance, to standard output (I PRINT), to a File (I PRINTTOFILE)
// and as a String (I CONVERTTOSTRING), through the print engines; targetClass FALSE shows it
// through the view of the call's target class.
#define KYT_SITE_OFFSET 1000  // shares its file number with the Composite sort
#include <kytmethod/print.h>
#include <server/kyt.h>

#include <string_view>

#include "entry.h"

namespace kyt {

namespace {

constexpr int kFile = file::CompositeSort;

int toString(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[1], "targetClass")) return st;
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  ValueCell view{};
  const bool viewed = !boolArg(argv[1]);
  if (viewed)
    if (int st = vql_OtlGetTargetClass(ctx, &view)) return report(ctx, KYT_HERE(kFile), st, self.reportName);
  const int st = vql_RovINfPrintToStringInstance(ctx, argv[0], viewed ? &view : nullptr, "", area, result, nullptr, 0, 1);
  return st == -1 ? 0 : st;
}

int printOut(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[1], "targetClass")) return st;
  return vql_RovINfPrintValue(ctx, argv[0], nullptr, 0, boolArg(argv[1]), 1);
}

int printToFile(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  if (int st = requireArg(ctx, KYT_HERE(kFile), self.reportName, argv[2], "targetClass")) return st;
  return vql_RovINfPrintValue(ctx, argv[0], argv[1], 0, boolArg(argv[2]), 1);
}

}  // namespace

int handleCOMPOSITEPRINT(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
                         ValueCell *result) {
  if (self.method == std::string_view("CONVERTTOSTRING")) return toString(self, ctx, argv, area, result);
  if (self.method == std::string_view("PRINT")) return printOut(self, ctx, argv, area, result);
  return printToFile(self, ctx, argv, area, result);
}

}  // namespace kyt
