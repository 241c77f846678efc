// Upward calls to the model's generated routines that give the postsim flag ('y' or 'n',
// 'n' for n <= 0) of a set, a coefficient and a subset statement (kopa_register_hooks).
// The parser skips an empty entry and takes 'n'; the subset routines read the subset
// table's column themselves.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

struct postsim_services_t {
  void (*wnsstp)(int32_t n, char& psimch, std::string& errmes) = nullptr;  // set n
  void (*wnscsp)(int32_t n, char& psimch, std::string& errmes) = nullptr;  // coefficient n
  void (*wnsssp)(int32_t n, char& psimch, std::string& errmes) = nullptr;  // subset statement n

  void reset() { *this = postsim_services_t{}; }
};
extern postsim_services_t postsim_services;
