// The object-table layer, as the method library calls it.
//
// Every function takes the context first and answers 0 or an object-table status
// (1183745 upward), -1 for a refused change, 8 for an overflowing sum or average.
// Every stand-in function passes its call through the instrument first
// (standin::enter): it is journalled, and an armed fault makes it answer that status.
#pragma once

#include <kytmethod/records.h>

#ifdef __cplusplus
#include <string>
#include <vector>
extern "C" {
#endif

// An all-zero class identifier: a declared class equal to it is resolved by name instead.
extern const ValueCell vql_ZeroOid;

// ---- collections ---------------------------------------------------------------------------------
//
// Statuses of the collection functions.
enum KytCollectionStatus {
  KYT_ST_ELEMENT_WARNING = 1183792, // the element came with a warning (never answered by the stand-in itself)
  KYT_ST_DUPLICATE = 1184057,       // the element is in the Set already
  KYT_ST_NO_ELEMENTS = 1184065,     // the collection has no elements
  KYT_ST_NOT_PRESENT = 1184066,     // the element to remove is not there
  KYT_ST_BAD_COLLECTION = 1184078,  // no collection behind the cell (also: no target set)
  KYT_ST_END_OF_SCAN = 1184081,     // no further element
  KYT_ST_NO_SCAN = 1184085,         // no scan open (closing)
  KYT_ST_SCAN_OPEN = 1184086,       // a scan is open already
  KYT_ST_NO_SCAN_OPEN = 1184087,    // no scan open (reading, end test)
  KYT_ST_NO_VALUE = 1184093,        // no value to aggregate: every element NIL
  KYT_ST_NOT_ORDERED = 1184094,     // the element class has no order or no sum
  KYT_ST_BAD_FIRST = 1184107,       // first operand of an algebra or subset test is no collection
  KYT_ST_BAD_SECOND = 1184108,      // second operand is no collection, or of another element class
  KYT_ST_NOT_ADDED = 1184115,       // the value cannot be an element of the collection
  KYT_ST_REFUSED = -1,              // the collection refuses changes
  KYT_ST_OVERFLOW = 8               // a sum or average overflowed
};
//
// Stand-in behaviour, where the server's is not known:
// - A collection cell is {element family, 0x7C00 + kind number (Bag 0, Set 1, Array 2, List 3),
//   0, serial number}; the serial of a collection of a tuple class has the class number in its
//   low 16 bits. Elements are copies owned by the server; an element handed back is a new
//   copy (below), never a pointer into the server's storage.
// - Elements of the collection's element class only (any class object for a collection made with
//   element flags 0x8000; instances of subclasses and generic tuples as the schema functions
//   below say); anything else, NIL included, is refused with 1184115.
// - NIL elements come only from the instrument (standin::makeCollection). They equal each other,
//   come first in the order of SORT in both directions, count in vql_OtlStCount and are handed
//   out as NIL; SUM, AVERAGE, MAX and MIN skip them and answer 1184093 when no value is left.
// - Equal elements: numbers by value, Decimals by value whatever their scale, Strings and
//   ByteSequences by their bytes, dates, times and time stamps by instant (times moved to zone
//   zero by their zone fields), other values (instances, class objects, Locale, File, tuples) by
//   identity. The order of SORT, MAX and MIN is the same: by value, texts and bytes as unsigned
//   bytes, objects by family then serial number.
// - Every collection keeps its elements in the order they came. A Set holds each value once: an
//   add of a value it holds already is skipped with 0, or refused with 1184057 when isUnique is
//   set. Bags, Arrays and Lists keep duplicates. Copying into a Set keeps each first occurrence.
// - UNION: the elements of a, then those of b (for a Set result only those not yet there): a Bag
//   union adds the counts. INTERSECT keeps the elements of a, in a's order, as often as both hold
//   them (a Set once). DIFFER keeps those of a that b does not cancel, one occurrence of b
//   cancelling one of a. The result has a's kind. Both operands must have the same element class.
// - SUBSET asks whether every distinct element of the part is in the whole, or, when the part is
//   not a collection cell, whether the whole holds that value. SAMESET: two Lists must hold the
//   same elements in the same order; otherwise a Set on either side compares distinct elements,
//   and two Bags compare counts.
// - One scan per collection, taken (standin::Resource::Scan) while open. Directions of GET: 1 next
//   in the scan's direction, 2 previous, 3 first, 4 last, 5 the element at the 1-based position
//   value (in stored order), 6 the current one. A List without an open scan answers 5 and 6
//   from its current element (list positions, below) and moves nothing. EOI asks whether the element max(step, 1) steps
//   ahead exists. A collection without elements answers 1184065 to every scan function, and
//   opening one opens nothing.
// - SORT order 1 ascending, 2 descending, stable; the result has the source's kind.
// - SUM of Short and Integer is an Integer, of Float a Float, of Real a Real, of Decimal a Decimal of
//   precision 18 and the largest scale of the elements; 8 when it leaves the class's range (18
//   digits for a Decimal, a finite value for Float and Real). AVERAGE of Short, Integer and Real is
//   a Real, of Float a Float, of Decimal a Decimal as the sum, cut toward zero. Other classes
//   answer 1184094, as do MAX and MIN of Booleans and objects.
// - A result cell that holds a prepared Decimal header ({1, 195, header}, type 'A', null digits)
//   gets SUM and AVERAGE at the header's precision and scale instead: the value is cut toward
//   zero at that scale, and 8 is the answer when it needs more digits than the precision.
// - Bodies handed back come from the result pool (50) and belong to the caller; with a caller's
//   area a String is copied into its buffer, cut to capacity-1, a ByteSequence's bytes cut to
//   capacity, a Real's 8 bytes when capacity allows, and a Decimal takes a new digit block all the
//   same and fills the descriptor (state 1, reserved 0, capacity 10, buffer the digits).
// - DELNOEMPTY deletes the collection and answers 1184065 when it had no elements.
// - A collection that the instrument froze (standin::freezeCollection) refuses every change
//   with -1.

// The class of the current call's target, as a class identifier {family, 1, class number};
// 1184078 when none is set (standin::setTarget).
int vql_OtlGetTargetClass(MethodContext *ctx, ValueCell *classId);
// The type parameters of the target's element type (a DecimalTypeInfo for Decimal); 1184078
// when no target is set.
int vql_OtlGetTargetDecimal(MethodContext *ctx, DecimalTypeInfo *type);

// A new, empty collection of kindFlags whose elements are of elementClass.
int vql_OtlStGenSetFromClass(MethodContext *ctx, int zero, const ValueCell *elementClass,
                             int32_t width, uint32_t elementFlags, const void *typeParameters,
                             int32_t sizeHint, int zero2, uint32_t kindFlags, int32_t arraySize,
                             ValueCell *result);
// The element class of a collection.
int vql_OtlStGetClass(MethodContext *ctx, const ValueCell *collection, ValueCell *elementClass);
// A new collection of kindFlags with the elements of source.
int vql_OtlStCopySet(MethodContext *ctx, int zero, const ValueCell *source, int zero2, int one,
                     uint32_t kindFlags, ValueCell *result);
// Adds element to the collection in place.
int vql_OtlStAddVal(MethodContext *ctx, const ValueCell *collection, const ValueCell *element,
                    int isUnique);
// Appends the elements of argument to target in place; result names target afterwards.
int vql_OtlStAppend(MethodContext *ctx, int zero, const ValueCell *target,
                    const ValueCell *argument, int isUnique, int zero2, ValueCell *result);
// A new collection without the first occurrence of element; 1184065 (and no new collection)
// when that leaves none.
int vql_OtlStRmvVal(MethodContext *ctx, int zero, const ValueCell *collection,
                    const ValueCell *element, int zero2, ValueCell *result);
// Removes the first occurrence of element in place; 1184065 when none are left.
int vql_OtlStDirectRmvVal(MethodContext *ctx, const ValueCell *collection, const ValueCell *element);
// The number of elements as an Integer.
int vql_OtlStCount(MethodContext *ctx, const ValueCell *collection, ValueCell *result);
// A new collection of the same kind, each value once.
int vql_OtlStUnique(MethodContext *ctx, int zero, const ValueCell *collection, int zero2,
                    ValueCell *result);
int vql_OtlStUnion(MethodContext *ctx, int zero, const ValueCell *a, const ValueCell *b, int zero2,
                   ValueCell *result);
int vql_OtlStIntersect(MethodContext *ctx, int zero, const ValueCell *a, const ValueCell *b,
                       int zero2, ValueCell *result);
int vql_OtlStDiff(MethodContext *ctx, int zero, const ValueCell *a, const ValueCell *b, int zero2,
                  ValueCell *result);
// Deletes the collection object.
int vql_OtlStDelSet(MethodContext *ctx, const ValueCell *collection);
int vql_OtlStDelNoEmptySet(MethodContext *ctx, const ValueCell *collection);
// *contained = 1 when whole holds part (a collection or one value).
int vql_OtlStSubset(MethodContext *ctx, const ValueCell *whole, const ValueCell *part,
                    int *contained);
// A Boolean: whether a and b hold the same elements.
int vql_OtlStIsSameSet(MethodContext *ctx, const ValueCell *a, const ValueCell *b, ValueCell *result);

// The scan.
int vql_OtlStOpenScan(MethodContext *ctx, const ValueCell *collection, int fromTop);
int vql_OtlStCloseScan(MethodContext *ctx, const ValueCell *collection);
// Closes a scan if one is open: 0 closed, 1184085 none was open, 1184065 no elements.
int vql_OtlStCloseScanNoErrMsg(MethodContext *ctx, const ValueCell *collection);
int vql_OtlStGet(MethodContext *ctx, const ValueCell *collection, ResultArea *area, ValueCell *out,
                 int direction, int value);
int vql_OtlStCheckEoi(MethodContext *ctx, const ValueCell *collection, int step);

// A sorted copy. keyClass {1, 1, element class}; order 1 ascending, 2 descending. Stand-in: of a
// collection of scalars the key position is not read, and a numeric key width other than Short
// 2, Integer 4, Float 4, Real 8 and Decimal 0 is noted as misuse (the copy is made all the same);
// a collection of tuples is sorted by a field (below).
int vql_OtlStSort(MethodContext *ctx, int zero, const ValueCell *collection, ValueCell keyClass,
                  int32_t keyWidth, int32_t keyPosition, int32_t order, int zero2,
                  ValueCell *result);
// Aggregates; one is 1.
int vql_OtlStMax(MethodContext *ctx, const ValueCell *collection, int one, ResultArea *area,
                 ValueCell *result);
int vql_OtlStMin(MethodContext *ctx, const ValueCell *collection, int one, ResultArea *area,
                 ValueCell *result);
int vql_OtlStSum(MethodContext *ctx, const ValueCell *collection, int one, ResultArea *area,
                 ValueCell *result);
int vql_OtlStAverage(MethodContext *ctx, const ValueCell *collection, ResultArea *area,
                     ValueCell *result);


// ---- arrays, list positions and iterators ----------------------------------------------------------
//
// Statuses of the list and iterator functions, beside those of the collections.
enum KytListStatus {
  KYT_ST_INSERT_REFUSED = 1183768,   // the value cannot be inserted into the list
  KYT_ST_LIST_NO_ELEMENTS = 1184076, // a list move in a list without elements
  KYT_ST_OUTSIDE_LIST = 1184077,     // a move from the head or the tail past the list's far end
  KYT_ST_NO_CURRENT = 1184117,       // the list has no current element
  KYT_ST_BAD_POSITION = 1184118,     // no element at that position of the Array
  KYT_ST_BAD_ITERATOR = 1184119,     // no iterator behind the cell
  KYT_ST_ITERATOR_END = 1184120,     // the iterator stands on no element
  KYT_ST_NOT_IN_LIST = 1184124       // the value searched for is not in the list
};
//
// Stand-in behaviour, where the server's is not known:
// - A List has at most one current element, kept by the server apart from the scan, so that list
//   moves never open or need a scan. A new List has none. Moves: origin 0 from the head, 1 from
//   the tail, 2 from the current element, by a signed offset (toward the tail when positive).
//   A list without elements answers 1184076; origin 2 without a current element 1184117; a move
//   from the head or the tail that passes the list's far end 1184077; any other move off the list
//   1184081. A failed move leaves the current element where it was. The position word is the
//   index from the head (0 first) of the element moved to.
// - INSVAL inserts one value, or every element of a collection cell, before (before 1) or after
//   (before 0) the current element, which stays on the same element. A list with elements but no
//   current element answers 1184117; a list without elements takes the values as they come. A
//   value that cannot be an element answers 1183768, a frozen list -1.
// - REPVAL replaces and RMVCRNTVAL removes the current element (1184117 without one); after a
//   removal the list has no current element. A replacement that cannot be an element answers
//   1184115.
// - SEARCHLIST finds the first element equal to the value (equality as for the collections),
//   from the head, and makes it current; 1184124 when there is none, 1184065 without elements.
// - An Array made by GENARRAYFROMCLASS holds elementNumber copies of the fill value; a fill value
//   that cannot be an element of the class (NIL included) answers 1184115.
// - An iterator cell is {collection's family, 0x7C10, 0, serial}, taken as
//   standin::Resource::Iterator until it is deleted. It starts on the first element (fromTop 1)
//   or the last (fromTop 0) and advances by step elements toward the tail, or toward the head when
//   made with fromTop 0; negative steps go back. Advancing off the collection answers 1184120 and
//   leaves it on no element, where GET answers 1184120 too; MOVETOFIRST and MOVETOLAST put it back.
//   The cell no iterator, every iterator function answers 1184119; so do all but
//   vql_OtlStDeleteIterator (which still gives the iterator back) once its collection is gone.
// - REFVAL fetches the element at a 1-based position of an Array (1184078 for any other
//   collection, 1184118 for a position outside it).
// - Elements handed back come from the result pool (50) and belong to the caller.

// A new Array of elementNumber copies of fill, whose elements are of the class object's class.
int vql_OtlStGenArrayFromClass(MethodContext *ctx, int zero, const ValueCell *classObject,
                               int32_t width, uint32_t elementFlags, const void *typeParameters,
                               int32_t sizeHint, int zero2, int32_t elementNumber,
                               const ValueCell *fill, ValueCell *result);
// The kind word and the element count of a collection.
int vql_OtlStGetCollectionType(MethodContext *ctx, const ValueCell *collection, uint32_t *kind,
                               int32_t *count);
int vql_OtlStPostByOffsetForList(MethodContext *ctx, const ValueCell *list, int origin,
                                 int32_t offset, int32_t *positionWord);
int vql_OtlStInsVal(MethodContext *ctx, const ValueCell *list, const ValueCell *value, int before);
int vql_OtlStRepVal(MethodContext *ctx, const ValueCell *list, const ValueCell *value, int zero);
int vql_OtlStRmvCrntVal(MethodContext *ctx, const ValueCell *list);
int vql_OtlStSearchList(MethodContext *ctx, const ValueCell *list, const ValueCell *value);

int vql_OtlStCreateIterator(MethodContext *ctx, const ValueCell *collection, int fromTop,
                            ValueCell *result);
int vql_OtlStDeleteAllIterator(MethodContext *ctx, const ValueCell *collection);
int vql_OtlStAdvanceIteratorPos(MethodContext *ctx, const ValueCell *iterator, int32_t step);
int vql_OtlStDeleteIterator(MethodContext *ctx, const ValueCell *iterator);
int vql_OtlStGetElementByIterator(MethodContext *ctx, const ValueCell *iterator, int zero,
                                  ValueCell *result);
// toLast 0: the first element, 1: the last.
int vql_OtlStSetIteratorPos(MethodContext *ctx, const ValueCell *iterator, int toLast);
int vql_OtlStRefVal(MethodContext *ctx, const ValueCell *array, int32_t position, int zero,
                    ValueCell *result);

// ---- classes, selectors and values of the schema model (server/include/server/schema.h) ------------
//
// Statuses of the schema functions.
enum KytSchemaStatus {
  KYT_ST_MALFORMED = 1183745,         // a malformed name or value (also: a reserved word)
  KYT_ST_NO_INFO = 1183753,           // no value information or key description can be made
  KYT_ST_CLASS_UNKNOWN = 1183808,     // no such class, or the class was deleted
  KYT_ST_NO_SELECTOR = 1183815,       // the class has no such selector
  KYT_ST_NOT_TUPLE_CLASS = 1183818,   // the class is no tuple class
  KYT_ST_NO_SELECTOR_HERE = 1183836,  // no such selector in that scope (never answered by the stand-in itself)
  KYT_ST_NOT_IN_FAMILY = 1183846,     // the family exists and holds no class of that name
  KYT_ST_CLASS_NOT_FOUND = 1183882,   // the class cannot be found (never answered by the stand-in itself)
  KYT_ST_INSTANCE_DELETED = 1183942,  // the instance was deleted, or never was
  KYT_ST_BAD_SORT_KEY = 1184061,      // the key is no single-valued instance data item
  KYT_ST_OUTSIDE_FAMILY = 1184071,    // an element of the sorted collection lies outside the key's classes
  KYT_ST_NO_FAMILY = 1184335,         // no class family of that name
  KYT_ST_NO_READ_RIGHT = 1224866,     // reading the value is refused
  KYT_ST_NO_ACCESS_RIGHT = 1224867
};
//
// Stand-in behaviour, where the server's is not known:
// - A class identifier is {family, 1, N}; {family, 0, N} names system class N (the class of a
//   class object is {family, 0, 1}). A family is named by its name or its alias. An unknown or
//   deleted class answers 1183808.
// - Selector lookups find a class's own selectors first, then those of its superclasses,
//   nearest first (the scope is not read: inherited selectors count always). Where a class has
//   the name in several lists, kind 0 takes instance data, then class data; kind 1 instance
//   data, instance methods, then class data; kind 2 class data, then class methods; 4 to 13 take
//   the methods of one list (4 Bag instance, 5 Bag class, 6 Set instance, 7 Set class, 8 Array
//   instance, 9 Array class, 10 List instance, 11 List class, 12 Iterator instance, 13 Iterator
//   class); any other kind any selector, an instance-level one first. The two switches are not
//   read. {family, 33, N} names the version manager of class N, which
//   has no selectors yet (1183815); the managers' class {1, 1, 33} (kytrov.h) has its properties. A selector's position is that of the class asked.
// - Selector lists: filter 0 takes every selector, any other filter only the selectors of that
//   kind (48: instance data). The inherited lists hold the superclasses' selectors from the root
//   down, then the class's own; every list of instance data starts with "oid", the own lists too.
// - Class lists: all superclasses nearest first; all subclasses depth first, the subclasses of
//   each class by number. An empty list is a null pointer.
// - Value information: vql_OtlGetOidvalinfo gives one result-pool block (count and items, items
//   NIL). A value read from an instance (vql_OtlIsRefInsProp) comes with its body in result-pool
//   blocks (vql_OtlFreeOid gives them back), a collection as a new temporary collection
//   (vql_OtlStDelSet deletes it), a tuple with value information of its own (counted as
//   ValueInfo; vql_OtlFreeOidvalinfo or vql_OtlFreeOid gives it back, once). A tuple's
//   multi-valued field comes inline (item flag 0x400000, a result-pool block that
//   vql_OtlInner2Set reads); the collection made from it belongs to the tuple's information.
// - Tuples in collections are copies of their fields; a fetch of a collection whose scan has
//   value information (vql_OtlStGetScanOidvalinfo) refills that information, any other fetch
//   hands out a tuple with information of its own. A collection of a class takes instances of
//   its subclasses, and a collection of a tuple class takes generic tuples ({1, 19, ...}), which
//   then take its class.
// - Schemas: a collection of scalars has one field, of its element class; a tuple class or a
//   collection of tuples one field per field of the class. The schema is one result-pool block;
//   the field names (vql_OtlStGetPropNames) a block of nodes and a block per name.
// - Object sorts: stable; order 1 ascending, 2 descending; NIL keys first in both.

int vql_OtlClClassName2Oid(MethodContext *ctx, const char *family, const char *className,
                           ValueCell *classId);
int vql_OtlClGetClassInfo(MethodContext *ctx, const ValueCell *classId, int mask, ClassInfo **info);
int vql_OtlClFreeClassInfo(MethodContext *ctx, ClassInfo *info);
// 1 when the value is a collection, else 0.
int vql_OtlClIsSet(MethodContext *ctx, const ValueCell *value);
// 1 or 0; 1183808 for an unknown class.
int vql_OtlClIsBld(MethodContext *ctx, const ValueCell *classId);
int vql_OtlClIsTupleCls(MethodContext *ctx, const ValueCell *classId);
int vql_OtlClGetSuperClasses(MethodContext *ctx, const ValueCell *classId, OidListNode **list);
int vql_OtlClGetSubClasses(MethodContext *ctx, const ValueCell *classId, OidListNode **list);
int vql_OtlFreeOidList(MethodContext *ctx, OidListNode *list);
// The record of the family named by its identifier (or alias); 1184335 for none.
int vql_OtlCFGetName(MethodContext *ctx, const char *family, ClassFamilyRecord *record);

// ---- class definition and deletion, and the lists of families ----------------------------------------
//
// Statuses of these functions, beside those of the schema functions above.
enum KytClassDefStatus {
  KYT_ST_CLASS_EXISTS = 1183809,       // the family has a live class of that name
  KYT_ST_NO_SUPERCLASS = 1183813,      // the superclass's family has no live class of that name
  KYT_ST_FOREIGN_SUPERCLASS = 1183880, // the superclass lies in another family than the new class
  KYT_ST_SYSTEM_FAMILY = 1183884,      // no class may be defined in a system family
  KYT_ST_NO_SUPER_FAMILY = 1183887,    // no family of the superclass's family name
  KYT_ST_HAS_SUBCLASSES = 1183969      // a live class inherits from the class
};
//
// Stand-in behaviour, where the server's is not known:
// - vql_OtlCFGet lists every family, vql_OtlCFGetWithoutSys the families that are not system
//   families, in number order; vql_OtlCFGetNamesByStore the names of the families that lie in
//   a store (1183831 for no store of that name), in number order. The layer keeps each list (the
//   caller frees nothing): it stays good until the same function is called again. An empty list
//   is a null pointer.
// - vql_OtlClDefClass defines a class in a user family (named by its name or alias; 1184335 for
//   none, 1183884 for a system family) under the one superclass of the list, which must lie in
//   the same family (1183887 for an unknown superclass family, 1183880 for another one, 1183813
//   for no live class of that name there); 1183809 when the family has a live class of the name.
//   The class is built at once, numbered above the family's highest class, with the size (in
//   bytes, kept in 4-byte words) and the description (none for null); the layer writes its
//   class object into *result.
// - vql_OtlClDelClass deletes a live class of a user family (1183808 otherwise; 1183894 for a
//   class of a system family): 1183969 while a live class inherits from it. Afterwards its name
//   is free in its family and its identifier answers 1183808; its instances stay as they were.
// - vql_OtlClIsRealDef answers 1 for a live class defined as a class, 0 for a tuple class (and a
//   class the model marks as no real definition), 1183808 for an unknown or deleted class.
int vql_OtlCFGet(MethodContext *ctx, ClassFamilyRecord **list);
int vql_OtlCFGetWithoutSys(MethodContext *ctx, ClassFamilyRecord **list);
int vql_OtlCFGetNamesByStore(MethodContext *ctx, const char *store, NameNode **list);
int vql_OtlClDefClass(MethodContext *ctx, const char *family, const char *className, const SuperNameNode *supers,
                      int32_t size, const char *description, int one, ValueCell *result);
int vql_OtlClDelClass(MethodContext *ctx, const ValueCell *classId, int zero);
int vql_OtlClIsRealDef(MethodContext *ctx, const ValueCell *classId);

// ---- what the class texts and the introspection read of the model ---------------------------------
//
// Stand-in behaviour, where the server's is not known:
// - vql_OtlClIsBld of the all-zero identifier answers 0 (a class named by nothing is not built).
// - The direct superclasses come in the order the class names them; the direct subclasses by
//   class number. An empty list is a null pointer.
// - A procedure object is the value information of 16 items (ProcItem in records.h): the
//   language ("merl", "c" or "c++"), the result's family and class names, class (NIL when its
//   names name no class), flags, type bytes, array size and length (NIL when none was given),
//   the source (NIL when none is stored), a trigger's flag word and property list (a multi-valued
//   item held inline), the description, and the parameter chain (NIL without parameters), each
//   parameter's value information laid out as ParamItem says. The procedure object owns all of
//   it: a collection default is a collection of the world that the library may delete after
//   printing it, and whatever is left goes with the object (vql_OtlFreeOidvalinfo). 1183815 for a
//   procedure of no method or trigger that the defining class sees.
// - vql_OtlClGetDefault finds the instance data item of that name that the class defines or
//   inherits; 1183858 when it has no stored default. The default comes as a value read from an
//   instance comes (a collection as a temporary copy that the reader deletes).
// - vql_OtlClRefSlctrComment finds the selector of that name whose kind is flags & 0xF0 among
//   those the class sees; its description comes as a result-pool text, none as a null pointer.
// - The index names of a class are its own indexes in the order they were made; each node and
//   each name is a result-pool block. The properties of one index come in key order, the nodes
//   in one block and each name in a block of its own; 1184044 for no index of that name.
enum KytReaderStatus {
  KYT_ST_NO_DEFAULT = 1183858  // the data item has no stored default
};

int vql_OtlClGetDirectSupers(MethodContext *ctx, const ValueCell *classId, OidListNode **list);
int vql_OtlClGetDirectSubs(MethodContext *ctx, const ValueCell *classId, OidListNode **list);
int vql_OtlPcGetProcIns(MethodContext *ctx, const ValueCell *definingClass, const ProcRef *procedure,
                        OidValueInfo **procedureObject);
int vql_OtlClGetDefault(MethodContext *ctx, const ValueCell *definingClass, const char *name, int zero,
                        ValueCell *value);
int vql_OtlClRefSlctrComment(MethodContext *ctx, const ValueCell *definingClass, const char *name,
                             uint32_t flags, char **text);
int vql_OtlClGetAllIndexName(MethodContext *ctx, const ValueCell *classId, NAMELIST **names);
int vql_OtlClGetSlctrFromIndex(MethodContext *ctx, const ValueCell *classId, const char *indexName,
                               NAMELIST **names);

int vql_OtlClGetSelector(MethodContext *ctx, const ValueCell *classId, const char *name,
                         const ValueCell *scope, int kind, int switch1, int switch2,
                         SelectorInfo **selector);
int vql_OtlClFreeInheritinfo(MethodContext *ctx, SelectorInfo *selector);
int vql_OtlClGetAllSelectors(MethodContext *ctx, const ValueCell *classId, int filter,
                             InheritInfo **lists);
int vql_OtlClGetOwnSelectors(MethodContext *ctx, const ValueCell *classId, int filter,
                             InheritInfo **lists);
int vql_OtlClFreeInheritinfoList(MethodContext *ctx, InheritInfo *lists);

int vql_OtlGetOidvalinfo(MethodContext *ctx, int32_t count, OidValueInfo **info);
// Item 0 of info takes the selector's position, size and flags.
int vql_OtlPinOidvalinfo(MethodContext *ctx, const SelectorInfo *selector, int zero, OidValueInfo *info);
// Reads the value at the position pinned in info (a class data item: the class's value).
// 1183942 for a deleted instance, 1183808 when the value's declared class was deleted, the
// access status of a refused read.
int vql_OtlIsRefInsProp(MethodContext *ctx, const ValueCell *object, OidValueInfo *info,
                        const SelectorInfo *selector, int zero, int zero2, ValueCell *value, int zero3);
// 1 for the access statuses 1224864 to 1224869, else 0.
int vql_OtlIsSecurityError(MethodContext *ctx, int32_t status);
int vql_OtlFreeOid(MethodContext *ctx, ValueCell *value);
int vql_OtlFreeOidvalinfo(MethodContext *ctx, OidValueInfo *info);

// The schema of a collection's elements or of a tuple class {family, 1, N}; 1184078 for a bad
// collection, 1183818 for a class that is no tuple class.
int vql_OtlStGetSchema(MethodContext *ctx, const ValueCell *of, SchemaInfo **schema);
int vql_OtlStGetPropNames(MethodContext *ctx, const ValueCell *of, NAMELIST **names);
// The value information that each fetch of the collection's tuples refills; 1183753 for a
// collection of no tuples.
int vql_OtlStGetScanOidvalinfo(MethodContext *ctx, const ValueCell *collection, OidValueInfo **info);
// A collection from a multi-valued field held inline; 1183753 for an item that holds none.
int vql_OtlInner2Set(MethodContext *ctx, const ValueCell *elementClass, int classObjects,
                     int32_t sizeHint, ValueInfoItem *item, ValueCell *collection);
// The target's column description, or null (standin::setTargetColumns).
int vql_OtlGetTargetTuple(MethodContext *ctx, ColumnDesc **columns);
// The target's user tuple class (standin::setTargetUserTuple); 1184078 when none is set.
int vql_OtlGetTargetUsrTuple(MethodContext *ctx, ValueCell *tupleClass);

int vql_OtlStGetSokeyinfo(MethodContext *ctx, int32_t classCount, SortKeyInfo **keys);
int vql_OtlStPinSokeyinfo(MethodContext *ctx, SortKeyInfo *keys, const ValueCell *classId,
                          int32_t position, int zero, uint32_t flags, const uint8_t *typeParams,
                          int32_t classIndex);
int vql_OtlStOidSort(MethodContext *ctx, int zero, const ValueCell *collection, ValueCell keyClass,
                     int32_t keySize, SortKeyInfo *keys, int32_t order, int zero2, ValueCell *result);
// 1183753 for no key or more than 30.
int vql_OtlStGetMuSokeyinfo(MethodContext *ctx, int32_t keyCount, int32_t classCount,
                            MultiSortKeyInfo **keys);
int vql_OtlStPinMuSokeyinfo(MethodContext *ctx, MultiSortKeyInfo *keys, ValueCell keyClass,
                            int32_t keySize, int32_t order, int32_t position, int32_t keyIndex);
int vql_OtlStMultiOidSort(MethodContext *ctx, int zero, const ValueCell *collection,
                          MultiSortKeyInfo *keys, int zero2, ValueCell *result);

// ---- the information requests of the ODBC driver -----------------------------------------------
//
// Stand-in behaviour, where the server's is not known:
// - vql_OtlStGetSchemainfo gives a schema of fieldCount zeroed fields in one result-pool block,
//   for the caller to fill (1183753 for a negative count).
// - vql_OtlStGenSetBySchema makes an empty Bag of the system tuple class whose fields have the
//   schema's classes, sizes, type parameters and flags in order (and its names, where a field
//   names one); it finds such a class among those it made before (numbers 900 up, shared with
//   vql_RovvGenTupleClass) or makes one, its unnamed fields "field1", "field2" ... The collection
//   cell carries that class number in the low 16 bits of its payload. 1183753 for a schema
//   without fields or a field of an unknown class.
// - vql_OtlStSetPropNames names the fields of the collection's tuple class, in order, in the
//   class itself (every collection of the class sees the names): 1183753 when the list is not one
//   distinct, nonempty name per field, 1183818 for a collection of no tuples.
// - vql_OtlCFInfoGet describes a family named by its name or alias (ClassFamilyInfo): its name,
//   alias, number, store and method directory (a system family's is its own name); 1184335 for
//   no such family.
// - One per-call slot (vql_OtlGetForMethod, vql_OtlPutForMethod) holds a block the library put
//   there until it takes it back; it lives beside the world, so that restoring a snapshot leaves
//   it alone. vql_OtlPutTargetTuple keeps a copy of the columns it is given (the texts and the
//   numbers), beside the world too, for the instrument to read back.

int vql_OtlStGetSchemainfo(MethodContext *ctx, int32_t fieldCount, SchemaInfo **schema);
int vql_OtlStGenSetBySchema(MethodContext *ctx, int zero, const SchemaInfo *schema, int four,
                            int zero2, int zero3, int zero4, ValueCell *result);
int vql_OtlStSetPropNames(MethodContext *ctx, const ValueCell *collection, const NAMELIST *names);
int vql_OtlCFInfoGet(MethodContext *ctx, const char *family, ClassFamilyInfo *info);
int vql_OtlGetForMethod(MethodContext *ctx, void **block);
int vql_OtlPutForMethod(MethodContext *ctx, void *block);
int vql_OtlPutTargetTuple(MethodContext *ctx, const ColumnDesc *columns);

// ---- session settings, transactions, login, stores and buffer statistics --------------------------
//
// Statuses of these functions.
enum KytSessionStatus {
  KYT_ST_NO_STORE = 1183831,          // no store of that name (or of that id)
  KYT_ST_STORE_EXISTS = 1183832,      // a store of that name exists already
  KYT_ST_BAD_PAGES = 1183833,         // the number of pages is not above 0
  KYT_ST_STORE_HOLDS_FAMILY = 1183834,// a class family still lies in the store
  KYT_ST_BAD_PAGE_SIZE = 1183835,     // the page size is not 1, 2, 4, 8, 16, 32 or 64
  KYT_ST_MODE_IN_TRANSACTION = 1183839,  // the constraint mode cannot change inside a transaction
  KYT_ST_MODE_IN_QUERY = 1183896,     // the constraint mode cannot change while a query runs
  KYT_ST_NO_SETTING = 1184296,        // no session setting of that number
  KYT_ST_NOT_LOGGED_IN = 1184301,     // no user is logged in
  KYT_ST_LOGIN_REFUSED = 1184302      // a user or a password is missing
};
//
// Stand-in behaviour, where the server's is not known:
// - The session's settings are the instrument's (standin::session(), kythost's @session); the
//   class families of vql_OtlSsGet are the schema model's, in number order, in records that stay
//   good until its next call. Setting 20 is the message level (0 or 1; any other number
//   answers 1184296).
// - vql_OtlStClear clears nothing the library can see; inside a transaction it answers -1.
// - The constraint mode starts on; it cannot change inside a transaction (1183839) or a query
//   (1183896).
// - No password is stored, kept, compared or journalled anywhere: a login with a user and a
//   password is accepted and makes that user the session's user (the model's sessionUser); a
//   missing one answers 1184302. A password change needs a logged-in user (1184301) and both
//   passwords (1184302); the prompting change reads no input and answers 0. Logout forgets the
//   user (1184301 when there is none).
// - Stores are the model's (schema.h): register needs a new name, pages above 0 and a page size
//   of 1 to 64 that is a power of two; extend adds pages and replaces the description; drop needs
//   no family left in the store (1183834) and, when storeid is not 0, that id; vql_OtlDeleteCF
//   deletes every family of the store with its classes and instances. vql_OtlCFExist answers 1 and
//   the name of the store's first family (by number). GETINFO's result is a String: one line per
//   store, "NAME: P pages of S KB, id I, families F, G" ("families none" for none).
// - The buffer hit ratio is an Integer, the instrument's percentage whatever the interval; a
//   negative interval answers 1183745.

int vql_OtlSsGet(MethodContext *ctx, SessionSettings *out);
int vql_OtlSsSet(MethodContext *ctx, int item, int32_t value);
int vql_OtlSsSetLocale(MethodContext *ctx, const ValueCell *locale);
// Fills the LocaleRecord block whose address *block holds.
int vql_OtlSsGetLocale(MethodContext *ctx, void **block);
// *state 1 inside a transaction, 0 outside.
void vql_OtlTrCheck(MethodContext *ctx, int *state);
int vql_OtlStClear(MethodContext *ctx);
int vql_OtlClGetConstraintMode(MethodContext *ctx, char *mode);
int vql_OtlClSetConstraintMode(MethodContext *ctx, int on);

int vql_OtlScLogin(MethodContext *ctx, const char *user, const char *password);
int vql_OtlScLogout(MethodContext *ctx);
// A pointer into the layer's own storage, or null when no user is logged in.
int vql_OtlScGetUserName(MethodContext *ctx, char **name);
int vql_OtlScChangePassword(MethodContext *ctx, const char *oldPassword, const char *newPassword);
int vql_OtlScChangePasswordWithPrompt(MethodContext *ctx);

int vql_OtlStoreRegister(MethodContext *ctx, const char *name, const ValueCell *description,
                         int32_t pages, int32_t pageSize);
int vql_OtlStoreExtend(MethodContext *ctx, const char *name, const ValueCell *description,
                       int32_t pages, char waitflag);
int vql_OtlStoreDrop(MethodContext *ctx, const char *name, char waitflag, int32_t *storeid);
int vql_OtlDeleteCF(MethodContext *ctx, const char *store);
// 1 and the family's name in familyName (36 bytes) when a class family lies in the store, else 0.
int vql_OtlCFExist(MethodContext *ctx, const char *store, char *familyName);
int vql_OtlStoreGetInfo(MethodContext *ctx, const char *name, int allStores, ValueCell *result);
int vql_OtlBufferHitRatio(MethodContext *ctx, int32_t value, int noValue, ValueCell *result);

// ---- schema edits (server/include/server/schema.h) ------------------------------------------------
//
// Statuses of the edits, beside those of the schema functions above.
enum KytEditStatus {
  KYT_ST_CYCLE = 1183817,          // the superclass lies below the class (or is the class)
  KYT_ST_NAME_USED = 1183819,      // the class has a selector of that name in that list
  KYT_ST_NAME_IN_SUPER = 1183822,  // a superclass has a selector of that name in that list
  KYT_ST_KEEPS_VALUES = 1183839,   // an instance holds NIL where a mark asks for a value; an index key
  KYT_ST_ALREADY_SUPER = 1183840,  // the class is a superclass already
  KYT_ST_NOT_SUPER = 1183881,      // the class is no direct superclass
  KYT_ST_INHERITED = 1183889,      // the selector (or trigger) is a superclass's
  KYT_ST_NO_INDEX = 1184044,       // the class has no index of that name
  KYT_ST_INDEX_USED = 1184045      // the class has an index of that name already
};
//
// Stand-in behaviour, where the server's is not known:
// - Every edit names its class by identifier; an unknown or deleted class answers 1183808, and so
//   does a type, key class or superclass whose names resolve to no class. Each changes the model
//   (schema.h) or answers a status and changes nothing; nothing else answers the edits' other
//   statuses (they come by fault injection).
// - Selectors are looked up in the class, then in its superclasses: none of the name (and of the
//   kind an edit names) answers 1183815; a removal of a superclass's one 1183889. An add of a
//   name that the class uses in the same list answers 1183819, one that a superclass uses there
//   1183822. A change of a property found in a superclass changes it there.
// - A type keeps its names as they came, and its class when they resolve (by family name or
//   alias). A mandatory instance data item cannot be added while the class or a class below it
//   has instances (1183839: they would hold NIL). RmvProp of a key of an index of the class or
//   of a class below it answers 1183839. SetMandatory mode 4 marks, 5 clears (anything else
//   1183745); mode 4 answers 1183839 while an instance of the defining class or below holds NIL
//   there. SetUnique alike, without that test. SetDefault sets the default (NIL too).
// - AddMethod records the result type, the description and every parameter of the chain as its
//   value information says (vql_RovwParaOvinfo), with a new procedure in language "merl"
//   without source; 1184335 when the class family it names is not the class's. PcDefProc sets
//   the source and the language of a method's procedure that the class sees ("kc", "kcc" and
//   "rov" stored as "c", "c++" and "merl"; any other word as it came); 1183815 for a procedure
//   of no method the class sees.
// - RmvTrigger removes an own trigger: 1183889 for a superclass's, 1183815 for none.
// - CreateIndex keeps the index with each key's defining class (1184335 for an unknown family,
//   1183882 for a key class that is not found, 1183815 for a key property that class does not
//   define); 1184045 for a name of an own index. DropIndex: 1184044 for no own index of the name.
// - AddSuper: 1183817 for the class itself or a class below it, 1183840 for a class among its
//   superclasses at any depth; a class that had only its family's Composite as superclass
//   leaves it for the new one. RmvSuper: 1183881 for no direct superclass; a class left without
//   one goes under its family's Composite again. Data items that a class no longer sees leave
//   its instances, and those it sees anew get their places.

int vql_OtlClAddProp(MethodContext *ctx, const ValueCell *classId, const PropertyDef *property);
// propType 32 class data, 48 instance data.
int vql_OtlClRmvProp(MethodContext *ctx, const ValueCell *classId, const char *name, int propType);
int vql_OtlClSetDefault(MethodContext *ctx, const ValueCell *classId, const char *name,
                        const ValueCell *value, int mode);
// mode 4 sets the mark, 5 clears it.
int vql_OtlClSetMandatory(MethodContext *ctx, const ValueCell *classId, const char *name, int mode);
int vql_OtlClSetUnique(MethodContext *ctx, const ValueCell *classId, const char *name, int mode);
int vql_OtlClAddMethod(MethodContext *ctx, const ValueCell *classId, const MethodDef *method);
int vql_OtlClRmvMethod(MethodContext *ctx, const ValueCell *classId, const char *name, int methodType);
int vql_OtlPcDefProc(MethodContext *ctx, const ValueCell *classId, const ProcRef *procedure,
                     const char *source, int zero, const char *language);
int vql_OtlClRmvTrigger(MethodContext *ctx, const ValueCell *classId, const char *name);
int vql_OtlClCreateIndex(MethodContext *ctx, const IndexDef *index);
int vql_OtlClDropIndex(MethodContext *ctx, const ValueCell *classId, const char *name);
int vql_OtlClAddSuper(MethodContext *ctx, const ValueCell *classId, const char *family,
                      const char *className);
int vql_OtlClRmvSuper(MethodContext *ctx, const ValueCell *classId, const ValueCell *superId);
// Gives back the value information of every parameter of the chain (vql_RovwParaOvinfo); the
// nodes are the caller's.
int vql_OtlFreeOidvalinfoList(MethodContext *ctx, ParamNode *list);

// ---- tuples sorted by their fields; triggers, procedure labels, owners and class values ----------
//
// Statuses, beside those above.
enum KytTriggerStatus {
  KYT_ST_TRIGGER_NOT_OWN = 1183912,  // the class defines no trigger of that name itself
  KYT_ST_NO_TRIGGERS = 1184023       // the class has no trigger
};
//
// Stand-in behaviour, where the server's is not known:
// - vql_OtlStSort of a collection of tuples sorts by the field at keyPosition (1-based), stable,
//   order 2 descending; NIL keys (and NIL elements) come first in both orders, FALSE before TRUE.
//   A position outside the tuple class, or a field holding a collection or a tuple, answers
//   1184061; a key value of a class other than keyClass answers 1184071. keyWidth is not read.
// - vql_OtlStMultiSort does the same with every pinned key in key order (1183753 for a key left
//   unpinned); the keys' class sets (classCount) are not read.
// - The trigger lists hold the superclasses' triggers from the root down, then the class's own,
//   each a node of its own; a class without any answers 1184023. A node's property-list text is
//   the trigger's property names run together, as the trigger text writes them.
// - vql_OtlPcTrigger2Ins finds the class's own triggers only: a superclass's answers 1183912.
// - vql_OtlPcGetReflabel answers the label of the procedure's compiled function (1183815 for no
//   procedure of that number).
// - vql_OtlScGetOwnerName answers the class's owner, or its family's when the class has none, as
//   a result-pool text (empty when the family has none either); a null pointer for a class of
//   the system families. The family identifier and the class name are those of the class
//   information: a class they do not name answers 1183808. With a null class it answers the
//   family's owner, the family named by its name or alias (1184335 for none).
// - vql_OtlClRefClassProp answers the current value of a class data item that the class defines
//   or inherits (1183815 for none), handed out as a value read from an instance is.

int vql_OtlStMultiSort(MethodContext *ctx, int zero, const ValueCell *collection, MultiSortKeyInfo *keys,
                       int zero2, ValueCell *result);
int vql_OtlClGetAllTriggers(MethodContext *ctx, const ValueCell *classId, TriggerNode **list);
int vql_OtlClGetOwnTriggers(MethodContext *ctx, const ValueCell *classId, TriggerNode **list);
int vql_OtlPcTrigger2Ins(MethodContext *ctx, const ValueCell *classId, const char *name, ProcRef *procedure);
int vql_OtlPcGetReflabel(MethodContext *ctx, const ProcRef *procedure, int32_t *label);
int vql_OtlScGetOwnerName(MethodContext *ctx, const ValueCell *classId, const char *family,
                          const char *className, char **owner);
int vql_OtlClRefClassProp(MethodContext *ctx, const ValueCell *classId, const char *name, ValueCell *value);

// ---- retrieval, and the instances of Locale ---------------------------------------------------------
//
// Statuses of these functions, beside those of the schema functions above.
enum KytRetrievalStatus {
  KYT_ST_SUBPOOL_OPEN = 1183752,  // a retrieval subpool is open already
  KYT_ST_IN_USE = 1183894         // the object is in use and cannot be deleted
};
//
// One block of a query (a class list, a property, a value, a condition, a projection, an
// output binding). Blocks live in the subpool of the method call that opened it; the library
// never reads one.
typedef struct RvBlock RvBlock;
//
// Stand-in behaviour, where the server's is not known:
// - vql_OtlRvOpenSubpool opens the call's subpool; 1183752 while one is open. No call closes it:
//   the stand-in ends the subpool, and every block in it, with the method call that opened it
//   (standin::endMethodCall, which the host calls after each call), so a second query within one
//   call finds it open. It counts as Resource::Subpool while open. Every other Rv function
//   answers 1183753 without an open subpool, or for a block of the wrong kind.
// - The blocks: a class list (SetOIDLIST, each class after the last block of the list so far,
//   null to start; the first block is the list), a property by its selector (SetPROPINFO), a property over the classes
//   of a class list (SetPILIST), a value with its type (SetVALB), a comparison of a property with
//   a value (SetOROPB: operator 3 only, equal bytes of a String; any other operator 1183753), a
//   conjunction of a comparison with the rest (SetANDOPB, rest null to start), a projection of
//   columns (GetPRJINFO, each column pinned to a property by PinPRJINFO, then SetPRJB), an output
//   block bound to an empty collection (GetOUTSETB, PinOUTSETB).
// - vql_OtlRvSelect scans the live instances of each class of the list in turn (its own, not its
//   subclasses'), by serial number, O(instances): an instance whose String property equals the
//   value of every comparison of the conjunction (null: none) adds its projected column to the
//   output collection (the column "oid" is the instance itself). 1183815 when a property of a
//   comparison is not one of a class's instance data items.
// - vql_OtlIsNewIns makes an instance of the class with the next serial number; each item of the
//   value information puts its value at its position (as vql_OtlPinOidvalinfo pinned it). The
//   selector list and the flag are not read. 1183808 for a class that is unknown or deleted.
// - vql_OtlIsDelIns marks an instance deleted: 1183942 for one that is gone (or never was),
//   1183808 when its class was deleted, 1183894 while it is the session's locale.
// - vql_OtlObIsLocaleDefault answers 1 for the system Locale "default" (schema.h), else 0.
// - vql_OtlMultiToSingle gives the first element of a collection, as vql_OtlStGet hands one out.

int vql_OtlRvOpenSubpool(MethodContext *ctx);
int vql_OtlRvSetOIDLIST(MethodContext *ctx, const ValueCell *classId, RvBlock *last, RvBlock **out);
int vql_OtlRvSetPROPINFO(MethodContext *ctx, const SelectorInfo *selector, RvBlock **out);
int vql_OtlRvSetPILIST(MethodContext *ctx, RvBlock *property, RvBlock *classes, RvBlock **out);
// A value of class valueClass with its type parameters and item flags.
int vql_OtlRvSetVALB(MethodContext *ctx, const ValueCell *value, const ValueCell *valueClass,
                     const uint8_t *typeParams, uint32_t flags, RvBlock **out);
int vql_OtlRvSetOROPB(MethodContext *ctx, int op, RvBlock *propertyList, RvBlock *value, RvBlock **out);
int vql_OtlRvSetANDOPB(MethodContext *ctx, RvBlock *comparison, RvBlock *rest, RvBlock **out);
int vql_OtlRvGetPRJINFO(MethodContext *ctx, int32_t columns, RvBlock **out);
// Column index counts from 0.
int vql_OtlRvPinPRJINFO(MethodContext *ctx, RvBlock *projection, int32_t column, RvBlock *propertyList);
int vql_OtlRvSetPRJB(MethodContext *ctx, RvBlock *projection, RvBlock **out);
int vql_OtlRvGetOUTSETB(MethodContext *ctx, RvBlock **out);
int vql_OtlRvPinOUTSETB(MethodContext *ctx, RvBlock *output, const ValueCell *collection);
// conditions: a conjunction, or null for none.
int vql_OtlRvSelect(MethodContext *ctx, RvBlock *classes, RvBlock *projection, RvBlock *conditions,
                    RvBlock *output);

int vql_OtlIsNewIns(MethodContext *ctx, const ValueCell *classId, const OidValueInfo *info,
                    const InheritInfo *selectors, ValueCell *result, int flag);
int vql_OtlIsDelIns(MethodContext *ctx, const ValueCell *instance, int one);
int vql_OtlObIsLocaleDefault(MethodContext *ctx, const ValueCell *locale);
int vql_OtlMultiToSingle(MethodContext *ctx, const ValueCell *collection, ValueCell *single);

// ---- instances changed whole or in one collection value ---------------------------------------------
//
// Statuses of these functions, beside those of the schema functions above.
enum KytInstanceStatus {
  KYT_ST_NOT_THERE = 1183950,    // the value to remove is not in the collection
  KYT_ST_ALREADY_THERE = 1184709 // the Set holds the value to add already
};
//
// Stand-in behaviour, where the server's is not known:
// - vql_OtlIsCopyIns makes a new instance of the same class with the next serial number and
//   copies of the values (no lock): 1183942 for an instance that is gone (or never was), 1183808
//   when its class was deleted.
// - vql_OtlIsAddMltInsProp adds the element in item 0 of info to the collection value at the
//   item's position, making one of the property's kind and declared class when the instance
//   holds NIL or EMPTY there: 1184115 for a NIL element, 1184709 when a Set holds an equal one.
//   vql_OtlIsRmvMltInsProp removes the first equal element (1183950 when there is none; the
//   collection stays, without elements). Elements are equal when stored the same.

int vql_OtlIsCopyIns(MethodContext *ctx, const ValueCell *instance, ValueCell *copy);
int vql_OtlIsAddMltInsProp(MethodContext *ctx, const ValueCell *instance, OidValueInfo *info, int zero, int zero2,
                           int one, const SelectorInfo *selector, int one2);
int vql_OtlIsRmvMltInsProp(MethodContext *ctx, const ValueCell *instance, OidValueInfo *info, int zero, int zero2,
                           const SelectorInfo *selector, int one);

// ---- privileges, lock mode and the library loader ----------------------------------------------------
//
// Statuses of these functions, beside those of the schema functions above.
enum KytSecurityStatus {
  KYT_ST_LIBRARY_NOT_FOUND = 1183777,  // the class's method library is not there
  KYT_ST_NOT_OWNER = 1224866           // the session user owns neither the class nor its family
};
//
// One privilege entry as vql_OtlScGetPrivInfo lists it: the role or user, the operation, whether
// it grants (1) or denies (0), the family and class it is on (class null for a family's own), and
// the privilege argument. The texts lie in the node's own block.
typedef struct PrivInfoNode {
  char *roleOrUser;
  char *operation;
  char positive;
  char *family;
  char *className;
  int32_t argument;
  struct PrivInfoNode *next;
} PrivInfoNode;
//
// Stand-in behaviour, where the server's is not known:
// - The privileges of a class (classId given; family and className those of its class
//   information, else 1183808) or of a family (classId null; family by name or alias, 1184335
//   for none) are entries of role, operation, positive, argument (schema.h, Privilege), kept in
//   the order they were added. Only the owner may change them: the class's owner, or its
//   family's when the class has none (the system families have none): 1224866 for any other
//   session user. vql_OtlScAddPrivilege adds an entry unless an equal one is there,
//   vql_OtlScRemovePrivilege removes the equal one; *result is 1 when the entries changed, else
//   0, and *aux 0.
// - vql_OtlScGetPrivInfo lists the entries, the class's and, with flag 1, its family's after
//   them (a family's own are listed whatever the flag); null for none. A list counts as
//   Resource::PrivInfo until vql_OtlScFreePrivInfoList gives it back (null: nothing to give).
// - vql_OtlClSetLockMode keeps the mode of a live class (1183808 otherwise), whatever it is.
// - vql_OtlPcLoadLibrary never loads anything: it records the request (schema.h, LoadRequest:
//   the class and the path method directory + "/" + family name + ".so") and answers 0 when the
//   family is marked as holding its library (Family::hasLibrary). Otherwise it reports 1183777
//   once, under its own name with the path as insert, and answers it; a NIL or unknown class is
//   reported and answered as 1183808, and nothing is recorded.

int vql_OtlScAddPrivilege(MethodContext *ctx, const ValueCell *classId, const char *family, const char *className,
                          const char *roleOrUser, const char *operation, int32_t argument, int32_t *result,
                          int32_t *aux, int positive);
int vql_OtlScRemovePrivilege(MethodContext *ctx, const ValueCell *classId, const char *family, const char *className,
                             const char *roleOrUser, const char *operation, int32_t argument, int32_t *result,
                             int32_t *aux, int positive);
int vql_OtlScGetPrivInfo(MethodContext *ctx, const ValueCell *classId, const char *family, const char *className,
                         char flag, PrivInfoNode **list);
int vql_OtlScFreePrivInfoList(MethodContext *ctx, PrivInfoNode *list);
int vql_OtlClSetLockMode(MethodContext *ctx, const ValueCell *classId, int32_t mode);
int vql_OtlPcLoadLibrary(MethodContext *ctx, const ValueCell *classId);


#ifdef __cplusplus
}

