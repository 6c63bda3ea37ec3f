// The routers of the chronological classes: a table that gives each code its inserts and the
// location its report carries, and a default row for the codes the table does not list.
#pragma once

#include "frame.h"

namespace kyt::chrono {

// What a code's report carries, read from the router's two extra arguments.
enum class Inserts {
  None,
  Text,        // string extra1
  TextNumber,  // string extra1, then the int at extra2
  TwoTexts,    // strings extra1 and extra2
  Number       // the int at extra1
};

struct Route {
  int32_t code;
  Inserts inserts;
  int32_t location;
};

// Reports code once under name, by its row in routes or else by fallback.
template <size_t N>
void route(MethodContext *ctx, const Route (&routes)[N], const Route &fallback, const char *name,
           int code, const void *extra1, const void *extra2) {
  const Route *row = &fallback;
  for (const Route &r : routes)
    if (r.code == code) row = &r;
  auto text = [](const void *p) { return Str{p ? static_cast<const char *>(p) : ""}; };
  auto number = [](const void *p) { return Num{p ? *static_cast<const int *>(p) : 0}; };
  switch (row->inserts) {
    case Inserts::None: report(ctx, row->location, code, name); break;
    case Inserts::Text: report(ctx, row->location, code, name, text(extra1)); break;
    case Inserts::TextNumber: report(ctx, row->location, code, name, text(extra1), number(extra2)); break;
    case Inserts::TwoTexts: report(ctx, row->location, code, name, text(extra1), text(extra2)); break;
    case Inserts::Number: report(ctx, row->location, code, name, number(extra1)); break;
  }
}

}  // namespace kyt::chrono
