// The scene words of kythost scripts and the schema fixtures they load (scene.h).
#include "scene.h"

#include <server/schema.h>

#include <dlfcn.h>

#include <cctype>
#include <cstdint>

#include "parser.h"

namespace kythost {

namespace {

// "none" clears the word's setting.
bool none(SceneLine &line) {
  // word() may take the start of a real argument, such as the 70 of a class number, so the cursor
  // goes back unless the word was none.
  const size_t at = line.args.mark();
  if (line.args.word() == "none") return true;
  line.args.rewind(at);
  return false;
}

// @target CLASS[(PRECISION[,SCALE])], CLASS as NUMBER or FAMILY:NUMBER; or none.
void setTarget(SceneLine &line) {
  Parser &a = line.args;
  if (none(line)) {
    a.end();
    line.scene.target.reset();
    return;
  }
  // Filled in on the side and stored only after end() has accepted the line, so a refused line
  // leaves the earlier target standing.
  Scene::Target t;
  // Holds the family if a colon follows, and is then read again for the class: in 5:133 it is
  // first 5, then 133.
  int number = a.integer();
  if (a.accept(':')) {
    if (number < 0 || number > 0xFFFF) bad("a class family is a number from 0 to 65535");
    t.family = static_cast<uint16_t>(number);
    number = a.integer();
  }
  if (number < 0 || number > 0xFFFF) bad("a class number is a number from 0 to 65535");
  t.classNumber = static_cast<uint16_t>(number);
  if (a.accept('(')) {
    const int precision = a.integer();
    const int scale = a.accept(',') ? a.integer() : 0;
    a.expect(')');
    if (precision < 0 || precision > 18 || scale < 0 || scale > precision)
      bad("a precision is 0 to 18 and a scale 0 to the precision");
    // The second field follows from the precision by whole division: 5 gives 3 and 18 gives 10.
    // Precision 0 is accepted here, though a Decimal literal needs at least 1.
    t.type = DecimalTypeInfo{'A', static_cast<uint8_t>(precision / 2 + 1),
                             static_cast<uint8_t>(precision), static_cast<uint8_t>(scale)};
  }
  a.end();
  line.scene.target = t;
}

// @area BYTES, or none.
void setArea(SceneLine &line) {
  if (none(line)) {
    line.args.end();
    line.scene.areaCapacity.reset();
    return;
  }
  const int capacity = line.args.integer();
  line.args.end();
  // The setting is changed only after this test, so a bad size keeps the former one.
  if (capacity < 1 || capacity > (1 << 20)) bad("an area holds 1 to 1048576 bytes");
  line.scene.areaCapacity = capacity;
}

// A function of the stand-in server that the method library calls, not one of the library's own.
bool isStandInFunction(const Host &host, const std::string &name) {
  // The cast is there because library() has no const form; the host is only read.
  void *fn = const_cast<Host &>(host).library().symbol(name.c_str());
  Dl_info where{}, library{};
  if (!fn || !dladdr(fn, &where) || !dladdr(const_cast<Host &>(host).library().advc(), &library))
    return false;
  // dladdr gives the load address of the module an address lies in. The table advc() lies in the
  // method library, so a function with the same base is the library's own and cannot be chosen for
  // a fault.
  return where.dli_fbase != library.dli_fbase;
}

// @fault FUNCTION NTH STATUS: the stand-in function answers STATUS at its NTH call within each
// call; or none, which clears every fault set so far.
void setFault(SceneLine &line) {
  Parser &a = line.args;
  if (none(line)) {
    a.end();
    line.scene.faults.clear();
    return;
  }
  InjectedFault f;
  f.function = a.word();
  if (f.function.empty()) bad("a stand-in function is expected");
  // Looked up at once, so a misspelt name fails on its own line and not by a fault that never
  // fires.
  if (!isStandInFunction(line.host, f.function)) bad("no stand-in function " + f.function);
  f.nth = a.integer();
  if (f.nth < 1) bad("the calls are counted from 1");
  f.status = a.integer();
  a.end();
  // Faults add up: each line appends one to those already set, until none clears the list.
  line.scene.faults.push_back(std::move(f));
}

// @debug WORD/WORD/... on|off
void setDebug(SceneLine &line) {
  Parser &a = line.args;
  // token() and not word(), which would stop at the first slash.
  const std::string path = a.token();
  // Refuses an empty path and empty parts, as in /a, a/ or a//b. The test for emptiness comes
  // first because front() and back() need a character.
  bool words = !path.empty() && path.front() != '/' && path.back() != '/' && path.find("//") == std::string::npos;
  for (char c : path) words = words && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '/');
  if (!words) bad("a debug option is a path of words: boo/printset/isempty");
  const std::string state = a.word();
  if (state != "on" && state != "off") bad("a debug option is set on or off");
  a.end();
  standin::setDebugOption(path, state == "on");
}

// @fixture NAME
void loadFixture(SceneLine &line) {
  const std::string name = line.args.word();
  line.args.end();
  for (const Fixture &f : fixtures())
    if (f.name == name) return f.load(line.host, line.variables);
  // Reached only when no row has the name, since a match returns from inside the loop.
  bad("unknown fixture " + name);
}

// @zone HOURS MINUTES: the session's time zone; the minutes take the sign of the hours.
void setZone(SceneLine &line) {
  Parser &a = line.args;
  const int hours = a.integer();
  const int minutes = a.integer();
  a.end();
  standin::setZone(hours, minutes);
}

// @clock TS"YYYY-MM-DD hh:mm:ss[.uuuuuu]": the clock's Greenwich instant.
void setClock(SceneLine &line) {
  Parser &a = line.args;
  const ValueCell v = a.value();
  a.end();
  // Must come before the cast below: a() may yield a cell of any class, and only a TimeStamp has a
  // TimeStampValue behind its pointer. A kept variable of that class is accepted too.
  if (v.classNumber != KYT_TIMESTAMP) bad("the clock is set from a TimeStamp literal");
  const auto *ts = static_cast<const TimeStampValue *>(v.payload.p);
  // Days since 1970-01-01 of the proleptic Gregorian date.
  int64_t y = ts->date.year;
  const int64_t m = ts->date.month, d = ts->date.day;
  // January and February count with the year before, so that a leap day falls at the end of the
  // counted year.
  y -= m <= 2;
  // Rounds down to blocks of 400 years, also below zero, which keeps yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400, yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  // A block has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For 1970-01-01
  // the year is 1969, era 4, yoe 369 and doy 306: 584388 + 134685 + 92 - 3 + 306 - 719468 = 0.
  const int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
  const int64_t seconds = days * 86400 + ts->time.hour * 3600 + ts->time.minute * 60 + ts->time.second;
  // The sum is made in 64 bits so that a date outside the 32-bit clock is seen here and not
  // wrapped by the cast.
  if (seconds < INT32_MIN || seconds > INT32_MAX || ts->time.microsecond > 999999)
    bad("the clock runs from 1901-12-13 20:45:52 to 2038-01-19 03:14:07");
  standin::setClock(static_cast<int32_t>(seconds), static_cast<int32_t>(ts->time.microsecond));
}

// @formats "DATE FORMAT" "TIME FORMAT": the session's date and time formats.
void setFormats(SceneLine &line) {
  Parser &a = line.args;
  std::string date = a.quoted();
  std::string time = a.quoted();
  a.end();
  standin::setFormats(std::move(date), std::move(time));
}

// Every scene word: one row each.
constexpr SceneWord kSceneWords[] = {
    {"target", setTarget, "@target CLASS[(PRECISION[,SCALE])] | @target none"},
    {"area", setArea, "@area BYTES | @area none"},
    {"fault", setFault, "@fault FUNCTION NTH STATUS | @fault none"},
    {"debug", setDebug, "@debug WORD/WORD/... on|off"},
    {"fixture", loadFixture, "@fixture NAME"},
    {"zone", setZone, "@zone HOURS MINUTES"},
    {"clock", setClock, "@clock TS\"YYYY-MM-DD hh:mm:ss[.uuuuuu]\""},
    {"formats", setFormats, "@formats \"DATE FORMAT\" \"TIME FORMAT\""},
    {"session", setSession, "@session FIELD=VALUE ..."},
    {"setting", setSetting, "@setting NAME=\"VALUE\" | @setting NAME | @setting none"},
    {"workspace", setWorkspace, "@workspace NAME FIELD=VALUE ... | @workspace none"},
    {"longtransaction", setLongTransaction, "@longtransaction NAME FIELD=VALUE ... | @longtransaction none"},
    {"version", setVersion, "@version NAME OBJECT id=N name=\"TEXT\" comment=\"TEXT\" created=TS\"...\" parents=N,N..."},
};

struct WordClass {
  std::string_view word;
  int classNumber;
};
// Words are compared exactly, capitals included. Two words may share a class, as COMPOSITE and
// VQL_COMPOSITE2 do, so the table cannot be read backwards for one word.
constexpr WordClass kWordClasses[] = {
    {"SHORT", KYT_SHORT},         {"INTEGER", KYT_INTEGER},   {"FLOAT", KYT_FLOAT},
    {"BOOLEAN", KYT_BOOLEAN},     {"DATE", KYT_DATE},         {"TIME", KYT_TIME},
    {"TIMESTAMP", KYT_TIMESTAMP}, {"REAL", KYT_REAL},         {"DECIMAL", KYT_DECIMAL},
    {"STRING", KYT_STRING},       {"BYTESEQUENCE", KYT_BYTESEQUENCE},
    {"COMPOSITE", KYT_COMPOSITE}, {"VQL_COMPOSITE2", KYT_COMPOSITE},
    {"TUPLE", KYT_TUPLE},         {"LOCALE", KYT_LOCALE},     {"FILE", KYT_FILE},
    {"VERSION", KYT_VERSION},
};

}  // namespace

