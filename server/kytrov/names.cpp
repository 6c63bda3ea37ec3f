// The runtime's name checks and word lists, and the tuple classes it makes for column
// descriptions (server/include/server/kytrov.h).
#include <server/kytrov.h>

#include <cctype>
#include <cstring>

#include "../standin/internal.h"

namespace {

int32_t maxVpsize = KYT_BYTES_LIMIT;  // the instrument may set another

bool isWord(const std::unordered_set<std::string> &words, const char *name) {
  return name && words.count(name) != 0;
}

// The declared type of one column, its class found by its names; false when there is none.
bool columnType(const ColumnDesc &column, standin::TypeDecl *type) {
  const standin::SchemaModel &m = standin::model();
  const standin::Family *f = column.familyName ? m.familyNamed(column.familyName) : nullptr;
  const standin::ClassRecord *c = f && column.className ? m.classNamed(f->number, column.className) : nullptr;
  if (!c || c->deleted) return false;
  type->cls = c->id();
  type->family = f->name;
  type->className = c->name;
  type->flags = (column.flags & ~uint32_t{KYT_SEL_KIND_MASK}) | KYT_SEL_INSTANCE_DATA;
  type->size = column.size;
  std::memcpy(type->typeParams.data(), &column.typeParams, sizeof column.typeParams);
  type->arraySize = column.arraySize;
  return true;
}

bool sameType(const standin::TypeDecl &a, const standin::TypeDecl &b) {
  return a.cls.family == b.cls.family && a.cls.payload.i == b.cls.payload.i && a.flags == b.flags &&
         a.size == b.size && a.typeParams == b.typeParams && a.arraySize == b.arraySize;
}

constexpr int32_t kFirstGenerated = 900;

}  // namespace

namespace standin {
void setMaxVpsize(int32_t bytes) { maxVpsize = bytes; }
}  // namespace standin

extern "C" {

int vql_RovwCheckNameString(MethodContext *, const char *name) {
  if (int st = standin::enter("vql_RovwCheckNameString")) return st;
  if (!name || !*name) return 6;
  if (std::strlen(name) > 32) return 7;
  for (const char *p = name; *p; ++p) {
    const auto ch = static_cast<unsigned char>(*p);
    if (!std::isalnum(ch) && ch != '_') return 1;
  }
  return std::isdigit(static_cast<unsigned char>(*name)) ? 2 : 0;
}

int vql_RovwCheckBadNameWord(MethodContext *, const char *name) {
  if (int st = standin::enter("vql_RovwCheckBadNameWord")) return st;
  return isWord(standin::model().reservedWords, name) ? KYT_RESERVED_WORD : 0;
}

int vql_RovwCheckReservedWord(MethodContext *, const char *name) {
  if (int st = standin::enter("vql_RovwCheckReservedWord")) return st;
  return isWord(standin::model().reservedWords, name) ? 1 : 0;
}

int vql_RovwCheckMethodWord(MethodContext *, const char *name) {
  if (int st = standin::enter("vql_RovwCheckMethodWord")) return st;
  return isWord(standin::model().methodWords, name) ? 1 : 0;
}

int32_t vql_RovwGetMaxVpsize(MethodContext *) {
  if (int st = standin::enter("vql_RovwGetMaxVpsize")) return st;
  return maxVpsize;
}

const ValueCell *vql_RovvGenTupleClass(MethodContext *, const ColumnDesc *columns, int) {
  if (standin::enter("vql_RovvGenTupleClass")) return nullptr;
  static ValueCell answer;
  std::vector<std::pair<std::string, standin::TypeDecl>> fields;
  for (const ColumnDesc *c = columns; c; c = c->next) {
    standin::TypeDecl type;
    if (!columnType(*c, &type)) return nullptr;
    fields.emplace_back(c->name ? c->name : "", std::move(type));
  }
  const standin::SchemaModel &m = standin::model();
  for (int32_t n = kFirstGenerated; n < m.nextGenerated; ++n) {
    const standin::ClassRecord *k = m.cls(KYT_SYSTEM_FAMILY, n);
    if (!k || k->selectors.size() != fields.size()) continue;
    bool same = true;
    for (size_t i = 0; i < fields.size() && same; ++i)
      same = k->selectors[i].name == fields[i].first && sameType(k->selectors[i].type, fields[i].second);
    if (same) {
      answer = k->id();
      return &answer;
    }
  }
  standin::SchemaModel &w = standin::editModel();
  if (w.nextGenerated > 1024) return nullptr;
  const int32_t number = w.nextGenerated++;
  standin::ClassBuilder b = standin::Schema(w).tupleClass(KYT_SYSTEM_FAMILY, number, "vql_tuple" + std::to_string(number));
  for (auto &[name, type] : fields) b.data(name, type);
  answer = b.record().id();
  return &answer;
}

}  // extern "C"
