#include "internal.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace standin {

// ---- world -------------------------------------------------------------------------------------

World::World() {
  session.record.locale = ValueCell{KYT_SYSTEM_FAMILY, KYT_LOCALE, 0, {.i = kDefaultLocaleSerial}};
  session.record.calendar = 'G';
  relink();
}

// The members first get their defaults, then the assignment does the copying, so the pointer rules
// live in one place.
World::World(const World &other) { *this = other; }

World &World::operator=(const World &other) {
  if (this == &other) return *this;
  const SessionState &from = other.session;
  // The four strings are copied before remap runs, since assigning to a string may move its
  // characters.
  session.dateFormat = from.dateFormat;
  session.timeFormat = from.timeFormat;
  session.am = from.am;
  session.pm = from.pm;
  session.record = from.record;
  // Texts that the library set itself stay where it put them; the session's own follow the copy.
  auto remap = [](char *&p, const std::string &old, std::string &mine) {
    // Compares addresses, not text: only a pointer into the other world's string is redirected.
    // Left alone, it would dangle once that world is gone.
    if (p == old.c_str()) p = mine.data();
  };
  remap(session.record.dateFormat, from.dateFormat, session.dateFormat);
  remap(session.record.timeFormat, from.timeFormat, session.timeFormat);
  remap(session.record.amText, from.am, session.am);
  remap(session.record.pmText, from.pm, session.pm);
  clockSeconds = other.clockSeconds;
  clockMicroseconds = other.clockMicroseconds;
  debugOptions = other.debugOptions;
  held = other.held;
  objects = other.objects;
  lists = other.lists;
  schema = other.schema;
  system = other.system;
  retrieval = other.retrieval;
  return *this;
}

// Needed after each change to one of the four strings. It resets all four pointers, including one
// that was set to a text elsewhere.
void World::relink() {
  session.record.dateFormat = session.dateFormat.data();
  session.record.timeFormat = session.timeFormat.data();
  session.record.amText = session.am.data();
  session.record.pmText = session.pm.data();
}

namespace {

struct Instrument {
  World world;
  MethodContext context{0, 0, nullptr};
  std::vector<Report> reports;
  std::vector<Reason> reasons;
  // The journal keeps the names as the functions give them (literals), so that a call costs one
  // pointer and no allocation; they become strings only when someone reads the journal.
  std::vector<const char *> calls;
  std::vector<std::string> callTexts;
  size_t callTextsOf = 0;  // how many calls callTexts holds; reset when the journal is cleared
  std::vector<std::string> misuse;
  // remaining counts down the calls of function, the failing one included: 1 means the next call.
  struct Fault { std::string function; int remaining; int status; };
  std::vector<Fault> faults;
  std::vector<Fault> statusWords;
  std::unordered_map<std::string, int> dummy;
  int allocationFailIn = 0;  // 0: none armed
  int64_t allocations = 0;
};

// Made at the first call and never destroyed, since the library may call late; every stand-in
// function comes here, so the test for the first call is all that stays in line.
Instrument *theInstrument = nullptr;
// The pointer is still null while the Instrument is being built, so World's constructor must not
// call instrument() or world().
[[gnu::noinline, gnu::cold]] Instrument &firstInstrument() { return *(theInstrument = new Instrument()); }
inline Instrument &instrument() { return theInstrument ? *theInstrument : firstInstrument(); }

}  // namespace

World &world() { return instrument().world; }

// The copy is const and shared, so copying a Snapshot is cheap and one Snapshot can be restored
// repeatedly.
Snapshot snapshot() { return Snapshot{std::make_shared<const World>(world())}; }

void restore(const Snapshot &s) {
  // Assigns into the existing world, so references to it stay good; an empty snapshot changes
  // nothing.
  if (s.world) world() = *s.world;
}

// ---- reports -------------------------------------------------------------------------------------

const std::vector<Report> &reports() { return instrument().reports; }
const std::vector<Reason> &reasons() { return instrument().reasons; }
void clearReports() {
  instrument().reports.clear();
  instrument().reasons.clear();
}


void record(Report r) { instrument().reports.push_back(std::move(r)); }

void recordReason(Reason r) { instrument().reasons.push_back(std::move(r)); }

namespace {
// Code 7, name x, location 3 and the inserts 5 and class A give: 7, the message text, then [x] @3
// {5, class "A"}. Without inserts the braces are left out.
std::string described(int32_t code, const std::string &name, int32_t location,
                      const std::vector<Insert> &inserts) {
  std::string out = std::to_string(code) + " " + std::string(messageText(code)) + " [" + name +
                    "] @" + std::to_string(location);
  if (!inserts.empty()) {
    out += " {";
    for (size_t i = 0; i < inserts.size(); ++i) {
      const Insert &in = inserts[i];
      if (i) out += ", ";
      if (in.tag == KYT_INSERT_INT) out += std::to_string(in.number);
      else out += (in.tag == KYT_INSERT_CLASS ? "class \"" : "\"") + in.text + "\"";
    }
    out += "}";
  }
  return out;
}
}  // namespace

std::string describe(const Report &r) {
  const char *kind = r.kind == ReportKind::Error      ? "E"
                     : r.kind == ReportKind::Warning  ? "W"
                     : r.kind == ReportKind::Security ? "S"
                                                      : "H";
  return std::string(kind) + " " + described(r.code, r.name, r.location, r.inserts);
}

std::string describe(const Reason &r) { return described(r.reason, r.name, r.location, r.inserts); }

// ---- faults and journal --------------------------------------------------------------------------

