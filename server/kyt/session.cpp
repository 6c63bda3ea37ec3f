// The session's settings and locale, the transaction check, clearing, the constraint mode and the
// login functions of the object table (server/include/server/kyt.h).
#include <server/kyt.h>

#include <algorithm>
#include <cstring>

#include "../standin/internal.h"

namespace {

// Each function gives its own name to standin::enter first and, vql_OtlTrCheck apart, returns any
// nonzero answer before it reads or changes state. Settings, the transaction flag and the
// constraint mode live in one shared session, the locale in a record beside it, and the logged-in
// user in the model, where an empty name means nobody. A login must therefore come before a logout
// or a change of password.
constexpr int kMessageLevel = 20;

// A text into a fixed field, cut to fit and always zero-terminated.
template <size_t N>
void put(char (&field)[N], const std::string &text) {
  // N - 1 keeps one byte for the terminator: ten characters put into a field of eight leave seven
  // and a zero at index 7.
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// The family records that vql_OtlSsGet hands out: good until its next call.
std::vector<ClassFamilyRecord> &familyRecords() {
  // Allocated once and not deleted, so the records also outlive the destruction of static objects
  // at exit.
  static auto *records = new std::vector<ClassFamilyRecord>();
  return *records;
}

}  // namespace

extern "C" {

int vql_OtlSsGet(MethodContext *, SessionSettings *out) {
  if (int st = standin::enter("vql_OtlSsGet")) return st;
  const standin::Session &s = standin::session();
  *out = SessionSettings{};
  out->bufferSize = s.bufferSize;
  put(out->workDir, s.workDir);
  out->workSize = s.workSize;
  out->monitor = s.monitor;
  put(out->trDir, s.trDir);
  out->trSize = s.trSize;
  put(out->trLogFile, s.trLogFile);
  put(out->language, s.language);
  out->trTime = s.trTime;
  out->trSystemTime = s.trSystemTime;
  out->trUserTime = s.trUserTime;
  out->word = s.word;

  std::vector<const standin::Family *> families;
  for (const auto &[number, f] : standin::model().families) families.push_back(&f);
  // Ordered by family number, so the list does not depend on how the model's container iterates.
  std::sort(families.begin(), families.end(),
            [](const standin::Family *a, const standin::Family *b) { return a->number < b->number; });
  std::vector<ClassFamilyRecord> &records = familyRecords();
  // The vector gets its full size before any address is taken; growing it later could move the
  // records and break the next pointers. Three records link 0 to 1 to 2, and the last next is
  // null.
  records.assign(families.size(), ClassFamilyRecord{});
  for (size_t i = 0; i < families.size(); ++i) {
    put(records[i].name, families[i]->name);
    put(records[i].alias, families[i]->alias);
    records[i].next = i + 1 < records.size() ? &records[i + 1] : nullptr;
  }
  out->families = records.empty() ? nullptr : records.data();
  return 0;
}

int vql_OtlSsSet(MethodContext *, int item, int32_t value) {
  if (int st = standin::enter("vql_OtlSsSet")) return st;
  if (item != kMessageLevel) return KYT_ST_NO_SETTING;
  standin::session().messageLevel = value;
  return 0;
}

int vql_OtlSsSetLocale(MethodContext *, const ValueCell *locale) {
  if (int st = standin::enter("vql_OtlSsSetLocale")) return st;
  standin::locale().locale = *locale;
  return 0;
}

int vql_OtlSsGetLocale(MethodContext *, void **block) {
  if (int st = standin::enter("vql_OtlSsGetLocale")) return st;
  // The caller passes the address of a pointer to its own buffer, which must already hold
  // sizeof(LocaleRecord) bytes; nothing is allocated here.
  std::memcpy(*block, &standin::locale(), sizeof(LocaleRecord));
  return 0;
}

void vql_OtlTrCheck(MethodContext *, int *state) {
  // With no return value to carry it, the status is dropped and the state is written in any case.
  standin::enter("vql_OtlTrCheck");
  *state = standin::session().inTransaction ? 1 : 0;
}

int vql_OtlStClear(MethodContext *) {
  if (int st = standin::enter("vql_OtlStClear")) return st;
  return standin::session().inTransaction ? KYT_ST_REFUSED : 0;
}

int vql_OtlClGetConstraintMode(MethodContext *, char *mode) {
  if (int st = standin::enter("vql_OtlClGetConstraintMode")) return st;
  *mode = standin::session().constraintMode ? 1 : 0;
  return 0;
}

int vql_OtlClSetConstraintMode(MethodContext *, int on) {
  if (int st = standin::enter("vql_OtlClSetConstraintMode")) return st;
  standin::Session &s = standin::session();
  // With a transaction open inside a query, the transaction status wins. Either refusal leaves the
  // mode as it was.
  if (s.inTransaction) return KYT_ST_MODE_IN_TRANSACTION;
  if (s.insideQuery) return KYT_ST_MODE_IN_QUERY;
  s.constraintMode = on != 0;
  return 0;
}

// The passwords are looked at only for being there: never kept, compared or journalled.
int vql_OtlScLogin(MethodContext *, const char *user, const char *password) {
  if (int st = standin::enter("vql_OtlScLogin")) return st;
  // An empty user name must not get through, because the other functions read it as nobody logged
  // in.
  if (!user || !*user || !password) return KYT_ST_LOGIN_REFUSED;
  standin::editModel().sessionUser = user;
  return 0;
}

int vql_OtlScLogout(MethodContext *) {
  if (int st = standin::enter("vql_OtlScLogout")) return st;
  // Tested on the read-only model, so a refused logout never asks for the editable one.
  if (standin::model().sessionUser.empty()) return KYT_ST_NOT_LOGGED_IN;
  standin::editModel().sessionUser.clear();
  return 0;
}

int vql_OtlScGetUserName(MethodContext *, char **name) {
  if (int st = standin::enter("vql_OtlScGetUserName")) return st;
  // A reference, not a copy: the pointer handed out leads into the model's own string, so it is
  // only lent and a later login or logout can make it stale.
  const std::string &user = standin::model().sessionUser;
  *name = user.empty() ? nullptr : const_cast<char *>(user.c_str());
  return 0;
}

int vql_OtlScChangePassword(MethodContext *, const char *oldPassword, const char *newPassword) {
  if (int st = standin::enter("vql_OtlScChangePassword")) return st;
  if (standin::model().sessionUser.empty()) return KYT_ST_NOT_LOGGED_IN;
  return oldPassword && newPassword ? 0 : KYT_ST_LOGIN_REFUSED;
}

int vql_OtlScChangePasswordWithPrompt(MethodContext *) {
  return standin::enter("vql_OtlScChangePasswordWithPrompt");
}

}  // extern "C"
