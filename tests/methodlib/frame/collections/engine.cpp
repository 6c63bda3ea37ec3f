/*
 * Turns short letter patterns into operand cells, and cells and reports back into text, so that
 * tests can compare plain strings. The element class of a test supplies four values and their
 * texts: one() picks a value by its letter, of() gathers values into a collection, and operands()
 * builds a whole operand list through both. On the way back show() writes a result cell, while
 * expect() puts the texts of the same class into the expected pattern. Location codes are cut from
 * both the actual and the expected reports, so the two can match.
 */
#include "engine.h"

#include <cctype>
#include <cstdio>

namespace enginetest {

namespace {

// Unpacks two digits per byte, except that the low half of the last byte is the sign. Digits
// 0000250 with a minus and scale 2 split into 00002 and 50, lose their padding zeros and read
// -2.5. The scale must not exceed the number of digits, or the subtraction for substr wraps
// around.
std::string decimalText(const DecimalValue *v) {
  std::string digits;
  bool negative = false;
  for (int i = 0; i < v->type.length; ++i) {
    digits += static_cast<char>('0' + (v->digits[i] >> 4));
    if (i + 1 < v->type.length) digits += static_cast<char>('0' + (v->digits[i] & 0xF));
    else negative = (v->digits[i] & 0xF) == KYT_DECIMAL_MINUS;
  }
  int scale = v->type.scale;
  std::string whole = digits.substr(0, digits.size() - scale), fraction = digits.substr(digits.size() - scale);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // An all-zero whole part gives npos, which min cuts to the length; everything is erased and the
  // next line puts back a single 0.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty()) whole = "0";
  std::string text = whole + (fraction.empty() ? "" : "." + fraction);
  return (negative && text != "0" ? "-" : "") + text;
}

constexpr const char *kKindWords[] = {"Bag", "Set", "Array", "List"};

}  // namespace

std::string show(kythost::Values &values, const ValueCell &cell) {
  // The collection classes are consecutive numbers, and kKindWords must stay in their order.
  // Elements go through show() again, so nested collections print too.
  if (cell.classNumber >= 0x7C00 && cell.classNumber < 0x7C04) {
    std::string out = std::string(kKindWords[cell.classNumber - 0x7C00]) + "{";
    const auto elements = values.elementsOf(cell);
    for (size_t i = 0; i < elements.size(); ++i) out += (i ? ", " : "") + show(values, elements[i]);
    return out + "}";
  }
  char buf[64];
  switch (cell.classNumber) {
    case KYT_DECIMAL: return decimalText(static_cast<const DecimalValue *>(cell.payload.p));
    case KYT_DATE: {
      auto *d = static_cast<const DateValue *>(cell.payload.p);
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d->year, d->month, d->day);
      return buf;
    }
    case KYT_REAL: std::snprintf(buf, sizeof buf, "%g", *static_cast<const double *>(cell.payload.p)); return buf;
  }
  return kythost::render(cell);
}

std::vector<std::string> reportsOf(const kythost::CallResult &r) {
  static const std::regex location(" @[0-9]+");
  std::vector<std::string> out;
  for (const std::string &line : kyttest::described(r)) out.push_back(std::regex_replace(line, location, ""));
  return out;
}

std::string described(const std::string &name, int code, const std::string &insert) {
  standin::Report r;
  r.code = code;
  r.name = name;
  // An empty insert gives a report without inserts, not one with an empty text.
  if (!insert.empty()) r.inserts.push_back({KYT_INSERT_STRING, insert, 0});
  static const std::regex location(" @[0-9]+");
  return std::regex_replace(standin::describe(r), location, "");
}

const std::vector<ElementClass> &elementClasses() {
  // Index 0 to 3 stands for a to d, so each maker and its list of texts must keep the same
  // ascending order.
  static const std::vector<ElementClass> classes = {
      {"Integer", KYT_INTEGER,
       [](kythost::Values &v, int i, bool) { return v.integer(std::vector<int>{-5, 0, 7, 12}[i]); },
       {"-5", "0", "7", "12"}},
      {"String", KYT_STRING,
       [](kythost::Values &v, int i, bool) { return v.string(std::vector<const char *>{"", "Ab", "ab", "abc"}[i]); },
       {"\"\"", "\"Ab\"", "\"ab\"", "\"abc\""}},
      {"Decimal", KYT_DECIMAL,
       [](kythost::Values &v, int i, bool other) {
         // Both forms hold the same number at different scales; since decimalText drops trailing
         // zeros, 1.5 reads the same from either.
         static const char *texts[] = {"-2.5", "0", "1.5", "10.25"};
         return other ? v.decimal(texts[i], 12, 4) : v.decimal(texts[i], 6, 2);
       },
       {"-2.5", "0", "1.5", "10.25"}},
      {"Date", KYT_DATE,
       [](kythost::Values &v, int i, bool) {
         static const int days[][3] = {{1969, 12, 31}, {2000, 2, 29}, {2000, 3, 1}, {2024, 1, 1}};
         return v.date(days[i][0], days[i][1], days[i][2]);
       },
       {"1969-12-31", "2000-02-29", "2000-03-01", "2024-01-01"}},
  };
  return classes;
}

kythost::CallResult leavingOpen(int (*op)(MethodContext *, ValueCell **, ResultArea *, ValueCell *),
                                const ValueCell &collection) {
  auto r = kyttest::host().call(op, "open", {collection}, kythost::Departures{.leavesOpen = true});
  kyttest::expectKept(r);
  return r;
}

void Engine::SetUp() {
  StandIn::SetUp();
  // The decimal type info is passed for every element class, also for those that are not Decimals.
  DecimalTypeInfo type{'A', 7, 12, 3};
  standin::setTarget(KYT_SYSTEM_FAMILY, static_cast<uint16_t>(element().cls), type);
}

// Only a to d are valid: the makers index four-entry tables without a range check.
ValueCell Engine::one(char letter, bool otherForm) { return element().make(values(), letter - 'a', otherForm); }

ValueCell Engine::of(int kind, std::string_view letters, bool otherForm) {
  std::vector<ValueCell> elements;
  for (char ch : letters)
    elements.push_back(std::isupper(static_cast<unsigned char>(ch)) ? one(static_cast<char>(std::tolower(ch)), true)
                                                                    : one(ch, otherForm));
  return values().collection(kind, element().cls, elements);
}

std::vector<ValueCell> Engine::operands(std::initializer_list<std::pair<int, const char *>> list) {
  std::vector<ValueCell> out;
  for (auto [kind, letters] : list) {
    if (kind == kNil) out.push_back(vql_NilOid);
    else if (kind == kEmpty) out.push_back(ValueCell{0, KYT_EMPTY, 0, {}});
    else if (kind == kValue) out.push_back(one(letters[0]));
    else if (kind == kOther) out.push_back(one(letters[0], true));
    else out.push_back(of(kind, letters));
  }
  return out;
}

std::string Engine::expect(std::string_view pattern) const {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char ch = pattern[i];
    // A letter with a letter beside it belongs to a word and stays. With Integer, "Bag{a, b}"
    // becomes "Bag{-5, 0}", and the a in Bag survives.
    const bool word = (i > 0 && std::isalpha(static_cast<unsigned char>(pattern[i - 1]))) ||
                      (i + 1 < pattern.size() && std::isalpha(static_cast<unsigned char>(pattern[i + 1])));
    if (ch >= 'a' && ch <= 'd' && !word) out += element().texts[ch - 'a'];
    else out += ch;
  }
  return out;
}

}  // namespace enginetest
