#pragma once

#include <cstdio>

#include "core/Chunk.h"
#include "core/Object.h"
#include "core/String.h"

// One interface for every input and output of the program. The base reads and writes C FILEs;
// subclasses replace the writing, and read through a FILE opened over their descriptor so that
// line reading is shared.
class Stream : public Object {
public:
    Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() override;

    // The next line as a new String, or null at the end of the input. With strip exactly 1, a
    // trailing LF and a CR before it are removed.
    virtual String* readLine(int strip);
    // Up to 1024 bytes as a new Chunk, or null at the end of the input.
    virtual Chunk* readChunk();
    // The same read into a chunk the caller keeps, so that a long copy allocates nothing per
    // piece: false, with the chunk's length 0, at the end of the input.
    bool fillChunk(Chunk& chunk);
    virtual int writeLine(const char* text);
    virtual int writeLine(const String& text);
    virtual int write(const void* data, int length);
    virtual int write(const char* text);
    virtual int write(const String& text);
    virtual int getInputFd();
    virtual int getOutputFd();
    virtual void close();
    const String* setLineTerminator(const char* text);

protected:
    std::FILE* in;
    std::FILE* out;
    String* lineTerminator;
};

// Standard input and output. Destroying or closing it leaves both open for later readers and
// writers of the process.
class StdioStream : public Stream {
public:
    StdioStream();
    ~StdioStream() override;
    void close() override;
};

// Whether a path exists and whether it names a folder.
class FileStatus {
public:
    explicit FileStatus(const char* path);
    FileStatus(const FileStatus&) = delete;
    FileStatus& operator=(const FileStatus&) = delete;
    virtual ~FileStatus();

    // 0 only for a null path or one that stat reports missing.
    int exists() const;
    int isDirectory() const;
    const String* getPath() const { return path; }

private:
    String* path;
};

// A folder opened once, so that the files in it are reached relative to it whatever becomes of
// its path meanwhile. Neither the folder nor a file in it is ever reached through a symbolic link,
// and nothing here waits on a special file.
class Folder {
public:
    explicit Folder(const char* path);
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    virtual ~Folder();

    // The descriptor of the folder, or -1 when it could not be opened.
    int descriptor() const { return fd; }
    // True when a symbolic link stands in the folder's place, or a link or anything but a regular
    // file under name in it: entries that must not be read, written or removed.
    bool refuses(const char* name) const;
    // Name opened for writing, created when missing and emptied when it is a regular file; -1
    // when it cannot be opened or is no regular file.
    int openForWriting(const char* name) const;
    // Removes name; false when it could not be removed.
    bool removeFile(const char* name) const;

private:
    int fd;
    bool linked;  // a symbolic link stands where the folder should be
};

// A file read in text mode; opening failures are exceptions of the IOException family.
class FileInputStream : public Stream {
public:
    explicit FileInputStream(const char* path);
    // A regular file of folder: a symbolic link or a special file under name is an IOException.
    FileInputStream(const Folder& folder, const char* name);
    ~FileInputStream() override;

    String* readLine(int strip) override;
    void close() override;
    // The next byte of the file, or -1 at its end.
    int readChar();

private:
    FileStatus* status;
    bool open;
    String* pending;
    int position;
};

// A connection over a stream socket: reads through a FILE over the descriptor, whose buffer is
// large enough that a long answer arrives in few system calls; writes go straight to the
// descriptor and loop until every byte is out. The FILE owns the descriptor, so closing closes it
// once.
class DescriptorStream : public Stream {
public:
    ~DescriptorStream() override;

    using Stream::write;
    using Stream::writeLine;
    int writeLine(const char* text) override;
    int writeLine(const String& text) override;
    int write(const void* data, int length) override;
    int write(const char* text) override;
    int write(const String& text) override;
    void close() override;

protected:
    DescriptorStream() = default;
    // Takes the connected descriptor; false (with the descriptor closed) when no FILE can be
    // made of it.
    bool attach(int descriptor);

    int fd = -1;
    bool open = false;

private:
    char* buffer = nullptr;  // the FILE's, released after it is closed
};
