// What both collection printers share: the layouts, the scan and the fetched element.
#include <kytmethod/print.h>
#include <server/kyt.h>

#include "frame.h"

namespace kyt::print {

namespace {

using F = ElementForm;
constexpr LayoutText kValues{"{ ", ", ", " }", "NIL"};

// Instances and class objects print on lines of their own: on a stream each starts with its
// newline, as text the separators end the line.
constexpr Layout kLayouts[] = {
    {KYT_SHORT, -1, F::Value, kValues, kValues},
    {KYT_INTEGER, -1, F::Value, kValues, kValues},
    {KYT_FLOAT, -1, F::Value, kValues, kValues},
    {KYT_BOOLEAN, -1, F::Value, kValues, kValues},
    {KYT_REAL, -1, F::Value, kValues, kValues},
    {KYT_DECIMAL, -1, F::Value, kValues, kValues},
    {KYT_STRING, -1, F::Value, kValues, kValues},
    {KYT_BYTESEQUENCE, 1, F::Bytes, kValues, kValues},
    {KYT_BYTESEQUENCE, 0, F::Bytes, {"{\n", ",\n", "\n}", "NIL"}, {"{\n", ",\n", "\n}", "NIL"}},
    {KYT_COMPOSITE, -1, F::Instance, {"{", ",", "\n}", "\n    NIL"}, {"{\n", ",\n", "\n}", "    NIL"}},
    {KYT_LOCALE, -1, F::Locale, {"{ ", ", ", "\n}", "\n    NIL"}, {"{\n", ",\n", "\n}", "NIL"}},
    {KYT_CLASS_OBJECT, -1, F::ClassObject, {"{", ",", "\n}", "\n    NIL"}, {"{\n", ",\n", "\n}", "    NIL"}},
    {KYT_VERSION, -1, F::Version, {"{\n", ",\n", " }", "    NIL"}, {"{\n", ",\n", " }", "    NIL"}},
};

}  // namespace

const Layout *findLayout(int elementClass, int format) {
  for (const Layout &row : kLayouts)
    if (row.elementClass == elementClass && (row.format < 0 || row.format == format)) return &row;
  return nullptr;
}

int Scan::open() {
  int st = vql_OtlStOpenScan(ctx_, collection_, 1);
  if (st == KYT_ST_SCAN_OPEN) {
    if (int closed = vql_OtlStCloseScan(ctx_, collection_)) return closed;
    st = vql_OtlStOpenScan(ctx_, collection_, 1);
  }
  open_ = st == 0;
  return st;
}

int Scan::close() {
  if (!open_) return 0;
  open_ = false;
  return vql_OtlStCloseScan(ctx_, collection_);
}

int Element::fetch(ValueCell *collection, int elementClass, bool *warned, int32_t warnAt,
                   const char *name) {
  for (;;) {
    release();
    // The object table may repoint the area, so each fetch starts from the local one.
    ResultArea *area = nullptr;
    if (elementClass == KYT_REAL) {
      area_ = ResultArea{1, 0, sizeof real_, real_};
      area = &area_;
    } else if (elementClass == KYT_DECIMAL) {
      area_ = ResultArea{1, 0, sizeof digits_, digits_};
      area = &area_;
    }
    const int st = vql_OtlStGet(ctx_, collection, area, &cell_, 1, 0);
    if (st != KYT_ST_ELEMENT_WARNING) return st;
    if (!*warned) warn(ctx_, warnAt, msg::ScanElementWarning, name);
    *warned = true;
  }
}

Element::~Element() { release(); }

void Element::release() {
  if (tuples_ && !isNil(&cell_)) {
    vql_OtlFreeOid(ctx_, &cell_);
    cell_ = ValueCell{0, KYT_NIL, 0, {}};
    return;
  }
  freeHandedOut(ctx_, cell_, real_, digits_);
}

}  // namespace kyt::print
