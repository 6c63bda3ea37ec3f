// The stand-in's schema model: class families, classes, their selectors (data items and methods),
// instances, tuple classes, procedures, triggers, indexes, long transactions, workspaces, stores
// and the session user, as plain records in the world, so that a snapshot restores them with the
// rest.
//
// One model serves every part of the stand-in: the object-table functions of kyt.h read it, the
// schema edits change it, and the fixtures are built into it with the builders below. A fixture
// is one function (fixtures.cpp) that later work extends line by line; `hr` is the one that the
// tests, the examples and the kythost scripts share.
//
// Shape:
// - Families by number, found by name or alias. Family 1 "systemCF" holds the system classes,
//   family 2 "vql_workCF" the work copies: {2, 1, N} is the copy of {1, 1, N}, whose selectors it
//   inherits, owning none. Every other family has its own root class Composite {f, 1, 4}, which
//   holds only the data item "oid".
// - A class is found by its identifier {family, 1, N} (or {family, 0, N}, the class of a class
//   object). It keeps its own selectors in definition order, in one namespace found by name (a
//   name may be held by selectors of several kinds: an instance and a class method, say), its
//   direct superclasses, and the position of every instance data item, its own and inherited, in
//   its instances: a data item may lie at another position in a subclass.
// - An instance holds its values by position. A collection value is held inside the model and
//   handed out as a new temporary collection; a tuple value as a tuple with its own value
//   information.
// - The model is shared between copies of the world until one of them changes it (copy on write):
//   a snapshot costs a pointer, and a change costs one copy of the model.
// - The schema edits (kyt.h) change it in place: a property is a selector of its kind with its
//   declared type (a class when its names resolve, else the names), marks and description; a
//   method a selector whose type is its result (flags with the method kind) and a Procedure with
//   that result, its parameters as their value information gave them (name, type, default),
//   language "merl" and no source until PcDefProc sets them; a trigger a record naming its
//   procedure; an index its name, its key properties and the class defining each. A removed
//   instance data item leaves the positions of the classes that no longer see it, its values
//   with it; one added or seen anew through a new superclass gets the next free position.
#pragma once

#include <kytmethod/records.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace standin {

// ---- values ------------------------------------------------------------------------------------

// A value as the model holds it: a scalar (its cell, and the bytes of its body as a collection
// element keeps them), a collection (its kind, element class and elements) or a tuple (its class
// and its fields in field order).
struct Value {
  enum class Kind : uint8_t { Nil, Empty, Scalar, Collection, Tuple };
  Kind kind = Kind::Nil;
  ValueCell cell{0, KYT_NIL, 0, {}};  // Scalar: the payload inline, or null where a body goes
  std::string body;                   // Scalar: String text, Real 8 bytes, Decimal type + digits...
  uint32_t collectionKind = KYT_BAG;  // Collection
  ValueCell elementClass{};           // Collection: {family, 1, N}
  uint32_t elementFlags = 0;          // Collection: 0x8000 for class objects
  std::vector<Value> items;           // Collection elements, Tuple fields

  static Value nil();
  static Value empty();
  static Value integer(int32_t v);
  static Value shortValue(int16_t v);
  static Value boolean(bool b);
  static Value floatValue(float v);
  static Value real(double v);
  static Value string(std::string_view text);
  static Value bytes(std::string_view bytes);
  // "12.34" packed at precision and scale.
  static Value decimal(std::string_view text, int precision, int scale);
  // A Date of the proleptic Gregorian calendar, era 1.
  static Value date(int year, int month, int day);
  static Value classObject(uint16_t family, int32_t number);
  static Value object(uint16_t family, uint16_t classNumber, int32_t serial);
  static Value collection(uint32_t kind, const ValueCell &elementClass, std::vector<Value> elements,
                          uint32_t elementFlags = 0);
  static Value tuple(uint16_t family, uint16_t classNumber, std::vector<Value> fields);
  // The value behind a cell that the host or the library built: a scalar's body copied, a
  // collection's elements read from the world, a tuple's fields from its value information.
  static Value of(const ValueCell &cell);

