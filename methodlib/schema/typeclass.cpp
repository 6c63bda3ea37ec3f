// The type and class-reference writers of the class-definition text (kytmethod/classtext.h).
#include <kytmethod/classtext.h>
#include <kytmethod/kytmethod.h>
#include <kytmethod/print.h>
#include <server/kyt.h>

#include <cstdio>
#include <cstring>

#include "frame.h"

namespace kyt {

namespace {

// Writes the text of a type or a class reference, such as systemCF::String[20] or alias::Name, to
// a stream or onto the end of a caller's string. Two composers do the wording: typeClassText for a
// type with its parameters, classText for a bare class reference. The exported functions wrap
// them, and each composes into a buffer of its own first, so the stream or string is touched only
// after the composer has succeeded. User classes need a family lookup to find their alias, while
// system classes are written straight from their names.
constexpr int kFile = file::ClassText;
constexpr int32_t kPieceBuffer = 131072;
constexpr size_t kStreamPiece = 1024;

bool isZero(const ValueCell &c) { return std::memcmp(&c, &vql_ZeroOid, sizeof c) == 0; }
bool is(const char *a, const char *b) { return a && std::strcmp(a, b) == 0; }

// A name in single quotes when the runtime says it is a reserved word.
void nameText(MethodContext *ctx, print::Sink &out, const char *name) {
  // The check is made once and kept, so that the opening and closing quotes cannot disagree.
  const bool quoted = vql_RovwCheckReservedWord(ctx, name) != 0;
  if (quoted) out.put('\'');
  out.text(name);
  if (quoted) out.put('\'');
}

// alias::Name of a user family's class, from the family identifier; the family lookup's status.
int userClassText(MethodContext *ctx, const char *family, const char *className, print::Sink &out) {
  ClassFamilyRecord record{};
  // The lookup comes before any output, so a failed lookup leaves out as it was.
  if (int st = vql_OtlCFGetName(ctx, family, &record)) return st;
  nameText(ctx, out, record.alias);
  out.text("::");
  nameText(ctx, out, className);
  return 0;
}

// The reference to a class into out: 0 or the family lookup's status.
int classText(MethodContext *ctx, const ValueCell *cell, const ClassInfo *info, print::Sink &out) {
  // A class counts as the system's by its identifier, not by its family name: the serial must be
  // 1024 or less. A class with serial 1030 goes through the family lookup instead.
  const bool system = (cell->classNumber == KYT_CLASS_OF_CLASS || cell->classNumber == KYT_CLASS_OBJECT) &&
                      cell->payload.i <= 1024;
  if (!system) return userClassText(ctx, info->familyName, info->className, out);
  out.text("systemCF::");
  out.text(info->className);
  return 0;
}

// A work buffer for one piece of a print-to-string text, given back when it leaves scope.
class Piece {
 public:
  explicit Piece(MethodContext *ctx) : area_(ctx, KYT_WORK_AREA_POOL) {}
  // Must succeed before sink() or text() is used, since both work on the buffer it fetches.
  int take() { return KYT_TAKE_INTO(area_, kPieceBuffer); }
  print::Sink sink() { return print::Sink(area_.get(), kPieceBuffer); }
  const char *text() const { return area_.get(); }

 private:
  Area area_;
};

}  // namespace

int typeClassText(MethodContext *ctx, const ValueCell *oid, const char *family, const char *className,
                  const unsigned char *typeParams, int length, print::Sink &out) {
  ClassInfo *info = nullptr;
  struct Release {
    MethodContext *ctx;
    // A reference, so that the destructor sees the pointer the lookup stores later and not the
    // null it starts from.
    ClassInfo *&info;
    ~Release() {
      if (info) vql_OtlClFreeClassInfo(ctx, info);
    }
  } release{ctx, info};
  if (oid && !isZero(*oid)) {
    if (oid->family == KYT_SYSTEM_FAMILY && oid->classNumber == KYT_CLASS_OBJECT && oid->payload.i == KYT_EMPTY) {
      out.text("Void");
      return 0;
    }
    if (int st = vql_OtlClGetClassInfo(ctx, oid, KYT_INFO_FAMILY | KYT_INFO_NAME, &info)) return st;
    // From here both names point into info, which is why it is released only on return, after the
    // text is written. The names passed in by the caller are replaced.
    family = info->familyName;
    className = info->className;
  }
  if (!family && !className) return KYT_ST_CLASS_UNKNOWN;
  if (!className) return KYT_ST_CLASS_UNKNOWN;
  if (!is(family, "systemCF")) {
    // Whatever status the family lookup gives, the caller sees only the unknown-class one.
    if (!family || userClassText(ctx, family, className, out)) return KYT_ST_CLASS_UNKNOWN;
    return 0;
  }
  if (is(className, "Void")) {
    out.text("Void");
    return 0;
  }
  char text[96];
  // Only these classes and the two length types below carry a suffix. Parameter bytes 2 and 3 of a
  // Decimal are precision and scale, so 10 and 2 give Decimal[10,2]; a precision of 0 gives the
  // plain name. A String of length 20 gives String[20], and length 0 gives no suffix. Time and
  // TimeStamp show byte 3 even when it is 0, as in Time[0].
  const bool decimal = is(className, "Decimal"), chrono = is(className, "Time") || is(className, "TimeStamp");
  if (typeParams && typeParams[2] != 0 && decimal)
    std::snprintf(text, sizeof text, "Decimal[%d,%d]", typeParams[2], typeParams[3]);
  else if (length != 0 && (is(className, "String") || is(className, "ByteSequence")))
    std::snprintf(text, sizeof text, "%s[%d]", className, length);
  else if (typeParams && chrono)
    std::snprintf(text, sizeof text, "%s[%d]", className, typeParams[3]);
  else
    text[0] = '\0';
  out.text("systemCF::");
  // An empty text means that no suffix applied, and the class name is written alone.
  out.text(text[0] ? text : className);
  return 0;
}

}  // namespace kyt

