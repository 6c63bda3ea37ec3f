#include "host.h"

#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>

namespace kythost {

// ---- catalogue -----------------------------------------------------------------------------------

std::string CatalogueRow::symbol() const {
  if (id == 0) return selfName;
  char buf[8];
  std::snprintf(buf, sizeof buf, "vql%04X", id);
  return buf;
}

namespace {
// The rows as plain data: one constant table, turned into CatalogueRows once.
struct RawRow {
  int id;
  const char *classWord, *kind, *method, *selfName, *reportName, *handler;
};
#define KYT_SELF(cls, kind, method) "VQL_MTD_" #cls "_" #kind "_" #method
#define KYT_METHOD(id, cls, kind, method, handler) \
  {0x##id, #cls, #kind, #method, KYT_SELF(cls, kind, method), KYT_SELF(cls, kind, method), #handler},
#define KYT_METHOD_AS(id, cls, kind, method, handler, reported) \
  {0x##id, #cls, #kind, #method, KYT_SELF(cls, kind, method), reported, #handler},
#define KYT_UNNAMED(id, cls, handler) {0x##id, #cls, "", "", "", "", #handler},
#define KYT_NAMED(cls, kind, method, handler) \
  {0, #cls, #kind, #method, KYT_SELF(cls, kind, method), KYT_SELF(cls, kind, method), #handler},
#define KYT_NAMED_AS(cls, kind, method, handler, reported) \
  {0, #cls, #kind, #method, KYT_SELF(cls, kind, method), reported, #handler},
constexpr RawRow kRows[] = {
#include "catalogue.def"
};
}  // namespace

const std::vector<CatalogueRow> &catalogue() {
  static const std::vector<CatalogueRow> rows = [] {
    std::vector<CatalogueRow> r;
    for (const RawRow &raw : kRows)
      r.push_back({raw.id, raw.classWord, raw.kind, raw.method, raw.selfName, raw.reportName, raw.handler});
    return r;
  }();
  return rows;
}

const CatalogueRow *findRow(std::string_view name) {
  if (name.size() == 7 && name.substr(0, 3) == "vql") name.remove_prefix(3);
  if (name.size() == 4 && name.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos) {
    int id = std::stoi(std::string(name), nullptr, 16);
    for (const auto &row : catalogue())
      if (row.id == id) return &row;
    return nullptr;
  }
  for (const auto &row : catalogue())
    if (!row.selfName.empty() && row.selfName == name) return &row;
  return nullptr;
}

// ---- library -------------------------------------------------------------------------------------

std::string Library::defaultPath() {
  if (const char *env = std::getenv("KYT_METHOD_LIBRARY")) return env;
  // The build and an installed prefix alike keep programs in bin/ and libraries in lib/.
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  dir = dir.substr(0, dir.find_last_of('/') + 1);
  return dir + "../lib/libkytmethod.so";
}

Library::Library(const std::string &path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(std::string("cannot load the method library: ") + dlerror());
  oversion_ = static_cast<const int32_t *>(symbol("oversion"));
  mnum_ = static_cast<const int32_t *>(symbol("mnum"));
  advc_ = static_cast<const MethodEntry *>(symbol("advc"));
  if (!oversion_ || !mnum_ || !advc_) throw std::runtime_error("the method library lacks its data exports");
}

Library::~Library() {
  if (handle_) dlclose(handle_);
}

void *Library::symbol(const char *name) const { return dlsym(handle_, name); }

MethodEntry Library::entry(std::string_view nameOrId) const {
  const CatalogueRow *row = findRow(nameOrId);
  if (!row) return nullptr;
  if (row->id) return advc_[row->id - 1];  // the server reaches numbered methods through advc
  return reinterpret_cast<MethodEntry>(symbol(row->selfName.c_str()));
}

// ---- values --------------------------------------------------------------------------------------

namespace {
ValueCell cell(uint16_t family, uint16_t cls) { return ValueCell{family, cls, 0, {}}; }
ValueCell system(uint16_t cls) { return cell(KYT_SYSTEM_FAMILY, cls); }
}  // namespace

void *Values::keep(const void *bytes, size_t size) {
  bodies_.emplace_back(static_cast<const char *>(bytes), size);
  bodies_.back().push_back('\0');
  return bodies_.back().data();
}

ValueCell Values::nil() const { return vql_NilOid; }
ValueCell Values::empty() const { return cell(0, KYT_EMPTY); }
ValueCell Values::boolean(bool b) const { return b ? vql_TrueOid : vql_FalseOid; }
ValueCell Values::shortValue(int16_t v) const {
  ValueCell c = system(KYT_SHORT);
  c.payload.i = v;
  return c;
}
ValueCell Values::integer(int32_t v) const {
  ValueCell c = system(KYT_INTEGER);
  c.payload.i = v;
  return c;
}
ValueCell Values::floatValue(float v) const {
  ValueCell c = system(KYT_FLOAT);
  c.payload.f = v;
  return c;
}
ValueCell Values::real(double v) {
  ValueCell c = system(KYT_REAL);
  c.payload.p = keep(&v, sizeof v);
  return c;
}
ValueCell Values::string(std::string_view text) {
  ValueCell c = system(KYT_STRING);
  c.payload.p = keep(text.data(), text.size());
  return c;
}
ValueCell Values::bytes(std::string_view bytes) {
  ByteSequenceValue v{static_cast<uint32_t>(bytes.size()),
                      static_cast<uint8_t *>(keep(bytes.data(), bytes.size()))};
  ValueCell c = system(KYT_BYTESEQUENCE);
  c.payload.p = keep(&v, sizeof v);
  return c;
}
ValueCell Values::decimal(std::string_view text, int precision, int scale) {
  // Packed as the library packs them: high nibble first, an even precision starts with a zero
  // nibble, the sign last (the model keeps a Decimal the same way: type, then digits).
  const std::string body = standin::Value::decimal(text, precision, scale).body;
  DecimalValue v{};
  std::memcpy(&v.type, body.data(), sizeof v.type);
  v.digits = static_cast<uint8_t *>(keep(body.data() + sizeof v.type, body.size() - sizeof v.type));
  ValueCell c = system(KYT_DECIMAL);
  c.payload.p = keep(&v, sizeof v);
  return c;
}
ValueCell Values::date(int year, int month, int day) {
  DateValue d{'G', 1, static_cast<int16_t>(year), static_cast<uint8_t>(month),
              static_cast<uint8_t>(day), 0};
  ValueCell c = system(KYT_DATE);
  c.payload.p = keep(&d, sizeof d);
  return c;
}
namespace {
TimeRecord timeRecord(int hour, int minute, int second, int microsecond, int zoneKind) {
  TimeRecord t{};
  t.hour = static_cast<int16_t>(hour);
  t.minute = static_cast<int8_t>(minute);
  t.second = static_cast<uint8_t>(second);
  t.microsecond = static_cast<uint32_t>(microsecond);
  t.zoneKind = static_cast<uint8_t>(zoneKind);
  t.zoneHours = static_cast<int16_t>(standin::locale().zoneHours);
  t.zoneMinutes = static_cast<int8_t>(standin::locale().zoneMinutes);
  return t;
}
}  // namespace
ValueCell Values::time(int hour, int minute, int second, int microsecond, int zoneKind) {
  TimeValue v{6, timeRecord(hour, minute, second, microsecond, zoneKind)};
  ValueCell c = system(KYT_TIME);
  c.payload.p = keep(&v, sizeof v);
  return c;
}
ValueCell Values::timestamp(int year, int month, int day, int hour, int minute, int second,
                            int microsecond, int zoneKind) {
  TimeStampValue v{6,
                   DateValue{'G', 1, static_cast<int16_t>(year), static_cast<uint8_t>(month),
                             static_cast<uint8_t>(day), 0},
                   timeRecord(hour, minute, second, microsecond, zoneKind)};
  ValueCell c = system(KYT_TIMESTAMP);
  c.payload.p = keep(&v, sizeof v);
  return c;
}
ValueCell Values::classObject(int classNumber) const {
  ValueCell c = system(KYT_CLASS_OBJECT);
  c.payload.i = classNumber;
  return c;
}

// ---- rendering and digests ----------------------------------------------------------------------

namespace {
std::string hex(const void *p, size_t n) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<const uint8_t *>(p)[i]);
    out += buf;
  }
  return out;
}
}  // namespace

std::string render(const ValueCell &c) {
  char buf[96];
  switch (c.classNumber) {
    case KYT_NIL: return "NIL";
    case KYT_EMPTY: return "EMPTY";
    case KYT_BOOLEAN: return c.payload.b ? "TRUE" : "FALSE";
    case KYT_SHORT: return std::to_string(c.payload.s);
    case KYT_INTEGER: return std::to_string(c.payload.i);
    case KYT_FLOAT: std::snprintf(buf, sizeof buf, "%g", static_cast<double>(c.payload.f)); return buf;
    case KYT_REAL: std::snprintf(buf, sizeof buf, "%.17g", *static_cast<const double *>(c.payload.p)); return buf;
    case KYT_STRING: return std::string("\"") + static_cast<const char *>(c.payload.p) + "\"";
    case KYT_BYTESEQUENCE: {
      auto *v = static_cast<const ByteSequenceValue *>(c.payload.p);
      return "X\"" + hex(v->bytes, v->length) + "\"";
    }
    case KYT_DECIMAL: {
      auto *v = static_cast<const DecimalValue *>(c.payload.p);
      return "decimal(" + std::to_string(v->type.precision) + "," + std::to_string(v->type.scale) +
             ") " + hex(v->digits, v->type.length);
    }
    case KYT_DATE: {
      auto *d = static_cast<const DateValue *>(c.payload.p);
      std::snprintf(buf, sizeof buf, "date %04d-%02d-%02d", d->year, d->month, d->day);
      return buf;
    }
    case KYT_TIME: {
      auto *t = &static_cast<const TimeValue *>(c.payload.p)->time;
      std::snprintf(buf, sizeof buf, "time %02d:%02d:%02d.%06u%s", t->hour, t->minute, t->second,
                    t->microsecond, t->zoneKind == KYT_ZONE_FIXED ? "" : " GMT");
      return buf;
    }
    case KYT_TIMESTAMP: {
      auto *v = static_cast<const TimeStampValue *>(c.payload.p);
      std::snprintf(buf, sizeof buf, "timestamp %04d-%02d-%02d %02d:%02d:%02d.%06u", v->date.year,
                    v->date.month, v->date.day, v->time.hour, v->time.minute, v->time.second,
                    v->time.microsecond);
      return buf;
    }
    case KYT_CLASS_OBJECT: return "class " + std::to_string(c.payload.i);
    case KYT_FILE: {
      if (!c.payload.p) break;
      auto *f = static_cast<const FileRecord *>(c.payload.p);
      return f->stream ? std::string("File \"") + f->name + "\"" : std::string("File (closed)");
    }
  }
  std::snprintf(buf, sizeof buf, "{%u, %u, %d}", c.family, c.classNumber, c.payload.i);
  return buf;
}

std::string digest(const ValueCell &c) {
  std::string d = hex(&c, sizeof c) + standin::objectDigest(c);
  if (!c.payload.p) return d;
  switch (c.classNumber) {
    case KYT_REAL: return d + hex(c.payload.p, 8);
    case KYT_STRING: return d + ":" + static_cast<const char *>(c.payload.p);
    case KYT_BYTESEQUENCE: {
      auto *v = static_cast<const ByteSequenceValue *>(c.payload.p);
      return d + hex(v, sizeof *v) + hex(v->bytes, v->length);
    }
    case KYT_DECIMAL: {
      auto *v = static_cast<const DecimalValue *>(c.payload.p);
      return d + hex(v, sizeof *v) + hex(v->digits, v->type.length);
    }
    case KYT_DATE: return d + hex(c.payload.p, sizeof(DateValue));
    case KYT_TIME: return d + hex(c.payload.p, sizeof(TimeValue));
    case KYT_TIMESTAMP: return d + hex(c.payload.p, sizeof(TimeStampValue));
  }
  return d;
}

ValueCell untouched() { return ValueCell{0xEEEE, 0xEEEE, 0, {.u = 0xEEEEEEEE}}; }
bool isUntouched(const ValueCell &c) {
  return c.family == 0xEEEE && c.classNumber == 0xEEEE && c.payload.u == 0xEEEEEEEE;
}

// ---- the rules a method departs from -------------------------------------------------------------

namespace {
struct DepartureRow {
  const char *method;  // the method word; the rule holds for every class and kind that has it
  Departures departures;
  const char *kinds = nullptr;  // or only for these kinds, each followed by a blank
  const char *classes = nullptr;  // or only for these class words, each followed by a blank
};
constexpr Departures kLeavesOpen{.leavesOpen = true};
constexpr Departures kInPlace{.changesReceiver = true};
constexpr Departures kTableStatus{.returnsTableStatus = true};
constexpr Departures kDefaults{.defaultsReport = true};
constexpr Departures kPassesOn{.unreportedStatus = true};
constexpr Departures kMayPassOn{.mayPassOn = true};
// Every method known to depart from a rule of the checked call, and the rule it departs from.
constexpr DepartureRow kDepartures[] = {
    {"OPEN", kLeavesOpen},           {"CREATEITERATOR", kLeavesOpen},
    {"DIRECTADD", kInPlace},         {"DIRECTREMOVE", kInPlace},
    {"HEAD", kInPlace},              {"TAIL", kInPlace},
    {"NEXT", kInPlace},              {"PREVIOUS", kInPlace},
    {"SKIPFORWARD", kInPlace},       {"SKIPBACKWARD", kInPlace},
    {"INSERTFIRST", kInPlace},       {"INSERTLAST", kInPlace},
    {"REMOVEFIRST", kInPlace},       {"REMOVELAST", kInPlace},
    {"INSERTELEMENTAT", kInPlace},   {"REMOVEELEMENTAT", kInPlace},
    {"REPLACEELEMENTAT", kInPlace},
    {"INSERTELEMENT", kInPlace, "IL CL "},  {"INSERTLIST", kInPlace, "IL CL "},
    {"REPLACEELEMENT", kInPlace, "IL CL "}, {"REMOVEELEMENT", kInPlace, "IL CL "},
    // DELETE of a collection removes its receiver: that is its job.
    {"DELETE", kInPlace, "IB IS IA IL CB CS CA CL "},
    {"ADVANCE", kTableStatus, "II CI "},     {"DELETE", kTableStatus, "II CI "},
    {"GET", kTableStatus, "II CI "},         {"MOVETOFIRST", kTableStatus, "II CI "},
    {"MOVETOLAST", kTableStatus, "II CI "},  {"VQL_REFERELEMENT", kTableStatus},
    {"LOG", {.reportsTwice = true}, nullptr, "INTEGER REAL "},
    {"PRINTTOSTRING", {.mayReportAndSucceed = true}, nullptr, "DECIMAL "},
    // Instances and tuples print their Locale and File properties through the defaults.
    {"PRINT", kDefaults, nullptr, "COMPOSITE LOCALE TUPLE "},
    {"PRINTTOFILE", kDefaults, nullptr, "COMPOSITE LOCALE TUPLE "},
    {"CONVERTTOSTRING", kDefaults, nullptr, "COMPOSITE LOCALE TUPLE "},
    // A tuple's multi-valued field held inline becomes a collection of its value information.
    {"PRINT", kInPlace, "I ", "TUPLE "},
    {"PRINTTOFILE", kInPlace, "I ", "TUPLE "},
    {"CONVERTTOSTRING", kInPlace, "I ", "TUPLE "},
    // The session and transaction gates hand the runtime's status back as it came.
    {"START", kPassesOn, nullptr, "SESSION TRANSACTION "},
    {"END", kPassesOn, nullptr, "SESSION TRANSACTION "},
    {"ROLLBACK", kPassesOn, nullptr, "TRANSACTION "},
    // A refusal of the runtime's long-transaction check is passed on as it came.
    {"CHANGEMODE", kMayPassOn, nullptr, "LONGTRANSACTION "},
    {"GETINFO", kMayPassOn, nullptr, "LONGTRANSACTION "},
    {"GETALLTRANSACTIONS", kMayPassOn, nullptr, "LONGTRANSACTION "},
    {"PRINT", kMayPassOn, nullptr, "LONGTRANSACTION WORKSPACE "},
    {"PRINTTOFILE", kMayPassOn, nullptr, "LONGTRANSACTION WORKSPACE "},
    {"CONVERTTOSTRING", kMayPassOn, nullptr, "LONGTRANSACTION WORKSPACE "},
    // A refusal of the server is reported, and the method answers 0 all the same.
    {"GETUSERNAME", {.mayReportAndSucceed = true}, nullptr, "SESSION "},
    {"CHANGEPASSWORD", {.mayReportAndSucceed = true}, nullptr, "SESSION "},
    {"SETQUERYMODE", {.reportsAndSucceeds = true}, nullptr, "SESSION "},
    // A Locale's DELETE deletes its receiver; the format and zone setters pass a refusal of the
    // runtime's locale lookup on as it came.
    {"DELETE", kInPlace, "I ", "LOCALE "},
    // A failure the locale query reports is reported again as the creation's failure.
    {"NEW", {.reportsTwice = true}, "C ", "LOCALE "},
    {"CONVERTTOWORKLOCALE", {.reportsTwice = true}, nullptr, "LOCALE "},
    // Version's DELETE, a class method, deletes the Version it is handed; GETPROPVALUES passes on
    // the runtime's want of a tuple class as it came.
    {"DELETE", kInPlace, "C ", "VERSION "},
    {"GETPROPVALUES", kMayPassOn, nullptr, "VERSION "},
    {"SETDATEFORMAT", kMayPassOn, nullptr, "SESSION "},
    {"SETTIMEFORMAT", kMayPassOn, nullptr, "SESSION "},
    {"SETTIMEZONE", kMayPassOn, nullptr, "SESSION "},
    // The schema edits change their receiver, the class.
    {"ADDPROPERTY", kInPlace, "C ", "COMPOSITE "},         {"REMOVEPROPERTY", kInPlace, "C ", "COMPOSITE "},
    {"REPLACEPROPDEFAULT", kInPlace, "C ", "COMPOSITE "},  {"REPLACEMANDATORY", kInPlace, "C ", "COMPOSITE "},
    {"REPLACEUNIQUE", kInPlace, "C ", "COMPOSITE "},       {"ADDMETHOD", kInPlace, "C ", "COMPOSITE "},
    {"REMOVEMETHOD", kInPlace, "C ", "COMPOSITE "},        {"REPLACEMETHODSOURCE", kInPlace, "C ", "COMPOSITE "},
    {"REMOVETRIGGER", kInPlace, "C ", "COMPOSITE "},       {"CREATEINDEX", kInPlace, "C ", "COMPOSITE "},
    {"DROPINDEX", kInPlace, "C ", "COMPOSITE "},           {"ADDSUPER", kInPlace, "C ", "COMPOSITE "},
    {"REMOVESUPER", kInPlace, "C ", "COMPOSITE "},
    // An instance deleted is its receiver changed.
    {"DELETE", kInPlace, "I ", "COMPOSITE "},
    // The versioning switches change their receiver's versioning.
    {"STARTVERSIONING", kInPlace, "C ", "VQL_COMPOSITE2 "},   {"SUSPENDVERSIONING", kInPlace, "C ", "VQL_COMPOSITE2 "},
    {"RESUMEVERSIONING", kInPlace, "C ", "VQL_COMPOSITE2 "},  {"ENDVERSIONING", kInPlace, "C ", "VQL_COMPOSITE2 "},
    {"AUTOVERSIONING", kInPlace, "C ", "VQL_COMPOSITE2 "},    {"SETMAXVERSIONCOUNT", kInPlace, "C ", "VQL_COMPOSITE2 "},
    // A class deleted is its receiver changed; DELETECF answers the toolkit's code unreported.
    {"DELETE", kInPlace, "C ", "COMPOSITE TUPLE "},
    {"DELETECF", kMayPassOn, nullptr, "FAMILYMANAGER "},
    // The lock mode and the privileges of a class are its receiver's; CHECKOUT passes a refusal of
    // the long-transaction check on as it came.
    {"SETLOCKMODE", kInPlace, "C ", "VQL_COMPOSITE2 "},
    {"ADDPRIVILEGE", kInPlace, "C ", "VQL_COMPOSITE2 "},       {"ADDNEGATIVEPRIVILEGE", kInPlace, "C ", "VQL_COMPOSITE2 "},
    {"REMOVEPRIVILEGE", kInPlace, "C ", "VQL_COMPOSITE2 "},    {"REMOVENEGATIVEPRIVILEGE", kInPlace, "C ", "VQL_COMPOSITE2 "},
    {"CHECKOUT", kMayPassOn, "I ", "COMPOSITE "},
};

bool appliesTo(const DepartureRow &r, const CatalogueRow &row) {
  if (row.method != r.method) return false;
  if (r.classes && std::string_view(r.classes).find(row.classWord + " ") == std::string_view::npos)
    return false;
  return !r.kinds || std::string_view(r.kinds).find(row.kind + " ") != std::string_view::npos;
}
}  // namespace

Departures departuresOf(const CatalogueRow &row) {
  Departures d;
  if (row.handler == "UNSUPPORTED") d.reportsAndSucceeds = true;
  for (const DepartureRow &r : kDepartures)
    if (appliesTo(r, row)) {
      d.leavesOpen |= r.departures.leavesOpen;
      d.changesReceiver |= r.departures.changesReceiver;
      d.unreportedStatus |= r.departures.unreportedStatus;
      d.reportsAndSucceeds |= r.departures.reportsAndSucceeds;
      d.returnsTableStatus |= r.departures.returnsTableStatus;
      d.reportsTwice |= r.departures.reportsTwice;
      d.mayReportAndSucceed |= r.departures.mayReportAndSucceed;
      d.defaultsReport |= r.departures.defaultsReport;
      d.mayPassOn |= r.departures.mayPassOn;
    }
  return d;
}

// ---- the checked call ----------------------------------------------------------------------------

namespace {

// Standard output of one run, caught in a temporary file.
class CaptureOutput {
 public:
  CaptureOutput() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = dup(STDOUT_FILENO);
    if (file_ && saved_ >= 0) dup2(fileno(file_), STDOUT_FILENO);
  }
  std::string finish() {
    std::fflush(stdout);
    std::string text;
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
      saved_ = -1;
    }
    if (file_) {
      std::rewind(file_);
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) text.append(buf, n);
      std::fclose(file_);
      file_ = nullptr;
    }
    return text;
  }
  ~CaptureOutput() { finish(); }

