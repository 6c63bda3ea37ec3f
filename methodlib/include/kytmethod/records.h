// Records shared by the method library, the server that loads it and the server's libraries.
//
// The layouts were laid down for a 32-bit host. Records made only of numbers keep their exact
// bytes and sizes here; records that hold pointers keep their fields in order with fixed-width
// types, and their offsets follow from the host.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

// The server's per-call handle. The library only ORs bits into schemaChangeFlags.
typedef struct MethodContext {
  uint32_t schemaChangeFlags;  // 1 after a schema edit, 2 after a class delete
  uint32_t reserved;
  void *server;                // the server's own state for this call
} MethodContext;

enum { KYT_SCHEMA_EDITED = 1, KYT_CLASS_DELETED = 2 };

// The payload of a value cell: 32-bit scalars and serial numbers inline, bodies by pointer.
typedef union ValuePayload {
  int32_t i;        // Integer, serial number of an object, class number of a class object
  int16_t s;        // Short: the low 16 bits
  int8_t b;         // Boolean: the first byte
  float f;          // Float
  uint32_t u;       // the 32-bit payload as it travels
  void *p;          // any body: Real, Decimal, String, ByteSequence, Date, Time, ...
} ValuePayload;

typedef struct ValueCell {
  uint16_t family;       // class family: 0 for NIL and EMPTY, 1 system, 2 work
  uint16_t classNumber;  // ClassNumber
  uint32_t reserved;     // always 0, so that cells compare byte for byte
  ValuePayload payload;
} ValueCell;

// Numbering of the system classes.
enum ClassNumber {
  KYT_CLASS_OF_CLASS = 0,
  KYT_CLASS_OBJECT = 1,
  KYT_COMPOSITE = 4,
  KYT_TUPLE = 19,
  KYT_LOCALE = 24,
  KYT_FILE = 25,
  KYT_VERSION = 31,
  KYT_VERSION_MANAGER = 33,  // the version manager of a versioned object
  KYT_SHORT = 131,
  KYT_INTEGER = 133,
  KYT_FLOAT = 135,
  KYT_BOOLEAN = 136,
  KYT_NIL = 164,
  KYT_EMPTY = 165,
  KYT_DATE = 190,
  KYT_TIME = 191,
  KYT_TIMESTAMP = 192,
  KYT_REAL = 194,
  KYT_DECIMAL = 195,
  KYT_STRING = 196,
  KYT_BYTESEQUENCE = 197,
  KYT_PROPERTY_INFO = 214,
  KYT_PROPERTY_INFO2 = 215,
  KYT_METHOD_INFO = 216,
  KYT_METHOD_INFO2 = 217,
  KYT_TRIGGER_INFO = 218,
  KYT_VERSIONING_INFO = 219,
  KYT_LONG_TRANSACTION_INFO = 220,
  KYT_LOCK_STATUS_INFO = 221,
  KYT_PRIVILEGE_INFO = 224
};

enum { KYT_SYSTEM_FAMILY = 1, KYT_WORK_FAMILY = 2 };

// Collection kinds as they sit in selector flags and in the engine's kind word.
enum CollectionKind {
  KYT_BAG = 0,
  KYT_SET = 0x800000,
  KYT_ARRAY = 0x1000000,
  KYT_LIST = 0x1800000,
  KYT_COLLECTION_KIND_MASK = 0x1800000
};

// Flags of a property or method selector.
enum SelectorFlags {
  KYT_SEL_KIND_MASK = 0xF0,
  KYT_SEL_CLASS_DATA = 0x20,
  KYT_SEL_INSTANCE_DATA = 0x30,
  KYT_SEL_COLLECTION = 0x100,
  KYT_SEL_HAS_DEFAULT = 0x200,
  KYT_SEL_MANDATORY = 0x400,
  KYT_SEL_TUPLE = 0x800,
  KYT_SEL_FIXED_SCALAR = 0x2000,
  KYT_SEL_UNIQUE = 0x4000,
  KYT_SEL_CLASS_OBJECT = 0x8000,
  KYT_SEL_COLLECTION_KIND = 0x1800000,
  KYT_SEL_ITERATOR = 0x4000000
};

