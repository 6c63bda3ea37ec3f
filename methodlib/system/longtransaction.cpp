// The LongTransaction class: the information of a long transaction printed, as text and as a
// tuple, the long transactions of a workspace, and the concurrency mode.
#include <server/kyt.h>

#include <optional>

#include "sysframe.h"

namespace kyt {

namespace {

constexpr int kFile = file::LongTransaction;
constexpr const char *kPrintName = "vql_RovINfPrintLongTran";
constexpr const char *kBuilderName = "vql_LTGetInfoPropSet";
constexpr const char *kInfoName = "vql_RovINfGetLTInfo";

// The information records the runtime handed out: one record, or a chain of them, each freed
// with its save points (the next pointer read before the record goes) when the owner leaves.
class Info {
 public:
  explicit Info(MethodContext *ctx, bool chain = false) : ctx_(ctx), chain_(chain) {}
  Info(const Info &) = delete;
  Info &operator=(const Info &) = delete;
  ~Info() {
    for (auto *p = static_cast<LongTransactionInfo *>(info_); p;) {
      LongTransactionInfo *next = chain_ ? p->next : nullptr;
      if (p->savePoints) vql_FreeArea(ctx_, KYT_RESULT_AREA_POOL, p->savePoints);
      vql_FreeArea(ctx_, KYT_RESULT_AREA_POOL, p);
      p = next;
    }
  }
  void **slot() { return &info_; }
  const LongTransactionInfo *get() const { return static_cast<const LongTransactionInfo *>(info_); }

 private:
  MethodContext *ctx_;
  bool chain_;
  void *info_ = nullptr;
};

// A name field of a record, which need not be zero-terminated, as a text of its own.
struct FieldText {
  char text[KYT_WORKSPACE_NAME + 1];
  template <size_t N>
  explicit FieldText(const char (&field)[N]) {
    static_assert(N <= KYT_WORKSPACE_NAME);
    const size_t n = strnlen(field, N);
    std::memcpy(text, field, n);
    text[n] = '\0';
  }
};

void writeInfo(sys::Text &text, const LongTransactionInfo &info) {
  text.add("Name             : %s\n", FieldText(info.name).text);
  text.add("Group Name       : %s\n", FieldText(info.group).text);
  text.add("Status           : %s\n", info.status ? "Running" : "Suspending");
  text.add("Concurrency Mode : %s\n", info.mode ? "Read and Write" : "Read Only");
  text.add("Save Point Info  : ");
  if (!info.savePoints) {
    text.add("No save point.\n");
    return;
  }
  for (const NameNode *p = info.savePoints; p; p = p->next)
    text.add(p == info.savePoints ? "%s" : ", %s", FieldText(p->name).text);
  text.add("\n");
}

// PRINT (no File) and PRINTTOFILE: one routine with a name of its own.
int printLongTran(MethodContext *ctx, const ValueCell *file, const ValueCell *name) {
  print::Output out{stdout, "stdout", nullptr};
  if (file)
    if (int st = sys::fileOutput(ctx, KYT_HERE(kFile), kPrintName, file, &out)) return st;
  Info info(ctx);
  if (int st = vql_RovINfGetLTInfo(ctx, name, 1, info.slot())) return st;
  return sys::printText(out.stream, [&](sys::Text &text) { writeInfo(text, *info.get()); });
}

int print(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return printLongTran(ctx, nullptr, argv[1]);
}

int printToFile(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  return printLongTran(ctx, argv[1], argv[2]);
}

int convert(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *area,
            ValueCell *result) {
  if (isNil(argv[0])) {
    setNil(result);
    return 0;
  }
  Info info(ctx);
  if (int st = vql_RovINfGetLTInfo(ctx, argv[1], 1, info.slot())) return st;
  return sys::textResult(ctx, area, result, [&](sys::Text &text) { writeInfo(text, *info.get()); });
}

// The parts of the information tuple made so far, given back unless the tuple is kept.
class TupleParts {
 public:
  explicit TupleParts(MethodContext *ctx) : ctx_(ctx) {}
  TupleParts(const TupleParts &) = delete;
  TupleParts &operator=(const TupleParts &) = delete;
  ~TupleParts() {
    if (!info_) return;
    for (int i = 0; i < info_->count; ++i) {
      ValueCell &v = info_->items[i].value;
      if (v.classNumber == KYT_STRING && v.payload.p) vql_FreeArea(ctx_, KYT_RESULT_AREA_POOL, v.payload.p);
    }
    if (list_) vql_OtlStDelSet(ctx_, &*list_);
    vql_FreeArea(ctx_, KYT_RESULT_AREA_POOL, info_);
  }
  OidValueInfo **slot() { return &info_; }
  OidValueInfo *info() const { return info_; }
  void setList(const ValueCell &list) { list_ = list; }
  OidValueInfo *keep() {
    OidValueInfo *kept = info_;
    info_ = nullptr;
    return kept;
  }

