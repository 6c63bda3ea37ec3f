// The type-spec checker and its two profiles (typespec.h).
#define KYT_SITE_OFFSET 1000
#include "typespec.h"

#include <server/kyt.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kyt::schema {

namespace {

// The steps a profile orders.
enum class Step : uint8_t {
  FamilyRequired,   // CFName NIL refused, then its name check
  FamilyIfGiven,    // CFName's name check, when it is given
  ClassRequired,    // className NIL refused, then its name check
  // Gives the method profile its class identifier early, so Hook0 runs with the type already
  // resolved there.
  ResolveFirst,     // Void: a CFName refused; any other class: CFName NIL refused, the class looked up
  IsClassRequired,
  Rewrite,          // what a family other than systemCF may not name, and what systemCF may
  Resolve,          // the class looked up by the rewritten names
  // Needs the identifier from the lookup and the isClass flag, so it has to follow both.
  TupleTest,        // a tuple class: the tuple mark, and no class objects of it
  IsSetRequired,
  Hook0,
  Hook1,
  // Has to follow IsSetRequired, because a length is refused for a collection.
  Params,           // precision and scale by the type
  Kind,             // the collection kind
  // Has to follow Kind, because only the Array kind takes a count.
  Elements,         // an Array's element count
};

// An answer of the class lookup and the code it becomes, with the family's name (20) and, where
// withClass, the class name (24).
struct ResolveRow {
  // Matched exactly against the lookup's answer; the first row that fits is used.
  int32_t status;
  int32_t code;
  bool withClass;
  // Each row has its own location, so a report tells which row was taken even where several rows
  // share a message code.
  int32_t location;
};

// Also passed to copyName through data(), which works because a literal's view is followed by a
// terminating null. A view cut out of a longer text would not do here.
constexpr std::string_view kSystem = "systemCF";

// A null text equals no word, so callers need no null test of their own.
bool is(const char *text, std::string_view word) { return text && word == text; }
bool isOneOf(const char *text, std::span<const std::string_view> words) {
  return text && std::find(words.begin(), words.end(), std::string_view(text)) != words.end();
}

// Tested against the class name as given, and only for a family other than systemCF.
constexpr std::string_view kNotTypes[] = {"FamilyManager", "ClassManager", "Tuple", "Procedure"};

// The order decides which refusal a caller sees when several arguments are wrong. Rewrite stands
// before Resolve, so a systemCF name outside the permitted list is refused as no such type before
// any lookup is made.
constexpr Step kPropertySteps[] = {
    Step::FamilyRequired, Step::ClassRequired, Step::IsClassRequired, Step::Rewrite,
    Step::Resolve,        Step::TupleTest,     Step::IsSetRequired,   Step::Hook0,
    Step::Params,         Step::Hook1,         Step::Kind,            Step::Elements,
};
// Compared with the rewritten name, so Long and Double pass as Integer and Real without being
// listed.
constexpr std::string_view kPropertyClasses[] = {"Integer", "Decimal", "Real",         "Short", "Float",     "Boolean",
                                                 "String",  "ByteSequence", "Date", "Composite", "Time", "TimeStamp"};
constexpr std::string_view kPropertyFixed[] = {"Integer", "Real", "Decimal", "Short",    "Float",
                                               "Boolean", "Date", "Time",    "TimeStamp"};
constexpr ResolveRow kPropertyResolve[] = {
    {KYT_ST_CLASS_NOT_FOUND, msg::NoTypeClass, true, KYT_HERE(kFile)},
    // The family is there and the class is not: the same as a class not found.
    {KYT_ST_NOT_IN_FAMILY, msg::NoTypeClass, true, KYT_HERE(kFile)},
    {KYT_ST_NO_FAMILY, msg::NoTypeFamily, false, KYT_HERE(kFile)},
};

// A method's type is looked up before what its family may name is tested.
constexpr Step kMethodSteps[] = {
    Step::FamilyIfGiven, Step::ClassRequired, Step::ResolveFirst, Step::Hook0, Step::IsClassRequired,
    Step::Rewrite,       Step::IsSetRequired, Step::Params,       Step::Kind,  Step::Elements,
};
constexpr std::string_view kMethodClasses[] = {"Integer", "Decimal", "Real", "Short",     "Float",     "Boolean", "String",
                                               "ByteSequence", "Date", "Time", "Composite", "TimeStamp", "Locale", "File"};
// Shorter than the property list: a method's Integer or Boolean does not get the fixed mark, while
// a property's does.
constexpr std::string_view kMethodFixed[] = {"Date", "Time", "TimeStamp"};
constexpr ResolveRow kMethodResolve[] = {
    {KYT_ST_CLASS_UNKNOWN, msg::NoMethodTypeClass, true, KYT_HERE(kFile)},
    {KYT_ST_NOT_IN_FAMILY, msg::NoMethodTypeClass, true, KYT_HERE(kFile)},
    {KYT_ST_CLASS_NOT_FOUND, msg::NoMethodTypeClass, true, KYT_HERE(kFile)},
    {KYT_ST_NO_FAMILY, msg::NoMethodTypeFamily, false, KYT_HERE(kFile)},
};

}  // namespace

