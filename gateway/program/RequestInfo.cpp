/*
 * Carries one request to the gateway server over a line protocol and relays the answer to standard
 * output, or, for the transfer action, handles a file in the temporary folder without opening a
 * connection. The variables must be in place before send, which chooses the path by action.
 * connect opens the stream, then commands alternate with numbered replies, and after DONE the rest
 * of the stream is copied to the client. A fetch without a session first asks for one on a public
 * connection, then connects again to that session. When connect fails it has already answered the
 * client before it throws.
 */
#include "program/RequestInfo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "core/Exception.h"
#include "core/FifoStream.h"
#include "core/List.h"
#include "core/SocketStream.h"
#include "core/System.h"
#include "core/UrlEncodeStream.h"
#include "program/BrimoraCGI.h"

namespace {

using Owned = std::unique_ptr<String>;

constexpr int loginPort = 9999;
constexpr int publicSessionPort = 8876;

struct ErrorPage {
    int code;
    const char* text;
};

// The texts go into the page as HTML without escaping, which is why the <br> in 2003 works as a
// line break.
constexpr ErrorPage errorPages[] = {
    {2000, "Cannot get host info."},
    {2001, "Cannot get service."},
    {2002, "Cannot create socket."},
    {2003, "Unable to contact Brimora server.<br>Please contact the server administrator."},
    {2004, "Already logged out."},
    {2005, "Timeout occured."},
    {2006, "Unexpected eof."},
    {2007, "Syntax error."},
    {2008, "Cannot load winsock dll."},
    {2009, "Cannot convert socket to fd."},
    {2010, "Cannot convert Named Pipe to fd."},
    {2011, "Failed to create Named Pipe."},
};

// A system variable counts on a command line only when it is set and not empty.
const String* nonEmpty(const String* value) { return value && value->length() > 0 ? value : nullptr; }

// Undoes what addUserVar allocates: first the String copies, then the List that holds them.
void deleteUserValues(Object* values) {
    List* list = static_cast<List*>(values);
    for (list->first(); Object* value = list->current(); list->next()) delete value;
    delete list;
}

// Builds a complete header line with its own line end but no blank line after it, so further
// headers can follow. The value is inserted as it is, so callers pass either "0" or text that
// isSessionNumber has accepted. The caller owns the result.
String* cookieLine(const char* value) {
    Owned name(System::getComputerName());
    String* line = new String("Set-Cookie: BM_SES_ID_");
    line->append(*name);
    line->appendChar('=');
    line->append(value);
    line->append("; path=/\r\n");
    return line;
}

// The text with the characters that HTML gives a meaning written as references.
String* htmlEscaped(const String& text) {
    // Works character by character, so the ampersands it adds are not escaped again: a<b becomes
    // a&lt;b. The caller owns the result.
    String* escaped = new String();
    for (int i = 0; i < text.length(); ++i) {
        char c = text.charAt(i);
        switch (c) {
        case '&': escaped->append("&amp;"); break;
        case '<': escaped->append("&lt;"); break;
        case '>': escaped->append("&gt;"); break;
        case '"': escaped->append("&quot;"); break;
        case '\'': escaped->append("&#39;"); break;
        default: escaped->appendChar(c);
        }
    }
    return escaped;
}

// A file name that stays inside the transfer folder: not empty, no folder separators, and not
// one of the names of the folder itself or its parent.
bool isPlainFileName(const String& name) {
    // Only the exact names "." and ".." are refused, so a name such as "..a" still passes.
    return name.length() > 0 && name.indexOf('/') < 0 && name.indexOf('\\') < 0 && !name.equals(".") &&
           !name.equals("..");
}

// One to ten digits that make a session number of 32 bits.
bool isSessionNumber(const String& text) {
    // The digit test is needed as well as parseInt32, which would accept blanks and a sign. The
    // reverse holds too: 2147483648 has ten digits and passes the loop, but does not fit 32 bits
    // and is refused at the end.
    if (text.length() == 0 || text.length() > 10) return false;
    for (int i = 0; i < text.length(); ++i)
        if (text.charAt(i) < '0' || text.charAt(i) > '9') return false;
    std::int32_t ignored;
    return parseInt32(text.getChars(), &ignored);
}

}  // namespace

const char* errorText(int code) {
    for (const ErrorPage& page : errorPages)
        if (page.code == code) return page.text;
    return nullptr;
}

RequestInfo::RequestInfo() : sessionId(0), action(none), stream(nullptr), publicStream(nullptr) {}

