// Instances, links and property values printed by their declared class, on a stream (PRINT)
// and as print-to-string text: one builder for the instance text and one for the link text,
// each over the two forms of print_out.h. Also the class printers' rows of links and instances.
#include <kytmethod/kytmethod.h>
#include <kytmethod/print.h>
#include <kytmethod/tuples.h>
#include <server/kyt.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "frame.h"
#include "print_out.h"

namespace kyt::print {

namespace {

constexpr int kFile = file::InstancePrint;
// The text forms report in the print-to-string file, above the sites of its other sources.
constexpr int kTextSites = 2000;
constexpr Out::Form kInstanceStream{"vql_RovINfPrintInstance", file::InstancePrint, 0};
constexpr Out::Form kInstanceText{"vql_RovINfPrintToStringInstance", file::ValuePrintToString, kTextSites};
constexpr Out::Form kLinkStream{"vql_RovINfPrintLink", file::InstancePrint, 0};
constexpr Out::Form kLinkText{"vql_RovINfPrintToStringLink", file::ValuePrintToString, kTextSites};

constexpr int32_t kTextBuffer = 131072;

// The class identifier of an object {family, N, serial}: {family, 1, N}.
ValueCell classOf(const ValueCell &object) {
  ValueCell c{object.family, KYT_CLASS_OBJECT, 0, {}};
  c.payload.i = object.classNumber;
  return c;
}

// ---- links ------------------------------------------------------------------------------------

int linkText(const ValueCell *reference, Out &out) {
  if (isNil(reference)) return out.add("NIL") ? 0 : -1;
  // A class object names its class itself; an instance by the class of its cell.
  const bool classObject = reference->classNumber == KYT_CLASS_OBJECT;
  const ValueCell id = classObject ? *reference : classOf(*reference);
  const int st = out.typeClass(&id, reference);
  if (st == -1) return -1;
  const uint32_t serial = static_cast<uint32_t>(reference->payload.i - 1024);
  char text[96];
  if (st == 0) {
    if (classObject) return 0;
    std::snprintf(text, sizeof text, "::%u", serial);
  } else if (st == KYT_ST_CLASS_UNKNOWN) {
    std::snprintf(text, sizeof text, "%s", classObject ? "<<<deleted-class>>>" : "<<<deleted-instance>>>");
  } else if (classObject) {
    std::snprintf(text, sizeof text, "%u::%u(unknown class)", reference->family, reference->classNumber);
  } else {
    // The class number stands where the identifier's second word (always 1) would tell nothing.
    std::snprintf(text, sizeof text, "%u::%u(unknown class)::%u", reference->family,
                  reference->classNumber, serial);
  }
  return out.add(text) ? 0 : -1;
}

// ---- instances --------------------------------------------------------------------------------

// The selector lists of a class, given back when the owner leaves scope.
class Lists {
 public:
  explicit Lists(MethodContext *ctx) : ctx_(ctx) {}
  Lists(const Lists &) = delete;
  Lists &operator=(const Lists &) = delete;
  ~Lists() {
    if (lists_) vql_OtlClFreeInheritinfoList(ctx_, lists_);
  }
  InheritInfo **slot() { return &lists_; }
  const SelectorInfo *instanceData() const { return lists_ ? lists_->lists[KYT_LIST_INSTANCE_DATA] : nullptr; }

 private:
  MethodContext *ctx_;
  InheritInfo *lists_ = nullptr;
};

// A property's value as the object table handed it out, given back when the owner leaves scope
// unless released before: a multi-valued one is a temporary collection and is deleted, any
// other goes back through vql_OtlFreeOid.
class PropertyValue {
 public:
  PropertyValue(MethodContext *ctx, bool collection) : ctx_(ctx), collection_(collection) {}
  PropertyValue(const PropertyValue &) = delete;
  PropertyValue &operator=(const PropertyValue &) = delete;
  ~PropertyValue() { release(); }
  ValueCell *cell() { return &cell_; }
  void held() { held_ = true; }
  // 0, or the status of the call that gave it back.
  int release() {
    if (!held_) return 0;
    held_ = false;
    if (!collection_) return vql_OtlFreeOid(ctx_, &cell_);
    return isNil(&cell_) || isEmpty(&cell_) ? 0 : vql_OtlStDelSet(ctx_, &cell_);
  }