void failCall(std::string_view function, int nth, int status) {
  instrument().faults.push_back({std::string(function), nth, status});
}
void failStatusWord(std::string_view function, int nth, int status) {
  instrument().statusWords.push_back({std::string(function), nth, status});
}
// Counts its own calls, apart from those enter() counts, and answers 0 when nothing is due.
int armedStatusWord(const char *function) {
  int answer = 0;
  auto &words = instrument().statusWords;
  for (auto f = words.begin(); f != words.end();) {
    if (f->function == function && --f->remaining == 0) {
      answer = f->status;
      f = words.erase(f);
    } else {
      ++f;
    }
  }
  return answer;
}
void failAllocation(int nth) { instrument().allocationFailIn = nth; }
void clearFaults() {
  instrument().faults.clear();
  instrument().statusWords.clear();
  instrument().allocationFailIn = 0;
}

int enter(const char *function) {
  Instrument &it = instrument();
  it.calls.push_back(function);
  int answer = 0;
  for (auto f = it.faults.begin(); f != it.faults.end();) {
    // Only faults for this function count down, each on its own: arming nth 1 and nth 2 fails the
    // first and second call. If two fall due together, the one armed later gives the status. A
    // fault that fires is removed.
    if (f->function == function && --f->remaining == 0) {
      answer = f->status;
      f = it.faults.erase(f);
    } else {
      ++f;
    }
  }
  return answer;
}

const std::vector<std::string> &calls() {
  Instrument &it = instrument();
  // Converts only what was added since the last reading: with 5 calls and 3 texts, just calls 3
  // and 4 (from 0) are added.
  for (size_t i = it.callTextsOf; i < it.calls.size(); ++i) it.callTexts.emplace_back(it.calls[i]);
  it.callTextsOf = it.calls.size();
  return it.callTexts;
}
void clearCalls() {
  Instrument &it = instrument();
  it.calls.clear();
  it.callTexts.clear();
  it.callTextsOf = 0;
}


bool allocationShouldFail() {
  Instrument &it = instrument();
  ++it.allocations;
  // After failAllocation(3) the counter goes 2, 1, 0 and the third allocation fails. At 0 the
  // first test stops the countdown, so later ones succeed until it is armed again.
  return it.allocationFailIn > 0 && --it.allocationFailIn == 0;
}
int64_t allocations() { return instrument().allocations; }

// ---- resources and misuse --------------------------------------------------------------------------

void take(Resource r) { ++world().held[r]; }
void release(Resource r) {
  // A resource that was never taken starts at 0, so its release gives -1 and is noted.
  if (--world().held[r] < 0) noteMisuse("released a resource that was not taken");
}

const std::vector<std::string> &misuse() { return instrument().misuse; }
void noteMisuse(std::string what) { instrument().misuse.push_back(std::move(what)); }
void clearMisuse() { instrument().misuse.clear(); }

// ---- scene -----------------------------------------------------------------------------------------

MethodContext *context() {
  MethodContext &c = instrument().context;
  // Set at each call, so the context has its server even before any other setup.
  c.server = &world();
  return &c;
}
LocaleRecord &locale() { return world().session.record; }
void setZone(int hours, int minutes) {
  locale().zoneHours = hours;
  locale().zoneMinutes = minutes;
}
void setFormats(std::string date, std::string time) {
  world().session.dateFormat = std::move(date);
  world().session.timeFormat = std::move(time);
  world().relink();
}
void setAmPm(std::string am, std::string pm) {
  world().session.am = std::move(am);
  world().session.pm = std::move(pm);
  world().relink();
}
void setClock(int32_t seconds, int32_t microseconds) {
  world().clockSeconds = seconds;
  world().clockMicroseconds = microseconds;
}
void clock(int32_t &seconds, int32_t &microseconds) {
  seconds = world().clockSeconds;
  microseconds = world().clockMicroseconds;
}
void setDebugOption(std::string path, bool on) {
  if (on) world().debugOptions.insert(std::move(path));
  else world().debugOptions.erase(path);
}
bool debugOption(const std::vector<std::string> &words) {
  std::string path;
  // Joins the words with slashes, so the words a and b match an option set as a/b.
  for (const std::string &w : words) path += (path.empty() ? "" : "/") + w;
  return world().debugOptions.count(path) != 0;
}

void freeAllBlocks();  // arealib
void dropHandouts();   // handouts.cpp
void freeAllMemory();  // system.cpp

namespace {
std::vector<void (*)()> &resetHooks() {
  // Made on first use and never destroyed, so atReset may be called from another file's static
  // initialiser.
  static auto *hooks = new std::vector<void (*)()>();
  return *hooks;
}
}  // namespace

void atReset(void (*fn)()) { resetHooks().push_back(fn); }

void reset() {
  Instrument &it = instrument();
  dropHandouts();
  freeAllBlocks();
  // Frees the blocks without calling release; their held counts go with the old world in the next
  // step.
  freeAllMemory();
  // The temporary's locale pointers refer to its own strings; the assignment redirects them before
  // it is destroyed.
  it.world = World();
  it.reports.clear();
  it.reasons.clear();
  clearCalls();
  it.misuse.clear();
  it.faults.clear();
  it.allocationFailIn = 0;
  it.context.schemaChangeFlags = 0;
  // Hooks run last, in the order they were added, and find the fresh world. They stay registered
  // for later resets, and must not call atReset, which could move the list being walked.
  for (void (*hook)() : resetHooks()) hook();
}

}  // namespace standin