RequestInfo::~RequestInfo() {
    // The lists hold plain Object pointers, so the values are freed here: one String for each
    // system variable, a List of Strings for each user variable.
    systemVars.forEach([](const char*, Object* value) { delete value; });
    userVars.forEach([](const char*, Object* values) { deleteUserValues(values); });
    delete stream;
    delete publicStream;
}

void RequestInfo::setSystemVar(const char* name, const String& value) {
    // put hands back the value it displaced, which is deleted here; for a new name there is none
    // and the delete does nothing.
    delete systemVars.put(name, new String(value));
}

void RequestInfo::addUserVar(const char* name, const String& value) {
    // A user variable can have several values, so a repeated name extends its List, where
    // setSystemVar would replace the value.
    List* values = static_cast<List*>(userVars.get(name));
    if (!values) {
        values = new List;
        userVars.put(name, values);
    }
    values->append(new String(value));
}

const String* RequestInfo::getSystemVar(const char* name) const {
    return static_cast<const String*>(systemVars.get(name));
}

List* RequestInfo::getUserVar(const char* name) const { return static_cast<List*>(userVars.get(name)); }

void RequestInfo::send() {
    // A transfer is finished locally and must return before connect, which would otherwise open a
    // session stream for it.
    if (action == transfer) {
        doIORequest();
        return;
    }
    connect();
    switch (action) {
    case signin:
        sendLoginRequest();
        break;
    case fetch:
        // Without a session, the first connect opened the public connection. sendSessionRequest
        // stores the number it is given in sessionId, and that makes the second connect take the
        // session's own path.
        if (sessionId == 0) {
            sendSessionRequest();
            connect();
        }
        sendGetRequest();
        break;
    case signout:
        sendLogoutRequest();
        break;
    default:
        break;  // no action: connected and greeted, nothing to send
    }
}

void RequestInfo::connect() {
    // Worked out anew on each call: in a fetch that starts without a session it is true the first
    // time and false once sessionId has been filled in.
    bool publicSession = action == fetch && sessionId == 0;
    try {
        if (action == signin || publicSession) {
            Owned host(System::getComputerName());
            stream = publicSession ? new SocketStream(host->getChars(), "brimorap", publicSessionPort)
                                   : new SocketStream(host->getChars(), "brimora", loginPort);
        } else {
            Owned path(System::getSessionSocketPath(sessionId));
            // The public-session connection stays open while its session is used.
            publicStream = stream;
            // Cleared before the new stream is built: if that constructor throws, stream and
            // publicStream would otherwise point to the same object and the destructor would
            // delete it twice.
            stream = nullptr;
            stream = new FifoStream(path->getChars());
        }
        stream->setLineTerminator("\r\n");
        // No greeting is read on the public connection, so the first line sendSessionRequest reads
        // there is the reply to its own command. Elsewhere a greeting above 400 leads to the
        // MaxConnectException handler below.
        if (!publicSession && readServerResponse() > 400) throw MaxConnectException();
    } catch (const CannotGetHostInfoException&) {
        writeErrorPage(2000);
        throw;
    } catch (const CannotGetServiceException&) {
        writeErrorPage(2001);
        throw;
    } catch (const CannotCreateSocketException&) {
        writeErrorPage(2002);
        throw;
    } catch (const CannotConnectSocketException&) {
        writeErrorPage(2003);
        throw;
    } catch (const CannotLoadWinSockException&) {
        writeErrorPage(2008);
        throw;
    } catch (const CannotConvertSocketToFdException&) {
        writeErrorPage(2009);
        throw;
    } catch (const CannotGetNamedPipeInstanceException&) {
        // The session's pipe could not be reached, so the client is told that the session is gone
        // and not that the server failed.
        handleLostSession();
        throw;
    } catch (const CannotCreateNamedPipeException&) {
        writeErrorPage(2011);
        throw;
    } catch (const CannotConvertNamedPipeToFdException&) {
        writeErrorPage(2010);
        throw;
    } catch (const UnexpectedEofException&) {
        writeErrorPage(2006);
        throw;
    } catch (const MaxConnectException&) {
        // The server refused in its greeting and its own text follows on the stream, so that text
        // is relayed in place of an error page.
        copyAnswer();
        throw;
    } catch (const Exception&) {
        // Must stay the last handler, since it would also catch the more specific exceptions named
        // above it.
        writeErrorPage(2007);
        throw;
    }
}

int RequestInfo::readServerResponse() {
    for (;;) {
        Owned line(stream->readLine(1));
        if (!line) throw UnexpectedEofException();
        // Lines without a blank in fourth place, or with no text after it, are skipped until a
        // numbered one comes. "421 busy" gives 400 + 20 + 1 = 421.
        if (line->length() > 4 && line->charAt(3) == ' ')
            return 100 * (line->charAt(0) - '0') + 10 * (line->charAt(1) - '0') + (line->charAt(2) - '0');
    }
}