struct Profile {
  std::span<const Step> steps;
  // Consulted only when isClass is false; a type of class objects has its own rule in rewrite.
  std::span<const std::string_view> classes;  // the systemCF classes a type of values may name
  std::span<const std::string_view> fixed;    // the systemCF classes marked 0x2000
  std::span<const ResolveRow> resolve;
  // Used only when both kind arguments are nil. A Bag named outright gets KYT_BAG under either
  // profile.
  uint32_t bagWord;                           // the kind word when no kind is named
  bool positional;                            // refusals name the position and the field
};

constexpr Profile kPropertyProfile{kPropertySteps, kPropertyClasses, kPropertyFixed, kPropertyResolve, KYT_BAG, false};
// A method's default Bag has the kind word 1.
constexpr Profile kMethodProfile{kMethodSteps, kMethodClasses, kMethodFixed, kMethodResolve, 1, true};

namespace {

// Carries one check through its steps. It keeps references to the profile, the arguments and the
// result, so it must not outlive the checkType call that makes it. Each step reads the raw cells
// and leaves what it learned in the TypeSpec, where later steps pick it up.
class Checker {
 public:
  Checker(MethodContext *ctx, const char *self, const Profile &p, const TypeArgs &a, TypeSpec &t)
      : ctx_(ctx), self_(self), p_(p), a_(a), t_(t) {}

  // Runs one step and answers 0 to go on or the code of a refusal already reported. The steps rely
  // on the profile's order and do not check that an earlier one has run.
  int step(Step s, Hook hook, void *state) {
    switch (s) {
      case Step::FamilyRequired:
        if (int st = required(a_.family, "CFName")) return st;
        return checkName(ctx_, self_, NameKind::Family, textOf(a_.family));
      case Step::FamilyIfGiven:
        // A nil family is let through here because Void needs it nil; ResolveFirst decides once
        // the class name is known.
        return isNil(a_.family) ? 0 : checkName(ctx_, self_, NameKind::Family, textOf(a_.family));
      case Step::ClassRequired:
        if (int st = required(a_.className, "className")) return st;
        return checkName(ctx_, self_, NameKind::Class, textOf(a_.className));
      case Step::ResolveFirst:
        // Void is not looked up, so classId keeps its zero value. A family given with it is
        // refused, even systemCF, though the result names systemCF as its family.
        if (is(textOf(a_.className), "Void")) {
          t_.isVoid = true;
          copyName(t_.family, kSystem.data());
          copyName(t_.className, "Void");
          return notGiven(a_.family, "CFName");
        }
        if (int st = required(a_.family, "CFName")) return st;
        return resolve();
      case Step::IsClassRequired:
        if (int st = required(a_.isClass, "isClass")) return st;
        t_.isClass = boolArg(a_.isClass) != 0;
        return 0;
      // Void has no given family to test, so the name rules are passed over.
      case Step::Rewrite: return t_.isVoid ? 0 : rewrite();
      case Step::Resolve: return resolve();
      case Step::TupleTest: return tupleTest();
      case Step::IsSetRequired:
        if (int st = required(a_.isSet, "isSet")) return st;
        t_.isSet = boolArg(a_.isSet) != 0;
        return 0;
      // Without a hook the point is simply passed. A nonzero answer ends the check, and the hook
      // must have reported it.
      case Step::Hook0: return hook ? hook(state, 0) : 0;
      case Step::Hook1: return hook ? hook(state, 1) : 0;
      case Step::Params: return params();
      case Step::Kind: return kind();
      case Step::Elements: return elements();
    }
    return 0;
  }

