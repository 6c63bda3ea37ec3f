// The scene words of the session, the settings, the workspaces and the long transactions
// (scene.h): each line names fields and their values, FIELD=VALUE, a number, a quoted text or
// TRUE or FALSE by the field.
#include <server/kyt.h>
#include <server/portkit.h>
#include <server/schema.h>

#include <algorithm>
#include <span>

#include "parser.h"
#include "scene.h"

namespace kythost {

namespace {

// Takes exactly TRUE or FALSE, in capitals; "true" or any other word ends the line through bad().
bool truth(Parser &a) {
  const std::string w = a.word();
  if (w != "TRUE" && w != "FALSE") bad("TRUE or FALSE is expected");
  return w == "TRUE";
}

// One field that a scene word accepts. The setter is a plain function pointer, which a lambda
// without captures converts to, so the tables can be constexpr. A setter must consume its own
// value and no more, because readFields looks for the next field name right after it.
template <class Target>
struct FieldRow {
  std::string_view name;
  void (*set)(Parser &a, Target &target);
};

// Every FIELD=VALUE pair to the end of the line, each set by its row.
template <class Target>
void readFields(Parser &a, Target &target, std::span<const FieldRow<Target>> rows) {
  // Each row writes to target as soon as its value is read, so when a later pair is bad the pairs
  // before it have already taken effect. A line with no pairs leaves target as it was.
  while (!a.atEnd()) {
    const std::string name = a.word();
    if (name.empty()) bad("FIELD=VALUE is expected");
    a.expect('=');
    auto row = std::find_if(rows.begin(), rows.end(), [&](const auto &r) { return r.name == name; });
    if (row == rows.end()) bad("no field " + name);
    row->set(a, target);
  }
}

// "none": the word clears what it set; the mark stays where it was otherwise.
bool none(Parser &a) {
  // The word counts only when nothing follows it: "@workspace none" clears, while "@workspace none
  // obSize=5" rewinds, and the caller then reads "none" as a workspace name.
  const size_t at = a.mark();
  if (a.word() == "none" && a.atEnd()) return true;
  a.rewind(at);
  return false;
}

std::string nameOf(Parser &a, const char *what) {
  const std::string name = a.word();
  if (name.empty()) bad(std::string("a ") + what + " name is expected");
  return name;
}

using standin::Session;
// The user row ignores the session it is given and writes the schema model's sessionUser instead;
// the other rows write to the session itself.
constexpr FieldRow<Session> kSessionFields[] = {
    {"bufferSize", [](Parser &a, Session &s) { s.bufferSize = a.integer(); }},
    {"workDir", [](Parser &a, Session &s) { s.workDir = a.quoted(); }},
    {"workSize", [](Parser &a, Session &s) { s.workSize = a.integer(); }},
    {"monitor", [](Parser &a, Session &s) { s.monitor = static_cast<uint32_t>(a.integer()); }},
    {"trDir", [](Parser &a, Session &s) { s.trDir = a.quoted(); }},
    {"trSize", [](Parser &a, Session &s) { s.trSize = a.integer(); }},
    {"trLogFile", [](Parser &a, Session &s) { s.trLogFile = a.quoted(); }},
    {"language", [](Parser &a, Session &s) { s.language = a.quoted(); }},
    {"trTime", [](Parser &a, Session &s) { s.trTime = a.integer(); }},
    {"trSystemTime", [](Parser &a, Session &s) { s.trSystemTime = a.integer(); }},
    {"trUserTime", [](Parser &a, Session &s) { s.trUserTime = a.integer(); }},
    {"word", [](Parser &a, Session &s) { s.word = static_cast<uint32_t>(a.integer()); }},
    {"inTransaction", [](Parser &a, Session &s) { s.inTransaction = truth(a); }},
    {"insideQuery", [](Parser &a, Session &s) { s.insideQuery = truth(a); }},
    {"constraintMode", [](Parser &a, Session &s) { s.constraintMode = truth(a); }},
    {"messageLevel", [](Parser &a, Session &s) { s.messageLevel = a.integer(); }},
    {"bufferHitRatio", [](Parser &a, Session &s) { s.bufferHitRatio = a.integer(); }},
    {"user", [](Parser &a, Session &) { standin::editModel().sessionUser = a.quoted(); }},
};

using standin::Workspace;
constexpr FieldRow<Workspace> kWorkspaceFields[] = {
    {"obName", [](Parser &a, Workspace &w) { w.obName = a.quoted(); }},
    {"obDirectory", [](Parser &a, Workspace &w) { w.obDirectory = a.quoted(); }},
    {"obSize", [](Parser &a, Workspace &w) { w.obSize = a.integer(); }},
    {"freeSize", [](Parser &a, Workspace &w) { w.freeSize = a.integer(); }},
    {"current", [](Parser &a, Workspace &w) {
       // The model holds the current workspace by name, not as a flag in each workspace. TRUE
       // therefore replaces whichever was current, and FALSE clears the name only if it is this
       // workspace's, leaving another current one alone.
       std::string &current = standin::editModel().currentWorkspace;
       if (truth(a)) current = w.name;
       else if (current == w.name) current.clear();
     }},
};

// "a, b": the names between the commas, blanks around them dropped; "" none.
std::vector<std::string> names(const std::string &text) {
  std::vector<std::string> out;
  size_t from = 0;
  // After the last name, from is size + 1, which ends the loop. With "a, b" (size 4) it goes 0, 2,
  // 5. With "a," it reaches 2, equal to the size, so one more pass finds an empty name and refuses
  // the trailing comma.
  while (from <= text.size() && !text.empty()) {
    size_t comma = text.find(',', from);
    if (comma == std::string::npos) comma = text.size();
    std::string name = text.substr(from, comma - from);
    // For a piece of blanks only, the search gives npos and the erase empties the string; the next
    // line then computes npos + 1 = 0, which is harmless on an empty string.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.empty()) bad("an empty name in \"" + text + "\"");
    out.push_back(std::move(name));
    from = comma + 1;
  }
  return out;
}

using standin::LongTransaction;
// The savepoints row replaces the whole list rather than adding to it.
constexpr FieldRow<LongTransaction> kLongTransactionFields[] = {
    {"group", [](Parser &a, LongTransaction &t) { t.group = a.quoted(); }},
    {"mode", [](Parser &a, LongTransaction &t) { t.mode = a.integer(); }},
    {"status", [](Parser &a, LongTransaction &t) { t.status = a.integer(); }},
    {"savepoints", [](Parser &a, LongTransaction &t) { t.savepoints = names(a.quoted()); }},
    {"workspace", [](Parser &a, LongTransaction &t) { t.workspace = a.quoted(); }},
    {"current", [](Parser &a, LongTransaction &t) {
       std::string &current = standin::editModel().currentLongTransaction;
       if (truth(a)) current = t.name;
       else if (current == t.name) current.clear();
     }},
};

}  // namespace

// @session FIELD=VALUE ...
void setSession(SceneLine &line) {
  // Fields the line doesn't name keep what earlier lines gave them. The template argument is
  // written out because it can't be deduced from a plain array passed as a span.
  readFields<Session>(line.args, standin::session(), kSessionFields);
}

// @setting NAME="VALUE" (set, "" too), NAME (unset) ...; or none, which unsets them all.
void setSetting(SceneLine &line) {
  Parser &a = line.args;
  // Must come before the loop, which would take a lone "none" as the name of a setting to unset.
  if (none(a)) return standin::clearSettings();
  if (a.atEnd()) bad("a setting is expected");
  while (!a.atEnd()) {
    const std::string name = nameOf(a, "setting");
    if (a.accept('=')) standin::setSetting(name, a.quoted());
    else standin::setSetting(name, std::nullopt);
  }
}

// @workspace NAME FIELD=VALUE ...: the workspace, made when there is none; or none, which
// removes every workspace.
void setWorkspace(SceneLine &line) {
  Parser &a = line.args;
  standin::SchemaModel &m = standin::editModel();
  if (none(a)) {
    m.workspaces.clear();
    // The current workspace is held by name, so it is cleared along with the list; otherwise it
    // would name a workspace that is gone.
    m.currentWorkspace.clear();
    return;
  }
  const std::string name = nameOf(a, "workspace");
  // Looking the name up first lets a later line change some fields of an existing workspace and
  // keep the rest.
  Workspace *w = m.workspace(name);
  if (!w) w = &standin::Schema(m).workspace(name);
  readFields<Workspace>(a, *w, kWorkspaceFields);
}

// @longtransaction NAME FIELD=VALUE ...: the long transaction, made when there is none; or none,
// which removes every long transaction.
void setLongTransaction(SceneLine &line) {
  Parser &a = line.args;
  standin::SchemaModel &m = standin::editModel();
  if (none(a)) {
    m.longTransactions.clear();
    m.currentLongTransaction.clear();
    return;
  }
  const std::string name = nameOf(a, "long transaction");
  LongTransaction *t = m.longTransaction(name);
  // Made before its fields are read, so a bad field further on still leaves the new long
  // transaction in the model.
  if (!t) t = &standin::Schema(m).longTransaction(name, "");
  readFields<LongTransaction>(a, *t, kLongTransactionFields);
}

namespace {
using standin::VersionSpec;
constexpr FieldRow<VersionSpec> kVersionFields[] = {
    {"id", [](Parser &a, VersionSpec &v) { v.id = a.integer(); }},
    {"name", [](Parser &a, VersionSpec &v) { v.name = a.quoted(); }},
    {"comment", [](Parser &a, VersionSpec &v) { v.comment = a.quoted(); }},
    {"created", [](Parser &a, VersionSpec &v) {
       const ValueCell c = a.value();
       if (c.classNumber != KYT_TIMESTAMP) bad("a TimeStamp is expected");
       v.created = standin::Value::of(c);
     }},
    {"parents", [](Parser &a, VersionSpec &v) {
       // Needs at least one number and goes on while a comma follows: parents=3,5 appends 3, then
       // 5. A second parents field on the line adds to the same list.
       do v.parents.push_back(a.integer());
       while (a.accept(','));
     }},
};
}  // namespace

// Fields are gathered in a local spec and the model is edited only in the last statement, so a bad
// name, object or field makes no version and leaves the variable as it was.
void setVersion(SceneLine &line) {
  Parser &a = line.args;
  const std::string name = nameOf(a, "version");
  const ValueCell object = a.value();
  const standin::SchemaModel &m = standin::model();
  const bool classObject = object.classNumber == KYT_CLASS_OBJECT;
  // The instance is found by its number alone, so the check below also compares family and class
  // number and refuses a cell whose number belongs to an object of another class. A class object
  // is looked up among the classes instead.
  const standin::Instance *obj = classObject ? nullptr : m.instance(object.payload.i);
  if (classObject ? !m.cls(object) : !obj || obj->family != object.family || obj->classNumber != object.classNumber)
    bad("an object or a class object of the schema model is expected");
  VersionSpec spec;
  readFields<VersionSpec>(a, spec, kVersionFields);
  // The right side is evaluated first, so if makeVersion throws, no empty variable is left under
  // the name. An earlier variable of that name is replaced.
  line.variables[name] = standin::makeVersion(standin::editModel(), object, spec);
}

}  // namespace kythost