 private:
  FILE *file_ = nullptr;
  int saved_ = -1;
};

// A resource of the object table that the call took and did not give back.
bool roseAbove(const standin::Counts &before, const standin::Counts &after) {
  for (const auto &[resource, n] : after.held) {
    auto was = before.held.find(resource);
    if (n > (was == before.held.end() ? 0 : was->second)) return true;
  }
  return false;
}

// The code the Locale and File default printers report while the print goes on.
constexpr int32_t kDefaultNotPrintable = 1204580;

// An error report; a failing call's own code counts as one whatever its kind in the message
// table (1205003 is a warning where a text is cut and an error where a result is refused).
bool isError(const standin::Report &r, int status, const Departures &departures) {
  if (departures.defaultsReport && r.code == kDefaultNotPrintable && status != kDefaultNotPrintable) return false;
  return r.kind == standin::ReportKind::Error || r.kind == standin::ReportKind::Held ||
         (status != 0 && r.kind == standin::ReportKind::Warning && r.code == status);
}

int errorsIn(const std::vector<standin::Report> &reports, int status, const Departures &departures) {
  int n = 0;
  for (const auto &r : reports)
    if (isError(r, status, departures)) ++n;
  return n;
}

constexpr int kSweepLimit = 256;

// The file behind a File argument: its bytes and the stream's position, so that the reruns of a
// call each start from the file as the call found it, and the file ends as the call left it.
struct FileState {
  FileRecord *record = nullptr;
  FILE *stream = nullptr;
  bool writable = false;
  std::string bytes;
  long position = 0;
};

