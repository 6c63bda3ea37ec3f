// The stand-in server's own face: the state it keeps and the instrument that tests use.
//
// None of this is part of the server interface that the method library sees. The host and the
// tests use it to set the scene (session, clock, locale, debug options), to inject faults,
// and to read what happened (reports, calls, resources outstanding, misuse).
#pragma once

#include <kytmethod/records.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// ---- reports -------------------------------------------------------------------------------

struct Insert {
  int tag = 0;          // KYT_INSERT_STRING, KYT_INSERT_CLASS or KYT_INSERT_INT
  std::string text;     // string and class-name inserts
  int32_t number = 0;   // integer inserts
  bool operator==(const Insert &) const = default;
};

enum class ReportKind {
  Error,     // vql_RvbError with a code that is not a warning, or vql_RvbErrArea
  Warning,   // vql_RvbError with a warning code
  Security,  // vql_RvbSecError
  Held,      // vql_RvbHoldReason
};

struct Report {
  ReportKind kind = ReportKind::Error;
  int32_t location = 0;
  int32_t code = 0;
  std::string name;
  std::vector<Insert> inserts;
};

struct Reason {
  int32_t location = 0;
  int32_t reason = 0;
  std::string name;
  std::vector<Insert> inserts;
};

const std::vector<Report> &reports();
const std::vector<Reason> &reasons();
void clearReports();

// The runtime's message table: a short text for each code, and whether it is a warning.
std::string_view messageText(int32_t code);
bool isWarning(int32_t code);

// One line of a report: "E 1204993 required argument is NIL [VQL_MTD_X] @10170042 {"isUnique"}".
std::string describe(const Report &report);
// One line of a reason, the same way: "1205416 a class family ... [VQL_MTD_X] @10640071 {"fam"}".
std::string describe(const Reason &reason);

// ---- fault injection -------------------------------------------------------------------------

// The nth call from now (1 = the next) of the named stand-in function answers status.
void failCall(std::string_view function, int nth, int status);
// The nth call from now of the named function that gets past its fault check answers 0 with
// status in its status word instead of converting (vql_Cnv2op: *status 4 or 8).
void failStatusWord(std::string_view function, int nth, int status);
// Used by those functions: the status armed for this call, or 0.
int armedStatusWord(const char *function);
// The nth area allocation from now fails.
void failAllocation(int nth);
void clearFaults();

// Every stand-in function starts here: journals the call, answers an armed status or 0. The
// journal keeps the pointer: function is a name that lives as long as the program (a literal).
int enter(const char *function);

// Names of the stand-in functions called since the last clear, in order.
const std::vector<std::string> &calls();
void clearCalls();

// ---- resources ---------------------------------------------------------------------------------

// ClassInfo, SelectorInfo, InheritInfo (selector lists), OidList (class lists), ValueInfo (a
// tuple's or a scan's value information), ProcObject (procedure objects) are the object table's
// handed-out objects; Temporary counts the temporary collections it handed out that still exist;
// Memory the blocks of the data manager (a journal reply) until MEfree gives them back; Subpool
// a retrieval subpool while it is open; PrivInfo a privilege list until it is given back.
enum class Resource { Scan, ClassInfo, SelectorInfo, ValueInfo, Iterator, InheritInfo, OidList, ProcObject, Temporary, Memory,
                      Subpool, PrivInfo };

struct Counts {
  std::map<int, int> areaBlocks;  // blocks outstanding per pool
  std::map<Resource, int> held;   // resources of the object table outstanding
  bool operator==(const Counts &) const = default;
};

Counts counts();
void take(Resource r);     // used by the stand-in's own functions
void release(Resource r);
int64_t allocations();     // area allocations attempted since start

// Blocks outstanding now, and the freeing of a block that the instrument gave out.
std::vector<void *> outstandingBlocks();
void reclaim(void *block);  // frees a leaked block after it has been reported

// Calls that broke the rules of a server interface (a bad free, a bad insert tag ...).
const std::vector<std::string> &misuse();
void noteMisuse(std::string what);
void clearMisuse();

// ---- the scene --------------------------------------------------------------------------------

// The context that the host passes to every call of the library.
MethodContext *context();
LocaleRecord &locale();
void setZone(int hours, int minutes);
void setFormats(std::string date, std::string time);
void setAmPm(std::string am, std::string pm);
void setClock(int32_t seconds, int32_t microseconds);
void clock(int32_t &seconds, int32_t &microseconds);
void setDebugOption(std::string path, bool on);  // "boo/printset/isempty"
bool debugOption(const std::vector<std::string> &words);

// ---- the world --------------------------------------------------------------------------------

// Everything the server holds between calls, apart from the area blocks. A snapshot is a copy
// that restore() puts back whole, so that the host can run one call several times.
struct World;
struct Snapshot {
  std::shared_ptr<const World> world;
};
Snapshot snapshot();
void restore(const Snapshot &snapshot);

// Back to a new server: empty world, default session and locale, no faults, no reports.
// Blocks still outstanding are freed and the counts start again.
void reset();
// A function that reset() calls after it has made the new world, for a library of the stand-in
// whose state the library reads outside the world (the data manager's trace table).
void atReset(void (*fn)());

// What the world holds behind an object cell (a collection's elements and kind, a class
// object's class), as text that changes whenever the object changes; empty for a cell with
// nothing behind it.
std::string objectDigest(const ValueCell &cell);

}  // namespace standin
