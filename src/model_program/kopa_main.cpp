#include <cstdio>

int kopa_main() {
  std::puts(" kopa: the model program's start-up is not built yet.");
  return 0;
}
