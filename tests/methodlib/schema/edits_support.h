// What the tests of the schema edits share: the fixture `hr`, arguments written as kythost
// literals, the outcome of a call in one line, and the model read back.
#pragma once

#include <server/kyt.h>
#include <server/schema.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "checked.h"
#include "parser.h"

namespace edits {

inline ValueCell cls(uint16_t family, int32_t number) { return standin::classId(family, number); }

// A report in short: kind and code, then the inserts (texts quoted, a class name after ^).
inline std::string brief(const standin::Report &r) {
  const char *kind = r.kind == standin::ReportKind::Error      ? "E"
                     : r.kind == standin::ReportKind::Warning  ? "W"
                     : r.kind == standin::ReportKind::Security ? "S"
                                                               : "H";
  std::string out = kind + std::to_string(r.code);
  for (const standin::Insert &in : r.inserts) {
    if (in.tag == KYT_INSERT_INT) out += " " + std::to_string(in.number);
    else out += std::string(in.tag == KYT_INSERT_CLASS ? " ^" : " ") + "\"" + in.text + "\"";
  }
  return out;
}

// "status: report / report".
inline std::string outcome(const kythost::CallResult &r) {
  std::string out = std::to_string(r.status) + ":";
  for (size_t i = 0; i < r.reports.size(); ++i) out += (i ? " / " : " ") + brief(r.reports[i]);
  return out;
}

// One call of a table: the receiver, the arguments as literals, the outcome and the
// schema-change word after it.
struct Case {
  const char *what;
  ValueCell receiver;
  std::string args;
  std::string outcome;
  uint32_t schema;
};

class EditTest : public kyttest::StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(standin::loadFixture("hr"));
  }

  // The cells of a line of kythost literals.
  std::vector<ValueCell> cells(const std::string &line) {
    kythost::Parser p(line, values(), vars_);
    std::vector<ValueCell> out;
    while (!p.atEnd()) out.push_back(p.value());
    return out;
  }
  ValueCell cell(const std::string &literal) { return cells(literal).at(0); }
  // The variables the literals name as $name.
  std::map<std::string, ValueCell> &vars() { return vars_; }

  // The checked call of a Composite class method on a class, its arguments as literals.
  kythost::CallResult edit(const char *method, const ValueCell &receiver, const std::string &args,
                           std::vector<kythost::InjectedFault> faults = {}) {
    std::vector<ValueCell> all{receiver};
    for (const ValueCell &c : cells(args)) all.push_back(c);
    return kyttest::call(std::string("VQL_MTD_COMPOSITE_C_") + method, all, {.faults = std::move(faults)});
  }

  // The cases in order on one model; no edit writes its result (NIL for a NIL receiver at most).
  void run(const char *method, const std::vector<Case> &cases) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(method) + ": " + c.what);
      const auto r = edit(method, c.receiver, c.args);
      EXPECT_EQ(outcome(r), c.outcome);
      EXPECT_EQ(r.schemaChangeFlags, c.schema);
      EXPECT_TRUE(kythost::isUntouched(r.result) || r.result.classNumber == KYT_NIL);
    }
  }

  const standin::ClassRecord &record(const ValueCell &c) { return *standin::model().cls(c); }
  // A class's own selector of that name and kind.
  const standin::Selector *own(const ValueCell &c, const char *name, uint32_t kind) {
    const int64_t at = standin::model().own(record(c), name, kind);
    return at < 0 ? nullptr : &record(c).selectors[static_cast<size_t>(at)];
  }

  // A declared type in one line: "family::class flags [type bytes] size arraySize", the class
  // after '=' when the names resolved.
  static std::string typeText(const standin::TypeDecl &t) {
    std::ostringstream out;
    out << t.family << "::" << t.className;
    if (t.cls.classNumber == KYT_CLASS_OBJECT) out << "=" << t.cls.family << "," << t.cls.payload.i;
    out << " 0x" << std::hex << t.flags << std::dec << " [" << int{t.typeParams[0]} << "," << int{t.typeParams[1]}
        << "," << int{t.typeParams[2]} << "," << int{t.typeParams[3]} << "] " << t.size << " " << t.arraySize;
    return out.str();
  }

  static constexpr ValueCell kPerson{3, KYT_CLASS_OBJECT, 0, {.i = 1025}};
  static constexpr ValueCell kStudent{3, KYT_CLASS_OBJECT, 0, {.i = 1026}};
  static constexpr ValueCell kManager{3, KYT_CLASS_OBJECT, 0, {.i = 1027}};
  static constexpr ValueCell kDept{3, KYT_CLASS_OBJECT, 0, {.i = 1028}};
  static constexpr ValueCell kDraft{3, KYT_CLASS_OBJECT, 0, {.i = 1029}};

 private:
  std::map<std::string, ValueCell> vars_;
};

}  // namespace edits
