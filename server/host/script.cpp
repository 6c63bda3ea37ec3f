#include "script.h"

#include <server/schema.h>

#include <server/arealib.h>
#include <server/kyt.h>
#include <server/kytrov.h>
#include <server/schema.h>

#include <cstdio>
#include <istream>
#include <ostream>
#include <stdexcept>

#include "parser.h"

namespace kythost {

namespace {

// The stand-in's object cells: collections (0x7C00 + kind) and iterators (0x7C10).
bool isStandInObject(const ValueCell &v) { return v.classNumber >= 0x7C00 && v.classNumber <= 0x7C10; }
bool isCollection(const ValueCell &v) { return v.classNumber >= 0x7C00 && v.classNumber <= 0x7C03; }

// The type parameters that a value of the target's class gives it, and those of a class when
// no value gives any: a Decimal's precision and scale, a time's precision.
DecimalTypeInfo typeOf(int precision, int scale) {
  return DecimalTypeInfo{'A', static_cast<uint8_t>(precision / 2 + 1), static_cast<uint8_t>(precision),
                         static_cast<uint8_t>(scale)};
}
std::optional<DecimalTypeInfo> typeOfValue(const ValueCell &v) {
  if (v.family != KYT_SYSTEM_FAMILY || !v.payload.p) return std::nullopt;
  switch (v.classNumber) {
    case KYT_DECIMAL: return static_cast<const DecimalValue *>(v.payload.p)->type;
    case KYT_TIME: return typeOf(static_cast<const TimeValue *>(v.payload.p)->precision, 0);
    case KYT_TIMESTAMP: return typeOf(static_cast<const TimeStampValue *>(v.payload.p)->precision, 0);
  }
  return std::nullopt;
}
DecimalTypeInfo defaultType(uint16_t family, int cls) {
  if (family != KYT_SYSTEM_FAMILY) return {};
  switch (cls) {
    case KYT_DECIMAL: return typeOf(18, 0);
    case KYT_TIME: case KYT_TIMESTAMP: return typeOf(6, 0);
  }
  return {};
}

bool ofClassObjects(std::string_view kind) {
  return kind == "CB" || kind == "CS" || kind == "CA" || kind == "CL";
}

// A text as kythost shows it: quoted, control characters escaped.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 32 || c == 127) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string hexOf(const void *p, size_t n) {
  std::string out = "X\"";
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<const uint8_t *>(p)[i]);
    out += buf;
  }
  return out + "\"";
}

// What the call left in the caller's result area.
std::string areaText(const ResultArea &area, const std::vector<char> &buffer, const ValueCell &result) {
  const bool ours = area.buffer == buffer.data();
  std::string out;
  if (!ours || area.state != 0 || area.reserved != 0 || area.capacity != static_cast<int32_t>(buffer.size()))
    out = "state " + std::to_string(area.state) + ", reserved " + std::to_string(area.reserved) +
          ", capacity " + std::to_string(area.capacity) + ", ";
  if (!ours) {
    out += "a new buffer";
    if (result.classNumber == KYT_DECIMAL && result.payload.p) {
      auto *d = static_cast<const DecimalValue *>(result.payload.p);
      if (d->digits == reinterpret_cast<const uint8_t *>(area.buffer)) out += " " + hexOf(d->digits, d->type.length);
    }
    return out;
  }
  if (result.classNumber == KYT_BYTESEQUENCE && result.payload.p) {
    auto *b = static_cast<const ByteSequenceValue *>(result.payload.p);
    if (b->bytes == reinterpret_cast<const uint8_t *>(buffer.data())) return out + hexOf(b->bytes, b->length);
  }
  const size_t n = std::string_view(buffer.data(), buffer.size()).find('\0');
  if (n == 0) return out + "nothing written";
  return out + quote(std::string_view(buffer.data(), n == std::string_view::npos ? buffer.size() : n));
}

}  // namespace

