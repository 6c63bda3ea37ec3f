/*
 * Checks the gateway's System helpers and its exception classes through their public calls. Most
 * System tests set up their surroundings first, either a temporary configuration file named by
 * BRIMORA_CONF, a program path or a host name in a separate namespace, and then compare the
 * returned text. The install location is the root of the path tests: it comes from the
 * configuration file, else from the program path, and the temporary and session paths are built on
 * it. The program path is shared between tests, so the test that changes it must clear it again.
 * The exception tests cover type names, catching by family and copying.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <string>
#include <typeinfo>

#include "core/Exception.h"
#include "core/System.h"
#include "support.h"

namespace {

using gwtest::ScopedEnv;
using gwtest::TempDir;
using Owned = std::unique_ptr<String>;

// Takes ownership of the returned String and frees it on leaving, after the characters have been
// copied out. A null result becomes "(null)", so a missing text fails the comparison instead of
// being dereferenced.
std::string text(String* s) {
    Owned owned(s);
    return owned ? std::string(owned->getChars()) : std::string("(null)");
}

TEST(GatewaySystem, InstallLocationComesFromTheConfigurationFile) {
    struct Case {
        const char* name;
        const char* content;  // null: no file at all
        const char* location;
    } cases[] = {
        {"without a slash", "LOCATION=/srv/gw\n", "/srv/gw/"},
        {"with a slash", "LOCATION=/srv/gw/\n", "/srv/gw/"},
        {"among others, CR LF", "OTHER=1\r\nLOCATION=/x\r\n", "/x/"},
        {"first of two", "LOCATION=/a\nLOCATION=/b\n", "/a/"},
        {"empty value", "LOCATION=\n", "../"},
        {"longer key", "LOCATIONS=/no\n", "../"},
        {"commented", "# LOCATION=/no\n", "../"},
        {"no file", nullptr, "../"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case keeps a file written for one row from being found by the
        // "no file" row.
        TempDir dir;
        // With null content the variable still names a path, but nothing exists there, which is
        // how the fallback to "../" is reached.
        if (c.content) dir.write("brimora.conf", c.content);
        ScopedEnv conf("BRIMORA_CONF", dir.file("brimora.conf").c_str());
        EXPECT_EQ(text(System::getInstallLocation()), c.location);
    }
}

// Without a configuration file the last two parts of the program path are dropped:
// "/opt/gw/bin/prog.exe" loses "prog.exe" and "bin" and leaves "/opt/gw/". With only "bin" in
// front the answer is "./", and with no directory, or just ".", it is "../".
TEST(GatewaySystem, FallbackLocationFollowsTheProgramPath) {
    struct Case {
        const char* programPath;
        const char* location;
    } cases[] = {
        {"/opt/gw/bin/prog.exe", "/opt/gw/"},
        {"gw/bin/prog.exe", "gw/"},
        {"prog.exe", "../"},
        {"./prog.exe", "../"},
        {"bin/prog.exe", "./"},
        {"", "../"},
    };
    TempDir dir;
    ScopedEnv conf("BRIMORA_CONF", dir.file("none.conf").c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programPath);
        System::setProgramPath(c.programPath);
        EXPECT_EQ(text(System::getInstallLocation()), c.location);
    }
    // The path set above would outlast this test, and other tests expect "../" when no
    // configuration file exists.
    System::setProgramPath(nullptr);
}

TEST(GatewaySystem, PathsBelowTheInstallLocation) {
    TempDir dir;
    dir.write("brimora.conf", "LOCATION=/srv/gw\n");
    {
        // The block ends this override before the second one below points the variable at a file
        // that does not exist.
        ScopedEnv conf("BRIMORA_CONF", dir.file("brimora.conf").c_str());
        EXPECT_EQ(text(System::getTempFolder()), "/srv/gw/TEMP");
        EXPECT_EQ(text(System::getTempFilePath(String("page.17"))), "/srv/gw/TEMP/page.17");
        EXPECT_EQ(text(System::getTempFilePath(String("page."), 17)), "/srv/gw/TEMP/page.17");
        EXPECT_EQ(text(System::getSessionSocketPath(17)), "/srv/gw/PIPE/BRIMORA/17");
        // Session 0 is an ordinary number here and gets its own path.
        EXPECT_EQ(text(System::getSessionSocketPath(0)), "/srv/gw/PIPE/BRIMORA/0");
    }
    ScopedEnv conf("BRIMORA_CONF", dir.file("none.conf").c_str());
    EXPECT_EQ(text(System::getTempFilePath(String("page.17"))), "../TEMP/page.17");
    EXPECT_EQ(text(System::toForwardSlashes(String("a\\b\\\\c"))), "a/b//c");
    EXPECT_TRUE(System::isAbsolutePath("/srv"));
    EXPECT_FALSE(System::isAbsolutePath("srv/x"));
    EXPECT_FALSE(System::isAbsolutePath(static_cast<const char*>(nullptr)));
}

TEST(GatewaySystem, ComputerNameOfAnyLengthIsReadInFull) {
    for (int length : {1, 15, 16, 64}) {
        SCOPED_TRACE(length);
        // A UTS namespace has a host name of its own, so the machine's real name stays as it is.
        // The child answers 125 when it may not set the name, which keeps that apart from a wrong
        // answer, 1.
        int status = gwtest::runInNamespaces(CLONE_NEWUTS, [length] {
            std::string name(static_cast<std::size_t>(length), 'h');
            name[0] = 'N';
            if (sethostname(name.c_str(), name.size()) != 0) return 125;
            return text(System::getComputerName()) == name ? 0 : 1;
        });
        // The skip leaves the whole test, so the remaining lengths are not tried either.
        if (status == 125) GTEST_SKIP() << "cannot set a host name here";
        EXPECT_EQ(status, 0);
    }
}

TEST(GatewaySystem, GmtTimeText) {
    std::string now = text(System::getGmtTimeText());
    // The pattern checks the shape of the text, not the calendar: day 39 would match. Seconds may
    // start with 6, which lets a leap second through.
    EXPECT_TRUE(std::regex_match(
        now, std::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-3][0-9] "
                        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-6][0-9] GMT")))
        << now;
    EXPECT_EQ(System::getLocalTimeText(2), nullptr);
    EXPECT_NE(text(System::getLocalTimeText(1)), "(null)");
}

TEST(GatewaySystem, MessageInsertsExpand) {
    struct Case {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"Error %1 in %2: 100%% done %x", "Error A in B: 100% done %x"},
        {"[%7]", "[]"},
        {"[%01%02]", "[AB]"},
        {"[%12]", "[]"},
        {"[%3]", "[]"},
        {"%6!", "F!"},
        {"50%", "50%"},
        {"%%%1", "%A"},
    };
    // Six inserts are passed, with gaps at 3 to 5. A null insert and a number past the sixth both
    // expand to nothing. "%12" is read as insert 12, since insert 1 followed by a "2" would give
    // "[A2]".
    const char* const inserts[6] = {"A", "B", nullptr, nullptr, nullptr, "F"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text(System::expandMessage(c.text, inserts)), c.expanded);
    }
    EXPECT_EQ(text(System::getMessage(102, "17")), "Session 17 is no longer open.");
    // An unknown number still yields a text that carries the number, not null.
    EXPECT_EQ(text(System::getMessage(9999)), "Failed to read message 9999");
}

// Throws a default E and catches it by reference to the base, so the virtual name and typeid both
// see the thrown class. Catching by value would slice it down to Exception.
template <typename E>
void expectType(const char* typeName) {
    SCOPED_TRACE(typeName);
    try {
        throw E();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.getTypeName(), typeName);
        EXPECT_EQ(e.getMessage(), nullptr);
        EXPECT_EQ(typeid(e), typeid(E));
    }
}

TEST(GatewayException, EachClassNamesItself) {
    expectType<Exception>("Unknown Exception");
    expectType<MaxConnectException>("MaxConnectException");
    expectType<UnexpectedEofException>("UnexpectedEofException");
    expectType<CannotGetHostInfoException>("CannotGetHostInfoException");
    expectType<CannotAllocateMemoryException>("CannotAllocateMemoryException");
    expectType<NetworkException>("NetworkException");
    expectType<CannotGetNamedPipeInstanceException>("CannotGetNamedPipeInstanceException");
    expectType<CannotOpenNamedPipeException>("CannotOpenNamedPipeException");
    expectType<CannotConvertNamedPipeToFdException>("CannotConvertNamedPipeToFdException");
    expectType<CannotCreateNamedPipeException>("CannotCreateNamedPipeException");
    expectType<CannotLoadWinSockException>("CannotLoadWinSockException");
    expectType<CannotGetServiceException>("CannotGetServiceException");
    expectType<CannotCreateSocketException>("CannotCreateSocketException");
    expectType<CannotConnectSocketException>("CannotConnectSocketException");
    expectType<CannotConvertSocketToFdException>("CannotConvertSocketToFdException");
    expectType<IOException>("IOException");
    expectType<FileNotFoundException>("FileNotFoundException");
    expectType<NameIsDirectoryException>("NameIsDirectoryException");
    expectType<TooManyOpenFilesException>("TooManyOpenFilesException");
    expectType<PermissionDeniedException>("PermissionDeniedException");
}

TEST(GatewayException, FamiliesCatchTheirMembersAndCopiesKeepTheMessage) {
    EXPECT_THROW(throw CannotConnectSocketException(), NetworkException);
    EXPECT_THROW(throw CannotGetNamedPipeInstanceException(), NetworkException);
    EXPECT_THROW(throw PermissionDeniedException("Permission denied"), IOException);
    // Copying must carry the message along with the type, because a thrown object may be copied on
    // its way to the handler.
    IOException original("Permission denied");
    IOException copy(original);
    EXPECT_STREQ(copy.getMessage(), "Permission denied");
    EXPECT_STREQ(copy.getTypeName(), "IOException");
}

TEST(GatewaySystem, AllocateThrowsWhenMemoryRunsOut) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator stops the process instead of answering null";
#else
    // Half the range of size_t, 2^63 - 1 on a 64-bit system, is more than an allocator can supply,
    // so the failure comes at once without using up memory.
    EXPECT_THROW(System::allocate(static_cast<std::size_t>(-1) / 2), CannotAllocateMemoryException);
#endif
}

}  // namespace
