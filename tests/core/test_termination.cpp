#include <gtest/gtest.h>

#include "core/termination.h"

TEST(Termination, Placeholder) { SUCCEED(); }