// The text the library gives a value of its class, where that is built: the print-to-string of a
// single number or Boolean, the class's CONVERTTOSTRING; otherwise the host's plain rendering.
// Called inside a checked scope, so that no call of it is checked (or costs a snapshot) alone.
std::string Script::libraryText(MethodContext *ctx, const ValueCell &value) {
  using Single = int(MethodContext *, const ValueCell *, const ValueCell *, char *);
  auto *single = reinterpret_cast<Single *>(host_.library().symbol("vql_RovINfPrintToStringSingle"));
  switch (value.classNumber) {
    case KYT_SHORT: case KYT_INTEGER: case KYT_FLOAT: case KYT_REAL: case KYT_DECIMAL: case KYT_BOOLEAN:
      if (single) {
        textBuffer_.resize(KYT_STRING_LIMIT + 1);
        textBuffer_[0] = '\0';  // the single-value text is appended
        const ValueCell declared = host_.values().classObject(value.classNumber);
        if (single(ctx, &value, &declared, textBuffer_.data()) == 0 && textBuffer_[0]) return textBuffer_.c_str();
      }
      break;
  }
  if (value.family != KYT_SYSTEM_FAMILY || isStandInObject(value)) return render(value);
  // The class's CONVERTTOSTRING, where it is built; looked up once per class. A File's reads a
  // line of the file: its value is rendered.
  if (value.classNumber == KYT_FILE) return render(value);
  auto found = convertToString_.find(value.classNumber);
  if (found == convertToString_.end()) {
    MethodEntry entry = nullptr;
    for (const auto &row : catalogue())
      if (row.kind == "I" && row.method == "CONVERTTOSTRING" && classNumberOfWord(row.classWord) == value.classNumber) {
        if (row.handler != "PENDING" && row.handler != "UNSUPPORTED") entry = host_.library().entry(row.selfName);
        break;
      }
    found = convertToString_.emplace(value.classNumber, entry).first;
  }
  if (MethodEntry fn = found->second) {
    std::vector<ValueCell> cells(kArgvCells, vql_NilOid);
    cells[0] = value;
    // A String or ByteSequence shows in its quoted form, as its CONVERTTOSTRING gives it with
    // format TRUE.
    if (value.classNumber == KYT_STRING || value.classNumber == KYT_BYTESEQUENCE) cells[1] = vql_TrueOid;
    std::vector<ValueCell *> argv;
    for (auto &c : cells) argv.push_back(&c);
    argv.push_back(nullptr);
    ValueCell result = untouched();
    if (fn(ctx, argv.data(), nullptr, &result) == 0 && result.classNumber == KYT_STRING && result.payload.p) {
      std::string text = static_cast<const char *>(result.payload.p);
      vql_FreeArea(ctx, KYT_RESULT_AREA_POOL, result.payload.p);
      return text;
    }
  }
  return render(value);
}

std::string Script::text(const ValueCell &value) {
  const CallOptions once{.sweepAllocations = false};
  std::string out;
  host_.scope([&](MethodContext *ctx) {
    out = valueText(ctx, value);
    return 0;
  }, once);
  return out;
}

// A collection element by element; a class object in the library's type text; a tuple as
// tuple(N)[field, ...]; an instance of a user class, a Locale or a Version as its link; any other
// value by libraryText.
std::string Script::valueText(MethodContext *ctx, const ValueCell &value) {
  if (isCollection(value)) {
    static const char *const kinds[] = {"Bag", "Set", "Array", "List"};
    const std::vector<ValueCell> elements = host_.values().elementsOf(value);
    std::string out = std::string(kinds[value.classNumber - 0x7C00]) + "{";
    for (size_t i = 0; i < elements.size(); ++i) out += (i ? ", " : "") + valueText(ctx, elements[i]);
    return out + "}";
  }
  if (value.classNumber == KYT_CLASS_OBJECT) {
    using TypeText = int(MethodContext *, const ValueCell *, const ValueCell *, char *);
    if (auto *typeText = reinterpret_cast<TypeText *>(host_.library().symbol("vql_RovINfPrintToStringTypeClass"))) {
      textBuffer_.assign(KYT_STRING_LIMIT + 1, '\0');
      if (typeText(ctx, &value, &value, textBuffer_.data()) == 0 && textBuffer_[0]) return textBuffer_.c_str();
    }
    return render(value);
  }
  if (value.payload.p && standin::model().isTupleClass(value.family, value.classNumber)) {
    const auto *info = static_cast<const OidValueInfo *>(value.payload.p);
    std::string out = "tuple(" + std::to_string(value.classNumber) + ")[";
    for (int32_t i = 0; i < info->count; ++i) {
      const ValueInfoItem &item = info->items[i];
      out += i ? ", " : "";
      if (item.flags & KYT_VI_INLINE_MULTI) {
        // A multi-valued field the object table still holds inline: shown from a collection made
        // of it for the purpose, which goes again.
        ValueCell field{};
        ValueInfoItem copy = item;
        if (vql_OtlInner2Set(ctx, &vql_ZeroOid, 0, 4, &copy, &field) == 0) {
          out += valueText(ctx, field);
          vql_OtlStDelSet(ctx, &field);
        } else {
          out += "inline";
        }
      } else {
        out += valueText(ctx, item.value);
      }
    }
    return out + "]";
  }
  // An instance of a user class shows as its link: its class and number (hr::Person::1); so do a
  // Locale and a Version (systemCF::Locale::0, systemCF::Version::10), whose texts are long.
  const bool locale = (value.classNumber == KYT_LOCALE || value.classNumber == KYT_VERSION) && value.family != 0;
  if ((locale || value.classNumber > 1024) && value.family != 0 && !isStandInObject(value)) {
    using LinkText = int(MethodContext *, const ValueCell *, char *);
    if (auto *link = reinterpret_cast<LinkText *>(host_.library().symbol("vql_RovINfPrintToStringLink"))) {
      textBuffer_.assign(KYT_STRING_LIMIT + 1, '\0');
      if (link(ctx, &value, textBuffer_.data()) == 0 && textBuffer_[0]) return textBuffer_.c_str();
    }
    return render(value);
  }
  return libraryText(ctx, value);
}

