/*
 * Runs entry points with a forced object-table failure and turns reports and cells into short text
 * that tests can compare. callFailing puts the entry, function and status into armed, then has the
 * host call armedEntry, which arms the failure and passes its arguments on to the real entry.
 * armed is shared by all calls, so they must not nest or overlap.
 */
#include "lists_support.h"

#include <cctype>
#include <regex>

namespace liststest {

namespace {
struct Armed {
  MethodEntry entry = nullptr;
  const char *function = nullptr;
  int status = 0;
} armed;

int armedEntry(MethodContext *ctx, ValueCell **argv, ResultArea *area, ValueCell *result) {
  standin::failCall(armed.function, 1, armed.status);
  return armed.entry(ctx, argv, area, result);
}
}  // namespace

kythost::CallResult callFailing(const std::string &method, const char *function, int status,
                                std::vector<ValueCell> args) {
  const kythost::CatalogueRow *row = kythost::findRow(method);
  armed = Armed{kyttest::host().library().entry(method), function, status};
  // The host is not called without both a catalogue row and an entry, since row is dereferenced
  // below and armedEntry calls the entry unchecked.
  if (!row || !armed.entry) {
    ADD_FAILURE() << "no such method: " << method;
    return {};
  }
  auto r = kyttest::host().call(armedEntry, row->reportName.c_str(), std::move(args), kythost::departuresOf(*row));
  kyttest::expectKept(r);
  return r;
}

std::string nameOf(const char *what) {
  std::string name = what;
  // The cast matters because isalnum is undefined for negative char values.
  for (char &ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

std::vector<std::string> reportsOf(const kythost::CallResult &r) {
  std::vector<std::string> out;
  static const std::regex location(" @[0-9]+");
  for (const std::string &line : kyttest::described(r)) out.push_back(std::regex_replace(line, location, ""));
  return out;
}

std::string show(kythost::Values &values, const ValueCell &cell) {
  if (kythost::isUntouched(cell)) return "<untouched>";
  // An empty digest marks a cell that is no collection, which is rendered as a plain value.
  if (standin::objectDigest(cell).empty()) return kythost::render(cell);
  const int64_t current = standin::listPosition(cell);
  std::string out = "[";
  const std::vector<ValueCell> elements = values.elementsOf(cell);
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i) out += ", ";
    // A position of -1 equals no index, so nothing is starred.
    if (static_cast<int64_t>(i) == current) out += "*";
    out += kythost::render(elements[i]);
  }
  return out + "]";
}

ValueCell Lists::list(std::vector<int> elements, int current, int kind) {
  std::vector<ValueCell> cells;
  for (int v : elements) cells.push_back(values().integer(v));
  ValueCell c = values().collection(kind, KYT_INTEGER, cells);
  standin::setListPosition(c, current);
  return c;
}

}  // namespace liststest
