#include "script.h"

#include <cctype>
#include <istream>
#include <ostream>
#include <stdexcept>

namespace kythost {

namespace {

[[noreturn]] void bad(const std::string &why) { throw std::invalid_argument(why); }

ValueCell buildCollection(Values &values, int kind, int elementClass,
                          const std::vector<ValueCell> &elements) {
  for (const ValueCell &e : elements)
    if (e.classNumber != elementClass && elementClass != KYT_CLASS_OBJECT)
      bad("every element of a collection has its class " + std::to_string(elementClass));
  return values.collection(kind, elementClass, elements);
}

class Parser {
 public:
  Parser(const std::string &line, Values &values, const std::map<std::string, ValueCell> &vars)
      : s_(line), values_(values), vars_(vars) {}

  void skipSpace() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  bool atEnd() {
    skipSpace();
    return pos_ >= s_.size() || s_[pos_] == '#';
  }
  std::string word() {
    skipSpace();
    size_t start = pos_;
    while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
    return s_.substr(start, pos_ - start);
  }
  bool accept(char c) {
    skipSpace();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!accept(c)) bad(std::string("expected '") + c + "' at column " + std::to_string(pos_ + 1));
  }
  size_t mark() const { return pos_; }
  void rewind(size_t at) { pos_ = at; }

  std::string quoted() {
    expect('"');
    std::string out;
    while (true) {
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
        case '0': out += '\0'; break;
        case '\\': case '"': case '\'': out += e; break;
        default: bad(std::string("unknown escape \\") + e);
      }
    }
  }

  ValueCell value() {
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
      std::string n = word();
      expect(')');
      return values_.classObject(std::stoi(n));
    }
    if (w == "BAG" || w == "SET" || w == "ARRAY" || w == "LIST") return collection(w);
    bad("unknown value " + w);
  }

 private:
  ValueCell number() {
    size_t start = pos_;
    if (s_[pos_] == '-' || s_[pos_] == '+') ++pos_;
    bool real = false;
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
        if (real || v < -32768 || v > 32767) bad("not a Short: " + text);
        return values_.shortValue(static_cast<int16_t>(v));
      }
      if (suffix == 'f') {
        ++pos_;
        return values_.floatValue(std::stof(text));
      }
      if (suffix == 'd') {
        ++pos_;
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
      if (std::string(e.what()).rfind("st", 0) == 0) bad("not a number: " + text);
      throw;
    }
  }

  ValueCell bytes(const std::string &hexText) {
    if (hexText.size() % 2) bad("a ByteSequence needs two hexadecimal digits a byte");
    std::string out;
    for (size_t i = 0; i < hexText.size(); i += 2) {
      auto digit = [&](char ch) {
        if (!std::isxdigit(static_cast<unsigned char>(ch))) bad("not hexadecimal: " + hexText);
        return std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : (std::tolower(ch) - 'a' + 10);
      };
      out += static_cast<char>(digit(hexText[i]) << 4 | digit(hexText[i + 1]));
    }
    return values_.bytes(out);
  }
  static void fields(const std::string &text, const char *format, int count, int *out) {
    int n = 0;
    char tail = 0;
    n = std::sscanf(text.c_str(), format, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &tail);
    if (n != count) bad("cannot read \"" + text + "\"");
  }
  ValueCell date(const std::string &text) {
    int f[7] = {};
    fields(text, "%d-%d-%d%c", 3, f);
    return values_.date(f[0], f[1], f[2]);
  }
  ValueCell time(const std::string &text) {
    int f[7] = {};
    if (text.find('.') != std::string::npos) fields(text, "%d:%d:%d.%d%c", 4, f);
    else fields(text, "%d:%d:%d%c", 3, f);
    return values_.time(f[0], f[1], f[2], f[3]);
  }
  ValueCell timestamp(const std::string &text) {
    int f[7] = {};
    if (text.find('.') != std::string::npos) fields(text, "%d-%d-%d %d:%d:%d.%d%c", 7, f);
    else fields(text, "%d-%d-%d %d:%d:%d%c", 6, f);
    return values_.timestamp(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
  }
  ValueCell collection(const std::string &kindWord) {
    const int kind = kindWord == "BAG" ? KYT_BAG : kindWord == "SET" ? KYT_SET
                     : kindWord == "ARRAY" ? KYT_ARRAY : KYT_LIST;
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
    if (elementClass < 0) {
      if (elements.empty()) bad("an empty collection names its element class: " + kindWord + "(133){}");
      elementClass = elements.front().classNumber;
    }
    return buildCollection(values_, kind, elementClass, elements);
  }

  std::string s_;
  size_t pos_ = 0;
  Values &values_;
  const std::map<std::string, ValueCell> &vars_;
};

