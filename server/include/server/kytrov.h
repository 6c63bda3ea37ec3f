// The method-language runtime, as the method library calls it.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
extern "C" {
#endif

// Records one failure or warning: location code, message code, the reporting routine's name,
// then InsertTag/value pairs (20 and 24 a char *, 61 an int) ended by tag 0. Answers 0.
// Stand-in: an unknown tag ends the list and is recorded as misuse.
int vql_RvbError(MethodContext *ctx, int32_t location, int32_t code, const char *name, ...);

// Reports that the pool had no area to give and answers the code the method fails with:
// KYTROV_NO_AREA, with the pool number as its insert (the stand-in's choice of code).
int vql_RvbErrArea(MethodContext *ctx, int pool);

// Reports a failed privilege or owner call. The caller goes on to return 0.
int vql_RvbSecError(MethodContext *ctx, int32_t location, int32_t code, const char *name);

// Records a detail reason for the error that the caller reports next; the list ends with 0.
// Stand-in: kept apart from the reports, so it never counts as one.
int vql_RvbSetReason(MethodContext *ctx, int32_t location, int32_t reason, const char *name, ...);

// Lets the object table's reason stand as the method's error: recorded as a report of code.
int vql_RvbHoldReason(MethodContext *ctx, int32_t code);

// 0 and the session's locale record, which stays the runtime's and is changed in place.
int vql_RvbGetLocale(MethodContext *ctx, LocaleRecord **record, const char *name);

// Registers a collection just created from a class; 0. Stand-in: journalled only.
int vql_RvbStReg(MethodContext *ctx, ValueCell *collection);

// Nonzero when the debug option named by the words (ended by a null pointer) is on.
// Stand-in: options are set with standin::setDebugOption("boo/printset/isempty").
int vql_RovwOptCheckDebug(MethodContext *ctx, const char *word, ...);

// ---- names -------------------------------------------------------------------------------------
//
// The runtime's word lists are case-sensitive and start from these (standin::setReservedWords,
// standin::setMethodWords): reserved "and class end from new not or select where vql_workCF
// vql_trCF"; method words "end new self super".

// The form of a name: the first of 6 empty (or null), 7 longer than 32 characters, 1 a character
// other than a letter, a digit or "_", 2 a digit first; else 0. (3 to 5 are the server's own
// faults, answered only when injected.)
int vql_RovwCheckNameString(MethodContext *ctx, const char *name);
// 1183745 for a reserved word, else 0.
int vql_RovwCheckBadNameWord(MethodContext *ctx, const char *name);
// Nonzero when a name is to be written quoted: a reserved word, or a method word.
int vql_RovwCheckReservedWord(MethodContext *ctx, const char *name);
int vql_RovwCheckMethodWord(MethodContext *ctx, const char *name);

// The value information of one parameter of a method (the items of ParamItem in records.h): its
// name, declared family and class names, flags, type bytes, default (a NIL cell: none), array
// size and declared length (0: none given). The declared class is that of the names, NIL when
// they name none. Null when it cannot be made, with the status in *status (else 0 there). The
// runtime copies what it keeps; vql_OtlFreeOidvalinfo or vql_OtlFreeOidvalinfoList gives it back.
OidValueInfo *vql_RovwParaOvinfo(MethodContext *ctx, const char *name, const char *family,
                                 const char *className, uint32_t flags, const uint8_t *typeParams,
                                 const ValueCell *defaultValue, int zero, int32_t *status,
                                 int32_t length, int32_t arraySize);

// The tuple class of a column description, found among those made before or made now (a system
// tuple class numbered from 900); null when a column names no class. The cell answered stays
// valid until the next call.
const ValueCell *vql_RovvGenTupleClass(MethodContext *ctx, const ColumnDesc *columns, int zero);

// ---- sessions, transactions, long transactions and workspaces ----------------------------------
//
// Stand-in behaviour, where the runtime's is not known:
// - The gates answer 0 unless a fault is armed: vql_RvbSsStart records its word
//   (standin::session().startWords) and starts the session, vql_RvbSsEnd ends it,
//   vql_RvbTrBegin puts the session inside a transaction, vql_RvbTrEnd and vql_RvbTrRestore
//   outside.
// - vql_RvbCheckInsideQuery answers 1183745 while the instrument says a query runs
//   (standin::session().insideQuery), else 0. vql_RvbLTIOCheck answers 0.
// - Long transactions and workspaces are the schema model's (schema.h). A null name means the
//   current one: 1183961 when there is none; an unknown name answers 1183958. Every record and
//   every chain of names comes from the result pool, one block a record and one block a chain
//   (the save points of a long transaction, the workspace names), for the caller to free. A
//   workspace's chain of long transactions is in the model's order, null for none.
// - The runtime's version is 3.1.0.12 "[stand-in]".
// - "system" is no reserved word: the store methods refuse it themselves.

enum KytrovSessionStatus {
  KYTROV_INSIDE_QUERY = 1183745, // vql_RvbCheckInsideQuery: a query is being evaluated
  KYTROV_NO_SUCH_LT = 1183958,   // no long transaction or workspace of that name
  KYTROV_NONE_CURRENT = 1183961  // no current long transaction or workspace
};

int vql_RvbSsStart(MethodContext *ctx, int32_t word);
int vql_RvbSsEnd(MethodContext *ctx);
int vql_RvbTrBegin(MethodContext *ctx, int one);
int vql_RvbTrEnd(MethodContext *ctx);
int vql_RvbTrRestore(MethodContext *ctx);
// 1183745 while a query is being evaluated, else 0.
int vql_RvbCheckInsideQuery(MethodContext *ctx);
// Whether the current long transaction may read (forUpdate 0) or write (1).
int vql_RvbLTIOCheck(MethodContext *ctx, int zero, int forUpdate);
// Copies the runtime's 44-byte version record to out.
int vql_RovwGetRovLibVersion(MethodContext *ctx, VersionStamp *out);

// The current long transaction's concurrency mode: 1 read and write, 0 read only.
int vql_OtlLTChangeMode(MethodContext *ctx, int32_t mode);
// One long transaction (null name: the current one).
int vql_OtlLTGetInfo(MethodContext *ctx, const char *name, LongTransactionInfo **out);
// The chain of a workspace's long transactions (null name: the current workspace).
int vql_OtlWSGetInfo(MethodContext *ctx, const char *name, LongTransactionInfo **out);
// The names of all workspaces, a chain in one block; null when there are none.
int vql_OtlWSGet(MethodContext *ctx, NameNode **list);
// A workspace (null name: the current one) into the caller's buffer.
int vql_OtlWSInfoGet(MethodContext *ctx, const char *name, WorkspaceInfo *info);

// ---- locks on objects and the version manager ------------------------------------------------------
//
// Stand-in behaviour, where the runtime's is not known:
// - Locks: an instance of the model may be held by a long transaction (schema.h,
//   Instance::lockedBy). vql_OtlLTCheckOut takes it for the current one (the overwrite flag is
//   not read): 1183961 when there is no current long transaction, 1183772 when another holds
//   it, 1183968 when the current one does already, 1183942 for an instance that is gone (or a
//   class object). vql_OtlLTGetLockInfo gives the record of the long transaction that holds it,
//   as vql_OtlLTGetInfo does, or null when none does; 1183942 as above.
// - Versioning (schema.h, Versioning): a class's is off, on or suspended. START needs it off
//   (1183935 otherwise) and a class of a user family that is no tuple class (1183776); SUSPEND,
//   END, AUTOVERSIONING, SETMAXVERSIONCOUNT and VERSIONUP need it on: 1183818 while off, 1183936
//   while suspended; RESUME needs it started (1183818), and does nothing while it is on. END
//   drops every version manager of the class and their Versions, and forgets the automatic
//   versioning; the maximum count stays. 1183808 for a class that is unknown or deleted.
// - vql_OtlVMGetVersionInfo: the flags (KYT_VM_ON, KYT_VM_SUSPENDED, KYT_VM_AUTOMATIC, and the
//   mode and delta bits as START gave them), the property names as a new Set of String (NIL when
//   AUTOVERSIONING named none) and the maximum count. A count set below the number of Versions an
//   object has drops its oldest ones.
// - vql_OtlVMGetVMIns: the version manager of an instance, or of a class object (the class's own
//   Versions), made when first asked for while the class's versioning is not off (1183818); it is
//   read while suspended. 1183942 for an instance that is gone, 1183808 for a class gone.
// - vql_OtlVMVersionUp makes a Version of the object (kind 1 an instance, 2 a class object; any
//   other pairing 1183745): id the manager's count of Versions made so far plus one, the name
//   given (null: NIL), the first argument as its comment when that is a String, createdTime the
//   clock's instant (precision 6, zone kind RELATIVE), its parent the current Version, which
//   gets it as a child. It becomes the current and the last; the first when there was none.
//   It stores the object's values: an instance's instance data items, a class object's class's
//   class data items (schema.h, VersionRecord). With the maximum count reached, the oldest
//   Version goes first. The Integer is not read. The new Version is the result.

enum KytrovVersionStatus {
  KYTROV_NO_MANAGER = 1183769,        // the object has no version manager (never answered by the stand-in itself)
  KYTROV_LOCKED_ELSEWHERE = 1183772,  // another long transaction holds the object
  KYTROV_LOCK_REFUSED = 1183773,      // the object cannot be locked (never answered by the stand-in itself)
  KYTROV_NOT_VERSIONABLE = 1183776,   // the class cannot be versioned
  KYTROV_VERSIONING_OFF = 1183818,    // the class's versioning is off
  KYTROV_VERSIONING_ON = 1183935,     // the class's versioning is started already
  KYTROV_VERSIONING_SUSPENDED = 1183936,
  KYTROV_HELD_HERE = 1183968          // the current long transaction holds the object already
};

int vql_OtlLTCheckOut(MethodContext *ctx, const ValueCell *object, char overwrite);
int vql_OtlLTGetLockInfo(MethodContext *ctx, const ValueCell *object, LongTransactionInfo **out);

int vql_OtlVMStart(MethodContext *ctx, const ValueCell *classId, uint32_t modeBits, uint32_t deltaBits);
int vql_OtlVMSuspend(MethodContext *ctx, const ValueCell *classId);
int vql_OtlVMResume(MethodContext *ctx, const ValueCell *classId);
int vql_OtlVMEnd(MethodContext *ctx, const ValueCell *classId);
int vql_OtlVMGetVersionInfo(MethodContext *ctx, const ValueCell *classId, uint32_t *flags, ValueCell *names,
                            int32_t *maxCount);
int vql_OtlVMAutoVersioning(MethodContext *ctx, const ValueCell *classId, char start, const ValueCell *names);
int vql_OtlVMSetMaxVersionCount(MethodContext *ctx, const ValueCell *classId, int32_t count);
int vql_OtlVMGetVMIns(MethodContext *ctx, const ValueCell *object, ValueCell *manager);
int vql_OtlVMVersionUp(MethodContext *ctx, const ValueCell *object, int kind, const ValueCell *first,
                       const char *name, int32_t integer, ValueCell *result);

// ---- the Version class: deleting and recalling a Version, its stored values ---------------------
//
// Stand-in behaviour, where the runtime's is not known:
// - A Version is an instance of systemCF::Version that a version manager keeps (schema.h,
//   VersionRecord); any other cell answers 1183808. The class of its object must be versioned:
//   1183818 while its versioning is off, 1183936 while suspended.
// - vql_OtlVMDelete drops the Version (from its manager's list and marks, and from the parents
//   and children of the others). 1183932 is never answered by the stand-in itself.
// - vql_OtlVMRecall puts the values the Version stored back into its object (an instance's
//   instance data items, a class's class data items) and makes it the current Version; 1183896
//   while a query runs (standin::session().insideQuery), 1183942 for an object that is gone.
// - vql_OtlLTCheck: *inside 1 while there is a current long transaction, else 0.
// - vql_OtlLTRecall recalls as vql_OtlVMRecall does, for the current long transaction: 1183772
//   when another long transaction holds the object, 1183963 when the current one does not and
//   overwrite is 0; 1183773 is never answered by the stand-in itself.
// - vql_OtlVMGetPropValues: the values the Version stored, in the order stored (class data items
//   of a class's Version, instance data items of an object's, at their positions in the object's
//   class; class data items at position 0), each item's flags the item's declared flags. One
//   result-pool block holds the nodes and the bodies of their values; a stored collection or
//   tuple comes as NIL. The list is null when nothing was stored.

enum KytrovVersionClassStatus {
  KYTROV_NOT_A_VERSION = 1183808,      // the cell is no Version of a version manager
  KYTROV_RECALL_IN_QUERY = 1183896,    // a Version cannot be recalled while a query runs
  KYTROV_VERSION_IN_USE = 1183932,     // the Version cannot be deleted (never answered by the stand-in itself)
  KYTROV_NOT_CHECKED_OUT = 1183963     // the current long transaction does not hold the object
};

int vql_OtlVMDelete(MethodContext *ctx, const ValueCell *version);
int vql_OtlVMRecall(MethodContext *ctx, const ValueCell *version, int zero);
int vql_OtlLTCheck(MethodContext *ctx, int *inside);
int vql_OtlLTRecall(MethodContext *ctx, const ValueCell *version, char overwrite);
int vql_OtlVMGetPropValues(MethodContext *ctx, const ValueCell *version, VersionPropNode **list);

// The largest value the runtime keeps, in bytes: the key width of a sort by a tuple's field.
// Stand-in: 65,536, the longest String or ByteSequence, unless the instrument sets another
// (standin::setMaxVpsize).
int32_t vql_RovwGetMaxVpsize(MethodContext *ctx);

// The cells of NIL, TRUE and FALSE, copied whole into results.
extern const ValueCell vql_NilOid;
extern const ValueCell vql_TrueOid;
extern const ValueCell vql_FalseOid;

// The code that vql_RvbErrArea reports and answers.
enum { KYTROV_NO_AREA = 1193001 };
// What vql_RovwCheckBadNameWord answers for a reserved word.
enum { KYT_RESERVED_WORD = 1183745 };

// ---- conversion ----------------------------------------------------------------------------------

// Statuses of the conversions, answered unreported for the caller to report.
enum KytrovConvertStatus {
  KYTROV_NOT_A_NUMBER = 1204920,     // the value is of no number class
  KYTROV_OUT_OF_RANGE = 1204921,     // the value does not fit the target type
  KYTROV_NOT_CONVERTIBLE = 1204922,  // no such target class, or its type parameters are out of range
  KYTROV_INVALID_VALUE = 1204955     // NIL, EMPTY or a value without a body
};

// Converts a Short, Integer, Float, Real or Decimal value to the named system number class of
// family "systemCF": "Decimal" of the given precision and scale (a new Decimal whose header and
// digits come from the result pool and belong to the caller), "Real" (a new 8-byte body from the
// result pool), or "Short", "Integer" or "Float" (inline; precision and scale are not read).
// KYTROV_OUT_OF_RANGE when the value does not fit.
// Stand-in: a fraction longer than the scale, or any fraction into Short or Integer, is rounded
// half away from zero; into Float the nearest float.
int vql_RvbConvert(MethodContext *ctx, const ValueCell *value, const char *family, const char *className,
                   int precision, int scale, int zero, ValueCell *result);

// As vql_RvbConvert for one value. With the collection flag (0x100) in flags and a collection as
// the value: a new collection of the kind in flags (an Array of arraySize), its elements those of
// value each converted; it is the caller's (registered, as every collection a method makes).
int vql_RvbConvert3(MethodContext *ctx, const ValueCell *value, const char *family,
                    const char *className, int precision, int scale, int zero, ValueCell *result,
                    int32_t arraySize, uint32_t flags, int one);

#ifdef __cplusplus
}

// The instrument's handle on the runtime's limits (not the library's).
namespace standin {
void setMaxVpsize(int32_t bytes);
}  // namespace standin
#endif
