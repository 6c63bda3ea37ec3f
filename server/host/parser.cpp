// The reader of one script line (parser.h).
#include "parser.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <stdexcept>

#include <server/schema.h>

namespace kythost {

// Turns the text of one script line into tokens and value cells by recursive descent. The Parser
// keeps the line and one cursor; the small readers skip blanks, take what fits and leave the
// cursor just past it. value() looks at the first character or word and hands over to the reader
// of that literal, and tuple() and collection() call value() again for their parts, so literals
// nest. The cells themselves are built by the shared Values object, which must outlive them. A
// refusal goes through bad(), which throws, so code after a failed check can rely on the check.
void bad(const std::string &why) { throw std::invalid_argument(why); }

namespace {

// Whether an element of class (family, cls) may join a collection of elementClass: the same
// class, or an instance of one of its subclasses.
bool joins(uint16_t family, int cls, uint16_t elementFamily, int elementClass) {
  // Equal numbers settle it before the schema model is asked, so a class the model has no record
  // of can still fill a collection of its own class.
  if (family == elementFamily && cls == elementClass) return true;
  const standin::SchemaModel &m = standin::model();
  const standin::ClassRecord *of = m.cls(family, cls), *into = m.cls(elementFamily, elementClass);
  // A tuple class gets no subclass rule: its tuples join only a collection of exactly that class.
  return of && into && !of->tuple && m.isA(*of, *into);
}

// Settles the family first, then checks the elements against it, since joins() needs both the
// family and the number of the element class.
ValueCell buildCollection(Values &values, int kind, int elementClass,
                          const std::vector<ValueCell> &elements) {
  // Objects of a user family make a collection of that family. NIL may stand among the
  // elements of any class: the instrument puts it there.
  uint16_t family = KYT_SYSTEM_FAMILY;
  for (const ValueCell &e : elements)
    if (e.classNumber != KYT_NIL) {
      // The first element that is not NIL decides the family; later ones are then measured against
      // it. Family 0 leaves the default in place.
      if (elementClass != KYT_CLASS_OBJECT && e.family != 0) family = e.family;
      break;
    }
  // NILs and the elements of a class-object collection are passed over; the rest must be of the
  // element class or a subclass of it.
  for (const ValueCell &e : elements)
    if (elementClass != KYT_CLASS_OBJECT && e.classNumber != KYT_NIL &&
        !joins(e.family, e.classNumber, family, elementClass))
      bad("every element of a collection has its class " + std::to_string(elementClass));
  return values.collection(kind, elementClass, elements, family);
}

// out must have seven places whatever the format, because seven addresses are passed. Each format
// ends in %c, which matches only if text is left over and so raises the count: "2024-01-02" gives
// 3, "2024-01-02x" gives 4 and is refused.
void fields(const std::string &text, const char *format, int count, int *out) {
  char tail = 0;
  const int n = std::sscanf(text.c_str(), format, &out[0], &out[1], &out[2], &out[3], &out[4],
                            &out[5], &out[6], &tail);
  if (n != count) bad("cannot read \"" + text + "\"");
}

}  // namespace

// The cast keeps bytes above 127 from reaching isspace as negative numbers, for which its
// behaviour is undefined.
void Parser::skipSpace() {
  while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
}

// A '#' opens a comment only where this is asked, between tokens; inside a quoted text it is an
// ordinary character, as quoted() reads on to the closing quote.
bool Parser::atEnd() {
  skipSpace();
  return pos_ >= s_.size() || s_[pos_] == '#';
}

// Stops without an error at the first other character, so an empty result means that no word
// stands here; the caller decides whether that is a refusal.
std::string Parser::word() {
  skipSpace();
  size_t start = pos_;
  while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
  return s_.substr(start, pos_ - start);
}

std::string Parser::token() {
  skipSpace();
  size_t start = pos_;
  while (pos_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  return s_.substr(start, pos_ - start);
}

// On a mismatch only blanks have been passed, so a caller can go on to try another character or
// reader.
bool Parser::accept(char c) {
  skipSpace();
  if (pos_ < s_.size() && s_[pos_] == c) {
    ++pos_;
    return true;
  }
  return false;
}

void Parser::expect(char c) {
  // accept() has already skipped the blanks, so the column, counted from 1, is that of the
  // offending character.
  if (!accept(c)) bad(std::string("expected '") + c + "' at column " + std::to_string(pos_ + 1));
}

void Parser::end() {
  if (!atEnd()) bad("unexpected \"" + s_.substr(pos_) + "\" at column " + std::to_string(pos_ + 1));
}

int Parser::integer() {
  skipSpace();
  size_t start = pos_;
  if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
  while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  const std::string text = s_.substr(start, pos_ - start);
  if (text.empty() || text == "-" || text == "+") {
    // Puts the cursor back before a lone sign, so that the failed read consumes no more than
    // blanks.
    pos_ = start;
    bad("a number is expected at column " + std::to_string(start + 1));
  }
  long long v = 0;
  try {
    v = std::stoll(text);
  } catch (const std::out_of_range &) {
    bad("number out of range: " + text);
  }
  // stoll refuses only what exceeds 64 bits; 2147483648 gets through it and is stopped here,
  // before the narrowing cast.
  if (v < INT32_MIN || v > INT32_MAX) bad("number out of range: " + text);
  return static_cast<int>(v);
}

std::string Parser::quoted() {
  expect('"');
  std::string out;
  while (true) {
    // Checked before each character, and again after a backslash, so that a line ending inside a
    // text is refused and not read past its end.
    if (pos_ >= s_.size()) bad("string not closed");
    char c = s_[pos_++];
    if (c == '"') return out;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos_ >= s_.size()) bad("string not closed");
    char e = s_[pos_++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      // Adds a real zero byte in the middle of the text; std::string counts its length, so what
      // follows is kept.
      case '0': out += '\0'; break;
      case '\\': case '"': case '\'': out += e; break;
      default: bad(std::string("unknown escape \\") + e);
    }
  }
}

// The order of the tests matters: quotes, variables and numbers are told by their first character
// before word() is tried, because word() takes digits too and would swallow 12 as an unknown word.
ValueCell Parser::value() {
  skipSpace();
  if (pos_ >= s_.size()) bad("a value is missing");
  char c = s_[pos_];
  if (c == '"') return values_.string(quoted());
  if (c == '$') {
    ++pos_;
    std::string name = word();
    auto it = vars_.find(name);
    if (it == vars_.end()) bad("no variable " + name);
    return it->second;
  }
  if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') return number();
  std::string w = word();
  if (w.empty()) bad(std::string("unexpected '") + c + "'");
  if (w == "NIL") return values_.nil();
  if (w == "EMPTY") return values_.empty();
  if (w == "TRUE") return values_.boolean(true);
  if (w == "FALSE") return values_.boolean(false);
  if (w == "X") return bytes(quoted());
  if (w == "D") return date(quoted());
  if (w == "T") return time(quoted());
  if (w == "TS") return timestamp(quoted());
  if (w == "CLASS") {
    expect('(');
    skipSpace();
    if (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
      const int n = integer();
      // The first number is the class unless a comma follows; then it was the family and the
      // second is the class, which is why the family's range is checked only afterwards.
      if (!accept(',')) {
        expect(')');
        return values_.classObject(n);
      }
      const int number = integer();
      expect(')');
      if (n < 0 || n > UINT16_MAX) bad("a family number is 0 to 65535");
      return values_.classObject(static_cast<uint16_t>(n), number);
    }
    const ValueCell c = className();
    expect(')');
    return c;
  }
  if (w == "OBJ") {
    expect('(');
    const ValueCell c = className();
    expect(',');
    const int n = integer();
    expect(')');
    if (n < 1) bad("an object's number counts from 1");
    // Numbers in scripts count from 1 and are shifted by 1024: object 1 carries serial 1025.
    return values_.object(c.family, c.payload.i, n + 1024);
  }
  if (w == "TUPLE") {
    expect('(');
    const ValueCell c = className();
    expect(')');
    return tuple(c);
  }
  if (w == "TUPLES") {
    expect('(');
    const ValueCell c = className();
    expect(')');
    // Checked here as well as in tuple(), which is not called at all for empty braces. The record
    // behind the name exists, because className() has just found the class.
    if (!standin::model().isTupleClass(c.family, c.payload.i)) bad(standin::model().cls(c)->name + " is no tuple class");
    expect('{');
    std::vector<ValueCell> tuples;
    if (!accept('}')) {
      // Each comma must be followed by another tuple, so a trailing comma is refused.
      do tuples.push_back(tuple(c));
      while (accept(','));
      expect('}');
    }
    return values_.collection(KYT_BAG, c.payload.i, tuples, c.family);
  }
  if (w == "BAG" || w == "SET" || w == "ARRAY" || w == "LIST") return collection(w);
  bad("unknown value " + w);
}

ValueCell Parser::number() {
  size_t start = pos_;
  if (s_[pos_] == '-' || s_[pos_] == '+') ++pos_;
  bool real = false;
  // A sign belongs to the number only right after an e: 1e-5 is read whole, while 1-2 stops at the
  // minus. Looking one character back stays inside the line, because the first character is a
  // digit, a point or a sign already passed.
  while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.' ||
                              s_[pos_] == 'e' || s_[pos_] == 'E' ||
                              ((s_[pos_] == '-' || s_[pos_] == '+') && (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E')))) {
    if (!std::isdigit(static_cast<unsigned char>(s_[pos_]))) real = true;
    ++pos_;
  }
  std::string text = s_.substr(start, pos_ - start);
  char suffix = pos_ < s_.size() ? s_[pos_] : '\0';
  try {
    if (suffix == 's') {
      ++pos_;
      long v = std::stol(text);
      // The real flag is needed because stol stops quietly at the point: 1.5s would otherwise
      // become the Short 1.
      if (real || v < -32768 || v > 32767) bad("not a Short: " + text);
      return values_.shortValue(static_cast<int16_t>(v));
    }
    if (suffix == 'f') {
      ++pos_;
      return values_.floatValue(std::stof(text));
    }
    if (suffix == 'd') {
      ++pos_;
      // Without parentheses, precision is the count of digits and scale the count after the point:
      // 12.34d has precision 4 and scale 2. 12.34d(10,3) overrides both.
      std::string digits;
      for (char ch : text) if (std::isdigit(static_cast<unsigned char>(ch))) digits += ch;
      size_t dot = text.find('.');
      int scale = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
      int precision = std::max<int>(1, static_cast<int>(digits.size()));
      if (accept('(')) {
        precision = std::stoi(word());
        expect(',');
        scale = std::stoi(word());
        expect(')');
      }
      if (precision < 1 || precision > 18 || scale < 0 || scale > precision)
        bad("a Decimal has precision 1 to 18 and scale 0 to precision");
      return values_.decimal(text, precision, scale);
    }
    if (real) return values_.real(std::stod(text));
    long long v = std::stoll(text);
    if (v < INT32_MIN || v > INT32_MAX) bad("not an Integer: " + text);
    return values_.integer(static_cast<int32_t>(v));
  } catch (const std::out_of_range &) {
    bad("number out of range: " + text);
  } catch (const std::invalid_argument &e) {
    // The library's conversions and bad() throw the same type. The former name their function,
    // such as stoi, in the message and get a readable text here; the rest pass unchanged. A
    // message of bad() raised inside this try must therefore not begin with "st".
    if (std::string(e.what()).rfind("st", 0) == 0) bad("not a number: " + text);
    throw;
  }
}

ValueCell Parser::bytes(const std::string &hexText) {
  if (hexText.size() % 2) bad("a ByteSequence needs two hexadecimal digits a byte");
  std::string out;
  for (size_t i = 0; i < hexText.size(); i += 2) {
    auto digit = [&](char ch) {
      if (!std::isxdigit(static_cast<unsigned char>(ch))) bad("not hexadecimal: " + hexText);
      return std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : (std::tolower(ch) - 'a' + 10);
    };
    // The first digit is the high half of the byte: 1F gives 1 * 16 + 15 = 31.
    out += static_cast<char>(digit(hexText[i]) << 4 | digit(hexText[i + 1]));
  }
  return values_.bytes(out);
}

ValueCell Parser::date(const std::string &text) {
  int f[7] = {};
  fields(text, "%d-%d-%d%c", 3, f);
  return values_.date(f[0], f[1], f[2]);
}

ValueCell Parser::time(const std::string &text) {
  int f[7] = {};
  // The point chooses the format. Without one, the fourth field keeps its 0 and the time has no
  // microseconds.
  if (text.find('.') != std::string::npos) fields(text, "%d:%d:%d.%d%c", 4, f);
  else fields(text, "%d:%d:%d%c", 3, f);
  return values_.time(f[0], f[1], f[2], f[3]);
}

ValueCell Parser::timestamp(const std::string &text) {
  int f[7] = {};
  if (text.find('.') != std::string::npos) fields(text, "%d-%d-%d %d:%d:%d.%d%c", 7, f);
  else fields(text, "%d-%d-%d %d:%d:%d%c", 6, f);
  return values_.timestamp(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
}

ValueCell Parser::className() {
  const std::string family = word();
  if (family.empty()) bad("a class is written family::Class");
  expect(':');
  expect(':');
  const std::string name = word();
  const standin::SchemaModel &m = standin::model();
  const standin::Family *f = m.familyNamed(family);
  if (!f) bad("no class family " + family);
  const standin::ClassRecord *c = m.classNamed(f->number, name);
  if (!c) bad("no class " + family + "::" + name);
  // The result is a class object, so callers find the class number in payload.i and not in
  // classNumber.
  return values_.classObject(c->family, c->number);
}

ValueCell Parser::tuple(const ValueCell &tupleClass) {
  if (!standin::model().isTupleClass(tupleClass.family, tupleClass.payload.i))
    bad(standin::model().cls(tupleClass)->name + " is no tuple class");
  expect('{');
  std::vector<ValueCell> fields;
  if (!accept('}')) {
    // Fields are read by value(), so one may be a variable, a collection or another tuple.
    do fields.push_back(value());
    while (accept(','));
    expect('}');
  }
  return values_.tuple(tupleClass.family, tupleClass.payload.i, fields);
}

ValueCell Parser::collection(const std::string &kindWord) {
  const int kind = kindWord == "BAG" ? KYT_BAG : kindWord == "SET" ? KYT_SET
                   : kindWord == "ARRAY" ? KYT_ARRAY : KYT_LIST;
  // -1 stands for no class named in parentheses; the elements then have to supply it.
  int elementClass = -1;
  if (accept('(')) {
    elementClass = std::stoi(word());
    expect(')');
  }
  expect('{');
  std::vector<ValueCell> elements;
  if (!accept('}')) {
    do elements.push_back(value());
    while (accept(','));
    expect('}');
  }
  // LIST{NIL, 5} takes its class from the 5. A mixed list depends on order: with a subclass
  // instance first, a later superclass instance is refused unless the class is named.
  if (elementClass < 0) {
    for (const ValueCell &e : elements)
      if (e.classNumber != KYT_NIL) {
        elementClass = e.classNumber;
        break;
      }
    // Both refusals come from a class still unknown; the empty case goes first so that its message
    // fits.
    if (elements.empty()) bad("an empty collection names its element class: " + kindWord + "(133){}");
    if (elementClass < 0) bad("a collection of NILs names its element class: " + kindWord + "(133){NIL}");
  }
  return buildCollection(values_, kind, elementClass, elements);
}

}  // namespace kythost