// A caller's area for a text, bytes or a Decimal result. Only capacity and buffer are read.
typedef struct ResultArea {
  int32_t state;
  int32_t reserved;
  int32_t capacity;  // bytes
  char *buffer;
} ResultArea;

typedef int (*MethodEntry)(MethodContext *ctx, ValueCell **argv, ResultArea *area,
                           ValueCell *result);

// Packed decimal: type info, then a pointer to BCD digits, high nibble first, sign nibble last.
typedef struct DecimalTypeInfo {
  uint8_t tag;        // 'A'
  uint8_t length;     // packed bytes: precision / 2 + 1
  uint8_t precision;  // 1..18
  uint8_t scale;      // 0..precision
} DecimalTypeInfo;

typedef struct DecimalValue {
  DecimalTypeInfo type;
  uint8_t *digits;
} DecimalValue;

enum { KYT_DECIMAL_PLUS = 0xC, KYT_DECIMAL_MINUS = 0xD, KYT_DECIMAL_PLUS_ALT = 0xB };

typedef struct DateValue {
  char calendar;     // calendar code of the session locale
  uint8_t era;       // 0 BC, 1 AD
  int16_t year;
  uint8_t month;
  uint8_t day;
  uint16_t reserved;
} DateValue;

enum { KYT_ZONE_RELATIVE = 0, KYT_ZONE_FIXED = 1 };

typedef struct TimeRecord {
  int16_t hour;
  int8_t minute;
  uint8_t second;
  uint8_t unused4[4];
  uint32_t microsecond;
  uint8_t zoneKind;  // KYT_ZONE_RELATIVE or KYT_ZONE_FIXED
  uint8_t unused13;
  int16_t zoneHours;
  int8_t zoneMinutes;
  uint8_t unused17[7];
} TimeRecord;

typedef struct TimeValue {
  int32_t precision;  // fraction digits, 6 in every value the library builds
  TimeRecord time;
} TimeValue;

typedef struct TimeStampValue {
  int32_t precision;
  DateValue date;
  TimeRecord time;
} TimeStampValue;

typedef struct ByteSequenceValue {
  uint32_t length;
  uint8_t *bytes;
} ByteSequenceValue;

// One field of the value information of a tuple or an instance.
typedef struct ValueInfoItem {
  int32_t position;  // 1-based
  int32_t size;
  uint32_t flags;
  ValueCell value;
} ValueInfoItem;

typedef struct OidValueInfo {
  int32_t count;
  ValueInfoItem *items;
} OidValueInfo;

enum {
  KYT_VI_FIXED = 0x2030,
  KYT_VI_STRING = 0x30,
  KYT_VI_NIL = 0x20000,
  KYT_VI_INLINE_MULTI = 0x400000
};

// The session's locale, owned by the runtime. The reserved runs are the runtime's own.
typedef struct LocaleRecord {
  ValueCell locale;          // the Locale object
  uint8_t runtime1[52];
  int32_t zoneHours;         // readers take the low 16 bits, signed
  int32_t zoneMinutes;       // readers take the low 8 bits, signed
  char *dateFormat;
  char *timeFormat;
  uint8_t runtime2[152];
  char *amText;
  char *pmText;
  uint8_t runtime3[8];
  char calendar;
  uint8_t runtime4[3];
} LocaleRecord;

typedef struct FileRecord {
  char name[260];
  FILE *stream;
} FileRecord;

// Tags of the insert list of the error reporter.
enum InsertTag {
  KYT_INSERT_END = 0,
  KYT_INSERT_STRING = 20,
  KYT_INSERT_CLASS = 24,   // a class name, right after a string insert naming its family
  KYT_INSERT_INT = 61
};

// The 44-byte version record of the method library.
typedef struct MethodVersionRecord {
  uint16_t major;
  uint16_t minor;
  uint32_t zero;
  uint32_t build;
  char stamp[32];
} MethodVersionRecord;

