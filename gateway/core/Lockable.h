#pragma once

#include <mutex>

// A lock that the thread holding it may take again (List::copy walks its source under the
// source's own lock).
class Lockable {
public:
    Lockable() = default;
    Lockable(const Lockable&) = delete;
    Lockable& operator=(const Lockable&) = delete;
    virtual ~Lockable() = default;

    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }

private:
    std::recursive_mutex mutex;
};
