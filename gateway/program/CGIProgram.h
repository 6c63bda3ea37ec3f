#pragma once

// A CGI program: built once per request, run once.
class CGIProgram {
public:
    virtual ~CGIProgram() = default;
    virtual void run() = 0;
};
