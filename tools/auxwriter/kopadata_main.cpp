// kopadata <data description.json> <folder> [--copies K --regions R --seed S]: writes the
// header-array input files of a model's data set (for kopa: BASEDATA, REGDATA and PARAMS)
// into the folder; with a size, kopa's data scaled from that description (K copies of the
// commodities and industries, R regions, a multiple of 4).
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "auxwriter/input_data.h"
#include "auxwriter/kopa_scaled_data.h"
#include "auxwriter/tool_main.h"

int main(int argc, char** argv) {
  long long copies = 1, regions = 4, seed = 1;
  bool scaled = false;
  const auto take = [&](long long& field) { return [&field, &scaled](long long v) { field = v, scaled = true; }; };
  // Sizes beyond these would not fit the element names or the memory of any machine.
  const std::map<std::string, auxwriter::number_option> options{
      {"--copies", {1, 99, 1, take(copies), false}},
      {"--regions", {4, 396, 4, take(regions), false}},
      {"--seed", {0, std::numeric_limits<long long>::max(), 1, take(seed), false}}};
  std::vector<std::string> places;
  if (const auto code = auxwriter::read_command_line(
          argc, argv, "kopadata",
          "usage: kopadata <data description .json> <output folder> [--copies K --regions R --seed S]", options, 2, 2,
          places))
    return *code;
  const auxwriter::kopa_size size{static_cast<int32_t>(copies), static_cast<int32_t>(regions),
                                  static_cast<uint64_t>(seed)};
  return auxwriter::run_tool("kopadata", "the data files", places[0], [&] {
    const auxwriter::input_data d = auxwriter::load_input_data(places[0]);
    std::filesystem::create_directories(places[1]);
    auxwriter::write_input_files(scaled ? auxwriter::kopa_scaled_data(d, size) : d, places[1]);
  });
}
