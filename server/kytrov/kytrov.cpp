#include <server/kytrov.h>

#include <cstdarg>

#include "../standin/internal.h"

namespace {

// Reads the tag list of a report: pairs of tag and value, ended by tag 0.
std::vector<standin::Insert> readInserts(va_list args, const char *who) {
  std::vector<standin::Insert> out;
  for (int n = 0;; ++n) {
    int tag = va_arg(args, int);
    if (tag == KYT_INSERT_END) break;
    standin::Insert in;
    in.tag = tag;
    if (tag == KYT_INSERT_STRING || tag == KYT_INSERT_CLASS) {
      const char *s = va_arg(args, const char *);
      in.text = s ? s : "(null)";
    } else if (tag == KYT_INSERT_INT) {
      in.number = va_arg(args, int);
    } else {
      standin::noteMisuse(std::string(who) + ": unknown insert tag " + std::to_string(tag));
      break;
    }
    if (n == 8) {
      standin::noteMisuse(std::string(who) + ": insert list not ended");
      break;
    }
    out.push_back(std::move(in));
  }
  return out;
}

}  // namespace

extern "C" {

int vql_RvbError(MethodContext *, int32_t location, int32_t code, const char *name, ...) {
  standin::Report r;
  r.kind = standin::isWarning(code) ? standin::ReportKind::Warning : standin::ReportKind::Error;
  r.location = location;
  r.code = code;
  r.name = name ? name : "(null)";
  va_list args;
  va_start(args, name);
  r.inserts = readInserts(args, "vql_RvbError");
  va_end(args);
  standin::record(std::move(r));
  return 0;
}

int vql_RvbErrArea(MethodContext *, int pool) {
  standin::Report r;
  r.code = KYTROV_NO_AREA;
  r.name = "vql_RvbErrArea";
  r.inserts.push_back({KYT_INSERT_INT, {}, pool});
  standin::record(std::move(r));
  return KYTROV_NO_AREA;
}

int vql_RvbSecError(MethodContext *, int32_t location, int32_t code, const char *name) {
  standin::Report r;
  r.kind = standin::ReportKind::Security;
  r.location = location;
  r.code = code;
  r.name = name ? name : "(null)";
  standin::record(std::move(r));
  return 0;
}

int vql_RvbSetReason(MethodContext *, int32_t location, int32_t reason, const char *name, ...) {
  va_list args;
  va_start(args, name);
  std::vector<standin::Insert> inserts = readInserts(args, "vql_RvbSetReason");
  va_end(args);
  standin::recordReason({location, reason, name ? name : "(null)", std::move(inserts)});
  return 0;
}

int vql_RvbHoldReason(MethodContext *, int32_t code) {
  standin::Report r;
  r.kind = standin::ReportKind::Held;
  r.code = code;
  r.name = "vql_RvbHoldReason";
  standin::record(std::move(r));
  return 0;
}

int vql_RvbGetLocale(MethodContext *, LocaleRecord **record, const char *) {
  if (int st = standin::enter("vql_RvbGetLocale")) return st;
  *record = &standin::locale();
  return 0;
}

int vql_RvbStReg(MethodContext *, ValueCell *) {
  return standin::enter("vql_RvbStReg");
}

int vql_RovwOptCheckDebug(MethodContext *, const char *word, ...) {
  std::vector<std::string> words;
  va_list args;
  va_start(args, word);
  for (const char *w = word; w; w = va_arg(args, const char *)) words.emplace_back(w);
  va_end(args);
  return standin::debugOption(words) ? 1 : 0;
}

const ValueCell vql_NilOid = {0, KYT_NIL, 0, {.i = 0}};
const ValueCell vql_TrueOid = {KYT_SYSTEM_FAMILY, KYT_BOOLEAN, 0, {.i = 1}};
const ValueCell vql_FalseOid = {KYT_SYSTEM_FAMILY, KYT_BOOLEAN, 0, {.i = 0}};

}  // extern "C"