// ---- the schema as the object table hands it out ------------------------------------------------
//
// A class identifier is the cell {family, 1, class number}; a class object's own class is
// {family, 0, 1}. Texts of at most 32 characters travel in 36-byte fields.

enum { KYT_NAME_FIELD = 36 };

// A reference to the procedure object of a method or trigger.
typedef struct ProcRef {
  int32_t procedure;  // the object table's number of the procedure
  int32_t reserved;
} ProcRef;

// A property or method of a class (vql_OtlClGetSelector), or one node of a selector list.
typedef struct SelectorInfo {
  struct SelectorInfo *next;
  char name[KYT_NAME_FIELD];
  ValueCell declaredClass;     // {family, 1, N}; all zero (vql_ZeroOid) when the class is named instead
  const char *declaredFamily;  // the declared family and class names as stored
  const char *declaredClassName;
  ValueCell definingClass;     // the class whose definition holds the selector
  uint32_t flags;              // SelectorFlags
  int32_t size;                // the declared length of a String or ByteSequence
  uint8_t typeParams[4];       // Decimal 'A', length, precision, scale; Time/TimeStamp 0, 24/32, 0, precision
  int32_t arraySize;
  int32_t position;            // 1-based place of a data item in the instances of the class asked
  ProcRef procedure;           // a method's procedure object
} SelectorInfo;

// The fourteen selector lists of a class (vql_OtlClGetAllSelectors, vql_OtlClGetOwnSelectors).
enum SelectorList {
  KYT_LIST_INSTANCE_DATA,
  KYT_LIST_CLASS_DATA,
  KYT_LIST_INSTANCE_METHODS,
  KYT_LIST_CLASS_METHODS,
  KYT_LIST_BAG_INSTANCE,
  KYT_LIST_BAG_CLASS,
  KYT_LIST_SET_INSTANCE,
  KYT_LIST_SET_CLASS,
  KYT_LIST_ARRAY_INSTANCE,
  KYT_LIST_ARRAY_CLASS,
  KYT_LIST_LIST_INSTANCE,
  KYT_LIST_LIST_CLASS,
  KYT_LIST_ITERATOR_INSTANCE,
  KYT_LIST_ITERATOR_CLASS,
  KYT_SELECTOR_LISTS
};

typedef struct InheritInfo {
  SelectorInfo *lists[KYT_SELECTOR_LISTS];  // by SelectorList; null for an empty list
} InheritInfo;

// Class information (vql_OtlClGetClassInfo); mask bits 1 family, 2 name, 4 description, 8 size.
enum { KYT_INFO_FAMILY = 1, KYT_INFO_NAME = 2, KYT_INFO_DESCRIPTION = 4, KYT_INFO_SIZE = 8 };
typedef struct ClassInfo {
  const char *familyName;   // the family identifier
  const char *className;
  const char *description;  // null when the class has none
  int32_t maxInstanceSize;  // in 4-byte words
} ClassInfo;

// A class family by its name and alias (vql_OtlCFGetName), or a node of a family list.
typedef struct ClassFamilyRecord {
  struct ClassFamilyRecord *next;
  char name[KYT_NAME_FIELD];
  char alias[KYT_NAME_FIELD];  // the family as class texts write it
} ClassFamilyRecord;

// The superclass list of a new class (vql_OtlClDefClass): a family and a class name each.
typedef struct SuperNameNode {
  struct SuperNameNode *next;
  const char *familyName;
  const char *className;
} SuperNameNode;

// A list of class identifiers (superclasses, subclasses).
typedef struct OidListNode {
  struct OidListNode *next;
  ValueCell classId;
} OidListNode;

typedef struct NAMELIST {
  struct NAMELIST *next;
  char *name;
} NAMELIST;

// One trigger of a class (vql_OtlClGetAllTriggers, vql_OtlClGetOwnTriggers): each node one
// result-pool block, its property-list text inside it.
typedef struct TriggerNode {
  struct TriggerNode *next;
  char name[KYT_NAME_FIELD];
  ProcRef procedure;   // the trigger's procedure object
  char *properties;    // the names of the properties it watches, as one text
} TriggerNode;

