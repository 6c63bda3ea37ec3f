/*
 * Implements line, chunk and raw input and output over C FILEs, and adapts it to standard streams,
 * files and sockets. Reading ends in Stream's fgets and fread calls on in; files add a pushed-back
 * line for reading by character, and sockets bypass out and send on the descriptor. Each stream's
 * close leaves in and out null, so the base destructor, which closes again, finds nothing left to
 * do. Folder and FileStatus supply the checks that decide whether a file may be opened, and with
 * which exception it fails.
 */
#include "core/Stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Exception.h"

namespace {

constexpr int linePieceSize = 4096;
// A connection's read buffer: what a stream socket hands over in one read.
constexpr std::size_t connectionBufferSize = 65536;

}  // namespace

Stream::Stream() : in(nullptr), out(nullptr), lineTerminator(new String("\n")) {}

Stream::~Stream() {
    Stream::close();
    delete lineTerminator;
}

String* Stream::readLine(int strip) {
    if (!in) return nullptr;
    std::unique_ptr<String> line(new String());
    char piece[linePieceSize];
    // fgets delivers at most 4095 characters, so a longer line arrives in pieces. A line of 5000
    // characters and LF comes as 4095, which is appended before going on, and then 906, which ends
    // it.
    while (std::fgets(piece, sizeof piece, in)) {
        int n = static_cast<int>(std::strlen(piece));
        bool endsWithLf = n > 0 && piece[n - 1] == '\n';
        if (n == linePieceSize - 1 && !endsWithLf) {
            line->append(piece, n);
            continue;
        }
        if (strip == 1 && endsWithLf) {
            --n;
            // With strip 1, "abc\r\n" goes from 5 characters to 4 and then 3; a CR without an LF
            // after it stays.
            if (n > 0 && piece[n - 1] == '\r') --n;
        }
        line->append(piece, n);
        return line.release();
    }
    // Reached when input ends right after a full piece: that unterminated last line is still
    // returned. Null therefore means that nothing was read, while an empty line gives an empty
    // String.
    return line->length() > 0 ? line.release() : nullptr;
}

Chunk* Stream::readChunk() {
    if (!in) return nullptr;
    std::unique_ptr<Chunk> chunk(new Chunk());
    return fillChunk(*chunk) ? chunk.release() : nullptr;
}

bool Stream::fillChunk(Chunk& chunk) {
    // fread goes on until the chunk is full, the input ends or an error occurs, so on a connection
    // this can wait for more data although some has already arrived.
    std::size_t n = in ? std::fread(chunk.getData(), 1, chunk.getCapacity(), in) : 0;
    chunk.setLength(static_cast<int>(n));
    return n > 0;
}

int Stream::writeLine(const char* text) {
    if (!out) return 0;
    std::fputs(text, out);
    std::fputs(lineTerminator->getChars(), out);
    // The result is that of fflush, 0 on success, and not a byte count as in
    // DescriptorStream::write.
    return std::fflush(out);
}

int Stream::writeLine(const String& text) { return writeLine(text.getChars()); }

int Stream::write(const void* data, int length) {
    if (!out) return 0;
    std::fwrite(data, 1, length, out);
    return std::fflush(out);
}

int Stream::write(const char* text) {
    if (!out) return 0;
    std::fputs(text, out);
    return std::fflush(out);
}

int Stream::write(const String& text) { return write(text.getChars()); }

int Stream::getInputFd() { return in ? fileno(in) : -1; }

int Stream::getOutputFd() { return out ? fileno(out) : -1; }

void Stream::close() {
    if (in) std::fclose(in);
    // in and out may be the same FILE, which must be closed only once.
    if (out && out != in) std::fclose(out);
    in = out = nullptr;
}

const String* Stream::setLineTerminator(const char* text) {
    // Built before the old one is deleted, so a failed allocation leaves the stream with a valid
    // terminator.
    String* terminator = new String(text);
    delete lineTerminator;
    lineTerminator = terminator;
    return lineTerminator;
}

StdioStream::StdioStream() {
    // POSIX has no text mode, so standard input and output are binary already.
    in = stdin;
    out = stdout;
}

StdioStream::~StdioStream() { StdioStream::close(); }

void StdioStream::close() {
    // Flushes without fclose; with both pointers null, the base destructor cannot close the
    // process's standard streams either.
    std::fflush(stdout);
    in = out = nullptr;
}

FileStatus::FileStatus(const char* text) : path(text ? new String(text) : nullptr) {}

FileStatus::~FileStatus() { delete path; }

int FileStatus::exists() const {
    if (!path) return 0;
    struct stat info;
    // Errors other than ENOENT count as existing, so that a path in an unreadable folder goes on
    // to fopen and is reported as a denied permission, not as a missing file.
    return stat(path->getChars(), &info) == 0 || errno != ENOENT;
}

int FileStatus::isDirectory() const {
    struct stat info;
    return path && stat(path->getChars(), &info) == 0 && S_ISDIR(info.st_mode);
}

FileInputStream::FileInputStream(const char* path)
    : status(new FileStatus(path)), open(false), pending(nullptr), position(0) {
    // The destructor does not run when a constructor throws, so guard frees status on every throw
    // below; release hands it back to the object once the file is open.
    std::unique_ptr<FileStatus> guard(status);
    if (!status->exists()) throw FileNotFoundException(std::strerror(ENOENT));
    if (status->isDirectory()) throw NameIsDirectoryException(std::strerror(EISDIR));
    in = std::fopen(path, "r");
    if (!in) {
        int error = errno;
        const char* text = std::strerror(error);
        if (error == EMFILE) throw TooManyOpenFilesException(text);
        if (error == EACCES) throw PermissionDeniedException(text);
        throw IOException(text);
    }
    open = true;
    guard.release();
}

