/*
 * Gathers the services the program takes from the operating system: settings, paths, times,
 * memory, message texts and the system log. Paths are built in layers from getInstallLocation,
 * which prefers the configured LOCATION and otherwise works from the text given to setProgramPath,
 * so that call has to come first for the fallback to be useful. Functions that return a String
 * pointer hand over a new object that the caller must delete.
 */
#include "core/System.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <string>
#include <syslog.h>
#include <unistd.h>

#include "core/Exception.h"

namespace System {

namespace {

// Room for any host name: POSIX bounds them by HOST_NAME_MAX, DNS by 255 bytes.
constexpr std::size_t hostNameBufferSize = 256;

// A static inside the function is built on first use, so it is ready even for a caller that runs
// during static initialization.
std::string& programPath() {
    static std::string path;
    return path;
}

std::string& eventSource() {
    static std::string source;
    return source;
}

struct Message {
    int number;
    const char* text;
};

constexpr Message messageTable[] = {
    {1, "%1"},
    {100, "The gateway program %1 started for %2."},
    {101, "The gateway server at %1 could not be reached: %2."},
    {102, "Session %1 is no longer open."},
    {103, "The transfer file %1 could not be written."},
};

String* timeText(const std::tm& brokenDown, const char* format, std::size_t size) {
    std::unique_ptr<char[]> buffer(new char[size]);
    // strftime returns 0 when the text and its zero do not fit in size, and the caller then gets
    // null.
    std::size_t n = std::strftime(buffer.get(), size, format, &brokenDown);
    return n == 0 ? nullptr : new String(buffer.get(), static_cast<int>(n));
}

}  // namespace

String* getComputerName() {
    // The extra zeroed byte ends the name even if gethostname fills its whole share without a
    // terminator.
    char name[hostNameBufferSize + 1] = {};
    if (gethostname(name, hostNameBufferSize) != 0) throw CannotGetHostInfoException();
    return new String(name);
}

String* readRegistryValue(const char* name) {
    const char* path = std::getenv("BRIMORA_CONF");
    std::FILE* file = std::fopen(path && *path ? path : defaultConfigPath, "r");
    if (!file) return nullptr;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
    std::size_t nameLength = std::strlen(name);
    char* line = nullptr;
    std::size_t size = 0;
    String* value = nullptr;
    ssize_t n;
    // Stops at the first matching line. getline reuses and enlarges one block, which has to be
    // freed on each way out, including the exception below.
    while (!value && (n = getline(&line, &size, file)) >= 0) {
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
        // The name must start the line and be followed directly by '='. For LOCATION,
        // "LOCATION=/opt" has 13 characters, more than 9, and matches; "LOCATION=" has exactly 9
        // and is passed over, so a value found here is not empty.
        if (static_cast<std::size_t>(n) > nameLength + 1 && std::strncmp(line, name, nameLength) == 0 &&
            line[nameLength] == '=') {
            try {
                value = new String(line + nameLength + 1);
            } catch (...) {
                std::free(line);
                throw;
            }
        }
    }
    std::free(line);
    return value;
}

String* getInstallLocation() {
    if (String* location = readRegistryValue("LOCATION")) {
        if (location->charAt(location->length() - 1) != '/') location->appendChar('/');
        return location;
    }
    const std::string& path = programPath();
    std::size_t slashes = 0;
    for (char c : path) slashes += c == '/';
    if (slashes >= 2) {
        std::size_t last = path.rfind('/');
        // Drops the program name and the folder holding it, keeping the slash:
        // "/opt/gate/bin/prog" becomes "/opt/gate/", and "./bin/prog" becomes "./".
        return new String(path.c_str(), static_cast<int>(path.rfind('/', last - 1) + 1));
    }
    if (slashes == 0) return new String("../");
    // "./prog" lies in the current folder, so its parent is "../"; "bin/prog" lies one folder
    // down, which makes the current folder the location.
    return new String(path.size() > 2 && path.compare(0, 2, "./") == 0 ? "../" : "./");
}

String* getTempFolder() {
    String* folder = getInstallLocation();
    folder->append("TEMP");
    return folder;
}

String* getTempFilePath(const String& name) {
    String* path = getTempFolder();
    path->appendChar('/');
    path->append(name);
    return path;
}

String* getTempFilePath(const String& name, int number) {
    // The number follows the name without a separator: "job" and 7 end in "TEMP/job7".
    String* path = getTempFilePath(name);
    path->appendInt(number);
    return path;
}

String* getSessionSocketPath(int number) {
    String* path = getInstallLocation();
    path->append("PIPE/BRIMORA/");
    path->appendInt(number);
    return path;
}

String* toForwardSlashes(const String& path) { return path.replaceChar('\\', '/'); }

bool isAbsolutePath(const char* path) { return path && path[0] == '/'; }

void setProgramPath(const char* path) { programPath() = path ? path : ""; }

String* getGmtTimeText() {
    std::time_t now = std::time(nullptr);
    std::tm brokenDown{};
    if (!gmtime_r(&now, &brokenDown)) return nullptr;
    return timeText(brokenDown, "%a, %d %b %Y %X GMT", 40);
}

String* getLocalTimeText(int mode) {
    // Mode 1 leaves out the weekday and the zone that mode 0 includes; other modes give null.
    if (mode != 0 && mode != 1) return nullptr;
    std::time_t now = std::time(nullptr);
    std::tm brokenDown{};
    if (!localtime_r(&now, &brokenDown)) return nullptr;
    return timeText(brokenDown, mode == 1 ? "%d %b %Y %X" : "%a, %d %b %Y %X %Z", 70);
}

void* allocate(std::size_t size) {
    // malloc(0) may return null, so one byte is requested to let null mean failure only.
    void* block = std::malloc(size ? size : 1);
    if (!block) throw CannotAllocateMemoryException();
    return block;
}

void release(void* block) { std::free(block); }

// Asks the C library to give free heap memory back to the system; blocks in use are unaffected.
void compactHeap() { malloc_trim(0); }

String* expandMessage(const char* text, const char* const inserts[6]) {
    String* result = new String();
    try {
        for (const char* p = text; *p; ++p) {
            if (*p != '%' || p[1] == '\0') {
                result->appendChar(*p);
            } else if (p[1] == '%') {
                result->appendChar('%');
                ++p;
            } else if (p[1] < '0' || p[1] > '9') {
                // Only the percent sign is copied; the character after it is handled by the next
                // round, so "%x" stays "%x".
                result->appendChar('%');
            } else {
                int number = *++p - '0';
                // Takes up to two digits, so "%12" means insert 12 and not insert 1 followed by a
                // 2.
                if (p[1] >= '0' && p[1] <= '9') number = number * 10 + (*++p - '0');
                // Numbers outside 1 to 6 and null inserts leave nothing in the text. Inserts are
                // appended as they are, so a '%' inside one is not expanded.
                if (number >= 1 && number <= 6 && inserts[number - 1]) result->append(inserts[number - 1]);
            }
        }
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}

String* getMessage(int number, const char* insert1, const char* insert2, const char* insert3,
                   const char* insert4, const char* insert5, const char* insert6) {
    for (const Message& message : messageTable) {
        if (message.number == number) {
            const char* const inserts[6] = {insert1, insert2, insert3, insert4, insert5, insert6};
            return expandMessage(message.text, inserts);
        }
    }
    // An unknown number gives a readable text instead of null.
    String* failure = new String("Failed to read message ");
    failure->appendInt(number);
    return failure;
}

void openEventLog(const char* source) {
    // Closed before the assignment below, which may free the characters the previous openlog still
    // points to.
    closelog();
    // openlog keeps the pointer, so the name must outlive the log.
    eventSource() = source ? source : "";
    openlog(eventSource().c_str(), LOG_PID, LOG_USER);
}

void reportEvent(const char* text, EventType type) {
    int priority = type == EventType::Error ? LOG_ERR : type == EventType::Warning ? LOG_WARNING : LOG_INFO;
    // The text goes through "%s" so that percent signs in it are not taken as format directives.
    syslog(priority, "%s", text);
}

}  // namespace System