// The file's bytes read through a descriptor of its own, whatever the stream's open mode.
bool readAll(int fd, std::string *bytes) {
  const int own = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
  if (own < 0) return false;
  char buf[4096];
  ssize_t n;
  while ((n = read(own, buf, sizeof buf)) > 0) bytes->append(buf, static_cast<size_t>(n));
  close(own);
  return n == 0;
}

std::vector<FileState> fileStates(const std::vector<ValueCell> &args) {
  std::vector<FileState> out;
  for (const ValueCell &c : args) {
    if (c.family != KYT_SYSTEM_FAMILY || c.classNumber != KYT_FILE || !c.payload.p) continue;
    auto *record = static_cast<FileRecord *>(c.payload.p);
    if (!record->stream) continue;
    const int fd = fileno(record->stream);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    FileState f;
    f.record = record;
    f.stream = record->stream;
    f.writable = (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
    if (f.writable) std::fflush(f.stream);
    f.position = std::ftell(f.stream);
    if (readAll(fd, &f.bytes)) out.push_back(std::move(f));
  }
  return out;
}

// Puts each file back as it was captured, unless its stream was closed meanwhile.
void putBack(const std::vector<FileState> &files) {
  for (const FileState &f : files) {
    if (f.record->stream != f.stream) continue;
    if (f.writable) {
      std::fflush(f.stream);
      const int own = open(("/proc/self/fd/" + std::to_string(fileno(f.stream))).c_str(), O_WRONLY | O_CLOEXEC);
      if (own >= 0) {
        const bool written = pwrite(own, f.bytes.data(), f.bytes.size(), 0) == static_cast<ssize_t>(f.bytes.size());
        if (!written || ftruncate(own, static_cast<off_t>(f.bytes.size())) != 0)
          std::fprintf(stderr, "kythost: cannot put back the file %s\n", f.record->name);
        close(own);
      }
    }
    if (f.position >= 0) std::fseek(f.stream, f.position, SEEK_SET);
  }
}

// The library's own message codes, and the object table's statuses below them.
bool isMessageCode(int32_t code) { return (code >= 1204427 && code <= 1205449) || code == 1224904; }
bool isTableStatus(int32_t status) { return status >= 1183745 && status < 1204427; }

}  // namespace

