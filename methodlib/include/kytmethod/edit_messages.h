// Message codes of the schema edits of Composite, beside the shared ones of messages.h.
#pragma once

#include <kytmethod/messages.h>

#ifdef __cplusplus
namespace kyt::msg {

// Arguments and the fields of a method description.
inline constexpr int32_t BadPropType = 1205024;          // a property type is 32 or 48
inline constexpr int32_t BadMethodType = 1205025;        // no such method type
inline constexpr int32_t ClassPropertyNew = 1204817;     // a class property named "new"
inline constexpr int32_t PropDescriptionTooLong = 1205027;   // over 256 characters
inline constexpr int32_t MethodDescriptionTooLong = 1204572; // over 256 characters
inline constexpr int32_t ArgumentNotAllowed = 1204994;   // an argument given where the type takes none
inline constexpr int32_t EmptyArgument = 1204995;        // a required argument is EMPTY
inline constexpr int32_t FieldNil = 1204578;             // a field of a method description is NIL (position, field)
inline constexpr int32_t FieldNotAllowed = 1204657;      // a field given where the type takes none (position, field)
inline constexpr int32_t PositionNil = 1205427;          // the position of a method description is NIL
inline constexpr int32_t PositionOutside = 1204573;      // a position outside 0 to 1023
inline constexpr int32_t PositionTwice = 1204574;        // a position seen before, or past the last tuple
inline constexpr int32_t NotMethodInfo = 1204577;        // the tuples are no method description
inline constexpr int32_t ParameterTwice = 1204664;       // two parameters of one name
inline constexpr int32_t BadLanguage = 1204745;          // no such method language
// Types.
inline constexpr int32_t NotAType = 1205252;             // FamilyManager, ClassManager, Tuple, Procedure
inline constexpr int32_t NoSuchSystemType = 1205063;     // a systemCF class that no type may name
inline constexpr int32_t ClassObjectsOfComposite = 1205062;  // class objects of Composite only
inline constexpr int32_t NoTypeClass = 1205036;          // a property's type class is not found (family, class)
inline constexpr int32_t NoTypeFamily = 1205033;         // a property's type family is not found
inline constexpr int32_t NoMethodTypeClass = 1205035;    // a method's type class is not found (family, class)
inline constexpr int32_t NoMethodTypeFamily = 1205032;   // a method's type family is not found
inline constexpr int32_t DecimalTypeRange = 1205029;     // precision or scale out of range; inserts both
inline constexpr int32_t CollectionLength = 1205184;     // a collection-valued String or ByteSequence with a length
inline constexpr int32_t BadLength = 1205147;            // a length outside 1 to 65,536
inline constexpr int32_t BadTimePrecision = 1204576;     // a time precision outside 0 to 6
inline constexpr int32_t KindNotSystem = 1204701;        // a collection kind's family other than systemCF
inline constexpr int32_t NoSuchKind = 1204702;           // no such collection kind
inline constexpr int32_t ElementCountBelowOne = 1204570; // an Array's element count below 1
inline constexpr int32_t ClassPropertyMandatory = 1204816;
inline constexpr int32_t ClassPropertyUnique = 1205162;
// Names: bad form, bad length, reserved word.
inline constexpr int32_t PropNameForm = 1205075, PropNameLength = 1205076, PropNameReserved = 1205019;
inline constexpr int32_t FamilyNameForm = 1205071, FamilyNameLength = 1205072, FamilyNameReserved = 1205015;
inline constexpr int32_t ClassNameForm = 1205073, ClassNameLength = 1205074, ClassNameReserved = 1205017;
inline constexpr int32_t MethodNameForm = 1205077, MethodNameLength = 1205078, MethodNameReserved = 1205021;
inline constexpr int32_t TriggerNameForm = 1204581, TriggerNameLength = 1204582, TriggerNameReserved = 1204583;
inline constexpr int32_t ParamNameForm = 1205428, ParamNameLength = 1205429, ParamNameReserved = 1205430;
inline constexpr int32_t IndexNameForm = 1205079, IndexNameLength = 1205080, IndexNameReserved = 1205023;
// What the object table answers, mapped.
inline constexpr int32_t NameUsed = 1205045;             // the class has a selector of the name
inline constexpr int32_t NameInSuper = 1205044;          // a superclass has one
inline constexpr int32_t HeldNil = 1205047;              // an instance holds NIL in the property
inline constexpr int32_t SuperProperty = 1205081;        // a superclass has the property
inline constexpr int32_t InheritedProperty = 1205082;    // the property to remove is a superclass's
inline constexpr int32_t IndexKey = 1205241;             // the property to remove is an index key
inline constexpr int32_t SchemaBusy = 1205191;           // the schema cannot be changed now (operation)
inline constexpr int32_t NotUniqueValues = 1205156;
inline constexpr int32_t SchemaLocked = 1205148;         // (operation)
inline constexpr int32_t SchemaInUse = 1205149;          // (operation)
inline constexpr int32_t CannotChange = 1205158;
inline constexpr int32_t NotNow = 1204692;               // (operation)
inline constexpr int32_t NotKept = 1205150;             // the default or method cannot be kept
inline constexpr int32_t NotInstanceProperty = 1205155;
inline constexpr int32_t CollectionUnique = 1205153;
inline constexpr int32_t UnknownDeclaredType = 1204439;
inline constexpr int32_t DefaultNoCollection = 1205316;
inline constexpr int32_t DefaultBadCollection = 1205260;
inline constexpr int32_t DefaultDoesNotFit = 1205046;
inline constexpr int32_t ValueOutOfRange = 1204997;
inline constexpr int32_t NoSuchMethod = 1205043;
inline constexpr int32_t InheritedMethod = 1205187;
inline constexpr int32_t NoSuchTrigger = 1204584;
inline constexpr int32_t InheritedTrigger = 1204585;
inline constexpr int32_t KeyNotAllowed = 1205049;
inline constexpr int32_t IndexUsed = 1205050;
inline constexpr int32_t KeyRefused = 1205048;
inline constexpr int32_t KeyCannotBe = 1204706;
inline constexpr int32_t NoSuchIndex = 1205051;
inline constexpr int32_t SystemSuper = 1205037;          // a systemCF superclass other than Composite
inline constexpr int32_t ForeignSuper = 1205065;         // a superclass of another family
inline constexpr int32_t NoSuperYet = 1204807;           // warning: no class of that name (family, class)
inline constexpr int32_t SuperRefused = 1205039;
inline constexpr int32_t SuperCycle = 1204430;           // (the class's family and name)
inline constexpr int32_t AlreadySuper = 1205068;         // warning (family as given, class)
inline constexpr int32_t NotSuper = 1205069;             // warning (family as given, class)

}  // namespace kyt::msg
#endif
