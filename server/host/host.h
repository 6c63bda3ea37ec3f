// The host: loads libkytmethod.so as the server does, builds values, and calls methods through
// the checked call, which asserts the rules every call must keep.
#pragma once

#include <kytmethod/records.h>
#include <server/standin.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kythost {

// One row of the library's catalogue, as the host reads it from the same table.
struct CatalogueRow {
  int id = 0;               // 0 for a named-only entry point
  std::string classWord;
  std::string kind;         // "" for an identifier without a name
  std::string method;
  std::string selfName;     // "" for an identifier without a name
  std::string reportName;
  std::string handler;      // PENDING, NOOP, UNSUPPORTED, or the name of a built handler
  std::string symbol() const;  // the exported name: vqlNNNN or the self-name
};
const std::vector<CatalogueRow> &catalogue();
const CatalogueRow *findRow(std::string_view nameOrId);  // "0469", "vql0469" or a self-name

class Library {
 public:
  explicit Library(const std::string &path = defaultPath());
  ~Library();
  Library(const Library &) = delete;
  Library &operator=(const Library &) = delete;

  // $KYT_METHOD_LIBRARY, else libkytmethod.so in the lib folder beside the running program's
  // bin folder.
  static std::string defaultPath();

  int32_t oversion() const { return *oversion_; }
  int32_t mnum() const { return *mnum_; }
  const MethodEntry *advc() const { return advc_; }
  const void *oversionAddress() const { return oversion_; }
  const void *mnumAddress() const { return mnum_; }
  void *symbol(const char *name) const;
  void *handle() const { return handle_; }
  MethodEntry entry(std::string_view nameOrId) const;  // null when unknown

 private:
  void *handle_ = nullptr;
  const int32_t *oversion_ = nullptr;
  const int32_t *mnum_ = nullptr;
  const MethodEntry *advc_ = nullptr;
};

// Values built by the host; their bodies live as long as the Values object.
class Values {
 public:
  ValueCell nil() const;
  ValueCell empty() const;
  ValueCell boolean(bool b) const;
  ValueCell shortValue(int16_t v) const;
  ValueCell integer(int32_t v) const;
  ValueCell floatValue(float v) const;
  ValueCell real(double v);
  ValueCell string(std::string_view text);
  ValueCell bytes(std::string_view bytes);
  // "12.34" with precision and scale; the digits are packed as the library packs them.
  ValueCell decimal(std::string_view text, int precision, int scale);
  ValueCell date(int year, int month, int day);
  ValueCell time(int hour, int minute, int second, int microsecond, int zoneKind = KYT_ZONE_FIXED);
  ValueCell timestamp(int year, int month, int day, int hour, int minute, int second,
                      int microsecond, int zoneKind = KYT_ZONE_FIXED);
  ValueCell classObject(int classNumber) const;
  // The class object {family, 1, N} of any family, and an object {family, N, serial}.
  ValueCell classObject(uint16_t family, int classNumber) const;
  ValueCell object(uint16_t family, int classNumber, int32_t serial) const;
  // A tuple of a tuple class of the schema model, its fields in field order; its value
  // information is kept here. Throws std::invalid_argument for a class that is no tuple class, or
  // a field count other than the class's.
  ValueCell tuple(uint16_t family, int classNumber, const std::vector<ValueCell> &fields);
  // A Bag, Set, Array or List (a CollectionKind word) of copies of the elements, in the
  // stand-in's world; elementClass 1 makes a collection of class objects.
  ValueCell collection(int kind, int elementClass, std::vector<ValueCell> elements,
                       uint16_t family = KYT_SYSTEM_FAMILY);
  // The elements of a collection in their stored order, their bodies kept here; none for a cell
  // with no collection behind it.
  std::vector<ValueCell> elementsOf(const ValueCell &collection);
  // The element class of a collection, {family, 1, class number}; none for a cell with no
  // collection behind it.
  std::optional<ValueCell> elementClassOf(const ValueCell &collection) const;

 private:
  void *keep(const void *bytes, size_t size);
  std::deque<std::string> bodies_;
};

// A plain rendering of a value, for a class the library has no text conversion of.
std::string render(const ValueCell &cell);

// The cell the host puts in result before a call, to see whether the method wrote it.
ValueCell untouched();
bool isUntouched(const ValueCell &cell);

// A stand-in function told to answer status at its nth call within the call (standin::failCall).
struct InjectedFault {
  std::string function;
  int nth = 1;
  int status = 0;
};

struct CallOptions {
  ResultArea *area = nullptr;
  bool sweepAllocations = true;  // rerun with an allocation failure at each allocation
  std::vector<InjectedFault> faults;  // armed anew for every run of the call
};

// The server's argument vector: the receiver and the arguments given, NIL cells in the places
// after them through argv[60], then a null pointer.
inline constexpr size_t kArgvCells = 61;

struct CallResult {
  int status = 0;
  ValueCell result{};
  std::vector<standin::Report> reports;
  std::vector<standin::Reason> reasons;  // detail reasons recorded before its reports
  std::string output;                   // what the call wrote to standard output
  std::vector<std::string> violations;  // broken invariants; empty when the call kept them all
  int allocations = 0;                  // area allocations the call made
  uint32_t schemaChangeFlags = 0;       // the context's word after the call (cleared before it)
};

// The rules a method is known to depart from; one table for all of them (host.cpp).
struct Departures {
  bool unreportedStatus = false;  // passes a server status on without reporting it
  bool reportsAndSucceeds = false;  // reports one error and still answers 0
  bool leavesOpen = false;        // its job is to leave a scan or iterator open
  bool changesReceiver = false;   // changes its collection in place
  // Reports the message it maps an object-table status to, and returns that status: one error
  // report of a library message, the status an object-table status.
  bool returnsTableStatus = false;
  // May report one error and still answer 0 (a text it could not make, marked in the result).
  bool mayReportAndSucceed = false;
  // Reports two errors and fails with the second (both of its refusals hold).
  bool reportsTwice = false;
  // Prints values through the Locale and File default printers, which report 1204580 and let
  // the print go on: those reports are none of the call's own errors.
  bool defaultsReport = false;
  // May pass the refusal of a server check on as it came, unreported; any other failure is
  // reported once.
  bool mayPassOn = false;
};
Departures departuresOf(const CatalogueRow &row);

class Host {
 public:
  explicit Host(const std::string &path = Library::defaultPath());

  Library &library() { return library_; }
  Values &values() { return values_; }

  // The checked call, by catalogue name or identifier.
  CallResult call(std::string_view method, std::vector<ValueCell> args, CallOptions options = {});
  // The checked call of any function with the entry signature, under the given departures.
  CallResult call(MethodEntry fn, const char *label, std::vector<ValueCell> args,
                  const Departures &departures, CallOptions options = {});
  // The checked scope of a shared operation: body runs with the context and answers a status.
  CallResult scope(const std::function<int(MethodContext *)> &body, CallOptions options = {});

 private:
  using Run = std::function<int(ValueCell *result)>;
  CallResult checked(const Run &run, const std::vector<ValueCell> &args,
                     const Departures &departures, const CallOptions &options);

  Library library_;
  Values values_;
};

// A digest of what a value stands for, to tell whether a call changed its receiver.
std::string digest(const ValueCell &cell);

}  // namespace kythost
