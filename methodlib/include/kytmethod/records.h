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
#endif
