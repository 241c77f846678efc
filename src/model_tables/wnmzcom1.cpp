#include "model_tables/wnmzcom1.h"

namespace wnmzcom1 {
wnmzcom1_t tables;
}  // namespace wnmzcom1
