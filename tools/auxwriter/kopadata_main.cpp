// kopadata <data description.json> <folder>: writes the header-array input files of a
// model's data set (for kopa: BASEDATA, REGDATA and PARAMS) into the folder.
#include <exception>
#include <iostream>

#include "auxwriter/input_data.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/unit_io.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kopadata <data description .json> <output folder>\n";
    return 2;
  }
  try {
    qdrcon_startup_defaults(0);
    const auxwriter::input_data d = auxwriter::load_input_data(argv[1]);
    std::filesystem::create_directories(argv[2]);
    auxwriter::write_input_files(d, argv[2]);
    unit_io::terminal_flush();
  } catch (const run_stop& s) {
    unit_io::terminal_flush();
    std::cerr << "kopadata: stopped writing the data files (exit code " << s.exit_code << ")\n";
    return s.exit_code == 0 ? 1 : s.exit_code;
  } catch (const std::exception& e) {
    unit_io::terminal_flush();
    std::cerr << "kopadata: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
