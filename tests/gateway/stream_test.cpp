/*
 * Runs the stream classes against real kernel objects (temporary files, socket pairs, a loopback
 * TCP listener and Unix-domain sockets), with an in-memory recorder below the URL encoder. No test
 * starts a thread, so bytes or connections wait in kernel queues until the same thread turns to
 * the other end. The stream's read methods hand back heap objects that the tests must delete, and
 * null at the end of input. Failures are checked by exception type, and in most places by type
 * name and message as well.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/FifoStream.h"
#include "core/SocketStream.h"
#include "core/Stream.h"
#include "core/UrlEncodeStream.h"
#include "support.h"

namespace {

using gwtest::TempDir;

// Collects what is written to it.
class RecordingStream : public Stream {
public:
    using Stream::write;
    // Reports the whole length as written, so the stream above sees neither a short write nor an
    // error.
    int write(const void* data, int length) override {
        written.append(static_cast<const char*>(data), length);
        return length;
    }
    int write(const char* text) override { return write(text, static_cast<int>(std::strlen(text))); }
    int write(const String& text) override { return write(text.getChars(), text.length()); }
    int writeLine(const char* text) override {
        write(text);
        return write(*lineTerminator);
    }
    // Passes bare characters on, so a text with a NUL byte would be cut there, whereas write(const
    // String&) keeps it by handing over the length.
    int writeLine(const String& text) override { return writeLine(text.getChars()); }
    std::string written;
};

// Reads the lines of content back through a FileInputStream.
std::vector<std::string> linesOf(const std::string& content, int strip) {
    // Declared before the stream, so that the stream is destroyed first and the folder is removed
    // after it.
    TempDir dir;
    dir.write("in", content);
    FileInputStream stream(dir.file("in").c_str());
    std::vector<std::string> lines;
    // Null ends the loop, while an empty line arrives as a String of length 0 and is kept, as the
    // bare LF case needs.
    while (String* line = stream.readLine(strip)) {
        lines.emplace_back(line->getChars(), line->length());
        delete line;
    }
    return lines;
}

// The long cases sit on the edge of a 4095-byte piece: 4094 letters and LF fill it exactly, while
// with 4095 letters the LF arrives in a second piece and must still be stripped. Stripping takes
// an LF together with a CR right before it, so "a\r" at the end of input keeps its CR. Only a
// strip value of 1 strips; 0 and 2 both leave the line end in place.
TEST(GatewayStream, ReadLineJoinsPiecesAndStripsLineEnds) {
    const std::string x4094(4094, 'x'), x4095(4095, 'x'), x5000(5000, 'x');
    struct Case {
        const char* name;
        std::string content;
        int strip;
        std::vector<std::string> lines;
    } cases[] = {
        {"long line with CR LF", x5000 + "\r\n", 1, {x5000}},
        {"4094 and LF fill one piece", x4094 + "\nnext\n", 1, {x4094, "next"}},
        {"4095 and LF take two pieces", x4095 + "\nnext\n", 1, {x4095, "next"}},
        {"a full piece, then more", x4095 + "yz\n", 1, {x4095 + "yz"}},
        {"bare LF is an empty line", "\n", 1, {""}},
        {"last line without LF", "a\r\nb", 1, {"a", "b"}},
        {"lone CR stays", "a\r", 1, {"a\r"}},
        {"CR inside stays", "a\rb\r\n", 1, {"a\rb"}},
        {"no stripping", "a\r\n\n", 0, {"a\r\n", "\n"}},
        {"strip other than 1 keeps the end", "a\r\n", 2, {"a\r\n"}},
        {"nothing", "", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linesOf(c.content, c.strip), c.lines);
    }
}

TEST(GatewayStream, ReadChunkAfterReadLineLosesNoByte) {
    std::string body;
    // Because 7 and 256 share no factor, i * 7 runs through all 256 byte values every 256 steps.
    // The body therefore holds NUL, CR and LF bytes, which a reader working with text or lines
    // would damage.
    for (int i = 0; i < 3000; ++i) body.push_back(static_cast<char>(i * 7));
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::string sent = "200 OK\r\n" + body;
    // The 3008 bytes are written before anyone reads, which works because they fit in the socket's
    // buffer. Closing this end afterwards gives the stream its end of input, so the chunk loop
    // below can finish.
    ASSERT_EQ(::write(pair[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    ::close(pair[1]);

    SocketStream stream(pair[0]);
    std::unique_ptr<String> line(stream.readLine(1));
    ASSERT_TRUE(line);
    EXPECT_STREQ(line->getChars(), "200 OK");
    std::string copied;
    std::vector<int> sizes;
    while (Chunk* chunk = stream.readChunk()) {
        copied.append(chunk->getData(), chunk->getLength());
        sizes.push_back(chunk->getLength());
        delete chunk;
    }
    EXPECT_EQ(copied, body);
    // Chunks are filled to 1024 bytes until the rest is smaller: 3000 = 1024 + 1024 + 952. Bytes
    // already taken in while looking for the status line must be counted into the first chunk.
    EXPECT_EQ(sizes, (std::vector<int>{1024, 1024, 952}));
}

// The length is tested after a character has been added, and a line is flushed once it exceeds 70.
// With 75 letters, the 71st causes the break and 4 are left over. An escape is not split: 23 of
// them make 69, the 24th makes 72 and flushes. The end of a write adds its own newline, so a value
// that stops right at a flush gives an empty line.
TEST(GatewayStream, UrlEncodeBreaksLinesAfter70Characters) {
    struct Case {
        const char* name;
        std::string value;
        std::string written;
    } cases[] = {
        {"plain", "a b&c", "a+b%26c\n"},
        {"empty", "", "\n"},
        {"high byte", "\xe9", "%E9\n"},
        {"unreserved marks are encoded too", "-_.~*", "%2D%5F%2E%7E%2A\n"},
        {"70 letters", std::string(70, 'a'), std::string(70, 'a') + "\n"},
        {"71 letters flush and leave an empty line", std::string(71, 'a'), std::string(71, 'a') + "\n\n"},
        {"75 letters", std::string(75, 'a'), std::string(71, 'a') + "\n" + "aaaa\n"},
        {"escapes overshoot to 72", std::string(24, '&'), [] {
             std::string line;
             for (int i = 0; i < 24; ++i) line += "%26";
             return line + "\n\n";
         }()},
        {"69 letters and an escape make 72", std::string(69, 'a') + "\n", std::string(69, 'a') + "%0A\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStream inner;
        // The 0 leaves inner with its owner, which matters here because inner lives on the stack.
        UrlEncodeStream encoder(&inner, 0);
        encoder.write(c.value.data(), static_cast<int>(c.value.size()));
        EXPECT_EQ(inner.written, c.written);
    }
}

TEST(GatewayStream, UrlEncodeWriteLineAndEndMarker) {
    // Allocated on the heap because two encoders use it in turn: the first must leave it alive for
    // the check of written, the second takes ownership.
    auto* inner = new RecordingStream;
    inner->setLineTerminator("\r\n");
    {
        UrlEncodeStream encoder(inner, 0);
        encoder.writeLine("x y");
        encoder.writeEnd();
        EXPECT_EQ(encoder.readLine(1), nullptr);
        EXPECT_EQ(encoder.readChunk(), nullptr);
    }
    // Three sources meet here. "x+y" is the text, "%0A" is the encoder's own line terminator sent
    // as data, and "#" is the end marker, finished with the terminator set on inner. The breaks
    // between encoded pieces stay a bare LF whatever terminator inner has.
    EXPECT_EQ(inner->written, "x+y\n%0A\n#\r\n");
    UrlEncodeStream owner(inner, 1);  // deletes inner with itself; LeakSanitizer checks it
}

TEST(GatewayStream, ReadValueReversesTheEncoding) {
    TempDir dir;
    // More than 70 characters long, so the encoded form spans several lines whose breaks must
    // vanish on reading, while the CR LF inside the value must come back.
    std::string value = "name=" + std::string(100, 'v') + " & \xe9\r\nend";
    {
        RecordingStream inner;
        UrlEncodeStream encoder(&inner, 0);
        encoder.write(value.data(), static_cast<int>(value.size()));
        encoder.writeEnd();
        // The line after the end marker shows that readValue stops at the marker, since "after"
        // must not turn up in the value.
        dir.write("value", inner.written + "after\n");
    }
    FileInputStream in(dir.file("value").c_str());
    UrlEncodeStream decoder(&in, 0);
    String read;
    // On success readValue fills the caller's String and returns its address, so there is nothing
    // to delete here.
    ASSERT_EQ(decoder.readValue(read), &read);
    EXPECT_EQ(std::string(read.getChars(), read.length()), value);
}

// Hex digits may be of either case, and a percent sign without two hex digits after it stays as it
// is. In "%%41" the first sign is followed by "%4", so it is kept and decoding resumes at "%41",
// giving "%A". A decoded NUL ends the result, which is why "a%00b" has length 1.
TEST(GatewayStream, UrlDecode) {
    struct Case {
        const char* text;
        std::string decoded;
    } cases[] = {
        {"%41%2b+", "A+ "},   {"x%3Dy", "x=y"},     {"%e9%C9", "\xe9\xc9"}, {"%zz", "%zz"},
        {"%4", "%4"},         {"%", "%"},           {"a%00b", "a"},         {"%%41", "%A"},
        {"a+b%26c", "a b&c"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<String> decoded(urlDecode(String(c.text)));
        EXPECT_EQ(std::string(decoded->getChars(), decoded->length()), c.decoded);
    }
}

TEST(GatewayStream, FileInputStreamRefusesMissingFilesAndFolders) {
    TempDir dir;
    try {
        FileInputStream stream(dir.file("missing").c_str());
        FAIL() << "opened a missing file";
    } catch (const FileNotFoundException& e) {
        EXPECT_STREQ(e.getTypeName(), "FileNotFoundException");
        EXPECT_STREQ(e.getMessage(), "No such file or directory");
    }
    // Linux lets a folder be opened read-only and fails only when it is read, so this pins the
    // refusal to the constructor.
    try {
        FileInputStream stream(dir.path().c_str());
        FAIL() << "opened a folder";
    } catch (const NameIsDirectoryException& e) {
        EXPECT_STREQ(e.getMessage(), "Is a directory");
    }
    EXPECT_TRUE(FileStatus(dir.path().c_str()).exists());
    EXPECT_TRUE(FileStatus(dir.path().c_str()).isDirectory());
    EXPECT_FALSE(FileStatus(dir.file("missing").c_str()).exists());
    // A null path is accepted and answered with false to both questions.
    EXPECT_FALSE(FileStatus(nullptr).exists());
    EXPECT_FALSE(FileStatus(nullptr).isDirectory());
}

// After one readChar the rest of the first line is pending, and readLine(1) returns it with its LF
// despite the strip argument. The characters of the second line then include its LF, and -1 marks
// the end.
TEST(GatewayStream, FileInputStreamReadCharThenReadLine) {
    TempDir dir;
    dir.write("f", "ab\ncd\n");
    FileInputStream stream(dir.file("f").c_str());
    EXPECT_EQ(stream.readChar(), 'a');
    std::unique_ptr<String> rest(stream.readLine(1));
    EXPECT_STREQ(rest->getChars(), "b\n");  // the pending rest comes back as it was read
    EXPECT_EQ(stream.readChar(), 'c');
    EXPECT_EQ(stream.readChar(), 'd');
    EXPECT_EQ(stream.readChar(), '\n');
    EXPECT_EQ(stream.readChar(), -1);
}

TEST(GatewayStream, StdioStreamLeavesStandardInputAndOutputOpen) {
    // Covers the destructor alone; the second object covers an explicit close followed by the
    // destructor.
    delete new StdioStream;
    StdioStream stream;
    stream.close();
    // F_GETFD changes nothing and fails with -1 on a closed descriptor, which makes it a plain
    // probe.
    EXPECT_NE(fcntl(STDIN_FILENO, F_GETFD), -1);
    EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
    EXPECT_GE(std::fprintf(stdout, "%s", ""), 0);
}

TEST(GatewayStream, SocketStreamTalksToALoopbackListener) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        gwtest::TcpListener listener;
        // The service name is unknown, so the connection has to fall back to the port given as the
        // last argument. It completes in the listener's queue, before accept is called.
        SocketStream stream(host, "no-such-service-here", listener.port());
        int peer = listener.accept();
        ASSERT_GE(peer, 0);
        stream.setLineTerminator("\r\n");
        stream.writeLine("LGIN");
        stream.write("USER ");
        stream.writeLine(String("u p"));
        // Sixteen bytes are 6 for "LGIN\r\n" and 10 for "USER u p\r\n". Draining them matters:
        // closing a TCP socket with unread input sends a reset, which could cost the stream the
        // reply.
        EXPECT_EQ(gwtest::readFor(peer, 16), "LGIN\r\nUSER u p\r\n");
        ASSERT_EQ(::write(peer, "200 OK\r\n", 8), 8);
        ::close(peer);
        std::unique_ptr<String> reply(stream.readLine(1));
        ASSERT_TRUE(reply);
        EXPECT_STREQ(reply->getChars(), "200 OK");
        EXPECT_EQ(stream.readLine(1), nullptr);
        EXPECT_GE(stream.getOutputFd(), 0);
    }
}

// Catching E also accepts classes derived from it, so the type name is compared as well to pin the
// class actually thrown. An exception unrelated to E passes through and fails the test in the
// framework.
template <typename E>
void expectThrows(const std::function<void()>& action, const char* typeName) {
    try {
        action();
        ADD_FAILURE() << "nothing thrown, expected " << typeName;
    } catch (const E& e) {
        EXPECT_STREQ(e.getTypeName(), typeName);
        EXPECT_EQ(e.getMessage(), nullptr);
    }
}

TEST(GatewayStream, SocketStreamFailures) {
    expectThrows<CannotConnectSocketException>(
        [] { SocketStream("127.0.0.1", "no-such-service-here", gwtest::unusedPort()); },
        "CannotConnectSocketException");
    // Port 0 gives no fallback for the unknown service, so the failure comes from the service
    // lookup and not from connecting.
    expectThrows<CannotGetServiceException>([] { SocketStream("127.0.0.1", "no-such-service-here", 0); },
                                            "CannotGetServiceException");
    expectThrows<NetworkException>([] { SocketStream("127.0.0.1", gwtest::unusedPort()); },
                                   "CannotConnectSocketException");
}

TEST(GatewayStream, SocketStreamUnknownHostInANetworkOfItsOwn) {
    // A fresh network namespace has no route anywhere, so the lookup cannot leave the machine.
    int status = gwtest::runInNamespaces(CLONE_NEWNET, [] {
        // Assertions made in the child would not reach the parent's test result, so the outcome
        // travels as an exit status: 0 for the expected exception, 2 for another Exception, 1 for
        // none.
        try {
            SocketStream stream("no-such-host.invalid", "no-such-service-here", 9999);
        } catch (const CannotGetHostInfoException&) {
            return 0;
        } catch (const Exception&) {
            return 2;
        }
        return 1;
    });
    if (status == 125) GTEST_SKIP() << "no network namespaces here";
    EXPECT_EQ(status, 0);
}

// Writing to a socket whose peer is closed raises SIGPIPE by default, which would end the whole
// test run. The stream has to turn the condition into an exception.
TEST(GatewayStream, WritingToAClosedPeerRaisesInsteadOfKillingTheProcess) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ::close(pair[1]);
    SocketStream stream(pair[0]);
    EXPECT_THROW(stream.writeLine("DONE"), UnexpectedEofException);
}

TEST(GatewayStream, ClosingASocketStreamClosesItsDescriptorOnce) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    auto* stream = new SocketStream(pair[0]);
    stream->close();
    int reused = dup(pair[1]);  // takes the number just freed
    // dup returns the lowest free number, so equality shows that close really released the
    // descriptor. A second close in the destructor would then hit reused, which the F_GETFD probe
    // would reveal.
    ASSERT_EQ(reused, pair[0]);
    delete stream;
    EXPECT_NE(fcntl(reused, F_GETFD), -1);
    ::close(reused);
    ::close(pair[1]);
}

// A Unix-domain listener at path; closing it without unlinking leaves a stale socket.
int listenAt(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // bind creates the socket file, and listen lets a client connect before accept is called,
    // which the tests rely on. Callers must check for -1.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) return -1;
    return fd;
}

TEST(GatewayStream, FifoStreamConnectsToTheSessionSocket) {
    TempDir dir;
    int listener = listenAt(dir.file("17"));
    ASSERT_GE(listener, 0);
    FifoStream stream(dir.file("17").c_str());
    int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::write(peer, "200 hello\r\n", 11), 11);
    std::unique_ptr<String> greeting(stream.readLine(1));
    ASSERT_TRUE(greeting);
    EXPECT_STREQ(greeting->getChars(), "200 hello");
    stream.setLineTerminator("\r\n");
    stream.writeLine("SESS 17");
    EXPECT_EQ(gwtest::readFor(peer, 9), "SESS 17\r\n");
    ::close(peer);
    ::close(listener);
}

// Nobody answering at the path, whether it is absent, stale or a plain file, counts as a missing
// instance. A path of over 200 characters cannot fit in sun_path, 108 bytes on Linux, and is
// reported as a different failure.
TEST(GatewayStream, FifoStreamFailures) {
    TempDir dir;
    int stale = listenAt(dir.file("stale"));
    ASSERT_GE(stale, 0);
    ::close(stale);
    dir.write("plain", "not a socket");
    struct Case {
        const char* name;
        std::string path;
        bool missing;  // else another failure to open
    } cases[] = {
        {"missing", dir.file("5"), true},
        {"missing folder", dir.file("no/such/5"), true},
        {"stale", dir.file("stale"), true},
        {"a plain file", dir.file("plain"), true},
        {"path too long", dir.file(std::string(200, 'p')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.missing)
            expectThrows<CannotGetNamedPipeInstanceException>([&] { FifoStream stream(c.path.c_str()); },
                                                              "CannotGetNamedPipeInstanceException");
        else
            expectThrows<CannotOpenNamedPipeException>([&] { FifoStream stream(c.path.c_str()); },
                                                       "CannotOpenNamedPipeException");
    }
}

}  // namespace