 private:
  MethodContext *ctx_;
  OidValueInfo *info_ = nullptr;
  std::optional<ValueCell> list_;
};

constexpr ValueCell kStringClass = {KYT_SYSTEM_FAMILY, KYT_CLASS_OBJECT, 0, {.i = KYT_STRING}};
constexpr int32_t kNameBlock = KYT_NAME_FIELD;

// A name field copied into a block of its own, as the String of item.
int nameItem(MethodContext *ctx, ValueInfoItem &item, int32_t position, const char (&field)[KYT_NAME_FIELD]) {
  char *block = nullptr;
  if (int st = KYT_TAKE(ctx, KYT_RESULT_AREA_POOL, kNameBlock, &block)) return st;
  const size_t n = strnlen(field, KYT_NAME_FIELD - 1);
  std::memcpy(block, field, n);
  block[n] = '\0';
  item = ValueInfoItem{position, 0, KYT_VI_STRING, cellOf(KYT_STRING, static_cast<void *>(block))};
  return 0;
}

// The five fields of the information tuple: name, group name, status and mode as 0 or 1, and
// the save points as a List of String. Failures are reported here, under the builder's name.
int ltGetInfoPropSet(MethodContext *ctx, const LongTransactionInfo &info, OidValueInfo **out) {
  TupleParts parts(ctx);
  if (int st = vql_OtlGetOidvalinfo(ctx, 5, parts.slot())) return report(ctx, KYT_HERE(kFile), st, kBuilderName);
  ValueInfoItem *items = parts.info()->items;
  if (int st = nameItem(ctx, items[0], 1, info.name)) return st;
  if (int st = nameItem(ctx, items[1], 2, info.group)) return st;
  items[2] = ValueInfoItem{3, 4, KYT_VI_FIXED, cellOf(KYT_INTEGER, int32_t{info.status != 0})};
  items[3] = ValueInfoItem{4, 4, KYT_VI_FIXED, cellOf(KYT_INTEGER, int32_t{info.mode != 0})};
  ValueCell list{};
  const uint8_t noTypeParameters[4] = {};
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, &kStringClass, 0, 0, noTypeParameters, 128, 0,
                                        KYT_LIST, 0, &list))
    return report(ctx, KYT_HERE(kFile), st, kBuilderName);
  parts.setList(list);
  for (const NameNode *p = info.savePoints; p; p = p->next) {
    const FieldText name(p->name);
    const ValueCell element = cellOf(KYT_STRING, const_cast<char *>(name.text));
    if (int st = vql_OtlStAddVal(ctx, &list, &element, 0)) return report(ctx, KYT_HERE(kFile), st, kBuilderName);
  }
  items[4] = ValueInfoItem{5, 0, uint32_t{KYT_VI_STRING} | KYT_SEL_COLLECTION, list};
  *out = parts.keep();  // with the List and the name blocks
  return 0;
}

