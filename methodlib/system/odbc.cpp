// The ODBC rows of the catalogue: each method word runs one routine of odbc_*.cpp.
#include <string_view>

#include "odbc_internal.h"

namespace kyt {

namespace {
struct Route {
  std::string_view method;
  odbc::Routine run;
};
constexpr Route kRoutes[] = {
    {"ODBC_COUNT", odbc::count},
    {"ODBC_MAX", odbc::maximum},
    {"ODBC_MIN", odbc::minimum},
    {"ODBC_SUM", odbc::sum},
    {"ODBC_AVERAGE", odbc::average},
    {"ODBC_CONVERTTOBYTESEQUENCE", odbc::convertToBytes},
    {"ODBC_GETINFORMATIONS", odbc::getInformations},
};
}  // namespace

int handleODBC(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *area,
               ValueCell *result) {
  for (const Route &r : kRoutes)
    if (r.method == self.method) return r.run(self, ctx, argv, area, result);
  return handlePENDING(self, ctx, argv, area, result);
}

}  // namespace kyt
