// What the stand-in's libraries share with the instrument and nobody else uses.
#pragma once

#include "world.h"

namespace standin {
void record(Report r);
void recordReason(Reason r);
bool allocationShouldFail();
void *giveBlock(int pool, int32_t size);
int takeBackBlock(int pool, void *block);
// Blocks of the data manager, counted as Resource::Memory until given back.
char *giveMemory(size_t size);
bool takeBackMemory(void *block);
}  // namespace standin
