// The header-array echo switched off for a routine that reads or writes many headers; the
// caller's mode is set again on every return (not while a stop unwinds).
#pragma once
#include <string>

#include "core/fixed_field.h"
#include "core/qdrcon.h"
#include "core/termination.h"

class header_echo_off {
 public:
  header_echo_off() {
    std::string e(70, ' ');
    qdeha(saved_, e);
    qdseha("off", e);
  }
  ~header_echo_off() {
    std::string e(70, ' ');
    if (!termination::stop_in_progress()) qdseha(fixed_field::rtrim(saved_), e);
  }
  header_echo_off(const header_echo_off&) = delete;
  header_echo_off& operator=(const header_echo_off&) = delete;

 private:
  std::string saved_ = std::string(5, ' ');
};
