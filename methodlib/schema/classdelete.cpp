// DELETE of a class: Composite's class method and the tuple classes' one.
#include <kytmethod/manage_messages.h>
#include <server/kyt.h>

#include "edits.h"

namespace kyt {

namespace {

constexpr int kFile = file::ClassDelete;

using schema::Insert;
using schema::MapRow;

// The answers both deletes share; Composite's adds one for a class others inherit from.
constexpr MapRow kTupleRows[] = {
    {KYT_ST_IN_USE, msg::DeleteRefused, Insert::Word, KYT_HERE(kFile)},
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
};
constexpr MapRow kCompositeRows[] = {
    {KYT_ST_IN_USE, msg::DeleteRefused, Insert::Word, KYT_HERE(kFile)},
    {1183897, msg::SchemaLocked, Insert::Word, KYT_HERE(kFile)},
    {1183898, msg::SchemaInUse, Insert::Word, KYT_HERE(kFile)},
    {KYT_ST_HAS_SUBCLASSES, msg::NotNow, Insert::Word, KYT_HERE(kFile)},
};

}  // namespace

int handleCLASSDELETE(const EntryPoint &self, MethodContext *ctx, ValueCell **argv, ResultArea *, ValueCell *) {
  if (isNil(argv[0])) return 0;
  const int st = schema::schemaChanged(ctx, KYT_CLASS_DELETED, vql_OtlClDelClass(ctx, argv[0], 0));
  const std::span<const MapRow> rows =
      self.classWord == ClassWord::COMPOSITE ? std::span<const MapRow>(kCompositeRows) : std::span<const MapRow>(kTupleRows);
  return schema::mapStatus(ctx, self.reportName, KYT_HERE(kFile), st, rows, {.word = "delete"});
}

}  // namespace kyt
