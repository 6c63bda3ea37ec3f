// Message codes of class deletion, class families, privileges, lock mode, library loading,
// versioning and the Composite instance methods, beside the shared ones of messages.h.
#pragma once

#include <kytmethod/messages.h>

#ifdef __cplusplus
namespace kyt::msg {

// Versioning.
inline constexpr int32_t VersionedClassGone = 1204676;    // the versioned class is unknown or deleted
inline constexpr int32_t VersioningOff = 1204677;         // the class's versioning is off
inline constexpr int32_t VersioningOn = 1204678;          // the class's versioning is started already
inline constexpr int32_t VersioningSuspended = 1204679;   // suspended (the operation word)
inline constexpr int32_t NoVersionedObject = 1204680;     // the object's version manager cannot be had
inline constexpr int32_t VersionLookupFailed = 1204503;   // the version manager's lookup failed
inline constexpr int32_t MaxCountTooSmall = 1204695;      // a maximum version count of 1 or less
inline constexpr int32_t VersionNameForm = 1204696;       // a version name of bad characters
inline constexpr int32_t VersionNameLength = 1204697;     // a version name of bad length
inline constexpr int32_t VersionUpFailed = 1204703;       // the version manager made no version

// Composite instances.
inline constexpr int32_t CopyRefused = 1205237;           // the instance cannot be copied now
inline constexpr int32_t DeleteRefused = 1205191;         // the object or class cannot be deleted (the word)
inline constexpr int32_t NotMultiValued = 1205154;        // no collection-valued instance property
inline constexpr int32_t ArrayProperty = 1204619;         // an Array-valued property
inline constexpr int32_t ValueClassMismatch = 1205151;    // the value does not fit the property
inline constexpr int32_t AlreadyInSet = 1205152;          // the Set holds the value already
inline constexpr int32_t AddRefused = 1205192;            // the value cannot be added in place
inline constexpr int32_t RemoveRefused = 1205193;         // the value cannot be removed in place

// Class definition and class families.
inline constexpr int32_t ClassExists = 1205038;           // the family has a class of that name (family, class)
inline constexpr int32_t NoClassInSystemCF = 1205040;     // no class may be defined in systemCF
inline constexpr int32_t ClassNameRefused = 1205041;      // the class name cannot be used
inline constexpr int32_t NoSuchFamily = 1205032;          // no class family of that name
inline constexpr int32_t SystemFamilyClasses = 1205061;   // the classes of a system family are not listed
inline constexpr int32_t NoSuperFamily = 1205064;         // no such superclass family
inline constexpr int32_t DescriptionTooLong = 1205026;    // a class description above 256 characters
inline constexpr int32_t NegativeSize = 1205385;          // a negative instance size
inline constexpr int32_t SizeAboveLimit = 1204814;        // an instance size above the limit (the limit)

// Lock mode and locks (1204683, the object locked, is system.h's ObjectLocked).
inline constexpr int32_t LockModeClassNotBuilt = 1204958;  // the class is not built
inline constexpr int32_t CheckedOutAlready = 1204699;      // a warning: the object is checked out already

}  // namespace kyt::msg
#endif
