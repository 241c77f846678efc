// kopadata <data description.json> <folder> [--copies K --regions R --seed S]: writes the
// header-array input files of a model's data set (for kopa: BASEDATA, REGDATA and PARAMS)
// into the folder; with a size, kopa's data scaled from that description (K copies of the
// commodities and industries, R regions, a multiple of 4).
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "auxwriter/input_data.h"
#include "auxwriter/kopa_scaled_data.h"
#include "auxwriter/tool_main.h"

namespace {

int usage() {
  std::cerr << "usage: kopadata <data description .json> <output folder> [--copies K --regions R --seed S]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long long copies = 1, regions = 4, seed = 1;
  bool scaled = false;
  const std::map<std::string, std::function<void(long long)>> options{
      {"--copies", [&](long long v) { copies = v, scaled = true; }},
      {"--regions", [&](long long v) { regions = v, scaled = true; }},
      {"--seed", [&](long long v) { seed = v, scaled = true; }}};
  std::vector<std::string> places;
  if (!auxwriter::read_command_line(argc, argv, options, places) || places.size() != 2) return usage();
  // Sizes beyond these would not fit the element names or the memory of any machine.
  if (scaled && (copies < 1 || copies > 99 || regions < 4 || regions > 396 || seed < 0)) return usage();
  const auxwriter::kopa_size size{static_cast<int32_t>(copies), static_cast<int32_t>(regions),
                                  static_cast<uint64_t>(seed)};
  return auxwriter::run_tool("kopadata", "the data files", places[0], [&] {
    const auxwriter::input_data d = auxwriter::load_input_data(places[0]);
    std::filesystem::create_directories(places[1]);
    auxwriter::write_input_files(scaled ? auxwriter::kopa_scaled_data(d, size) : d, places[1]);
  });
}
