#include "har_fixture.h"

void HarTest::reset_area() {}
