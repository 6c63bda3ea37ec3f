// Owners of what the object table hands the schema readers: class information, selector lists,
// class lists and name lists, each given back with its own call when the owner leaves scope; and
// the work buffers of a String text.
#pragma once

#include <kytmethod/classtext.h>
#include <kytmethod/kytmethod.h>
#include <server/kyt.h>

#include "frame.h"

namespace kyt {

// Class information (vql_OtlClGetClassInfo).
class ClassInfoOwner {
 public:
  explicit ClassInfoOwner(MethodContext *ctx) : ctx_(ctx) {}
  ClassInfoOwner(const ClassInfoOwner &) = delete;
  ClassInfoOwner &operator=(const ClassInfoOwner &) = delete;
  ~ClassInfoOwner() {
    if (info_) vql_OtlClFreeClassInfo(ctx_, info_);
  }
  int take(const ValueCell *cls, int mask) { return vql_OtlClGetClassInfo(ctx_, cls, mask, &info_); }
  const ClassInfo *operator->() const { return info_; }
  const ClassInfo *get() const { return info_; }

 private:
  MethodContext *ctx_;
  ClassInfo *info_ = nullptr;
};

// The fourteen selector lists of a class, inherited or its own (filter 0: every selector).
class SelectorLists {
 public:
  explicit SelectorLists(MethodContext *ctx) : ctx_(ctx) {}
  SelectorLists(const SelectorLists &) = delete;
  SelectorLists &operator=(const SelectorLists &) = delete;
  ~SelectorLists() {
    if (lists_) vql_OtlClFreeInheritinfoList(ctx_, lists_);
  }
  int take(const ValueCell *cls, bool inherited) {
    return inherited ? vql_OtlClGetAllSelectors(ctx_, cls, 0, &lists_) : vql_OtlClGetOwnSelectors(ctx_, cls, 0, &lists_);
  }
  // The first selector of a list (SelectorList), null for an empty one or for -1.
  const SelectorInfo *list(int which) const { return which < 0 ? nullptr : lists_->lists[which]; }

 private:
  MethodContext *ctx_;
  InheritInfo *lists_ = nullptr;
};

// A list of classes (superclasses, subclasses).
class ClassList {
 public:
  explicit ClassList(MethodContext *ctx) : ctx_(ctx) {}
  ClassList(const ClassList &) = delete;
  ClassList &operator=(const ClassList &) = delete;
  ~ClassList() {
    if (head_) vql_OtlFreeOidList(ctx_, head_);
  }
  OidListNode **slot() { return &head_; }
  const OidListNode *get() const { return head_; }

 private:
  MethodContext *ctx_;
  OidListNode *head_ = nullptr;
};

// A name list, freed by freeNAMELIST in its mode (1: the nodes are one block).
class NameList {
 public:
  NameList(MethodContext *ctx, int mode) : ctx_(ctx), mode_(mode) {}
  NameList(const NameList &) = delete;
  NameList &operator=(const NameList &) = delete;
  ~NameList() {
    if (head_) freeNAMELIST(ctx_, head_, mode_);
  }
  NAMELIST **slot() { return &head_; }
  const NAMELIST *get() const { return head_; }

 private:
  MethodContext *ctx_;
  int mode_;
  NAMELIST *head_ = nullptr;
};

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

}  // namespace kyt
