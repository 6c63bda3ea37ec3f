/*
 * Defines the exception base and, through a macro, the classes derived from it. A handler can
 * catch one class, a family such as NetworkException, or Exception for everything here, so
 * handlers for derived classes must come before those for their bases. Catching by reference keeps
 * the message and type name readable through the base.
 */
#pragma once

#include <string>

// Failures of the program travel as exceptions of this tree, thrown by value and caught by
// reference. Each class names itself; only the IOException family carries a message.
class Exception {
public:
    explicit Exception(const char* message = nullptr);
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    virtual ~Exception() = default;

    const char* getTypeName() const { return typeName; }
    // The message, or null when the exception carries none.
    const char* getMessage() const { return hasMessage ? message.c_str() : nullptr; }

protected:
    // Points to a string literal, so copies of an exception can share it.
    const char* typeName;

private:
    // A copy, so the thrower's buffer may vanish during unwinding; hasMessage tells an empty text
    // from none.
    std::string message;
    bool hasMessage;
};

// Each constructor body runs after its base's, so the most derived name is the one that stays:
// FileNotFoundException is first named IOException, then FileNotFoundException.
#define GATEWAY_EXCEPTION(Name, Base)                                  \
    class Name : public Base {                                         \
    public:                                                            \
        explicit Name(const char* message = nullptr) : Base(message) { \
            typeName = #Name;                                          \
        }                                                              \
    };

GATEWAY_EXCEPTION(MaxConnectException, Exception)
GATEWAY_EXCEPTION(UnexpectedEofException, Exception)
GATEWAY_EXCEPTION(CannotGetHostInfoException, Exception)
GATEWAY_EXCEPTION(CannotAllocateMemoryException, Exception)

GATEWAY_EXCEPTION(NetworkException, Exception)
GATEWAY_EXCEPTION(CannotGetNamedPipeInstanceException, NetworkException)
GATEWAY_EXCEPTION(CannotOpenNamedPipeException, NetworkException)
GATEWAY_EXCEPTION(CannotConvertNamedPipeToFdException, NetworkException)
GATEWAY_EXCEPTION(CannotCreateNamedPipeException, NetworkException)
GATEWAY_EXCEPTION(CannotLoadWinSockException, NetworkException)
GATEWAY_EXCEPTION(CannotGetServiceException, NetworkException)
GATEWAY_EXCEPTION(CannotCreateSocketException, NetworkException)
GATEWAY_EXCEPTION(CannotConnectSocketException, NetworkException)
GATEWAY_EXCEPTION(CannotConvertSocketToFdException, NetworkException)

GATEWAY_EXCEPTION(IOException, Exception)
GATEWAY_EXCEPTION(FileNotFoundException, IOException)
GATEWAY_EXCEPTION(NameIsDirectoryException, IOException)
GATEWAY_EXCEPTION(TooManyOpenFilesException, IOException)
GATEWAY_EXCEPTION(PermissionDeniedException, IOException)

#undef GATEWAY_EXCEPTION
