// What the stand-in's libraries share with the instrument and nobody else uses.
#pragma once

#include "world.h"

namespace standin {
void record(Report r);
void recordReason(Reason r);
bool allocationShouldFail();
void *giveBlock(int pool, int32_t size);
int takeBackBlock(int pool, void *block);
}  // namespace standin
