#pragma once

#include "core/Stream.h"

// The connection to one gateway session: a Unix-domain stream socket at the session's path.
// A path with nothing listening on it, missing or left behind by a server that has gone,
// raises CannotGetNamedPipeInstanceException; a full backlog is waited out.
class FifoStream : public DescriptorStream {
public:
    explicit FifoStream(const char* path);
    // Wraps a connected descriptor.
    explicit FifoStream(int descriptor);
    ~FifoStream() override;

private:
    String* name;
};