// The instrument's handles on the object table, for the host and the tests (not the library's).
namespace standin {
// The class of the call's target, as vql_OtlGetTargetClass and vql_OtlGetTargetDecimal give it.
void setTarget(uint16_t family, uint16_t classNumber, DecimalTypeInfo type = {});
void clearTarget();
// A collection of kind with copies of the elements, each value once in a Set. A Decimal one is
// typed to hold them all: the largest scale, digits enough for the longest integer part (at most
// 18 in all).
ValueCell makeCollection(uint32_t kind, uint16_t family, uint16_t elementClass,
                         const std::vector<ValueCell> &elements);
// A frozen collection refuses every change with -1.
void freezeCollection(const ValueCell &collection, bool frozen = true);
bool scanIsOpen(const ValueCell &collection);
// The type-parameter word its creator gave a collection (0 for a cell with none behind it).
uint32_t typeParametersOf(const ValueCell &collection);
int collectionCount();  // collection objects in the world
}  // namespace standin

// The information requests.
namespace standin {
struct Column;
// The block in the per-call slot, or null.
void *methodSlot();
// The columns vql_OtlPutTargetTuple kept last; false when it was not called since the reset.
bool keptTargetTuple(std::vector<Column> *columns);
}  // namespace standin

// Lists and iterators.
namespace standin {
// The index of the list's current element, -1 for none; and the instrument's way to set it.
int64_t listPosition(const ValueCell &list);
void setListPosition(const ValueCell &list, int64_t index);
int iteratorCount();  // iterators in the world
}  // namespace standin

