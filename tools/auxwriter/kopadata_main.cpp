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
  auxwriter::kopa_size size;
  bool scaled = false;
  const std::map<std::string, std::function<void(long long)>> options{
      {"--copies", [&](long long v) { size.copies = static_cast<int32_t>(v); }},
      {"--regions", [&](long long v) { size.regions = static_cast<int32_t>(v); }},
      {"--seed", [&](long long v) { size.seed = static_cast<uint64_t>(v); }}};
  std::vector<std::string> places;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const auto it = options.find(a);
    if (it != options.end() && k + 1 < argc) {
      const std::string value = argv[++k];
      std::size_t used = 0;
      long long v = 0;
      try {
        v = std::stoll(value, &used);
      } catch (const std::exception&) {
        return usage();
      }
      if (used != value.size() || v < 0 || v > 1000000) return usage();
      it->second(v);
      scaled = true;
    } else if (a.rfind("--", 0) != 0) {
      places.push_back(a);
    } else {
      return usage();
    }
  }
  if (places.size() != 2) return usage();
  return auxwriter::run_tool("kopadata", "the data files", places[0], [&] {
    const auxwriter::input_data d = auxwriter::load_input_data(places[0]);
    std::filesystem::create_directories(places[1]);
    auxwriter::write_input_files(scaled ? auxwriter::kopa_scaled_data(d, size) : d, places[1]);
  });
}