// The builder reports its own failures; GETINFO returns the code without a second report.
int getInfo(const EntryPoint &, MethodContext *ctx, ValueCell **argv, ResultArea *,
            ValueCell *result) {
  Info info(ctx);
  if (int st = vql_RovINfGetLTInfo(ctx, argv[1], 1, info.slot())) return st;
  OidValueInfo *tuple = nullptr;
  if (int st = ltGetInfoPropSet(ctx, *info.get(), &tuple)) return st;
  *result = cellOf(KYT_LONG_TRANSACTION_INFO, static_cast<void *>(tuple));
  return 0;
}

int getAllTransactions(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
                       ValueCell *result) {
  const char *name = self.reportName;
  Info chain(ctx, true);
  if (int st = vql_RovINfGetLTInfo(ctx, argv[1], 0, chain.slot())) return st;
  ValueCell set{};
  const uint8_t noTypeParameters[4] = {};
  if (int st = vql_OtlStGenSetFromClass(ctx, 0, &kStringClass, 0, 0, noTypeParameters, 128, 0,
                                        KYT_SET, 0, &set))
    return report(ctx, KYT_HERE(kFile), st, name);
  for (const LongTransactionInfo *p = chain.get(); p; p = p->next) {
    const FieldText text(p->name);
    const ValueCell element = cellOf(KYT_STRING, const_cast<char *>(text.text));
    if (int st = vql_OtlStAddVal(ctx, &set, &element, 1)) {
      vql_OtlStDelSet(ctx, &set);
      return report(ctx, KYT_HERE(kFile), st, name);
    }
  }
  *result = set;
  return 0;
}

int changeMode(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *,
               ValueCell *) {
  const char *name = self.reportName;
  if (int st = requireArg(ctx, KYT_HERE(kFile), name, argv[1], "mode")) return st;
  const int32_t mode = intArg(argv[1]);
  if (mode != 0 && mode != 1) return report(ctx, KYT_HERE(kFile), msg::ValueNotAllowed, name, Str{"mode"});
  if (int st = vql_RvbLTIOCheck(ctx, 0, 1)) return st;  // the runtime's refusal, passed on
  if (int st = vql_OtlLTChangeMode(ctx, mode)) return report(ctx, KYT_HERE(kFile), st, name);
  return 0;
}

// START, END, ROLLBACK, SUSPEND, RESUME, SAVEPOINT and REVERTTOSAVEPOINT do nothing and answer 0,
// reporting nothing; a caller cannot tell that from done.
int nothing(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *) { return 0; }

constexpr sys::Member kMembers[] = {
    {"START", nothing},
    {"END", nothing},
    {"ROLLBACK", nothing},
    {"SUSPEND", nothing},
    {"RESUME", nothing},
    {"SAVEPOINT", nothing},
    {"REVERTTOSAVEPOINT", nothing},
    {"GETINFO", getInfo},
    {"CHANGEMODE", changeMode},
    {"PRINT", print},
    {"PRINTTOFILE", printToFile},
    {"CONVERTTOSTRING", convert},
    {"GETALLTRANSACTIONS", getAllTransactions},
};

}  // namespace

int handleLONGTRANSACTION(const EntryPoint &self, MethodContext *ctx, ValueCell **argv,
                          ResultArea *area, ValueCell *result) {
  return sys::dispatch(kMembers, self, ctx, argv, area, result);
}

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int vql_RovINfGetLTInfo(MethodContext *ctx, const ValueCell *name, int longTransaction,
                                   void **out) {
  const char *text = nullptr;
  if (isNil(name)) {
    if (int st = vql_RvbLTIOCheck(ctx, 0, 0)) return st;  // the runtime's refusal, passed on
  } else {
    text = sys::textOf(name);
  }
  LongTransactionInfo *info = nullptr;
  const int st = longTransaction ? vql_OtlLTGetInfo(ctx, text, &info) : vql_OtlWSGetInfo(ctx, text, &info);
  if (st == 0) {
    *out = info;
    return 0;
  }
  if (st == KYTROV_NO_SUCH_LT || st == KYTROV_NONE_CURRENT)
    return report(ctx, KYT_HERE(kFile), msg::UnknownLongTransaction, kInfoName);
  return report(ctx, KYT_HERE(kFile), st, kInfoName);
}