 private:
  MethodContext *ctx_;
  bool collection_;
  bool held_ = false;
  ValueCell cell_{0, KYT_NIL, 0, {}};
};

// The text of a value read from a property, by the property's declaration.
int propertyText(MethodContext *ctx, ValueCell *value, const SelectorInfo &property, Out &out) {
  if (property.flags & KYT_SEL_COLLECTION)
    return out.multi(value, &property.declaredClass, property.flags, property.arraySize);
  ClassInfo *info = nullptr;
  const int st = vql_OtlClGetClassInfo(ctx, &property.declaredClass, KYT_INFO_FAMILY | KYT_INFO_NAME, &info);
  if (st == KYT_ST_CLASS_UNKNOWN) return out.add("<<<deleted-type>>>") ? 0 : -1;
  if (st) return out.fail(KYT_SITE(), st);
  vql_OtlClFreeClassInfo(ctx, info);
  if (property.flags & KYT_SEL_TUPLE) return out.tuple(value);
  return out.single(value, &property.declaredClass);
}

// The instance text: 0, -1 (a text cut at the limit) or the reported code. A listing that ends
// early keeps the text written so far.
int instanceText(MethodContext *ctx, const ValueCell *instance, const ValueCell *view,
                 const char *indent, int allSelectors, Out &out) {
  // The marker of a deleted instance or class follows whatever was written before it.
  auto deleted = [&] {
    out.add(indent);
    out.add("<<<deleted-instance>>>");
    return out.status();
  };
  if (isNil(instance)) {
    out.add(indent);
    out.add("NIL");
    return out.status();
  }
  const size_t indentLength = std::strlen(indent);
  Area inner(ctx, KYT_RESULT_AREA_POOL);
  if (int st = KYT_TAKE_INTO(inner, static_cast<int32_t>(indentLength + 5))) return st;
  std::snprintf(inner.get(), indentLength + 5, "%s    ", indent);

  // The class's own properties of a work-family instance are those of its system class.
  ValueCell cls = classOf(*instance);
  Lists properties(ctx);
  int listed = 0;
  if (allSelectors) {
    listed = vql_OtlClGetAllSelectors(ctx, &cls, KYT_SEL_INSTANCE_DATA, properties.slot());
  } else {
    if (cls.family == KYT_WORK_FAMILY) cls.family = KYT_SYSTEM_FAMILY;
    listed = vql_OtlClGetOwnSelectors(ctx, &cls, KYT_SEL_INSTANCE_DATA, properties.slot());
  }
  if (listed == KYT_ST_CLASS_UNKNOWN) return deleted();
  if (listed) return out.fail(KYT_SITE(), listed);

  // Only the properties whose names the view class has are shown.
  Lists viewLists(ctx);
  std::unordered_set<std::string_view> shown;
  if (view) {
    if (int st = vql_OtlClGetAllSelectors(ctx, view, KYT_SEL_INSTANCE_DATA, viewLists.slot()))
      return out.fail(KYT_SITE(), st);
    for (const SelectorInfo *s = viewLists.instanceData(); s; s = s->next) shown.insert(s->name);
  }

  bool any = false;
  for (const SelectorInfo *s = properties.instanceData(); s; s = s->next) {
    if (std::strcmp(s->name, "oid") == 0 || (view && !shown.count(s->name))) continue;
    ValueInfoItem item{};
    OidValueInfo info{1, &item};
    if (int st = vql_OtlPinOidvalinfo(ctx, s, 0, &info)) return out.fail(KYT_SITE(), st);
    PropertyValue value(ctx, (s->flags & KYT_SEL_COLLECTION) != 0);
    const char *marker = nullptr;
    if (int st = vql_OtlIsRefInsProp(ctx, instance, &info, s, 0, 0, value.cell(), 0)) {
      if (vql_OtlIsSecurityError(ctx, st)) {
        // On a stream a property that may not be read is marked and the listing goes on; any
        // other access status ends it on a line of its own.
        if (!out.toStream()) return out.fail(KYT_SITE(), st);
        if (st != KYT_ST_NO_READ_RIGHT && st != KYT_ST_NO_ACCESS_RIGHT) {
          out.add("\n");
          return out.fail(KYT_SITE(), st);
        }
        marker = "<<<no-access>>>";
      } else if (st == KYT_ST_CLASS_UNKNOWN) {
        marker = "<<<deleted-type>>>";
      } else if (st == KYT_ST_INSTANCE_DELETED) {
        return deleted();
      } else {
        return out.fail(KYT_SITE(), st);
      }
    } else {
      value.held();
    }

    if (!any) {
      out.add(indent);
      out.link(instance);
      out.add(" {");
    } else {
      out.add(",", "", static_cast<int>(indentLength) + 2);
    }
    any = true;
    out.add("\n");
    out.add(inner.get());
    out.name(s->name, " = ");
    if (out.cut()) return -1;
    if (marker) out.add(marker);
    else if (int st = propertyText(ctx, value.cell(), *s, out)) return st;
    if (int st = value.release()) return out.fail(KYT_SITE(), st);
    if (out.cut()) return -1;
  }
  if (!any) {
    out.add(indent);
    out.link(instance);
    out.add(" {}");
  } else {
    out.add("\n", "", 1);
    out.add(indent, "", 1);
    out.add("}");
  }
  return out.status();
}

// The view an instance prints through: the style's, or with noView 0 the call's target class.
int viewOf(MethodContext *ctx, const Style &style, ValueCell *target, const ValueCell **view) {
  *view = style.view;
  if (*view || style.noView) return 0;
  if (int st = vql_OtlGetTargetClass(ctx, target)) return report(ctx, KYT_HERE(kFile), st, style.name);
  *view = target;
  return 0;
}

// A text made the String result (a cut one with its warning): 0 or the area failure's code.
using TextBuilder = int (*)(MethodContext *, const ValueCell *, const Style &, char *);
int textResult(MethodContext *ctx, const ValueCell *value, const Style &style, ResultArea *area,
               ValueCell *result, TextBuilder build) {
  Area work(ctx, KYT_WORK_AREA_POOL);
  if (int st = KYT_TAKE_INTO(work, kTextBuffer)) return st;
  work.get()[0] = '\0';
  const int st = build(ctx, value, style, work.get());
  if (st > 0) return st;
  return vql_RovINfPrintToStringAssignArea(ctx, value, area, result, work.get(), nullptr, st == -1);
}

int appendLink(MethodContext *ctx, const ValueCell *value, const Style &, char *dst) {
  return vql_RovINfPrintToStringLink(ctx, value, dst);
}

int appendInstance(MethodContext *ctx, const ValueCell *value, const Style &style, char *dst) {
  ValueCell target{};
  const ValueCell *view = nullptr;
  if (int st = viewOf(ctx, style, &target, &view)) return st;
  Out out(ctx, kInstanceText, dst);
  return instanceText(ctx, value, view, style.indent, style.allSelectors, out);
}

}  // namespace

// ---- the class printers' rows -------------------------------------------------------------------

int printLink(MethodContext *ctx, const ValueCell *value, const Style &, FILE *stream,
              const char *fileName, const ValueCell *) {
  return vql_RovINfPrintLink(ctx, value, stream, fileName);
}

int textLink(MethodContext *ctx, const ValueCell *value, const Style &style, ResultArea *area,
             ValueCell *result, char *dst, int append) {
  if (append) return appendLink(ctx, value, style, dst);
  return textResult(ctx, value, style, area, result, appendLink);
}

int printInstance(MethodContext *ctx, const ValueCell *value, const Style &style, FILE *stream,
                  const char *fileName, const ValueCell *) {
  ValueCell target{};
  const ValueCell *view = nullptr;
  if (int st = viewOf(ctx, style, &target, &view)) return st;
  return vql_RovINfPrintInstance(ctx, value, view, style.indent, style.allSelectors, stream, fileName);
}

int textInstance(MethodContext *ctx, const ValueCell *value, const Style &style, ResultArea *area,
                 ValueCell *result, char *dst, int append) {
  if (append) return appendInstance(ctx, value, style, dst);
  return textResult(ctx, value, style, area, result, appendInstance);
}

}  // namespace kyt::print

