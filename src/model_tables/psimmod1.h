// Module psimmod1: the post-simulation passes (set by the main program).
#pragma once

struct psimmod1_t {
  bool postsimpass1 = false, postsimpass2 = false, postsimpass3 = false;
  // The model has post-simulation statements that this run does; the passes it does.
  bool pgdopostsim = false, dopostsim = false;
  bool dopostsimpass1 = false, dopostsimpass2 = false, dopostsimpass3 = false;
  bool in_postsim_pass() const { return postsimpass1 || postsimpass2 || postsimpass3; }
  void reset() { *this = psimmod1_t{}; }
};
extern psimmod1_t psimmod1;
