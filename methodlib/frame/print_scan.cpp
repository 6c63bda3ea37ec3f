// What both collection printers share: the layouts, the scan and the fetched element.
#include <kytmethod/print.h>
#include <server/kyt.h>

#include "frame.h"

namespace kyt::print {

const Layout *findLayout(const Layout *rows, size_t count, int elementClass, int format) {
  for (size_t i = 0; i < count; ++i)
    if (rows[i].elementClass == elementClass && (rows[i].format < 0 || rows[i].format == format))
      return &rows[i];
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

int Element::fetch(ValueCell *collection, int elementClass) {
  ResultArea *area = nullptr;
  if (elementClass == KYT_REAL) {
    area_ = ResultArea{1, 0, sizeof real_, real_};
    area = &area_;
  } else if (elementClass == KYT_DECIMAL) {
    area_ = ResultArea{1, 0, sizeof digits_, digits_};
    area = &area_;
  }
  return vql_OtlStGet(ctx_, collection, area, &cell_, 1, 0);
}

Element::~Element() {
  void *body = cell_.payload.p;
  auto giveBack = [this](void *block) {
    if (block && block != real_ && block != digits_) vql_FreeArea(ctx_, KYT_RESULT_AREA_POOL, block);
  };
  switch (cell_.classNumber) {
    case KYT_BYTESEQUENCE:
      giveBack(static_cast<ByteSequenceValue *>(body)->bytes);
      break;
    case KYT_DECIMAL:
      // The object table gives the digits a block of their own, even with a caller's area.
      giveBack(static_cast<DecimalValue *>(body)->digits);
      break;
    case KYT_REAL: case KYT_DATE: case KYT_TIME: case KYT_TIMESTAMP: case KYT_STRING:
      break;
    default:
      return;
  }
  giveBack(body);
}

}  // namespace kyt::print
