// What the object-table functions share about the schema model: the blocks and objects they hand
// out, and the passage of model values into cells and back.
#pragma once

#include <deque>
#include <memory>
#include <string_view>

#include "internal.h"

namespace standin {

// ---- handed-out objects ----------------------------------------------------------------------------
//
// Class information, selector descriptions and lists, class lists, value information and
// procedure objects live in the server until the library gives them back with their own call.
// Each is registered under the address the library receives, and counted as its resource while
// it is out. They live beside the world, not in it: a restored snapshot leaves them alone.

struct Handout {
  virtual ~Handout() = default;
  Resource resource = Resource::ClassInfo;
  bool counted = true;  // false once the caller adopted it (a result)
};

// The value information of a tuple: its items, and the bodies of its fields.
struct TupleInfo : Handout {
  OidValueInfo info{};
  std::vector<ValueInfoItem> items;
  std::deque<std::string> bodies;   // texts and records the items point into (never moved)
  int32_t scanOf = 0;               // refilled by each fetch of this collection's scan
  std::vector<ValueCell> owned;     // collections made from its inline fields, deleted with it
  ~TupleInfo() override;
  void clear();                     // gives back what the items still hold inline
};

// Registers h under key and takes its resource.
void handOut(const void *key, std::unique_ptr<Handout> h);
// The object registered under key, or null.
Handout *findHandout(const void *key);
// Gives it back: false (and nothing done) when key names no object of that resource.
bool takeBack(const void *key, Resource r);
// The value information a scan of the collection refills, or null.
TupleInfo *scanInfoOf(int32_t collectionSerial);
// The tuple information that holds item, or null.
TupleInfo *ownerOfItem(const ValueInfoItem *item);
void dropHandouts();  // a new server

// The per-call slot of vql_OtlGetForMethod and vql_OtlPutForMethod, and the columns that
// vql_OtlPutTargetTuple kept: beside the world like the handouts, gone with them.
struct MethodSlot {
  void *block = nullptr;
  bool hasTargetTuple = false;
  std::vector<Column> targetTuple;
};
MethodSlot &methodSlotState();

// ---- classes ---------------------------------------------------------------------------------------

// The class an identifier names in the world's model, not deleted; null otherwise.
const ClassRecord *liveClass(const ValueCell *id);

// ---- values and cells -----------------------------------------------------------------------------

// The bytes a value of the class takes as a field or an element: 0 for texts and Decimals (whose
// length their type gives), 8 for a reference.
int32_t widthOf(int32_t classNumber);

// A model value as a cell handed to the library: bodies in result-pool blocks, a collection as a
// new temporary collection of the world, a tuple with value information of its own (counted).
ValueCell handOutValue(const Value &v);
// A tuple's fields into its information, multi-valued fields held inline (result-pool blocks).
void fillTupleInfo(const Value &tuple, TupleInfo &info);
// A tuple value's value information, made and counted as a handout.
TupleInfo *newTupleInfo(const Value &tuple, int32_t scanOf = 0);
// The value of a tuple cell, read from its value information.
Value tupleValue(const ValueCell &tuple);

// The value of an instance's data item of that name, made room for; a new instance of a system
// class (Version, the version manager) with the next serial number.
Value &propertyOf(SchemaModel &m, Instance &obj, const char *name);
Instance &newSystemInstance(SchemaModel &m, int32_t classNumber);

// A collection of the world made from a model value; *cell its cell.
void materialize(const Value &collection, ValueCell *cell);

// A multi-valued field held inline: the block's bytes, and the elements read back from them.
std::string inlineBlock(const Value &collection);
Value fromInlineBlock(const void *block);

// A Value in bytes and back (a tuple kept as a collection element).
std::string encode(const Value &v);
Value decode(std::string_view bytes);

// Tuple elements of collections: stored as their encoded value, marked in the stored cell.
constexpr uint32_t kTupleElementTag = 0x54504C45;
bool isTupleElement(const StoredElement &e);
OwnedElement storeTuple(const ValueCell &tuple);
// A tuple to store takes the class of the collection it goes into (a generic tuple, say).
void retagTuple(OwnedElement &e, const ValueCell &elementClass);
// A stored tuple handed out: into the value information a scan of the collection refills, or
// with information of its own (collectionSerial 0).
ValueCell handOutTuple(const StoredElement &e, int32_t collectionSerial);

// Whether value may be an element of a collection of elementClass beyond the exact class: an
// instance of a subclass, or a generic tuple for a tuple class.
bool fitsByModel(const ValueCell &elementClass, const ValueCell &value);

}  // namespace standin
