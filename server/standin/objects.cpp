// The objects of the stand-in world as the instrument shows them.
#include "internal.h"

namespace standin {

std::string objectDigest(const ValueCell &) { return {}; }

}  // namespace standin
