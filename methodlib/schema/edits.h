// What the schema edits of Composite share: the mark of a changed schema, the name checks with
// their codes, the maps of the object table's answers, and the bodies of the entry points.
#pragma once

#include <kytmethod/edit_messages.h>
#include <server/kyt.h>

#include <algorithm>
#include <cstring>
#include <span>

#include "entry.h"

namespace kyt::schema {

inline constexpr int kFile = file::SchemaEdits;

// ORs bit (KYT_SCHEMA_EDITED after an edit, KYT_CLASS_DELETED after a class delete) into the
// session's word once the schema call has been made, whatever it answered, and gives the answer
// back: `const int st = schemaChanged(ctx, KYT_SCHEMA_EDITED, vql_OtlClAddProp(ctx, ...));`.
// A refusal before the call leaves the word as it is.
inline int schemaChanged(MethodContext *ctx, uint32_t bit, int status) {
  ctx->schemaChangeFlags |= bit;
  return status;
}

// The name checks of the edits; a trigger name follows the method-name rule.
enum class NameKind { Property, Family, Class, Method, Trigger, Parameter, Index };
// 0, or the code reported under self for a name that fails its check, with the name as insert.
int checkName(MethodContext *ctx, const char *self, NameKind kind, const char *name);
// The verdict of the runtime's check of a name of that kind (KYT_NAME_VALID ...).
int nameVerdict(MethodContext *ctx, NameKind kind, const char *name);
// One verdict of a check and the code it gives, each at a site of its own; the row of a table
// for a kind and a verdict, null for none.
struct NameRow {
  NameKind kind;
  int verdict;
  int32_t code;
  int32_t location;
};
const NameRow *nameRow(std::span<const NameRow> rows, NameKind kind, int verdict);

// What a row of a map inserts: nothing, the edited name, another name, the operation word, a
// family name (20), a family and class name (20, 24), the family as given and a class (20, 20),
// or the receiver's family and class names (20, 20).
enum class Insert : uint8_t { None, Name, Other, Word, Family, TypeName, Given, Own };
// What a row does: report its code and fail with it; report it as a warning and answer 0; or
// let the object table's reason stand (vql_RvbHoldReason) and answer the status.
enum class Then : uint8_t { Fail, Warn, Hold };

// One object-table answer and what it becomes; each row reports at its own site.
struct MapRow {
  int32_t status;
  int32_t code;
  Insert insert;
  int32_t location;
  Then then = Then::Fail;
};

struct MapInserts {
  const char *name = nullptr;
  const char *other = nullptr;
  const char *word = nullptr;
  const char *family = nullptr;
  const char *className = nullptr;
  const char *ownFamily = nullptr;
  const char *ownClass = nullptr;
};

// 0 for 0; a status with a row as the row says; any other status reported as it came, at
// location, and answered.
int mapStatus(MethodContext *ctx, const char *self, int32_t location, int status, std::span<const MapRow> rows,
              const MapInserts &inserts);

// The object table's selector kind of a method type (64, 80, ... 208), -1 for any other type.
int lookupKind(int32_t methodType);

// A text argument: the String cell's characters.
inline const char *textOf(const ValueCell *c) { return static_cast<const char *>(c->payload.p); }

// Copies a name into a slot of a name field, never past it.
inline void copyName(char (&slot)[KYT_NAME_FIELD], const char *name) {
  const size_t n = name ? std::min(std::strlen(name), sizeof slot - 1) : 0;
  if (n) std::memcpy(slot, name, n);
  slot[n] = '\0';
}

// A selector description and class information from the object table, given back when their
// holder goes.
struct HeldSelector {
  MethodContext *ctx;
  SelectorInfo *info = nullptr;
  ~HeldSelector() {
    if (info) vql_OtlClFreeInheritinfo(ctx, info);
  }
};
struct HeldClassInfo {
  MethodContext *ctx;
  ClassInfo *info = nullptr;
  ~HeldClassInfo() {
    if (info) vql_OtlClFreeClassInfo(ctx, info);
  }
};

// The bodies of the entry points (edits_props.cpp, edits_methods.cpp, edits_index.cpp).
using Body = int (*)(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int addProperty(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int removeProperty(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int replacePropDefault(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int replaceMandatory(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int replaceUnique(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int addMethod(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int removeMethod(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int replaceMethodSource(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int removeTrigger(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int createIndex(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int dropIndex(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int addSuper(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);
int removeSuper(const EntryPoint &, MethodContext *, ValueCell **, ResultArea *, ValueCell *);

}  // namespace kyt::schema
