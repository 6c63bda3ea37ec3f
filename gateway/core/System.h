#pragma once

#include <cstddef>

#include "core/String.h"

// Operating-system services of the program. The install location is the LOCATION key of the
// configuration file ($BRIMORA_CONF, else /etc/brimora/brimora-1.1.conf); session sockets and the
// transfer folder live below it.
namespace System {

constexpr const char* defaultConfigPath = "/etc/brimora/brimora-1.1.conf";

// The host name; throws CannotGetHostInfoException.
String* getComputerName();

// The value of key name in the configuration file, or null when the file, the key or a
// non-empty value is missing.
String* readRegistryValue(const char* name);
// LOCATION with a trailing '/', or a fallback derived from the program path.
String* getInstallLocation();
String* getTempFolder();
String* getTempFilePath(const String& name);
String* getTempFilePath(const String& name, int number);
// Where the gateway server listens for session number: LOCATION + "PIPE/BRIMORA/" + number.
String* getSessionSocketPath(int number);
String* toForwardSlashes(const String& path);
bool isAbsolutePath(const char* path);
inline bool isAbsolutePath(const String& path) { return isAbsolutePath(path.getChars()); }
void setProgramPath(const char* path);

// The current time as "%a, %d %b %Y %X GMT", or null.
String* getGmtTimeText();
// Mode 1: "%d %b %Y %X"; mode 0: "%a, %d %b %Y %X %Z"; null for any other mode.
String* getLocalTimeText(int mode);

// malloc that throws CannotAllocateMemoryException instead of answering null.
void* allocate(std::size_t size);
void release(void* block);
void compactHeap();

// A text of the compiled-in message table with its inserts %1 to %6 filled in.
String* getMessage(int number, const char* insert1 = nullptr, const char* insert2 = nullptr,
                   const char* insert3 = nullptr, const char* insert4 = nullptr,
                   const char* insert5 = nullptr, const char* insert6 = nullptr);
// "%%" gives '%'; '%' and one or two digits give that insert (1 to 6, others nothing); any
// other '%' stays as it is.
String* expandMessage(const char* text, const char* const inserts[6]);

enum class EventType { Error, Warning, Information };
void openEventLog(const char* source);
void reportEvent(const char* text, EventType type);
inline void logInformation(const char* text) { reportEvent(text, EventType::Information); }
inline void logError(const char* text) { reportEvent(text, EventType::Error); }

}  // namespace System