  void finish() {
    // Uses the rewritten name, so a property declared as Long is marked through Integer.
    if (is(t_.family, kSystem) && isOneOf(t_.className, p_.fixed)) t_.flags |= KYT_SEL_FIXED_SCALAR;
    if (t_.isClass) t_.flags |= KYT_SEL_CLASS_OBJECT;
    // The kind is added only for a collection; t_.kind was settled by the Kind step, which is why
    // the flags are put together last.
    if (t_.isSet) t_.flags |= KYT_SEL_COLLECTION | t_.kind;
    // Only the property profile has the TupleTest step, so a method's type does not reach this
    // mark.
    if (t_.isTuple) t_.flags |= KYT_SEL_TUPLE | 1;
  }

 private:
  int nilRefused(const char *field) {
    // The method profile checks many tuples under one method name, so the position is needed to
    // tell which tuple was refused.
    if (p_.positional) return report(ctx_, KYT_HERE(kFile), msg::FieldNil, self_, Num{a_.position}, Str{field});
    return report(ctx_, KYT_HERE(kFile), msg::NilArgument, self_, Str{field});
  }
  int givenRefused(const char *field) {
    if (p_.positional) return report(ctx_, KYT_HERE(kFile), msg::FieldNotAllowed, self_, Num{a_.position}, Str{field});
    return report(ctx_, KYT_HERE(kFile), msg::ArgumentNotAllowed, self_, Str{field});
  }
  int required(const ValueCell *c, const char *field) { return isNil(c) ? nilRefused(field) : 0; }
  int notGiven(const ValueCell *c, const char *field) { return isNil(c) ? 0 : givenRefused(field); }

  // The names the type is looked up by: a family's Composite is systemCF's, and systemCF's Long
  // and Double are its Integer and Real.
  void names() {
    // Both cells must already have been found not nil. Names are always taken from the arguments
    // and not from t_, so running this in both Rewrite and Resolve gives the same result. For
    // example, systemCF Double becomes systemCF Real, a user family's Composite becomes systemCF
    // Composite, and a user family's Long stays as it is.
    const char *family = textOf(a_.family), *cls = textOf(a_.className);
    if (!is(family, kSystem)) {
      copyName(t_.family, is(cls, "Composite") ? kSystem.data() : family);
      copyName(t_.className, cls);
      return;
    }
    copyName(t_.family, family);
    copyName(t_.className, is(cls, "Long") ? "Integer" : is(cls, "Double") ? "Real" : cls);
  }

