/*
 * Implements a text that owns one heap buffer, with its length and capacity held in rep.
 * Constructors size the buffer directly, while the appending methods go through reserve, which is
 * the one place where a buffer grows. The text is kept zero-terminated after every change, so
 * getChars can be passed to C functions, and the capacity must exceed the length to leave room for
 * that zero.
 */
#include "core/String.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>

#include "core/Exception.h"
#include "core/System.h"

namespace {

// The largest buffer a text may have: a multiple of 64 that an int holds.
constexpr long long maxCapacity = INT_MAX / 64 * 64;

// Leaves room for the terminating zero: length 63 gives 64, length 64 gives 128.
int capacityFor(int length) { return 64 * (length / 64 + 1); }

}  // namespace

String::String() : String("", 0) {}

String::String(const char* text) : String(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0) {}

// text needs no terminating zero, but count must not be negative and that many bytes must be
// readable.
String::String(const char* text, int count) {
    rep.length = count;
    rep.capacity = capacityFor(count);
    rep.buffer = static_cast<char*>(System::allocate(rep.capacity));
    std::memcpy(rep.buffer, text, count);
    rep.buffer[count] = '\0';
}

String::String(const String& other) : String(other.getChars(), other.length()) {}

String::String(int number) : String() { appendInt(number); }

String& String::operator=(const String& other) {
    if (this != &other) {
        // The copy is made before anything changes, so a failed allocation leaves this text
        // intact; the old buffer is released with copy.
        String copy(other);
        std::swap(rep, copy.rep);
    }
    return *this;
}

String::~String() { System::release(rep.buffer); }

char* String::copyChars() const {
    char* copy = static_cast<char*>(System::allocate(rep.length + 1));
    std::memcpy(copy, rep.buffer, rep.length + 1);
    return copy;
}

char String::charAt(int position) const {
    return position >= 0 && position < rep.length ? rep.buffer[position] : '\0';
}

String* String::substring(int from) const {
    if (from < 0) from = 0;
    if (from >= rep.length) return new String();
    return new String(rep.buffer + from, rep.length - from);
}

// Moves the text into a buffer that holds needed bytes; the old text stays when that fails. A
// growing text at least doubles its buffer, so that building a text piece by piece costs time in
// proportion to its length.
void String::reserve(long long needed) {
    if (needed <= rep.capacity) return;
    if (needed > maxCapacity) throw CannotAllocateMemoryException();
    // needed includes the terminating zero, hence the minus one. With capacity 128 and needed 130,
    // capacityFor(129) gives 192, which the doubling rule raises to 256.
    int capacity = capacityFor(static_cast<int>(needed - 1));
    if (capacity < 2LL * rep.capacity) capacity = static_cast<int>(std::min(2LL * rep.capacity, maxCapacity));
    char* buffer = static_cast<char*>(System::allocate(capacity));
    std::memcpy(buffer, rep.buffer, rep.length + 1);
    System::release(rep.buffer);
    rep.buffer = buffer;
    rep.capacity = capacity;
}

void String::appendChar(char c) {
    // One byte for the character and one for the zero, summed as long long so that a length near
    // the int limit cannot overflow.
    reserve(rep.length + 2LL);
    rep.buffer[rep.length++] = c;
    rep.buffer[rep.length] = '\0';
}

void String::append(const char* text) {
    if (text) append(text, static_cast<int>(std::strlen(text)));
}

void String::append(const char* text, int count) {
    if (count <= 0) return;
    if (text >= rep.buffer && text < rep.buffer + rep.capacity) {
        // Appending a piece of itself: copy it out before the buffer moves.
        String piece(text, count);
        // piece has its own buffer, so this second call takes the direct path below.
        append(piece.getChars(), count);
        return;
    }
    reserve(static_cast<long long>(rep.length) + count + 1);
    std::memcpy(rep.buffer + rep.length, text, count);
    rep.length += count;
    rep.buffer[rep.length] = '\0';
}

void String::appendInt(int number) {
    // The longest result, -2147483648, has 11 characters.
    char digits[12];
    int n = 0;
    // The magnitude in unsigned arithmetic, so the most negative int has one too.
    unsigned magnitude = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    // Digits come out lowest first: -42 is collected as '2', '4', '-' and reversed below. The do
    // loop makes 0 yield one digit.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) digits[n++] = '-';
    char text[12];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    append(text, n);
}

void String::clear() {
    rep.length = 0;
    rep.buffer[0] = '\0';
}

bool String::equals(const char* other, int ignoreCase) const {
    if (rep.length == 0) return other == nullptr || other[0] == '\0';
    if (other == nullptr) return false;
    return (ignoreCase == 1 ? strcasecmp(rep.buffer, other) : std::strcmp(rep.buffer, other)) == 0;
}

bool String::startsWith(const char* prefix, int ignoreCase) const {
    // Even an empty prefix gives false here, whereas a text that is not empty starts with it.
    if (rep.length == 0) return prefix == nullptr;
    if (prefix == nullptr) return true;
    size_t n = std::strlen(prefix);
    return (ignoreCase == 1 ? strncasecmp(rep.buffer, prefix, n) : std::strncmp(rep.buffer, prefix, n)) == 0;
}

String* String::replaceChar(char from, char to) const {
    // The caller owns the result; this text stays unchanged.
    String* result = new String(*this);
    for (int i = 0; i < result->rep.length; ++i)
        if (result->rep.buffer[i] == from) result->rep.buffer[i] = to;
    return result;
}

int String::indexOf(char c) const {
    for (int i = 0; i < rep.length; ++i)
        if (rep.buffer[i] == c) return i;
    return -1;
}

long String::toLong() const { return std::strtol(rep.buffer, nullptr, 10); }