// One parameter of a method, as its value information.
typedef struct ParamNode {
  struct ParamNode *next;
  OidValueInfo *param;
} ParamNode;

// The items of a parameter's value information (vql_RovwParaOvinfo), counting from 0: the name,
// the declared family and class names (Strings), the SelectorFlags (Integer), the four type
// bytes (in the payload word), the declared class (a class cell; NIL, item flag 0x20000, when the
// names resolve to none), whether it has a default (Boolean), the default, the array size
// (Integer) and the declared length (Integer; NIL when none was given, read as 0).
enum ParamItem {
  KYT_PARAM_NAME,
  KYT_PARAM_FAMILY,
  KYT_PARAM_CLASS,
  KYT_PARAM_FLAGS,
  KYT_PARAM_TYPE,
  KYT_PARAM_DECLARED,
  KYT_PARAM_HAS_DEFAULT,
  KYT_PARAM_DEFAULT,
  KYT_PARAM_ARRAY_SIZE,
  KYT_PARAM_LENGTH,
  KYT_PARAM_ITEMS
};

// The items of a procedure object (vql_OtlPcGetProcIns) that the library reads, counting from 0.
enum ProcItem {
  KYT_PROC_LANGUAGE = 2,         // String; NIL when absent
  KYT_PROC_RESULT_FAMILY = 3,    // String
  KYT_PROC_RESULT_CLASS = 4,     // String
  KYT_PROC_RESULT_DECLARED = 5,  // a class cell; NIL when absent
  KYT_PROC_RESULT_FLAGS = 6,     // SelectorFlags
  KYT_PROC_RESULT_TYPE = 7,      // the four type bytes, in the payload word
  KYT_PROC_SOURCE = 8,           // String; NIL when absent
  KYT_PROC_TRIGGER_FLAGS = 10,   // a trigger's flag word
  KYT_PROC_RESULT_ARRAY_SIZE = 11,
  KYT_PROC_PROPERTIES = 12,      // a trigger's property names, a multi-valued item held inline
  KYT_PROC_DESCRIPTION = 13,     // String or NIL
  KYT_PROC_PARAMETERS = 14,      // the ParamNode chain; NIL without parameters
  KYT_PROC_RESULT_LENGTH = 15,   // Integer; NIL when absent
  KYT_PROC_ITEMS = 16
};

// ---- schema edits: what the library hands the object table (it copies what it keeps) ----------

// A property to add (vql_OtlClAddProp).
typedef struct PropertyDef {
  uint32_t reserved;        // 0
  const char *name;
  uint32_t flags;           // SelectorFlags, the kind 0x20 or 0x30 among them
  const char *familyName;   // of the property's type
  const char *className;
  uint8_t typeParams[4];    // Decimal 'A', length, precision, scale; Time/TimeStamp 0, 24/32, 0, precision
  int32_t length;           // String or ByteSequence maximum length; 0 when not given
  int32_t elementNum;       // element count of an Array; 0 otherwise
  const char *description;  // null for none
} PropertyDef;

// A method to add (vql_OtlClAddMethod).
typedef struct MethodDef {
  uint32_t reserved;        // 0
  const char *methodName;
  uint32_t resultFlags;     // the method type among them
  const char *classFamily;  // the family of the class that gets the method
  uint32_t reserved2;       // 0
  const char *resultFamily; // "systemCF" for Void
  const char *resultClass;  // "Void" for no result
  uint8_t typeParams[4];
  int32_t length;
  int32_t elementNum;
  const char *description;  // null for none
  ParamNode *parameters;    // in position order; null for none
} MethodDef;

// One key property of an index, with the class that defines it (a superclass, maybe).
typedef struct IndexKeyNode {
  struct IndexKeyNode *next;
  const char *propName;
  const char *familyName;
  const char *className;
} IndexKeyNode;

// An index to create (vql_OtlClCreateIndex).
typedef struct IndexDef {
  const ValueCell *classId;
  const char *indexName;
  IndexKeyNode *keys;
} IndexDef;

