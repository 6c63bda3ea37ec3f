#pragma once

#include "core/Stream.h"

// Writes values URL-encoded onto an inner stream, in lines of at most 73 characters each ended
// by LF; the "#" line from writeEnd closes a value. Reading from it gives nothing.
class UrlEncodeStream : public Stream {
public:
    UrlEncodeStream(Stream* inner, int owns);
    ~UrlEncodeStream() override;

    String* readLine(int strip) override;
    Chunk* readChunk() override;
    using Stream::write;
    using Stream::writeLine;
    int writeLine(const char* text) override;
    int writeLine(const String& text) override;
    int write(const void* data, int length) override;
    int write(const char* text) override;
    int write(const String& text) override;
    void close() override;

    int writeEnd();
    // Reads an encoded value back into value, up to a '#' or the end of the input; value when
    // it is not empty, else null.
    String* readValue(String& value);

private:
    Stream* inner;
    int owns;
};

// 0 to 15 for a hexadecimal digit of either case, 0 for any other character.
int hexDigitValue(char c);

// Decodes a form text: '+' gives a space, '%' and two hexadecimal digits the byte they give; a
// '%' not followed by two such digits stays as it is. A decoded zero byte ends the text.
String* urlDecode(const String& text);
