/*
 * Owns one fixed-size buffer and records how much of it is filled. Copying is deleted because two
 * copies would release the same data.
 */
#pragma once

#include "core/Object.h"

// The unit of bulk reading: up to 1024 bytes.
class Chunk : public Object {
public:
    static constexpr int chunkCapacity = 1024;

    Chunk();
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    ~Chunk() override;

    char* getData() { return data; }
    int getLength() const { return length; }
    int getCapacity() const { return capacity; }
    // Does not check n; the caller keeps it within 0..getCapacity().
    void setLength(int n) { length = n; }

private:
    int length;
    int capacity;
    char* data;
};