// The fields of a tuple class or the elements of a collection (vql_OtlStGetSchema): one
// result-pool block, the fields after the header.
typedef struct SchemaField {
  char name[KYT_NAME_FIELD];
  ValueCell classId;
  int32_t size;
  uint8_t typeParams[4];
  uint32_t flags;  // 0x100 with the CollectionKind bits for a multi-valued field, 0x8000 class objects
  int32_t arraySize;
} SchemaField;

typedef struct SchemaInfo {
  int32_t fieldCount;
  SchemaField *fields;
} SchemaInfo;

// One column of a target or a generated tuple class; the texts sit in slots of the same block.
// What leaves the library exactly is the field order and the texts (each at most 36 characters
// in its 37-byte slot); the header's offsets are the host's, its tail the design's 72 bytes.
typedef struct ColumnDesc {
  struct ColumnDesc *next;
  char *name;
  uint32_t flags;
  char *familyName;
  char *className;
  uint32_t typeParams;
  int32_t size;
  int32_t arraySize;
  int32_t reserved[10];  // 0
} ColumnDesc;

enum { KYT_COLUMN_SLOT = 37, KYT_COLUMN_SLOTS = 3 };  // name, family and class texts per column

// A class family as vql_OtlCFInfoGet describes it: the same 412 bytes on every host.
typedef struct ClassFamilyInfo {
  char name[KYT_NAME_FIELD];   // the family identifier
  char alias[KYT_NAME_FIELD];  // as class texts write it
  uint16_t number;
  uint8_t server74[42];
  char store[KYT_NAME_FIELD];  // the store that holds it
  char directory[260];         // the method directory
} ClassFamilyInfo;

// ---- versions -------------------------------------------------------------------------------------

// The flags of a version manager (vql_OtlVMGetVersionInfo), and the bits STARTVERSIONING sends.
enum VersioningFlags {
  KYT_VM_ON = 0x1000000,         // versioning started (also while suspended)
  KYT_VM_SUSPENDED = 0x2000000,
  KYT_VM_AUTOMATIC = 0x4000000,  // automatic versioning of named properties
  KYT_VM_MODE1 = 0x8000000,
  KYT_VM_NO_DELTA = 0x10000000   // whole versions, not deltas
};

// One stored property of a Version (vql_OtlVMGetPropValues), in a chain that one result-pool
// block holds with the bodies of its values. The item's flags give the property's kind
// (flags & 0xF0: 0x20 class property, 0x30 instance property). The Version class builds its
// tuple class from ColumnDesc entries: their first eight fields and two zero words, the texts in
// 36-byte slots.
typedef struct VersionPropNode {
  struct VersionPropNode *next;
  char name[KYT_NAME_FIELD];
  ValueInfoItem item;
} VersionPropNode;

enum { KYT_VERSION_SLOT = KYT_NAME_FIELD };

// Sort keys of the object sorts: one entry per class of the sorted family.
typedef struct SortKeyEntry {
  ValueCell classId;
  int32_t position;
  uint32_t flags;
  uint8_t typeParams[4];
  int32_t pinned;  // nonzero once vql_OtlStPinSokeyinfo recorded the entry
} SortKeyEntry;

typedef struct SortKeyInfo {
  int32_t classCount;
  SortKeyEntry *entries;
} SortKeyInfo;

typedef struct MultiSortKey {
  ValueCell declaredClass;
  int32_t size;
  int32_t order;
  int32_t position;
  int32_t pinned;
  SortKeyInfo classes;  // one entry per class, as for a single key
} MultiSortKey;

typedef struct MultiSortKeyInfo {
  int32_t keyCount;
  int32_t classCount;
  MultiSortKey *keys;
} MultiSortKeyInfo;

// ---- sessions, long transactions, workspaces and the journal -------------------------------------

// The version record of the runtime (vql_RovwGetRovLibVersion): the library's own layout.
typedef MethodVersionRecord VersionStamp;

// Monitor flags of the session settings.
enum { KYT_MONITOR_DISK = 1, KYT_MONITOR_CLASS = 2, KYT_MONITOR_COM = 4 };