Host::Host(const std::string &path) : library_(path) {}

CallResult Host::call(std::string_view method, std::vector<ValueCell> args, CallOptions options) {
  const CatalogueRow *row = findRow(method);
  MethodEntry fn = row ? library_.entry(method) : nullptr;
  if (!fn) {
    CallResult r;
    r.status = -1;
    r.violations.push_back("no such method: " + std::string(method));
    return r;
  }
  return call(fn, row->reportName.c_str(), std::move(args), departuresOf(*row), options);
}

CallResult Host::call(MethodEntry fn, const char *, std::vector<ValueCell> args,
                      const Departures &departures, CallOptions options) {
  Run run = [&](ValueCell *result) {
    std::vector<ValueCell> cells = args;  // the server's cells; the method may write argv[0] back
    if (cells.size() < kArgvCells) cells.resize(kArgvCells, vql_NilOid);
    std::vector<ValueCell *> argv;
    for (auto &c : cells) argv.push_back(&c);
    argv.push_back(nullptr);
    const int status = fn(standin::context(), argv.data(), options.area, result);
    standin::endMethodCall();
    return status;
  };
  return checked(run, args, departures, options);
}

CallResult Host::scope(const std::function<int(MethodContext *)> &body, CallOptions options) {
  Run run = [&](ValueCell *) {
    const int status = body(standin::context());
    standin::endMethodCall();
    return status;
  };
  return checked(run, {}, Departures{}, options);
}

