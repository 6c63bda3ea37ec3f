/*
 * Turns bytes into URL-encoded text on an inner stream and turns such text back into bytes. A
 * write call encodes its data into a local buffer, passes it on in short lines and ends the last
 * one with a line feed; writeEnd then adds the '#' line at which readValue stops. Data cannot
 * imitate that mark, because write encodes a '#' as %23. urlDecode stands apart from the stream
 * and works on form text held in memory.
 */
#include "core/UrlEncodeStream.h"

#include <cstring>
#include <memory>

namespace {

// Tested after a whole byte is encoded, so an escape is never split: 70 characters and one more
// escape give the longest line, 73.
constexpr int flushAfter = 70;

bool isAlnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

UrlEncodeStream::UrlEncodeStream(Stream* innerStream, int ownsInner) : inner(innerStream), owns(ownsInner) {}

UrlEncodeStream::~UrlEncodeStream() {
    if (owns == 1) delete inner;
}

String* UrlEncodeStream::readLine(int) { return nullptr; }

Chunk* UrlEncodeStream::readChunk() { return nullptr; }

int UrlEncodeStream::write(const void* data, int length) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    String piece;
    int result = 0;
    for (int i = 0; i < length; ++i) {
        // Unsigned, so that a byte above 127 still gives table indexes from 0 to 15: 0xE9 becomes
        // %E9.
        unsigned char c = bytes[i];
        if (isAlnum(c)) {
            piece.appendChar(static_cast<char>(c));
        } else if (c == ' ') {
            piece.appendChar('+');
        } else {
            piece.appendChar('%');
            piece.appendChar(hex[c >> 4]);
            piece.appendChar(hex[c & 15]);
        }
        if (piece.length() > flushAfter) {
            piece.appendChar('\n');
            inner->write(piece);
            piece.clear();
        }
    }
    piece.appendChar('\n');
    result = inner->write(piece);
    return result;
}

int UrlEncodeStream::write(const char* text) { return write(text, static_cast<int>(std::strlen(text))); }

int UrlEncodeStream::write(const String& text) { return write(text.getChars(), text.length()); }

// The terminator passes through the encoder like the text, so it becomes part of the value.
int UrlEncodeStream::writeLine(const char* text) {
    write(text);
    return write(*lineTerminator);
}

int UrlEncodeStream::writeLine(const String& text) { return writeLine(text.getChars()); }

void UrlEncodeStream::close() {}

int UrlEncodeStream::writeEnd() { return inner->writeLine("#"); }

// The answer is the caller's own string, so there is nothing to free. Characters outside the
// encoding are skipped, and wrapped lines join up again.
String* UrlEncodeStream::readValue(String& value) {
    value.clear();
    bool ended = false;
    while (!ended) {
        std::unique_ptr<String> line(inner->readLine(1));
        if (!line) break;
        const char* p = line->getChars();
        for (int i = 0; i < line->length() && !ended; ++i) {
            char c = p[i];
            if (c == '#') {
                ended = true;
            } else if (isAlnum(static_cast<unsigned char>(c))) {
                value.appendChar(c);
            } else if (c == '+') {
                value.appendChar(' ');
            } else if (c == '%') {
                char high = line->charAt(i + 1);
                char low = line->charAt(i + 2);
                value.appendChar(static_cast<char>(hexDigitValue(high) * 16 + hexDigitValue(low)));
                i += (high != '\0') + (high != '\0' && low != '\0');
            }
        }
    }
    return value.length() > 0 ? &value : nullptr;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

String* urlDecode(const String& text) {
    std::unique_ptr<String> decoded(new String());
    const char* p = text.getChars();
    int n = text.length();
    for (int i = 0; i < n; ++i) {
        char c = p[i];
        if (c == '+') {
            c = ' ';
        } else if (c == '%' && i + 2 < n && isHexDigit(p[i + 1]) && isHexDigit(p[i + 2])) {
            // The decoded byte is not examined for '+' again, so a%2Bb gives a+b and not a blank.
            c = static_cast<char>(hexDigitValue(p[i + 1]) * 16 + hexDigitValue(p[i + 2]));
            i += 2;
        }
        if (c == '\0') break;
        decoded->appendChar(c);
    }
    return decoded.release();
}
