// The one checker of a declared type: a new property's, or a method result's or parameter's as
// one methodInfo tuple gives it. Two profiles carry what sets the two apart: the order of the
// steps, the classes a type may name, the classes marked fixed-size, the kind word of a default
// Bag, the tuple mark, the maps of the class lookup, and how a refusal names what it refuses (by
// argument name, or by position and field name).
#pragma once

#include "edits.h"

namespace kyt::schema {

// The cells that describe one type.
struct TypeArgs {
  const ValueCell *family;      // CFName
  const ValueCell *className;
  const ValueCell *isClass;
  const ValueCell *isSet;
  const ValueCell *precision;
  const ValueCell *scale;
  const ValueCell *elementNum;
  const ValueCell *kindFamily;  // parameterizedCFName
  const ValueCell *kindClass;   // parameterizedClassName
  int32_t position = 0;         // the tuple's, for the method profile's inserts
};

// The type checked: its names copied after the rewrites, so that nothing points into the cells.
struct TypeSpec {
  char family[KYT_NAME_FIELD] = {};
  char className[KYT_NAME_FIELD] = {};
  ValueCell classId{};          // as the names resolve (not for Void)
  bool isVoid = false;          // a method's result or parameter of class Void
  bool isTuple = false;
  bool isClass = false;
  bool isSet = false;
  uint32_t kind = 0;            // the collection kind word, when isSet
  uint32_t flags = 0;           // 0x2000, 0x8000, 0x100 with the kind, 0x801, as the profile has them
  uint8_t typeParams[4] = {};
  int32_t length = 0;           // String or ByteSequence; 0 when not given
  int32_t elementNum = 0;       // an Array's; 0 otherwise
};

struct Profile;
extern const Profile kPropertyProfile;  // ADDPROPERTY
extern const Profile kMethodProfile;    // ADDMETHOD's tuples

// The caller's own steps, at the places the profile keeps for them (point 0, then 1): 0 to go
// on, or the code the caller reported.
using Hook = int (*)(void *state, int point);

// 0 with the type in *out, or the code of the first refusal, reported under self.
int checkType(MethodContext *ctx, const char *self, const Profile &profile, const TypeArgs &args, TypeSpec *out,
              Hook hook = nullptr, void *state = nullptr);

}  // namespace kyt::schema