// The call's target, as the server sets it: the class the receiver stands for (a collection's
// element class, an instance's or a value's class, the class of a class object), else the class
// of the method; a Decimal or time class with the type parameters of such a value.
void Script::setTarget(const CatalogueRow &row, const std::vector<ValueCell> &args) {
  if (scene_.target) {
    standin::setTarget(scene_.target->family, scene_.target->classNumber, scene_.target->type);
    return;
  }
  const ValueCell &receiver = args[0];
  Scene::Target t;
  std::vector<ValueCell> samples;  // values of the target's class, the first of which gives its type
  if (std::optional<ValueCell> cls = host_.values().elementClassOf(receiver)) {
    t.family = cls->family;
    t.classNumber = static_cast<uint16_t>(cls->payload.i);
    samples = host_.values().elementsOf(receiver);
  } else if (receiver.classNumber == KYT_CLASS_OBJECT) {
    t.family = receiver.family;
    t.classNumber = static_cast<uint16_t>(receiver.payload.i);
  } else if (receiver.classNumber != KYT_NIL && receiver.classNumber != KYT_EMPTY &&
             !isStandInObject(receiver)) {
    t.family = receiver.family;
    t.classNumber = receiver.classNumber;
    samples = {receiver};
  } else {
    const int cls = ofClassObjects(row.kind) ? KYT_CLASS_OBJECT : classNumberOfWord(row.classWord);
    if (!cls) {
      standin::clearTarget();
      return;
    }
    t.classNumber = static_cast<uint16_t>(cls);
    samples.assign(args.begin() + 1, args.end());
  }
  t.type = defaultType(t.family, t.classNumber);
  for (const ValueCell &v : samples)
    if (v.classNumber == t.classNumber && v.family == t.family)
      if (std::optional<DecimalTypeInfo> type = typeOfValue(v)) {
        t.type = *type;
        break;
      }
  standin::setTarget(t.family, t.classNumber, t.type);
}

void Script::call(const CatalogueRow &row, const std::string &method, std::vector<ValueCell> args,
                  const std::string &keep, std::ostream &out) {
  setTarget(row, args);
  CallOptions options;
  options.faults = scene_.faults;
  std::vector<char> buffer;
  ResultArea area{};
  if (scene_.areaCapacity) {
    buffer.assign(static_cast<size_t>(*scene_.areaCapacity), '\0');
    area = ResultArea{0, 0, *scene_.areaCapacity, buffer.data()};
    options.area = &area;
  }
  CallResult r = host_.call(method, std::move(args), options);
  const std::string shown = row.selfName.empty() ? row.symbol() : row.selfName;
  out << "line " << lineNumber_ << ": " << shown << " -> status " << r.status << "\n";
  if (!isUntouched(r.result)) out << "  result: " << text(r.result) << "\n";
  if (r.schemaChangeFlags) out << "  schema: " << r.schemaChangeFlags << "\n";
  if (options.area) out << "  area: " << areaText(area, buffer, r.result) << "\n";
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
  for (const auto &reason : r.reasons) out << "  reason: " << standin::describe(reason) << "\n";
  for (const auto &rep : r.reports) out << "  report: " << standin::describe(rep) << "\n";
  for (const auto &v : r.violations) out << "  invariant broken: " << v << "\n";
  if (!keep.empty()) variables_[keep] = outlivingArea(r.result, buffer);
}

// A result whose text or bytes lie in the caller's area, copied to outlive the area.
ValueCell Script::outlivingArea(const ValueCell &result, const std::vector<char> &buffer) {
  if (buffer.empty() || !result.payload.p) return result;
  if (result.classNumber == KYT_STRING && result.payload.p == buffer.data())
    return host_.values().string(buffer.data());
  if (result.classNumber == KYT_BYTESEQUENCE) {
    auto *b = static_cast<const ByteSequenceValue *>(result.payload.p);
    if (b->bytes == reinterpret_cast<const uint8_t *>(buffer.data()))
      return host_.values().bytes(std::string_view(buffer.data(), b->length));
  }
  return result;
}

void Script::runLine(const std::string &line, std::ostream &out) {
  Parser p(line, host_.values(), variables_);
  if (p.atEnd()) return;
  if (p.accept('@')) {
    SceneLine scene{scene_, host_, variables_, p};
    return runScene(scene);
  }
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
  call(*row, method, std::move(args), keep, out);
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
