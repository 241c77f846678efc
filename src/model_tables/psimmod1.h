// Module psimmod1: which post-simulation pass is running (set by the main program).
#pragma once

struct psimmod1_t {
  bool postsimpass1 = false, postsimpass2 = false, postsimpass3 = false;
  void reset() { *this = psimmod1_t{}; }
};
extern psimmod1_t psimmod1;
