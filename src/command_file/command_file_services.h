// Services that the Command-file area reaches through pointers, so that another area may
// provide them. No area replaces them now: each holds its default, which the state
// registry restores.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct command_file_services_t {
  // Asks for a file name at the terminal or Stored-input file, opens it on `unit` with the
  // status ("old", "nwk", "wro") and form, and returns the name and whether it opened. The
  // default reads one answer (qdincs) and opens it by name (opflpn).
  void (*opfile)(int32_t unit, std::string_view status, std::string_view form, std::string& fname, bool& openok,
                 std::string& errmes);
  command_file_services_t();
  void reset() { *this = command_file_services_t{}; }
};
extern command_file_services_t command_file_services;