using namespace kyt;
using namespace kyt::print;

KYT_EXPORT int vql_RovINfPrintInstance(MethodContext *ctx, const ValueCell *instance, const ValueCell *view,
                                       const char *indent, int allSelectors, FILE *stream,
                                       const char *fileName) {
  Out out(ctx, kInstanceStream, stream, fileName);
  return instanceText(ctx, instance, view, indent ? indent : "", allSelectors, out);
}

KYT_EXPORT int vql_RovINfPrintLink(MethodContext *ctx, const ValueCell *reference, FILE *stream,
                                   const char *fileName) {
  Out out(ctx, kLinkStream, stream, fileName);
  linkText(reference, out);
  return 0;
}

KYT_EXPORT int vql_RovINfPrintToStringLink(MethodContext *ctx, const ValueCell *reference, char *dst) {
  Out out(ctx, kLinkText, dst);
  return linkText(reference, out);
}

KYT_EXPORT int vql_RovINfPrintSingle(MethodContext *ctx, const ValueCell *value,
                                     const ValueCell *declaredClass, FILE *stream,
                                     const char *fileName) {
  static constexpr const char *kName = "vql_RovINfPrintSingle";
  const int cls = declaredClassNumber(declaredClass);
  const StreamFile file(stream, fileName);
  switch (cls) {
    case KYT_LOCALE: return vql_RovINfPrintLocaleDefault(ctx, value, stream);
    case KYT_FILE: return vql_RovINfPrintFileDefault(ctx, value, stream);
    case KYT_SHORT: case KYT_INTEGER: case KYT_FLOAT: case KYT_BOOLEAN: case KYT_REAL:
    case KYT_DECIMAL: case KYT_STRING: case KYT_BYTESEQUENCE:
      return vql_RovINfPrintValue(ctx, value, file.cell(), 1, 1, 0);
    case KYT_DATE: case KYT_TIME: case KYT_TIMESTAMP:
      // Their failure is the property's: it is passed on, not taken for success.
      return classPrinter(cls).print(ctx, value, Style{.name = kName}, stream, fileName, file.cell());
    default:
      return vql_RovINfPrintLink(ctx, value, stream, fileName);
  }
}