  bool isNil() const { return kind == Kind::Nil; }
  // Equal kinds, cells byte for byte, bodies, collection descriptions and items.
  bool operator==(const Value &other) const;
};

// ---- records -----------------------------------------------------------------------------------

// A class identifier as a key: family and class number.
using ClassKey = uint64_t;
constexpr ClassKey classKey(uint16_t family, int32_t number) {
  return (static_cast<ClassKey>(family) << 32) | static_cast<uint32_t>(number);
}
inline ValueCell classId(uint16_t family, int32_t number) {
  ValueCell c{family, KYT_CLASS_OBJECT, 0, {}};
  c.payload.i = number;
  return c;
}

// The system Locale "default" that every world has, the session's locale at the start: its
// serial lies below the instances' (1025 up), and its link text is systemCF::Locale::0.
inline constexpr int32_t kDefaultLocaleSerial = 1024;

// One privilege of a class or a family.
struct Privilege {
  std::string roleOrUser, operation;
  int32_t argument = 0;
  bool positive = true;
};

struct Family {
  uint16_t number = 0;
  std::string name;       // the family identifier
  std::string alias;      // as class texts write it
  std::string store;
  std::string directory;  // the method directory
  bool hasLibrary = false;  // the directory holds the family's method library
  std::string owner;
  bool system = false;
  std::unordered_map<std::string, int32_t> classes;  // class name -> number (live classes only)
  std::vector<Privilege> privileges;              // the family's own, in the order given
};

// The declared type of a data item, a method result or a parameter.
struct TypeDecl {
  ValueCell cls{};                 // {family, 1, N}; all zero when declared by names only
  std::string family, className;   // the names as stored
  uint32_t flags = 0;              // SelectorFlags; a selector's kind bits sit here too
  int32_t size = 0;                // the declared length of a String or ByteSequence
  std::array<uint8_t, 4> typeParams{};
  int32_t arraySize = 0;
};

// One data item or method of a class.
struct Selector {
  std::string name;
  TypeDecl type;                      // with the selector's full flags word
  std::optional<Value> defaultValue;  // instance data items (flag 0x200)
  Value classValue;                   // class data items: the current value
  std::optional<std::string> description;
  int32_t procedure = 0;              // methods: the procedure's number
  uint32_t kind() const { return type.flags & KYT_SEL_KIND_MASK; }
};

struct Parameter {
  std::string name;
  TypeDecl type;
  std::optional<Value> defaultValue;
};

// The body of a method or trigger.
struct Procedure {
  int32_t number = 0;
  int32_t label = 0;                 // the compiled function's label
  std::string language = "merl";     // "merl", "c" or "c++"
  std::optional<std::string> source;
  TypeDecl result;                   // the result type, its flags with the method kind
  std::vector<Parameter> parameters;
  uint32_t triggerFlags = 0;         // triggers: level, timing, event, scope, language ...
  std::vector<std::string> triggerProperties;
  std::optional<std::string> description;
};

struct Trigger {
  std::string name;
  int32_t procedure = 0;
};

struct Index {
  std::string name;
  std::vector<std::string> properties;  // in key order
  std::vector<ValueCell> keyClasses;    // the class that defines each key property, in key order
};

// A class's versioning, as its version manager keeps it: off (state 0), on (1) or suspended
// (2), the bits START gave, the automatic versioning of named properties, the most versions an
// object keeps (0: no limit; kept when versioning ends).
struct Versioning {
  int32_t state = 0;
  uint32_t modeBits = 0, deltaBits = 0;
  bool automatic = false;
  std::optional<std::vector<std::string>> properties;  // as AUTOVERSIONING named them; none for NIL
  int32_t maxCount = 0;
};