CallResult Host::checked(const Run &run, const std::vector<ValueCell> &args,
                         const Departures &departures, const CallOptions &options) {
  CallResult out;
  standin::clearReports();
  standin::clearMisuse();
  standin::clearFaults();
  auto arm = [&] {
    for (const InjectedFault &f : options.faults) standin::failCall(f.function, f.nth, f.status);
  };
  const standin::Counts before = standin::counts();
  const standin::Snapshot start = standin::snapshot();
  const std::string receiver = args.empty() ? "" : digest(args[0]);
  const int64_t allocationsBefore = standin::allocations();
  const std::vector<FileState> filesBefore = fileStates(args);

  out.result = untouched();
  standin::context()->schemaChangeFlags = 0;
  {
    CaptureOutput capture;
    arm();
    out.status = run(&out.result);
    out.schemaChangeFlags = standin::context()->schemaChangeFlags;
    standin::clearFaults();
    out.output = capture.finish();
  }
  out.allocations = static_cast<int>(standin::allocations() - allocationsBefore);
  out.reports = standin::reports();
  out.reasons = standin::reasons();
  // What a successful result holds (a temporary collection, a tuple's information) is the caller's.
  if (out.status <= 0) standin::adopt(out.result);
  const standin::Counts after = standin::counts();

  auto violation = [&](std::string text) { out.violations.push_back(std::move(text)); };
  for (const auto &m : standin::misuse()) violation("server interface misused: " + m);

  const int errors = errorsIn(out.reports, out.status, departures);
  if (out.status != 0 && departures.reportsTwice && errors == 2) {
    // Both refusals are reported; the call fails with the one reported last.
    if (out.reports.back().code != out.status)
      violation("status " + std::to_string(out.status) + " but the last report says " + std::to_string(out.reports.back().code));
  } else if (out.status != 0 && departures.mayPassOn && errors == 0 && !isMessageCode(out.status)) {
    // A refusal of a server check, passed on as it came.
  } else if (out.status != 0 && !departures.unreportedStatus) {
    if (errors != 1) violation("status " + std::to_string(out.status) + " with " + std::to_string(errors) + " error reports");
    else
      for (const auto &r : out.reports)
        if (isError(r, out.status, departures) && r.code != out.status &&
            !(departures.returnsTableStatus && isTableStatus(out.status) && isMessageCode(r.code)))
          violation("status " + std::to_string(out.status) + " but the report says " + std::to_string(r.code));
  }
  if (out.status != 0 && departures.unreportedStatus && errors != 0)
    violation("a status passed on unreported came with " + std::to_string(errors) + " error reports");
  if (out.status == 0 && errors != (departures.reportsAndSucceeds ? 1 : 0) &&
      !(departures.mayReportAndSucceed && errors == 1))
    violation("status 0 with " + std::to_string(errors) + " error reports");

  if (after.areaBlocks.at(KYT_WORK_AREA_POOL) > before.areaBlocks.at(KYT_WORK_AREA_POOL))
    violation("work pool blocks left: " + std::to_string(after.areaBlocks.at(KYT_WORK_AREA_POOL) - before.areaBlocks.at(KYT_WORK_AREA_POOL)));
  // A failing call hands nothing to its caller, so it keeps no result block either (-1, a text
  // cut at the limit, still hands over its text).
  if (out.status > 0 &&
      after.areaBlocks.at(KYT_RESULT_AREA_POOL) > before.areaBlocks.at(KYT_RESULT_AREA_POOL))
    violation("a failing call left result pool blocks: " +
              std::to_string(after.areaBlocks.at(KYT_RESULT_AREA_POOL) - before.areaBlocks.at(KYT_RESULT_AREA_POOL)));
  if (!departures.leavesOpen && roseAbove(before, after)) violation("object-table resources left open");
  if (!departures.changesReceiver && !args.empty() && digest(args[0]) != receiver)
    violation("the receiver changed");

  if (options.sweepAllocations && out.allocations > 0) {
    const standin::Snapshot finish = standin::snapshot();
    const std::vector<FileState> filesAfter = fileStates(args);
    const int limit = std::min(out.allocations, kSweepLimit);
    for (int n = 1; n <= limit; ++n) {
      standin::restore(start);
      standin::clearReports();
      putBack(filesBefore);
      const std::vector<void *> held = standin::outstandingBlocks();
      const std::set<void *> heldSet(held.begin(), held.end());
      arm();
      standin::failAllocation(n);
      ValueCell scratch = untouched();
      int status;
      {
        CaptureOutput capture;
        status = run(&scratch);
      }
      standin::clearFaults();
      const std::string at = "with allocation " + std::to_string(n) + " failing: ";
      if (status != KYTROV_NO_AREA) violation(at + "status " + std::to_string(status));
      int areaReports = 0, otherErrors = 0;
      for (const auto &r : standin::reports())
        if (isError(r, KYTROV_NO_AREA, departures)) ++(r.code == KYTROV_NO_AREA ? areaReports : otherErrors);
      if (areaReports != 1 || otherErrors != 0)
        violation(at + std::to_string(areaReports) + " area reports and " + std::to_string(otherErrors) + " other errors");
      for (void *b : standin::outstandingBlocks())
        if (!heldSet.count(b)) {
          violation(at + "a block leaked");
          standin::reclaim(b);
        }
      if (!departures.leavesOpen && roseAbove(before, standin::counts())) violation(at + "object-table resources left open");
      for (const auto &m : standin::misuse()) violation(at + "server interface misused: " + m);
      standin::clearMisuse();
    }
    standin::restore(finish);
    standin::clearReports();
    putBack(filesAfter);
  }
  return out;
}

}  // namespace kythost
