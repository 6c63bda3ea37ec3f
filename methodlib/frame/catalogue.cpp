// The entry points, advc and the data words, all expanded from catalogue.def.
#include <kytmethod/kytmethod.h>

#include "entry.h"

namespace kyt {
namespace {

// Each entry point holds its own description, so no two bodies are alike and the linker has
// nothing to fold.
#define KYT_DEFINE(fn, id, cls, kind, method, self, reported, handler)                     \
  KYT_EXPORT int fn(MethodContext *ctx, ValueCell **argv, ResultArea *area,                \
                    ValueCell *result) {                                                   \
    static constexpr EntryPoint entry{id,     ClassWord::cls, Kind::kind, method,          \
                                      self,   reported,       __LINE__};                   \
    return handle##handler(entry, ctx, argv, area, result);                                \
  }

#define KYT_SELF(cls, kind, method) "VQL_MTD_" #cls "_" #kind "_" #method

#define KYT_METHOD(id, cls, kind, method, handler) \
  KYT_DEFINE(vql##id, 0x##id, cls, kind, #method, KYT_SELF(cls, kind, method), KYT_SELF(cls, kind, method), handler)
#define KYT_METHOD_AS(id, cls, kind, method, handler, reported) \
  KYT_DEFINE(vql##id, 0x##id, cls, kind, #method, KYT_SELF(cls, kind, method), reported, handler)
#define KYT_UNNAMED(id, cls, handler) KYT_DEFINE(vql##id, 0x##id, cls, None, "", "", "", handler)
#define KYT_NAMED(cls, kind, method, handler) \
  KYT_DEFINE(VQL_MTD_##cls##_##kind##_##method, 0, cls, kind, #method, KYT_SELF(cls, kind, method), KYT_SELF(cls, kind, method), handler)
#define KYT_NAMED_AS(cls, kind, method, handler, reported) \
  KYT_DEFINE(VQL_MTD_##cls##_##kind##_##method, 0, cls, kind, #method, KYT_SELF(cls, kind, method), reported, handler)

}  // namespace
}  // namespace kyt

using namespace kyt;

#include "catalogue.def"

#undef KYT_METHOD
#undef KYT_METHOD_AS
#undef KYT_UNNAMED
#undef KYT_NAMED
#undef KYT_NAMED_AS

// oversion, mnum and advc lie one after another, in that order, in one read-only block.
struct ExportBlock {
  int32_t oversion;
  int32_t mnum;
  MethodEntry advc[2249];
};

#define KYT_METHOD(id, cls, kind, method, handler) vql##id,
#define KYT_UNNAMED(id, cls, handler) vql##id,
#define KYT_NAMED(cls, kind, method, handler)

extern "C" __attribute__((visibility("hidden"), used)) const ExportBlock kytExportBlock = {
    1010, 2249, {
#include "catalogue.def"
    }};

static_assert(sizeof(ExportBlock) == 8 + 2249 * sizeof(MethodEntry));

asm(".globl oversion\n.type oversion, @object\n.size oversion, 4\n"
    ".set oversion, kytExportBlock\n"
    ".globl mnum\n.type mnum, @object\n.size mnum, 4\n"
    ".set mnum, kytExportBlock + 4\n"
    ".globl advc\n.type advc, @object\n.size advc, 2249 * 8\n"
    ".set advc, kytExportBlock + 8\n");