struct ClassRecord {
  uint16_t family = 0;
  int32_t number = 0;
  std::string name;
  std::optional<std::string> description;
  int32_t size = 8;  // maximum instance size in 4-byte words
  bool built = true, realDef = true, deleted = false, tuple = false;
  int32_t lockMode = 0;
  std::string owner;
  std::vector<Privilege> privileges;
  std::vector<ValueCell> supers;    // the direct superclasses, in order
  std::vector<Selector> selectors;  // own, in definition order
  std::unordered_map<std::string, std::vector<uint32_t>> byName;  // name -> places in selectors
  std::unordered_map<std::string, int32_t> positions;  // instance data item -> its 1-based position
  std::vector<Trigger> triggers;
  std::vector<Index> indexes;
  Versioning versioning;

  ValueCell id() const { return classId(family, number); }
};

// Versions. The version manager of a versioned object (an instance, or a class object for the
// class's own versions) is an instance of systemCF::VersionManager (33), made when it is
// first asked for; its properties vql_versions (a Bag of Version, NIL for none), the current,
// last and first Version and vql_dataObject. Each Version is an instance of systemCF::Version
// (31): id, name, comment, createdTime, parents, children (Sets of Version, NIL for none),
// manager and vql_dataObject. Beside them the model keeps what the instruments of versioning
// read back: the manager of each object, and what each Version stored of its object.
struct VersionManager {
  int32_t serial = 0;       // the manager instance
  ValueCell dataObject{};   // {f, N, serial} or the class object {f, 1, N}
  int32_t made = 0;         // Versions made so far: the id of the next is made + 1
};

// One value a Version stored of its object: a class data item (kind 0x20) of a class's
// Version, an instance data item (0x30, at its position in the object's class) of an object's.
struct StoredProperty {
  std::string name;
  uint32_t kind = KYT_SEL_INSTANCE_DATA;
  int32_t position = 0;
  TypeDecl type;
  Value value;
};

struct VersionRecord {
  int32_t serial = 0;   // the Version instance
  int32_t manager = 0;  // the manager instance's serial
  std::vector<StoredProperty> values;
};

// A request of the library loader (vql_OtlPcLoadLibrary): the class and the library's path.
struct LoadRequest {
  ValueCell cls{};
  std::string path;
};

struct Instance {
  int32_t serial = 0;
  uint16_t family = 0;
  uint16_t classNumber = 0;
  std::vector<Value> values;                         // by position: values[p - 1]
  bool deleted = false;
  std::unordered_map<int32_t, int32_t> refusedReads;  // position -> the access status a read gets
  std::string lockedBy;                               // the long transaction holding it
  ValueCell cell() const {
    ValueCell c{family, classNumber, 0, {}};
    c.payload.i = serial;
    return c;
  }
};

struct LongTransaction {
  std::string name, group;
  int32_t mode = 1;      // 0 read only, else read and write
  int32_t status = 1;    // 0 suspending, else running
  std::vector<std::string> savepoints;
  std::string workspace;  // the workspace that holds it, "" for none
};

// A workspace: the object base it works on; its long transactions name it.
struct Workspace {
  std::string name;
  std::string obName, obDirectory;
  int32_t obSize = 0, freeSize = 0;
};

// A store of class families: the families name it (Family::store).
struct Store {
  std::string name;
  int32_t id = 0;
  int32_t pages = 0;
  int32_t pageSize = 8;  // in KB
  Value description;
};

// Which selectors a lookup takes, where a class has the name in several lists: any (an
// instance-level one first); class data, then class methods; those of one kind; instance data,
// then class data; instance data, instance methods, then class data.
enum class SelectorScope { Any, ClassLevel, Kind, Data, InstanceLevel };

