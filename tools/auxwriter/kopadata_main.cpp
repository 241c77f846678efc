// kopadata <data description.json> <folder>: writes the header-array input files of a
// model's data set (for kopa: BASEDATA, REGDATA and PARAMS) into the folder.
#include <filesystem>
#include <iostream>

#include "auxwriter/input_data.h"
#include "auxwriter/tool_main.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kopadata <data description .json> <output folder>\n";
    return 2;
  }
  return auxwriter::run_tool("kopadata", "the data files", argv[1], [&] {
    const auxwriter::input_data d = auxwriter::load_input_data(argv[1]);
    std::filesystem::create_directories(argv[2]);
    auxwriter::write_input_files(d, argv[2]);
  });
}