// The session's settings as vql_OtlSsGet fills them. The reserved runs are the server's own.
typedef struct SessionSettings {
  int32_t bufferSize;
  uint32_t server4;
  ClassFamilyRecord *families;  // the session's class families, a chain; null for none
  char workDir[260];
  int32_t workSize;
  uint8_t server276[268];
  uint32_t monitor;             // KYT_MONITOR_*
  char trDir[260];
  int32_t trSize;
  char trLogFile[624];
  char language[48];            // empty when not set
  int32_t trTime;
  int32_t trSystemTime;
  int32_t trUserTime;
  uint8_t server1496[12];
  uint32_t word;
} SessionSettings;

// One name of a chain that the runtime hands out in one result-pool block: save points of a
// long transaction, workspace names.
enum { KYT_WORKSPACE_NAME = 116 };
typedef struct NameNode {
  struct NameNode *next;
  char name[KYT_WORKSPACE_NAME];
} NameNode;

// A long transaction as the runtime describes it: a result-pool block of its own, with its save
// points in a second one; the caller frees both.
typedef struct LongTransactionInfo {
  struct LongTransactionInfo *next;  // the next long transaction of a workspace's chain
  uint32_t server4;
  char name[KYT_NAME_FIELD];
  char group[KYT_NAME_FIELD];
  int32_t mode;       // 0 read only, else read and write
  int32_t status;     // 0 suspending, else running
  uint32_t server88;
  NameNode *savePoints;  // null when there is none
} LongTransactionInfo;

// A workspace as vql_OtlWSInfoGet fills the caller's buffer; the same 424 bytes on every host.
typedef struct WorkspaceInfo {
  char name[KYT_WORKSPACE_NAME];
  char obDirectory[260];
  char obName[KYT_NAME_FIELD];
  int32_t obSize;
  int32_t freeSize;
  int32_t longTransactions;
} WorkspaceInfo;

// A request of the data manager's journal functions (xstoremgr_call 34): the reply is set by the
// data manager and freed by the caller with MEfree.
typedef struct JournalRequest {
  int32_t kind;      // 3
  int32_t function;  // 10
  int32_t flags;     // 0
  const char *input;
  char *reply;       // null on entry
} JournalRequest;

enum { KYT_RESULT_AREA_POOL = 50, KYT_WORK_AREA_POOL = 100 };
enum { KYT_STRING_LIMIT = 65535, KYT_BYTES_LIMIT = 65536 };

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(DecimalTypeInfo) == 4);
static_assert(sizeof(DateValue) == 8);
static_assert(sizeof(TimeRecord) == 24);
static_assert(offsetof(TimeRecord, microsecond) == 8);
static_assert(offsetof(TimeRecord, zoneKind) == 12);
static_assert(offsetof(TimeRecord, zoneHours) == 14);
static_assert(offsetof(TimeRecord, zoneMinutes) == 16);
static_assert(sizeof(TimeValue) == 28);
static_assert(sizeof(TimeStampValue) == 36);
static_assert(offsetof(TimeStampValue, date) == 4);
static_assert(offsetof(TimeStampValue, time) == 12);
static_assert(sizeof(MethodVersionRecord) == 44);
static_assert(sizeof(ValueCell) == 16 && offsetof(ValueCell, payload) == 8);
static_assert(offsetof(ClassFamilyRecord, alias) == offsetof(ClassFamilyRecord, name) + KYT_NAME_FIELD);
static_assert(sizeof(ClassFamilyInfo) == 412 && offsetof(ClassFamilyInfo, alias) == 36 &&
              offsetof(ClassFamilyInfo, number) == 72 && offsetof(ClassFamilyInfo, store) == 116 &&
              offsetof(ClassFamilyInfo, directory) == 152);
static_assert(sizeof(WorkspaceInfo) == 424 && offsetof(WorkspaceInfo, obDirectory) == 116 &&
              offsetof(WorkspaceInfo, obName) == 376 && offsetof(WorkspaceInfo, obSize) == 412);
#endif