struct SchemaModel {
  std::unordered_map<uint16_t, Family> families;
  std::unordered_map<std::string, uint16_t> familyNames;  // names and aliases -> number
  std::unordered_map<ClassKey, ClassRecord> classes;
  std::unordered_map<int32_t, Instance> instances;
  std::unordered_map<int32_t, Procedure> procedures;
  int32_t nextSerial = 1025;    // instances
  int32_t nextProcedure = 1;
  int32_t nextGenerated = 900;  // system tuple classes made for column descriptions
  std::unordered_set<std::string> reservedWords, methodWords;  // the runtime's, case-sensitive
  std::unordered_set<std::string> fixtures;  // those built in
  std::string sessionUser;
  std::string currentLongTransaction;
  std::vector<LongTransaction> longTransactions;
  std::string currentWorkspace;
  std::vector<Workspace> workspaces;
  std::vector<Store> stores;
  int32_t nextStoreId = 1;
  std::vector<VersionManager> versionManagers;
  std::unordered_map<int32_t, VersionRecord> versions;  // by the Version's serial
  std::vector<LoadRequest> loadRequests;                // in the order they came

  // ---- lookups ----
  const Family *family(uint16_t number) const;
  const Family *familyNamed(std::string_view nameOrAlias) const;
  // The class an identifier names: {f, 1, N} or {f, 0, N}; null when there is none. Deleted
  // classes are found (callers tell deleted from unknown).
  const ClassRecord *cls(const ValueCell &id) const;
  const ClassRecord *cls(uint16_t family, int32_t number) const;
  ClassRecord *cls(uint16_t family, int32_t number);
  const ClassRecord *classNamed(uint16_t family, std::string_view name) const;
  const Instance *instance(int32_t serial) const;
  Instance *instance(int32_t serial);
  const Procedure *procedure(int32_t number) const;
  bool isTupleClass(uint16_t family, int32_t number) const;
  // By name; null when there is none.
  const LongTransaction *longTransaction(std::string_view name) const;
  LongTransaction *longTransaction(std::string_view name);
  const Workspace *workspace(std::string_view name) const;
  Workspace *workspace(std::string_view name);
  const Store *store(std::string_view name) const;
  // The families that lie in a store, by number.
  std::vector<const Family *> familiesIn(std::string_view store) const;

  // ---- walks ----
  // All superclasses, nearest first, each once; O(classes above).
  std::vector<const ClassRecord *> superclasses(const ClassRecord &c) const;
  // All subclasses, depth first, the children of each class by number.
  std::vector<const ClassRecord *> subclasses(const ClassRecord &c) const;
  // Whether sub is cls or lies below it.
  bool isA(const ClassRecord &sub, const ClassRecord &cls) const;
  // The selector of that name visible in c (its own first, then its superclasses' nearest
  // first); the class that defines it in *definer.
  const Selector *selector(const ClassRecord &c, std::string_view name, SelectorScope scope,
                           uint32_t kind, const ClassRecord **definer) const;
  // Every selector visible in c: inherited (from the root down) and own, or own only; each
  // with the class that defines it.
  struct Visible {
    const Selector *selector;
    const ClassRecord *definer;
  };
  std::vector<Visible> visibleSelectors(const ClassRecord &c, bool inherited) const;
  // The data items of c's instances (a tuple class's fields), in position order.
  std::vector<const Selector *> fields(const ClassRecord &c) const;
  // The position of an instance data item in c's instances; 0 when it has none.
  int32_t position(const ClassRecord &c, std::string_view name) const;

  // The version manager of a data object, or null.
  const VersionManager *managerOf(const ValueCell &dataObject) const;
  // The family's highest class number (at least 1024).
  int32_t highestClass(uint16_t family) const;