std::span<const SceneWord> sceneWords() { return kSceneWords; }

// Every schema fixture that @fixture loads: one row each.
std::span<const Fixture> fixtures() {
  // Static because the span returned only points at the rows; a local vector would be gone when
  // the caller reads them.
  static const std::vector<Fixture> rows = {
      {"hr", [](Host &, std::map<std::string, ValueCell> &) { standin::loadFixture("hr"); }},
  };
  return rows;
}

void runScene(SceneLine &line) {
  const std::string word = line.args.word();
  for (const SceneWord &w : sceneWords()) {
    if (w.word != word) continue;
    try {
      w.set(line);
    } catch (const std::invalid_argument &e) {
      // Adds the word and its usage to the reason, as in "@area: an area holds 1 to 1048576 bytes
      // (@area BYTES | @area none)". Other kinds of exception pass through as they are.
      bad("@" + word + ": " + e.what() + " (" + std::string(w.usage) + ")");
    }
    return;
  }
  bad("unknown scene word @" + word);
}

// Answers 0 for a word the table lacks, so callers must test for 0 before using the number as a
// class.
int classNumberOfWord(std::string_view classWord) {
  for (const WordClass &w : kWordClasses)
    if (w.word == classWord) return w.classNumber;
  return 0;
}

}  // namespace kythost