KYT_EXPORT int vql_RovINfPrintMulti(MethodContext *ctx, ValueCell *collection, const ValueCell *elementClass,
                                    uint32_t propertyFlags, int, FILE *stream, const char *fileName) {
  static constexpr const char *kName = "vql_RovINfPrintMulti";
  Sink out(stream);
  auto empty = [&] {
    char mark[48];
    emptyMark(ctx, collection, mark, "rovprint");
    out.text("EMPTY");
    out.text(mark);
    return 0;
  };
  // Open, fetch and close failures end the property's line.
  auto failed = [&](int32_t location, int st) {
    out.put('\n');
    return report(ctx, location, st, kName);
  };
  if (isNil(collection)) {
    out.text("NIL");
    return 0;
  }
  if (isEmpty(collection)) return empty();
  out.text(kindWordOf(propertyFlags));
  Scan scan(ctx, collection);
  if (int st = scan.open()) {
    if (st == KYT_ST_NO_ELEMENTS) return empty();
    return failed(KYT_HERE(kFile), st);
  }
  const bool tuples = (propertyFlags & KYT_SEL_TUPLE) != 0;
  const StreamFile file(stream, fileName);
  const int cls = declaredClassNumber(elementClass);
  bool any = false;
  bool warned = false;
  for (;;) {
    Element element(ctx, tuples);
    const int st = element.fetch(collection, cls, &warned, KYT_HERE(kFile), kName);
    if (st == KYT_ST_END_OF_SCAN) break;
    if (st) return failed(KYT_HERE(kFile), st);
    out.text(any ? ", " : "{ ");
    any = true;
    const int printed = tuples ? vql_RovINfPrintTuple(ctx, element.cell(), file.cell(), 0)
                               : vql_RovINfPrintSingle(ctx, element.cell(), elementClass, stream, fileName);
    if (printed) return printed;
  }
  if (!any) out.text("{");
  out.text(" }");
  if (int st = scan.close()) return failed(KYT_HERE(kFile), st);
  return 0;
}