  // Whether c or a class below it has a live instance; whether such an instance holds NIL in the
  // instance data item of that name.
  bool hasInstances(const ClassRecord &c) const;
  bool holdsNil(const ClassRecord &c, std::string_view name) const;
  // The place in c.selectors of c's own selector of that name and kind, or -1.
  int64_t own(const ClassRecord &c, std::string_view name, uint32_t kind) const;
  // The superclass of c (nearest first) that owns a selector of that name and kind, or null.
  const ClassRecord *inheritedFrom(const ClassRecord &c, std::string_view name, uint32_t kind) const;
  // What a class record holds (names, marks, superclasses, selectors with their types, defaults
  // and procedures, triggers, indexes), as text that changes whenever the class changes.
  std::string digest(const ClassRecord &c) const;

  // ---- changes ----
  // Gives every instance data item visible in c, and in each class below it, a position, keeping
  // the positions already given.
  void layout(const ClassRecord &c);
  // Takes the positions of the instance data items that c, or a class below it, no longer sees
  // (their instances' values there become NIL), then lays them out again.
  void relayout(const ClassRecord &c);
  // A selector of c's own, after the others; an instance data item gets its positions.
  Selector &addSelector(ClassRecord &c, Selector s);
  // Removes c's own selector at place, a method's procedure with it, and relays c out.
  void removeSelector(ClassRecord &c, size_t place);
  // Removes a family with its classes, their instances and what versioning kept of them.
  void dropFamily(uint16_t family);
  // Removes a Version: from its manager's list and marks, from the parents and children of the
  // others, and its instance and record.
  void dropVersion(int32_t serial);
};

// A Version of an object as the instrument makes one (kythost @version): the versioning of the
// object's class turned on when it is off, the object's manager made when it has none; the Version's id, name, comment (nothing: NIL) and creation time; its
// parents the object's Versions of those ids, each made (with nothing but its id) where the
// object has none, and it becomes a child of each. It becomes the manager's current and last
// Version (and the first when there was none), and stores the object's values as they are now.
// A Version of that id that the object has already is answered as it is.
struct VersionSpec {
  int32_t id = 1;
  std::optional<std::string> name, comment;
  Value created;
  std::vector<int32_t> parents;
};
ValueCell makeVersion(SchemaModel &m, const ValueCell &object, const VersionSpec &spec);

// The world's model, to read and to change (the first change after a snapshot copies it).
const SchemaModel &model();
SchemaModel &editModel();

// The world's part that holds the model: shared between copies of the world until written.
class SchemaHolder {
 public:
  SchemaHolder();
  const SchemaModel &read() const { return *model_; }
  SchemaModel &write();

 private:
  std::shared_ptr<SchemaModel> model_;
};

// ---- building ----------------------------------------------------------------------------------

// Declared types: the system classes, a class of the model, a class by its names only, and the
// collection, class-object and tuple forms of any of them.
namespace types {
TypeDecl system(int32_t number, std::string className, uint32_t flags = 0);
TypeDecl integer();
TypeDecl shortInteger();
TypeDecl floating();
TypeDecl real();
TypeDecl boolean();
TypeDecl string(int32_t length = 0);
TypeDecl bytes(int32_t length = 0);
TypeDecl decimal(int precision, int scale);
TypeDecl date();
TypeDecl time(int precision);
TypeDecl timestamp(int precision);
TypeDecl voidType();
TypeDecl of(uint16_t family, int32_t number);  // names filled from the model when built
TypeDecl named(std::string family, std::string className);
TypeDecl tupleOf(uint16_t family, int32_t number);
TypeDecl bagOf(TypeDecl element);
TypeDecl setOf(TypeDecl element);
TypeDecl arrayOf(int32_t size, TypeDecl element);
TypeDecl listOf(TypeDecl element);
TypeDecl iteratorOf(TypeDecl element);
TypeDecl classObjects(TypeDecl element);
}  // namespace types

