// Stores of class families and the buffer statistics of the object table
// (server/include/server/kyt.h). The stores are the schema model's.
#include <server/kyt.h>

#include <algorithm>
#include <cstring>

#include "../standin/internal.h"
#include "../standin/model.h"

namespace {

using standin::SchemaModel;
using standin::Store;

// The stores and their families are kept in the schema model, and these functions add, extend,
// describe, empty and drop them. A change first checks its arguments against the read-only model
// and asks for the editable one only when it will go through, so a refusal changes nothing. A
// store that still holds families cannot be dropped; vql_OtlDeleteCF has to empty it first. The
// buffer hit ratio comes from the session instead.
bool pageSizeAllowed(int32_t size) { return size >= 1 && size <= 64 && (size & (size - 1)) == 0; }

// The pointer leads into the model's own list, so it holds only until stores are added or erased.
// A null name finds nothing.
Store *storeNamed(SchemaModel &m, const char *name) {
  for (Store &s : m.stores)
    if (name && s.name == name) return &s;
  return nullptr;
}

// Gives one line such as "A: 10 pages of 4 KB, id 3, families F, G", or "families none" for an
// empty store.
std::string describe(const SchemaModel &m, const Store &s) {
  std::string line = s.name + ": " + std::to_string(s.pages) + " pages of " + std::to_string(s.pageSize) +
                     " KB, id " + std::to_string(s.id) + ", families";
  const auto families = m.familiesIn(s.name);
  if (families.empty()) return line + " none";
  for (size_t i = 0; i < families.size(); ++i) line += (i ? ", " : " ") + families[i]->name;
  return line;
}

}  // namespace

extern "C" {

int vql_OtlStoreRegister(MethodContext *, const char *name, const ValueCell *description,
                         int32_t pages, int32_t pageSize) {
  if (int st = standin::enter("vql_OtlStoreRegister")) return st;
  if (!name || !*name) return KYT_ST_MALFORMED;
  if (standin::model().store(name)) return KYT_ST_STORE_EXISTS;
  if (pages < 1) return KYT_ST_BAD_PAGES;
  // Powers of two from 1 to 64 pass: 8 & 7 is 0, while 12 & 11 is 8 and is refused.
  if (!pageSizeAllowed(pageSize)) return KYT_ST_BAD_PAGE_SIZE;
  SchemaModel &m = standin::editModel();
  Store &s = standin::Schema(m).store(name, pages, pageSize);
  // The description is read without a test, so the caller must pass a cell.
  s.description = standin::Value::of(*description);
  return 0;
}

int vql_OtlStoreExtend(MethodContext *, const char *name, const ValueCell *description,
                       int32_t pages, char) {
  if (int st = standin::enter("vql_OtlStoreExtend")) return st;
  if (!standin::model().store(name ? name : "")) return KYT_ST_NO_STORE;
  if (pages < 1) return KYT_ST_BAD_PAGES;
  // Looked up again because the first lookup gave only read access; this one finds the store in
  // the editable model.
  Store *s = storeNamed(standin::editModel(), name);
  // The pages are added to those present, 100 extended by 50 making 150, whereas the description
  // is replaced.
  s->pages += pages;
  s->description = standin::Value::of(*description);
  return 0;
}

int vql_OtlStoreDrop(MethodContext *, const char *name, char, int32_t *storeid) {
  if (int st = standin::enter("vql_OtlStoreDrop")) return st;
  const Store *s = standin::model().store(name ? name : "");
  // An id of 0 accepts whichever store has the name; any other must match, so 7 given for a store
  // with id 9 is refused. The real id is written back only once the drop is accepted.
  if (!s || (*storeid != 0 && *storeid != s->id)) return KYT_ST_NO_STORE;
  if (!standin::model().familiesIn(s->name).empty()) return KYT_ST_STORE_HOLDS_FAMILY;
  *storeid = s->id;
  SchemaModel &m = standin::editModel();
  // The erase ends the life of the store found above, which is why its id is copied out first.
  m.stores.erase(std::find_if(m.stores.begin(), m.stores.end(),
                              [&](const Store &x) { return x.name == name; }));
  return 0;
}

int vql_OtlDeleteCF(MethodContext *, const char *store) {
  if (int st = standin::enter("vql_OtlDeleteCF")) return st;
  if (!standin::model().store(store ? store : "")) return KYT_ST_NO_STORE;
  // The numbers are collected before anything is dropped, since dropping a family would invalidate
  // the pointers that familiesIn returned.
  std::vector<uint16_t> doomed;
  for (const standin::Family *f : standin::model().familiesIn(store)) doomed.push_back(f->number);
  if (doomed.empty()) return 0;
  SchemaModel &m = standin::editModel();
  for (uint16_t number : doomed) m.dropFamily(number);
  return 0;
}

int vql_OtlCFExist(MethodContext *, const char *store, char *familyName) {
  if (int st = standin::enter("vql_OtlCFExist")) return st;
  const auto families = standin::model().familiesIn(store ? store : "");
  // The answer is yes or no, not a status; on no, the name buffer is left untouched.
  if (families.empty()) return 0;
  const std::string &name = families.front()->name;
  // The buffer must hold KYT_NAME_FIELD bytes; a longer name is cut to leave room for the
  // terminator.
  const size_t n = std::min<size_t>(name.size(), KYT_NAME_FIELD - 1);
  std::memcpy(familyName, name.data(), n);
  familyName[n] = '\0';
  return 1;
}

int vql_OtlStoreGetInfo(MethodContext *, const char *name, int allStores, ValueCell *result) {
  if (int st = standin::enter("vql_OtlStoreGetInfo")) return st;
  const SchemaModel &m = standin::model();
  std::string text;
  if (allStores) {
    // The line breaks go between stores only. Having no stores gives an empty text, not an error,
    // and the name is ignored.
    for (const Store &s : m.stores) text += (text.empty() ? "" : "\n") + describe(m, s);
  } else {
    const Store *s = m.store(name ? name : "");
    if (!s) return KYT_ST_NO_STORE;
    text = describe(m, *s);
  }
  *result = standin::handOutValue(standin::Value::string(text));
  return 0;
}

int vql_OtlBufferHitRatio(MethodContext *, int32_t value, int noValue, ValueCell *result) {
  if (int st = standin::enter("vql_OtlBufferHitRatio")) return st;
  // The value is only checked, and only if the caller says there is one; it does not affect the
  // ratio returned.
  if (!noValue && value < 0) return KYT_ST_MALFORMED;
  *result = ValueCell{KYT_SYSTEM_FAMILY, KYT_INTEGER, 0, {}};
  result->payload.i = standin::session().bufferHitRatio;
  return 0;
}

}  // extern "C"