using namespace kyt;

KYT_EXPORT int printTypeClass(MethodContext *ctx, const ValueCell *classOid, const char *familyName,
                              const char *className, const unsigned char *typeParams, int length, FILE *stream,
                              const char *) {
  // Composed first, so that a failure writes nothing.
  char text[kStreamPiece];
  print::Sink piece(text, sizeof text);
  if (int st = typeClassText(ctx, classOid, familyName, className, typeParams, length, piece)) return st;
  print::Sink(stream).text(text);
  return 0;
}

KYT_EXPORT int vql_RovINfPrintTypeClass(MethodContext *ctx, const ValueCell *classOid, FILE *stream,
                                        const char *targetName) {
  // The question marks stand in for names: a class cell that is neither null nor zero replaces
  // them with the names it resolves to.
  return printTypeClass(ctx, classOid, "?", "?", nullptr, 0, stream, targetName);
}

KYT_EXPORT int printToStringTypeClass(MethodContext *ctx, const ValueCell *classOid, const char *familyName,
                                      const char *className, const unsigned char *typeParams, int length,
                                      const ValueCell *owner, char *dst) {
  Piece piece(ctx);
  if (int st = piece.take()) return st;
  print::Sink sink = piece.sink();
  if (int st = typeClassText(ctx, classOid, familyName, className, typeParams, length, sink)) return st;
  // An instance's caller appends "::serial" after the class: room is kept for it.
  int reserve = 0;
  if (owner && owner->classNumber != KYT_CLASS_OBJECT) {
    char serial[16];
    // Serials are shown less 1024, so 1030 becomes "::6" and reserves three characters.
    reserve = std::snprintf(serial, sizeof serial, "::%u", static_cast<uint32_t>(owner->payload.i - 1024));
  }
  // The text already in dst counts too, so dst must hold a terminated string on entry. A sum above
  // the limit answers -1 without a report, and dst is left alone.
  if (std::strlen(dst) + std::strlen(piece.text()) + static_cast<size_t>(reserve) > KYT_STRING_LIMIT) return -1;
  vql_StringEndCheck(ctx, dst, piece.text(), "", reserve);
  return 0;
}

KYT_EXPORT int vql_RovINfPrintToStringTypeClass(MethodContext *ctx, const ValueCell *classOid,
                                                const ValueCell *owner, char *dst) {
  return printToStringTypeClass(ctx, classOid, "?", "?", nullptr, 0, owner, dst);
}

KYT_EXPORT int printClass(MethodContext *ctx, const ValueCell *classCell, const ClassInfo *info, FILE *stream) {
  char text[kStreamPiece];
  print::Sink piece(text, sizeof text);
  if (int st = classText(ctx, classCell, info, piece)) {
    // The report starts on a line of its own, when the text goes where the reports do.
    if (stream == stdout) print::Sink(stdout).put('\n');
    return report(ctx, KYT_HERE(kFile), st, "printClass");
  }
  print::Sink(stream).text(text);
  return 0;
}

KYT_EXPORT int printToStringClass(MethodContext *ctx, const ValueCell *classCell, const ClassInfo *info, char *dst) {
  Piece piece(ctx);
  if (int st = piece.take()) return st;
  print::Sink sink = piece.sink();
  if (int st = classText(ctx, classCell, info, sink)) return report(ctx, KYT_HERE(kFile), st, "printToStringClass");
  // Any nonzero answer of the end check becomes -1, and it is not reported here, unlike a failed
  // lookup.
  return vql_StringEndCheck(ctx, dst, piece.text(), "", 0) ? -1 : 0;
}