  int rewrite() {
    names();
    // The names as given, not the rewritten ones: a user family's Composite is therefore judged as
    // a user class here, and refusals quote what the caller wrote.
    const char *family = textOf(a_.family), *cls = textOf(a_.className);
    if (!is(family, kSystem)) {
      if (isOneOf(cls, kNotTypes)) return report(ctx_, KYT_HERE(kFile), msg::NotAType, self_, Str{cls});
      return 0;
    }
    // Tests the rewritten class name, so systemCF Long is accepted as Integer.
    if (!t_.isClass && !isOneOf(t_.className, p_.classes)) {
      if (p_.positional) return report(ctx_, KYT_HERE(kFile), msg::NoSuchSystemType, self_, Num{a_.position}, Str{cls});
      return report(ctx_, KYT_HERE(kFile), msg::NoSuchSystemType, self_, Str{cls});
    }
    // Among the classes of systemCF, class objects are allowed of Composite only; systemCF Integer
    // with isClass true is refused.
    if (t_.isClass && !is(cls, "Composite")) {
      if (p_.positional)
        return report(ctx_, KYT_HERE(kFile), msg::ClassObjectsOfComposite, self_, Num{a_.position}, Str{cls});
      return report(ctx_, KYT_HERE(kFile), msg::ClassObjectsOfComposite, self_, Str{cls});
    }
    return 0;
  }

  int resolve() {
    names();
    // Looks up by the rewritten names, so a user family's Composite resolves to the identifier of
    // the system class.
    const int st = vql_OtlClClassName2Oid(ctx_, t_.family, t_.className, &t_.classId);
    if (st == 0) return 0;
    for (const ResolveRow &row : p_.resolve) {
      if (row.status != st) continue;
      if (row.withClass) return report(ctx_, row.location, row.code, self_, Str{t_.family}, ClassName{t_.className});
      return report(ctx_, row.location, row.code, self_, Str{t_.family});
    }
    // An answer with no row in the profile's table is reported under its own status, without the
    // names.
    return report(ctx_, KYT_HERE(kFile), st, self_);
  }

  int tupleTest() {
    // One call answers both the question and its errors: 1 is a tuple class, 0 or the not-a-tuple
    // status is an ordinary one, and anything else is a failure to report.
    switch (const int st = vql_OtlClIsTupleCls(ctx_, &t_.classId)) {
      case 1: t_.isTuple = true; break;
      case 0: case KYT_ST_NOT_TUPLE_CLASS: break;
      default: return report(ctx_, KYT_HERE(kFile), st, self_);
    }
    // Cannot be refused in Rewrite, because whether a class is a tuple class is known only once
    // its identifier is.
    if (t_.isTuple && t_.isClass)
      return report(ctx_, KYT_HERE(kFile), msg::ClassObjectsOfComposite, self_, Str{textOf(a_.className)});
    return 0;
  }

  int params() {
    // Parameters belong to system classes only. A user class that happens to be called Decimal
    // drops to the end, where precision and scale are refused.
    const bool system = is(t_.family, kSystem);
    const char *cls = t_.className;
    if (system && is(cls, "Decimal")) {
      if (int st = required(a_.precision, "precision")) return st;
      if (int st = required(a_.scale, "scale")) return st;
      const int32_t p = intArg(a_.precision), s = intArg(a_.scale);
      // Precision runs from 1 to 18 and scale from 0 up to the precision: 10,2 and 5,5 pass, 4,5
      // does not.
      if (p < 1 || p > 18 || s < 0 || s > 18 || p < s)
        return report(ctx_, KYT_HERE(kFile), msg::DecimalTypeRange, self_, Num{p}, Num{s});
      // Bytes 2 and 3 hold precision and scale, where typeClassText reads them. Byte 1 is half the
      // precision rounded down, plus one: 10 gives 6 and 7 gives 4.
      const uint8_t type[4] = {'A', static_cast<uint8_t>(p / 2 + 1), static_cast<uint8_t>(p), static_cast<uint8_t>(s)};
      std::memcpy(t_.typeParams, type, sizeof type);
      return 0;
    }
    if (system && (is(cls, "String") || is(cls, "ByteSequence"))) {
      if (int st = notGiven(a_.scale, "scale")) return st;
      // A nil precision leaves length at 0, which stands for no length given. That is why a given
      // length must be at least 1.
      if (isNil(a_.precision)) return 0;
      // A collection may hold strings but may not declare their length. This reads isSet, so the
      // IsSetRequired step must have run.
      if (t_.isSet) return report(ctx_, KYT_HERE(kFile), msg::CollectionLength, self_);
      const int32_t length = intArg(a_.precision);
      if (length < 1 || length > KYT_BYTES_LIMIT) return report(ctx_, KYT_HERE(kFile), msg::BadLength, self_, Str{"precision"});
      t_.length = length;
      return 0;
    }
    if (system && (is(cls, "Time") || is(cls, "TimeStamp"))) {
      if (int st = notGiven(a_.scale, "scale")) return st;
      const bool time = is(cls, "Time");
      // Nil means 0 for Time and 6 for TimeStamp; a given precision must lie between 0 and 6.
      const int32_t precision = isNil(a_.precision) ? (time ? 0 : 6) : intArg(a_.precision);
      if (precision < 0 || precision > 6)
        return report(ctx_, KYT_HERE(kFile), msg::BadTimePrecision, self_, Str{"precision"});
      t_.typeParams[1] = time ? 24 : 32;
      t_.typeParams[3] = static_cast<uint8_t>(precision);
      return 0;
    }
    // Every other type, Void and user classes included, takes neither argument, and giving one is
    // refused instead of ignored.
    if (int st = notGiven(a_.precision, "precision")) return st;
    return notGiven(a_.scale, "scale");
  }