const char *classWordOf(int classNumber) {
  switch (classNumber) {
    case KYT_SHORT: return "SHORT";
    case KYT_INTEGER: return "INTEGER";
    case KYT_FLOAT: return "FLOAT";
    case KYT_REAL: return "REAL";
    case KYT_DECIMAL: return "DECIMAL";
    case KYT_STRING: return "STRING";
    case KYT_BYTESEQUENCE: return "BYTESEQUENCE";
    case KYT_BOOLEAN: return "BOOLEAN";
    case KYT_DATE: return "DATE";
    case KYT_TIME: return "TIME";
    case KYT_TIMESTAMP: return "TIMESTAMP";
  }
  return nullptr;
}

}  // namespace

// The library's own text of a value, where its class has a conversion that is built.
std::string Script::text(const ValueCell &value) {
  // The stand-in's collection cells carry 0x7C00 + the kind number as their class.
  if (value.classNumber >= 0x7C00 && value.classNumber <= 0x7C03) {
    static const char *const kinds[] = {"Bag", "Set", "Array", "List"};
    const std::vector<ValueCell> elements = host_.values().elementsOf(value);
    std::string out = std::string(kinds[value.classNumber - 0x7C00]) + "{";
    for (size_t i = 0; i < elements.size(); ++i) out += (i ? ", " : "") + text(elements[i]);
    return out + "}";
  }
  // Numbers and Booleans: the text the library gives a single value of its class.
  using Single = int(MethodContext *, const ValueCell *, const ValueCell *, char *);
  auto *single = reinterpret_cast<Single *>(host_.library().symbol("vql_RovINfPrintToStringSingle"));
  switch (value.classNumber) {
    case KYT_SHORT: case KYT_INTEGER: case KYT_FLOAT: case KYT_REAL: case KYT_DECIMAL: case KYT_BOOLEAN:
      if (single) {
        std::string buffer(KYT_STRING_LIMIT + 1, '\0');
        const ValueCell declared = host_.values().classObject(value.classNumber);
        CallResult r = host_.scope([&](MethodContext *ctx) {
          return single(ctx, &value, &declared, buffer.data());
        }, {.sweepAllocations = false});
        if (r.status == 0 && buffer[0]) return buffer.c_str();
      }
      break;
  }
  const char *word = classWordOf(value.classNumber);
  if (word) {
    std::string name = std::string("VQL_MTD_") + word + "_I_CONVERTTOSTRING";
    const CatalogueRow *row = findRow(name);
    if (row && row->handler != "PENDING" && row->handler != "UNSUPPORTED") {
      CallResult r = host_.call(name, {value});
      if (r.status == 0 && r.result.classNumber == KYT_STRING)
        return static_cast<const char *>(r.result.payload.p);
    }
  }
  return render(value);
}

void Script::runLine(const std::string &line, std::ostream &out) {
  Parser p(line, host_.values(), variables_);
  if (p.atEnd()) return;
  std::string keep;
  size_t start = p.mark();
  std::string first = p.word();
  if (!first.empty() && p.accept('=')) keep = first;
  else p.rewind(start);
  std::string method = p.word();
  if (method.empty()) bad("a method name or identifier is expected");
  const CatalogueRow *row = findRow(method);
  if (!row) bad("no method " + method);
  std::vector<ValueCell> args;
  while (!p.atEnd()) args.push_back(p.value());
  if (args.empty()) bad("a receiver is expected after " + method);

  CallResult r = host_.call(method, args);
  const std::string shown = row->selfName.empty() ? row->symbol() : row->selfName;
  out << "line " << lineNumber_ << ": " << shown << " -> status " << r.status << "\n";
  if (!isUntouched(r.result)) out << "  result: " << text(r.result) << "\n";
  if (!r.output.empty()) {
    size_t from = 0;
    while (from < r.output.size()) {
      size_t nl = r.output.find('\n', from);
      std::string piece = r.output.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
      out << "  output: " << piece << "\n";
      if (nl == std::string::npos) break;
      from = nl + 1;
    }
  }
  for (const auto &rep : r.reports) out << "  report: " << standin::describe(rep) << "\n";
  for (const auto &v : r.violations) out << "  invariant broken: " << v << "\n";
  if (!keep.empty()) variables_[keep] = r.result;
}

ValueCell Script::value(const std::string &literal) {
  Parser p(literal, host_.values(), variables_);
  ValueCell v = p.value();
  if (!p.atEnd()) bad("more than one value: " + literal);
  return v;
}

int Script::run(std::istream &in, std::ostream &out, std::ostream &err) {
  int badLines = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++lineNumber_;
    try {
      runLine(line, out);
    } catch (const std::exception &e) {
      ++badLines;
      out.flush();
      err << "line " << lineNumber_ << ": " << e.what() << "\n";
      err.flush();
    }
  }
  return badLines;
}

}  // namespace kythost
