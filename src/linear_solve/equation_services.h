// Upward call of the residual check to the model's own routines: the name of one
// individual equation (registered by the model's hook registration). An empty entry is
// skipped: the equation is then named by its number.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

struct equation_services_t {
  // name: 128 characters, blank-padded; lchar its length without the padding.
  void (*qdeqn1)(int32_t eqnum, std::string& name, int32_t& lchar, std::string& errmes) = nullptr;

  void reset() { *this = equation_services_t{}; }
};
extern equation_services_t equation_services;