// The session.
namespace standin {
// What vql_OtlSsGet hands out, and the session's state that the gates and checks read.
struct Session {
  int32_t bufferSize = 256;
  std::string workDir = "/srv/kyt/work";
  int32_t workSize = 1024;
  uint32_t monitor = 0;  // KYT_MONITOR_*
  std::string trDir = "/srv/kyt/tr";
  int32_t trSize = 512;
  std::string trLogFile = "/srv/kyt/tr/log";
  std::string language;
  int32_t trTime = 0, trSystemTime = 0, trUserTime = 0;
  uint32_t word = 0;               // the word at 1508
  int32_t messageLevel = 0;        // setting 20
  bool inTransaction = false;      // vql_OtlTrCheck, vql_RvbTrBegin ... vql_RvbTrRestore
  bool insideQuery = false;        // vql_RvbCheckInsideQuery
  bool constraintMode = true;
  int32_t bufferHitRatio = 100;    // percent
  std::vector<int32_t> startWords; // what vql_RvbSsStart was given, in order
  bool started = false;            // between vql_RvbSsStart and vql_RvbSsEnd
};
Session &session();  // the world's
}  // namespace standin
// Retrieval.
namespace standin {
bool subpoolOpen();   // whether the call's retrieval subpool is open
void endMethodCall();  // ends the call's subpool, if one is open (the host, after each call)
}  // namespace standin
#endif
