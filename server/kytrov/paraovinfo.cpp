// The value information of a method's parameter (server/include/server/kytrov.h).
#include <server/kytrov.h>

#include <cstring>

#include "../standin/model.h"

using standin::Value;

OidValueInfo *vql_RovwParaOvinfo(MethodContext *, const char *name, const char *family, const char *className,
                                 uint32_t flags, const uint8_t *typeParams, const ValueCell *defaultValue, int,
                                 int32_t *status, int32_t length, int32_t arraySize) {
  int32_t ignored = 0;
  int32_t &out = status ? *status : ignored;
  if ((out = standin::enter("vql_RovwParaOvinfo"))) return nullptr;
  const standin::SchemaModel &m = standin::model();
  const standin::Family *f = family ? m.familyNamed(family) : nullptr;
  const standin::ClassRecord *declared = f && className ? m.classNamed(f->number, className) : nullptr;
  uint32_t typeWord = 0;
  if (typeParams) std::memcpy(&typeWord, typeParams, sizeof typeWord);
  Value typeItem = Value::integer(0);
  typeItem.cell.payload.u = typeWord;
  const bool hasDefault = defaultValue && defaultValue->classNumber != KYT_NIL;
  std::vector<Value> items(KYT_PARAM_ITEMS);
  items[KYT_PARAM_NAME] = Value::string(name ? name : "");
  items[KYT_PARAM_FAMILY] = Value::string(family ? family : "");
  items[KYT_PARAM_CLASS] = Value::string(className ? className : "");
  items[KYT_PARAM_FLAGS] = Value::integer(static_cast<int32_t>(flags));
  items[KYT_PARAM_TYPE] = typeItem;
  items[KYT_PARAM_DECLARED] = declared && !declared->deleted ? Value::classObject(declared->family, declared->number)
                                                             : Value::nil();
  items[KYT_PARAM_HAS_DEFAULT] = Value::boolean(hasDefault);
  items[KYT_PARAM_DEFAULT] = hasDefault ? Value::of(*defaultValue) : Value::nil();
  items[KYT_PARAM_ARRAY_SIZE] = Value::integer(arraySize);
  items[KYT_PARAM_LENGTH] = length ? Value::integer(length) : Value::nil();
  return &standin::newTupleInfo(Value::tuple(0, 0, std::move(items)))->info;
}