class ClassBuilder {
 public:
  ClassBuilder(SchemaModel &m, uint16_t family, int32_t number) : m_(m), family_(family), number_(number) {}
  ClassBuilder &describe(std::string text);
  ClassBuilder &size(int32_t words);
  ClassBuilder &notBuilt();
  ClassBuilder &super(uint16_t family, int32_t number);
  // A data item of the instances (0x30) or of the class (0x20) with its value.
  ClassBuilder &data(std::string name, TypeDecl type);
  ClassBuilder &classData(std::string name, TypeDecl type, Value value);
  // Marks of the last data item.
  ClassBuilder &mandatory();
  ClassBuilder &unique();
  ClassBuilder &byDefault(Value v);
  ClassBuilder &note(std::string description);  // the last selector's description
  // Puts an instance data item at another position of this class's instances (the item there
  // takes its old place).
  ClassBuilder &place(const std::string &name, int32_t position);
  // A method of a kind (0x40 class, 0x50 instance, 0x60 ... 0xF0 the collection kinds).
  ClassBuilder &method(uint32_t kind, std::string name, TypeDecl result,
                       std::vector<Parameter> parameters = {}, std::optional<std::string> source = {});
  // The label of the last method's compiled function (by default its procedure's number).
  ClassBuilder &label(int32_t label);
  ClassBuilder &index(std::string name, std::vector<std::string> properties);
  ClassBuilder &trigger(std::string name, uint32_t flags, std::vector<std::string> properties,
                        std::optional<std::string> source, std::string language = "merl",
                        std::optional<std::string> description = {});
  ClassRecord &record();

 private:
  Selector &add(Selector s);
  SchemaModel &m_;
  uint16_t family_;
  int32_t number_;
  std::string last_;
};

class InstanceBuilder {
 public:
  InstanceBuilder(SchemaModel &m, int32_t serial) : m_(m), serial_(serial) {}
  InstanceBuilder &set(const std::string &name, Value v);
  InstanceBuilder &refuse(const std::string &name, int32_t status);
  InstanceBuilder &deleted();
  InstanceBuilder &lockedBy(std::string longTransaction);
  ValueCell cell() const;

 private:
  SchemaModel &m_;
  int32_t serial_;
};

// The root of the builders, on one model.
class Schema {
 public:
  explicit Schema(SchemaModel &m) : m_(m) {}
  // A user family with its own root class Composite {number, 1, 4}.
  Family &family(uint16_t number, std::string name, std::string alias);
  // A class of a family, under the family's Composite (a tuple class: under none).
  ClassBuilder cls(uint16_t family, int32_t number, std::string name);
  ClassBuilder tupleClass(uint16_t family, int32_t number, std::string name);
  // The next instance of a class, with the next serial number (1025 up).
  InstanceBuilder instance(uint16_t family, int32_t classNumber);
  LongTransaction &longTransaction(std::string name, std::string group);
  Workspace &workspace(std::string name);
  Store &store(std::string name, int32_t pages, int32_t pageSize = 8);
  int32_t procedure(Procedure p);  // its number

 private:
  SchemaModel &m_;
};

// ---- fixtures and the scene ----------------------------------------------------------------------

// Builds the named fixture into the world's model (once: a fixture built in already stays as
// it is); false for a name that has none.
bool loadFixture(std::string_view name);
std::vector<std::string> fixtureNames();

// The runtime's word lists (case-sensitive): reserved words, and the words a method name is
// quoted for. Both start from their defaults in a new world.
void setReservedWords(std::vector<std::string> words);
void setMethodWords(std::vector<std::string> words);

// The target's columns (vql_OtlGetTargetTuple) and user tuple class (vql_OtlGetTargetUsrTuple).
struct Column {
  std::string name, family, className;
  uint32_t flags = 0;
  uint32_t typeParams = 0;
  int32_t size = 0;
  int32_t arraySize = 0;
};
void setTargetColumns(std::vector<Column> columns);  // none: no column description
void setTargetUserTuple(const ValueCell &tupleClass);

// Temporary collections the object table handed out and that still exist.
int temporaryCount();
// The caller takes over what a result holds (a temporary collection, a tuple's information),
// so that it no longer counts as held by the call.
void adopt(const ValueCell &result);

}  // namespace standin
