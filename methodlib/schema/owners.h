// Owners of what the object table hands the schema readers: class information, selector lists,
// class lists and name lists, each given back with its own call when the owner leaves scope; and
// the work buffers of a String text.
#pragma once

#include <kytmethod/classtext.h>
#include <kytmethod/kytmethod.h>
#include <server/kyt.h>

#include "frame.h"

namespace kyt {

// What the object table handed out, given back with give (its own call) when the owner leaves
// scope.
template <class T, auto give>
class Held {
 public:
  explicit Held(MethodContext *ctx) : ctx_(ctx) {}
  Held(const Held &) = delete;
  Held &operator=(const Held &) = delete;
  ~Held() {
    if (held_) give(ctx_, held_);
  }
  T **slot() { return &held_; }
  T *get() const { return held_; }
  T *operator->() const { return held_; }

 protected:
  MethodContext *ctx_;
  T *held_ = nullptr;
};

// Class information (vql_OtlClGetClassInfo).
class ClassInfoOwner : public Held<ClassInfo, vql_OtlClFreeClassInfo> {
 public:
  using Held::Held;
  int take(const ValueCell *cls, int mask) { return vql_OtlClGetClassInfo(ctx_, cls, mask, slot()); }
};

// The fourteen selector lists of a class, inherited or its own (filter 0: every selector).
class SelectorLists : public Held<InheritInfo, vql_OtlClFreeInheritinfoList> {
 public:
  using Held::Held;
  int take(const ValueCell *cls, bool inherited) {
    return inherited ? vql_OtlClGetAllSelectors(ctx_, cls, 0, slot()) : vql_OtlClGetOwnSelectors(ctx_, cls, 0, slot());
  }
  // The first selector of a list (SelectorList), null for an empty one or for -1.
  const SelectorInfo *list(int which) const { return which < 0 ? nullptr : held_->lists[which]; }
};

// A list of classes (superclasses, subclasses).
using ClassList = Held<OidListNode, vql_OtlFreeOidList>;

// A name list, freed by freeNAMELIST in its mode (1: the nodes are one block).
template <int mode>
void freeNames(MethodContext *ctx, NAMELIST *head) {
  freeNAMELIST(ctx, head, mode);
}
template <int mode>
using NameList = Held<NAMELIST, freeNames<mode>>;

// The two work buffers of a String text: the text, and the piece composed before it goes in.
class TextBuffers {
 public:
  explicit TextBuffers(MethodContext *ctx) : text_(ctx, KYT_WORK_AREA_POOL), piece_(ctx, KYT_WORK_AREA_POOL) {}
  // Each caller's site hands its own words (KYT_SITE_WORD()).
  int take(int32_t size, int32_t *textWord, int32_t *pieceWord) {
    if (int st = takeInto(text_, size, textWord)) return st;
    if (int st = takeInto(piece_, size, pieceWord)) return st;
    text_.get()[0] = '\0';
    return 0;
  }
  char *text() { return text_.get(); }
  char *piece() { return piece_.get(); }
  // The text as the String result, with warning 1205256 when it was cut, and 0; after a failure
  // (status, reported) the text built so far goes into a caller's area, and without one no body
  // is made, since a body handed over with a failure would belong to nobody.
  int assign(const ValueCell *value, ResultArea *area, ValueCell *result, int status, bool cut) {
    if (status) {
      if (area) vql_RovINfPrintToStringAssignArea(text_.context(), value, area, result, text(), nullptr, 0);
      return status;
    }
    return vql_RovINfPrintToStringAssignArea(text_.context(), value, area, result, text(), nullptr, cut ? 1 : 0);
  }

 private:
  Area text_, piece_;
};

// An empty Bag of String for a list of names or texts: the object table's status, unreported.
inline int newStringBag(MethodContext *ctx, ValueCell *result) {
  const ValueCell string{KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_STRING}};
  const uint8_t noType[4] = {};
  return vql_OtlStGenSetFromClass(ctx, 0, &string, 0, 0, noType, 128, 0, KYT_BAG, 0, result);
}

// Whether the class is built, in *built: 0, or the reported status of a test that answered
// neither 1 nor 0.
inline int builtTest(MethodContext *ctx, const ValueCell *cls, const char *name, int32_t at, bool *built) {
  const int answer = vql_OtlClIsBld(ctx, cls);
  if (answer != 0 && answer != 1) return report(ctx, at, answer, name);
  *built = answer == 1;
  return 0;
}

// The procedure object of a method.
class ProcObject : public Held<OidValueInfo, vql_OtlFreeOidvalinfo> {
 public:
  using Held::Held;
  // Item i (ProcItem), read and, for the multi-valued items that become collections, changed.
  ValueInfoItem &item(int i) const { return held_->items[i]; }
  // Whether item i holds no value.
  bool absent(int i) const {
    const ValueInfoItem &it = held_->items[i];
    return (it.flags & KYT_VI_NIL) || it.value.classNumber == KYT_NIL;
  }
  // The text of a String item; null when absent.
  const char *text(int i) const {
    const ValueInfoItem &it = held_->items[i];
    return absent(i) || it.value.classNumber != KYT_STRING ? nullptr : static_cast<const char *>(it.value.payload.p);
  }
  // The parameter chain of item 14; null when there are none.
  const ParamNode *parameters() const {
    if (!held_ || held_->count <= KYT_PROC_PARAMETERS) return nullptr;
    const ValueCell &v = held_->items[KYT_PROC_PARAMETERS].value;
    return isNil(&v) ? nullptr : static_cast<const ParamNode *>(v.payload.p);
  }
};

// The fields of one information tuple (properties, methods, triggers), refilled for each row:
// Integers of size 4 and Booleans of size 1 with flags 0x2030, Strings of size 0 with 0x30, and a
// NIL field with 0x20000 added.
class Fields {
 public:
  explicit Fields(OidValueInfo *info) : info_(info) {}
  void clear() {
    for (int32_t i = 0; i < info_->count; ++i) info_->items[i] = ValueInfoItem{i + 1, 0, 0, {}};
  }
  void integer(int position, int32_t v) { set(position, 4, KYT_VI_FIXED, cellOf(KYT_INTEGER, v)); }
  void boolean(int position, bool v) { set(position, 1, KYT_VI_FIXED, v ? vql_TrueOid : vql_FalseOid); }
  void string(int position, const char *text) {
    if (text) set(position, 0, KYT_VI_STRING, cellOf(KYT_STRING, const_cast<char *>(text)));
    else nil(position, KYT_VI_STRING);
  }
  void nilInteger(int position) { nil(position, KYT_VI_FIXED, 4); }
  void nilBoolean(int position) { nil(position, KYT_VI_FIXED, 1); }
  void item(int position, const ValueInfoItem &whole) {
    info_->items[position - 1] = whole;
    info_->items[position - 1].position = position;
  }

 private:
  void set(int position, int32_t size, uint32_t flags, const ValueCell &v) {
    info_->items[position - 1] = ValueInfoItem{position, size, flags, v};
  }
  void nil(int position, uint32_t flags, int32_t size = 0) {
    set(position, size, flags | KYT_VI_NIL, ValueCell{0, KYT_NIL, 0, {}});
  }
  OidValueInfo *info_;
};

// The tuple of an information collection's tuple class over info: the family and the low 16 bits
// of the collection's cell.
inline ValueCell infoTuple(const ValueCell *collection, OidValueInfo *info) {
  ValueCell tuple{collection->family, static_cast<uint16_t>(collection->payload.u & 0xFFFF), 0, {}};
  tuple.payload.p = info;
  return tuple;
}

}  // namespace kyt
