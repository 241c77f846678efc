// Services that the Command-file area takes from elsewhere through pointers, so that the
// area stays below the ones that provide them. The program entry registers them; until
// then each holds a default.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace command_file_hooks {

// Asks for a file name at the terminal or Stored-input file, opens it on `unit` with the
// status ("old", "nwk", "wro") and form, and returns the name and whether it opened. The
// default reads one answer (qdincs) and opens it by name (opflpn).
extern void (*opfile)(int32_t unit, std::string_view status, std::string_view form, std::string& fname,
                      bool& openok, std::string& errmes);

}  // namespace command_file_hooks