void RequestInfo::command(const char* text) { stream->writeLine(text); }

void RequestInfo::sendLoginRequest() {
    String line("LGIN");
    if (const String* env = nonEmpty(getSystemVar("env"))) {
        line.appendChar(' ');
        line.append(*env);
    }
    command(line.getChars());
    // Only numbers above 400 count as refusal; 400 itself goes on.
    if (readServerResponse() > 400) {
        sendGetError();
        return;
    }
    const String* user = nonEmpty(getSystemVar("userid"));
    const String* password = nonEmpty(getSystemVar("passwd"));
    line = "USER ";
    // A dash stands in for an empty name or password, so the USER line keeps its two fields.
    line.append(user ? user->getChars() : "-");
    line.appendChar(' ');
    line.append(password ? password->getChars() : "-");
    command(line.getChars());
    if (readServerResponse() > 400) {
        sendGetError();
        return;
    }
    sendSystemVars();
    command("DONE");
    // Two replies follow DONE. Both must be read here, or copyAnswer would pass the second on to
    // the client as part of the answer.
    readServerResponse();
    readServerResponse();
    copyAnswer();
}

void RequestInfo::sendGetError() {
    // Asks the server for its message about the refusal just received and relays that as the whole
    // answer.
    command("GMSG");
    readServerResponse();
    copyAnswer();
}

void RequestInfo::sendLogoutRequest() {
    String line("LGOT");
    if (const String* html = nonEmpty(getSystemVar("html"))) {
        line.appendChar(' ');
        line.append(*html);
    }
    sendInSession(line.getChars());
}

void RequestInfo::sendGetRequest() { sendInSession("EXEC"); }

// SESS n, then the request's own command, the variables, DONE and the answer.
void RequestInfo::sendInSession(const char* request) {
    String line("SESS ");
    line.appendInt(sessionId);
    command(line.getChars());
    // The replies are read to keep commands and answers in step; their numbers are not examined in
    // this method.
    readServerResponse();
    command(request);
    readServerResponse();
    sendSystemVars();
    sendUserVars();
    command("DONE");
    readServerResponse();
    readServerResponse();
    copyAnswer();
}

void RequestInfo::sendSessionRequest() {
    command("REQUESTSESSION");
    Owned queued(stream->readLine(1));
    if (!queued) throw UnexpectedEofException();
    if (!queued->startsWith("QUEUED")) {
        writeErrorPage(2003);
        throw UnexpectedEofException();
    }
    Owned use(stream->readLine(1));
    // The number starts after "USE ", at offset 4, so it is parsed only when the line has at least
    // five characters: "USE 42" gives 42.
    std::int32_t number = 0;
    // A number that does not fit is a malformed answer, never another session's number.
    if (!use || !use->startsWith("USE") || (use->length() >= 5 && !parseInt32(use->getChars() + 4, &number))) {
        writeErrorPage(2003);
        throw UnexpectedEofException();
    }
    sessionId = number;
}

void RequestInfo::sendValue(const char* kind, const char* name, const String& value) {
    String line(kind);
    line.append(name);
    command(line.getChars());
    readServerResponse();
    // The value travels in encoded form after its name has been acknowledged, and writeEnd marks
    // where it stops. A second reply then confirms the value, so each variable costs two replies.
    UrlEncodeStream encoder(stream, 0);
    encoder.write(value);
    encoder.writeEnd();
    readServerResponse();
}

void RequestInfo::sendSystemVars() {
    systemVars.forEach([this](const char* name, Object* value) {
        sendValue("SVAR ", name, *static_cast<String*>(value));
    });
}

void RequestInfo::sendUserVars() {
    userVars.forEach([this](const char* name, Object* values) {
        List* list = static_cast<List*>(values);
        // Each value is sent under its own UVAR line, so a name with three values is sent three
        // times, in list order.
        for (list->first(); Object* value = list->current(); list->next())
            sendValue("UVAR ", name, *static_cast<String*>(value));
    });
}

void RequestInfo::copyAnswer() { relay(*stream); }

// Copies what source holds to standard output piece by piece, through one chunk.
void RequestInfo::relay(Stream& source) {
    Chunk chunk;
    while (source.fillChunk(chunk)) writeToClient(chunk.getData(), chunk.getLength());
    std::fflush(stdout);
}

void RequestInfo::writeToClient(const char* data, int length) {
    // A negative length means that data ends with a zero byte and is measured here; zero writes
    // nothing.
    std::fwrite(data, 1, length < 0 ? std::strlen(data) : static_cast<std::size_t>(length), stdout);
}