  int kind() {
    // Without isSet the kind arguments have no meaning, so a given one is refused.
    if (!t_.isSet) {
      if (int st = notGiven(a_.kindFamily, "parameterizedCFName")) return st;
      return notGiven(a_.kindClass, "parameterizedClassName");
    }
    // The default applies only when both are nil. With just one of them given, the required tests
    // below refuse the other.
    if (isNil(a_.kindFamily) && isNil(a_.kindClass)) {
      t_.kind = p_.bagWord;
      return 0;
    }
    if (int st = required(a_.kindFamily, "parameterizedCFName")) return st;
    if (!is(textOf(a_.kindFamily), kSystem))
      return report(ctx_, KYT_HERE(kFile), msg::KindNotSystem, self_, Str{textOf(a_.kindFamily)});
    if (int st = required(a_.kindClass, "parameterizedClassName")) return st;
    struct Word {
      std::string_view word;
      uint32_t kind;
    };
    static constexpr Word kWords[] = {{"Bag", KYT_BAG}, {"Set", KYT_SET}, {"Array", KYT_ARRAY}, {"List", KYT_LIST}};
    for (const Word &w : kWords)
      if (is(textOf(a_.kindClass), w.word)) {
        t_.kind = w.kind;
        return 0;
      }
    return report(ctx_, KYT_HERE(kFile), msg::NoSuchKind, self_, Str{textOf(a_.kindClass)});
  }

  int elements() {
    // Reads the kind that the Kind step stored. A count given for a Bag, Set or List, or for a
    // type that is no collection, is refused.
    if (!t_.isSet || t_.kind != KYT_ARRAY) return notGiven(a_.elementNum, "elementNum");
    if (int st = required(a_.elementNum, "elementNum")) return st;
    if (intArg(a_.elementNum) < 1) return report(ctx_, KYT_HERE(kFile), msg::ElementCountBelowOne, self_);
    t_.elementNum = intArg(a_.elementNum);
    return 0;
  }

  MethodContext *ctx_;
  const char *self_;
  const Profile &p_;
  const TypeArgs &a_;
  TypeSpec &t_;
};

}  // namespace

// Runs the profile's steps in order and stops at the first refusal. On failure *out may hold the
// findings of the steps that passed, but its flags are still 0, because finish runs only after the
// last step; callers should use the result only when the answer is 0.
int checkType(MethodContext *ctx, const char *self, const Profile &profile, const TypeArgs &args, TypeSpec *out,
              Hook hook, void *state) {
  *out = TypeSpec{};
  Checker check(ctx, self, profile, args, *out);
  for (Step s : profile.steps)
    if (int st = check.step(s, hook, state)) return st;
  check.finish();
  return 0;
}

}  // namespace kyt::schema
