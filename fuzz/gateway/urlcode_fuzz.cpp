// URL decoding of arbitrary texts, and encoding followed by both decoders: the encoder's lines
// stay within 73 characters of safe bytes, and each decoder gives the value back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/Stream.h"
#include "core/UrlEncodeStream.h"

namespace {

class RecordingStream : public Stream {
public:
    using Stream::write;
    int write(const void* data, int length) override {
        written.append(static_cast<const char*>(data), length);
        return length;
    }
    int write(const char* text) override { return write(text, static_cast<int>(std::strlen(text))); }
    int write(const String& text) override { return write(text.getChars(), text.length()); }
    std::string written;
};

// Reads back from a copy of text held in memory.
class MemoryStream : public Stream {
public:
    explicit MemoryStream(const std::string& text) : buffer(text) {
        in = fmemopen(buffer.data(), buffer.size(), "r");
    }
    std::string buffer;
};

bool safe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '%';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string value(reinterpret_cast<const char*>(data), size);

    String raw(value.c_str());
    std::unique_ptr<String> decoded(urlDecode(raw));
    if (decoded->length() > raw.length() || std::strlen(decoded->getChars()) != std::size_t(decoded->length()))
        std::abort();

    RecordingStream sink;
    UrlEncodeStream encoder(&sink, 0);
    encoder.write(value.data(), static_cast<int>(value.size()));
    std::string joined;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < sink.written.size(); ++i) {
        char c = sink.written[i];
        if (c == '\n') {
            if (i - lineStart > 73) std::abort();
            lineStart = i + 1;
        } else if (!safe(c)) {
            std::abort();
        } else {
            joined.push_back(c);
        }
    }
    // At least one line, and every line ends with LF.
    if (sink.written.empty() || lineStart != sink.written.size()) std::abort();

    std::unique_ptr<String> back(urlDecode(String(joined.c_str())));
    if (std::string(back->getChars()) != std::string(value.c_str())) std::abort();

    MemoryStream in(sink.written + "#\r\n");
    UrlEncodeStream reader(&in, 0);
    String read;
    reader.readValue(read);
    if (std::string(read.getChars(), read.length()) != value) std::abort();
    return 0;
}
