/*
 * Acquires the fixed buffer on construction and releases it on destruction.
 */
#include "core/Chunk.h"

#include "core/System.h"

Chunk::Chunk() : length(0), capacity(chunkCapacity), data(static_cast<char*>(System::allocate(chunkCapacity))) {}

Chunk::~Chunk() { System::release(data); }
