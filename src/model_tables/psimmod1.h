// Module psimmod1: the post-simulation passes (set by the main program).
#pragma once

struct psimmod1_t {
  bool postsimpass1 = false, postsimpass2 = false, postsimpass3 = false;
  bool in_postsim_pass() const { return postsimpass1 || postsimpass2 || postsimpass3; }
  void reset() { *this = psimmod1_t{}; }
};
extern psimmod1_t psimmod1;