Folder::Folder(const char* path) : fd(-1), linked(false) {
    // O_PATH opens the name itself: a link is seen as a link, and no special file is opened.
    int found = open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (found < 0) return;
    struct stat info {};
    if (fstat(found, &info) == 0 && S_ISDIR(info.st_mode)) {
        fd = found;
        return;
    }
    // Only a link is remembered. A missing path or another kind of file leaves linked false, so
    // refuses answers false for it while the other methods fail on fd -1.
    linked = S_ISLNK(info.st_mode);
    ::close(found);
}

Folder::~Folder() {
    if (fd >= 0) ::close(fd);
}

bool Folder::refuses(const char* name) const {
    if (fd < 0) return linked;
    struct stat info;
    // A missing name is not refused, since it may still be created.
    return fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode);
}

int Folder::openForWriting(const char* name) const {
    if (fd < 0) return -1;
    // There is no O_TRUNC here: the file is emptied only after fstat has shown it to be regular.
    // O_NONBLOCK makes a FIFO without a reader fail at once instead of waiting for one.
    int file = openat(fd, name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (file < 0) return -1;
    struct stat info;
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || ftruncate(file, 0) != 0) {
        ::close(file);
        return -1;
    }
    return file;
}

bool Folder::removeFile(const char* name) const { return fd >= 0 && unlinkat(fd, name, 0) == 0; }

FileInputStream::FileInputStream(const Folder& folder, const char* name)
    : status(new FileStatus(name)), open(false), pending(nullptr), position(0) {
    std::unique_ptr<FileStatus> guard(status);
    if (folder.descriptor() < 0) throw FileNotFoundException(std::strerror(ENOENT));
    // Never blocks: a FIFO opens at once and is then refused as no regular file.
    int fd = openat(folder.descriptor(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        const char* text = std::strerror(error);
        if (error == ENOENT) throw FileNotFoundException(text);
        if (error == EMFILE || error == ENFILE) throw TooManyOpenFilesException(text);
        if (error == EACCES) throw PermissionDeniedException(text);
        throw IOException(text);
    }
    // Zeroed so that the directory test below reads a defined mode even when fstat fails.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        bool directory = S_ISDIR(info.st_mode);
        ::close(fd);
        if (directory) throw NameIsDirectoryException(std::strerror(EISDIR));
        throw IOException(std::strerror(EINVAL));
    }
    in = fdopen(fd, "r");
    if (!in) {
        int error = errno;
        ::close(fd);
        // fdopen takes over the descriptor only on success, which is why it was closed by hand,
        // after errno was saved.
        throw IOException(std::strerror(error));
    }
    open = true;
    guard.release();
}

FileInputStream::~FileInputStream() {
    FileInputStream::close();
    delete pending;
    delete status;
}

void FileInputStream::close() {
    Stream::close();
    open = false;
}

String* FileInputStream::readLine(int strip) {
    if (pending && position < pending->length()) {
        // The rest of a line begun by readChar comes first; otherwise characters already taken
        // from the FILE would be lost.
        String* rest = pending->substring(position);
        delete pending;
        pending = nullptr;
        position = 0;
        return rest;
    }
    return Stream::readLine(strip);
}

int FileInputStream::readChar() {
    if (!pending || position >= pending->length()) {
        delete pending;
        pending = nullptr;
        position = 0;
        // Read with strip 0 so that line ends are delivered as characters too. pending was set to
        // null first, so an exception here leaves no dangling pointer for the destructor.
        pending = Stream::readLine(0);
        if (!pending) return -1;
    }
    // The cast keeps byte 255 apart from the -1 that marks the end.
    return static_cast<unsigned char>(pending->charAt(position++));
}

DescriptorStream::~DescriptorStream() { DescriptorStream::close(); }

bool DescriptorStream::attach(int descriptor) {
    in = fdopen(descriptor, "r");
    if (!in) {
        ::close(descriptor);
        return false;
    }
    buffer = static_cast<char*>(std::malloc(connectionBufferSize));
    // setvbuf must come before the first read. If malloc failed, the FILE simply keeps its default
    // buffer.
    if (buffer) setvbuf(in, buffer, _IOFBF, connectionBufferSize);
    fd = descriptor;
    open = true;
    return true;
}

int DescriptorStream::write(const void* data, int length) {
    const char* p = static_cast<const char*>(data);
    int left = length;
    while (left > 0) {
        // MSG_NOSIGNAL: a peer that has gone away is an error here, never a signal.
        ssize_t n = send(fd, p, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw UnexpectedEofException();
        p += n;
        left -= static_cast<int>(n);
    }
    return length;
}

int DescriptorStream::write(const char* text) { return write(text, static_cast<int>(std::strlen(text))); }

int DescriptorStream::write(const String& text) { return write(text.getChars(), text.length()); }

int DescriptorStream::writeLine(const char* text) {
    write(text);
    // The count returned is that of the terminator alone.
    return write(*lineTerminator);
}

int DescriptorStream::writeLine(const String& text) { return writeLine(text.getChars()); }

void DescriptorStream::close() {
    if (!open) return;
    Stream::close();  // the FILE owns the descriptor
    // Freed only after fclose, because the FILE uses this buffer until then.
    std::free(buffer);
    buffer = nullptr;
    fd = -1;
    open = false;
}