void RequestInfo::writeErrorPage(int code) {
    String page(
        "Content-type: text/html\r\nCache-Control: no-cache\r\nPragma: no-cache\r\nAge: 0\r\n"
        "Expires: Thu, 01 Dec 1994 16:00:00 GMT\r\n");
    // Without a time text the Last-Modified header is simply left out.
    if (Owned now{System::getGmtTimeText()}) {
        page.append("Last-Modified: ");
        page.append(*now);
        page.append("\r\n");
    }
    page.append("\r\n<html><head><title>Brimora: Error Information</title></head>");
    page.append("<body><h1>Brimora error (CGI)</h1>\r\n<h2>");
    page.appendInt(code);
    page.append(" : ");
    // errorText gives null for a code outside the table, so a new caller needs a row there first.
    page.append(errorText(code));
    page.append("</h2></body></html>\r\n");
    writeToClient(page.getChars(), page.length());
    std::fflush(stdout);
}

void RequestInfo::clearCookie() {
    Owned line(cookieLine("0"));
    writeToClient(line->getChars(), line->length());
}

void RequestInfo::handleLostSession() {
    if (sessionId == 0) {
        writeErrorPage(2004);
        return;
    }
    // The cookie line is a header and has to go out before writeErrorPage, which ends the headers
    // with a blank line.
    clearCookie();
    writeErrorPage(2005);
}

String* RequestInfo::getTransferPath(const String& name) {
    Owned path(System::getTempFilePath(name));
    return System::toForwardSlashes(*path);
}

void RequestInfo::writeFile(const Folder& folder, const String& name, const String& content) {
    int file = folder.openForWriting(name.getChars());
    if (file < 0) return;
    const char* data = content.getChars();
    for (std::size_t left = std::strlen(data); left > 0;) {
        ssize_t n = ::write(file, data, left);
        // An interrupted write is tried again and a partial one continues from where it stopped.
        // Another error ends the loop and leaves what was written so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(file);
}

void RequestInfo::doIORequest() {
    const String* sc = getSystemVar("sc");
    // Without "do" the request is a write, and without "content" a fixed text is written.
    String what(getSystemVar("do") ? getSystemVar("do")->getChars() : "w");
    String content(getSystemVar("content") ? getSystemVar("content")->getChars() : "Content not set.");
    String name;
    if (const String* fn = getSystemVar("fn")) {
        name = *fn;
    } else {
        name = "brimora-homepage.";
        if (sc) name.append(*sc);
    }
    // The session number goes into a header and the name into a path: anything but digits, or
    // a name that could leave the transfer folder, is refused with an empty answer.
    if ((sc && !isSessionNumber(*sc)) || !isPlainFileName(name)) return;
    bool writing = what.equals("w"), deleting = what.equals("d"), reading = what.equals("c");
    if (!writing && !deleting && !reading) return;
    Owned cookie(sc ? cookieLine(sc->getChars()) : new String());
    Owned path(getTransferPath(name));
    Owned folderPath(System::getTempFolder());
    Owned folderName(System::toForwardSlashes(*folderPath));
    Folder folder(folderName->getChars());
    // A link or a special file where the folder or the file should be is refused too: writing or
    // removing through it would reach outside the folder, and a special file could hold the
    // program forever.
    if ((writing || deleting) && folder.refuses(name.getChars())) return;

    if (writing) {
        writeToClient(cookie->getChars(), cookie->length());
        // The path contains the name from the request, so it is escaped before it is put into the
        // HTML answer.
        Owned shown(htmlEscaped(*path));
        String answer("Content-type: text/html\r\n\r\nfilename=");
        answer.append(*shown);
        answer.appendChar('\n');
        writeToClient(answer.getChars(), answer.length());
        // The answer goes out before the file is written, so it names the path whether or not the
        // write succeeds.
        std::fflush(stdout);
        writeFile(folder, name, content);
    } else if (deleting) {
        writeToClient(cookie->getChars(), cookie->length());
        std::fflush(stdout);
        folder.removeFile(name.getChars());
    } else {
        std::unique_ptr<FileInputStream> file;
        try {
            // The file is opened before any header is sent, so a failure can still be answered
            // with a cleared cookie and an error page.
            file.reset(new FileInputStream(folder, name.getChars()));
        } catch (const Exception&) {
            clearCookie();
            writeErrorPage(2005);
            return;
        }
        writeToClient(cookie->getChars(), cookie->length());
        writeToClient("Content-type: text/html\r\n\r\n", -1);
        relay(*file);
    }
}
