#pragma once

#include "core/Object.h"

// A growable zero-terminated text. Capacities are multiples of 64 and always above the
// length, so a text of up to 63 characters needs one buffer; a text made from n characters gets
// 64 * (n / 64 + 1), and a growing one at least doubles its capacity.
class String : public Object {
public:
    String();
    String(const char* text);
    String(const char* text, int count);
    String(const String& other);
    explicit String(int number);
    String& operator=(const String& other);
    ~String() override;

    int length() const { return rep.length; }
    int capacity() const { return rep.capacity; }
    const char* getChars() const { return rep.buffer; }
    char* getBuffer() { return rep.buffer; }
    // A copy of the text in a block from System::allocate; free it with System::release.
    char* copyChars() const;

    // The character at position, 0 outside the text.
    char charAt(int position) const;
    // The text from position from to the end; empty when from is not below the length.
    String* substring(int from) const;

    void appendChar(char c);
    void append(const char* text);
    void append(const char* text, int count);
    void append(const String& text) { append(text.getChars(), text.length()); }
    void appendInt(int number);
    // Empties the text and keeps the capacity.
    void clear();

    // ignoreCase counts only when it is exactly 1. An empty text equals null and the empty text.
    bool equals(const char* other, int ignoreCase = 0) const;
    bool equals(const String& other, int ignoreCase = 0) const { return equals(other.getChars(), ignoreCase); }
    // An empty text starts with nothing but a null prefix.
    bool startsWith(const char* prefix, int ignoreCase = 0) const;
    bool startsWith(const String& prefix, int ignoreCase = 0) const {
        return startsWith(prefix.getChars(), ignoreCase);
    }

    String* replaceChar(char from, char to) const;
    int indexOf(char c) const;
    // The leading decimal number as strtol reads it: blanks and a sign allowed, 0 without
    // digits, saturated at the bounds of long instead of overflowing.
    long toLong() const;

private:
    struct StringRep {
        int length;
        int capacity;
        char* buffer;
    };
    // Throws CannotAllocateMemoryException when needed bytes are more than an int can count.
    void reserve(long long needed);

    StringRep rep;
};
