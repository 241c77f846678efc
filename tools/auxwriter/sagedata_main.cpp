// sagedata --commodities N --factors F --users U --seed S <out.har> [<out.txt>]: writes
// balanced input data for the model sage at that size (the file of its logical file
// BASEDATA); with a second file also the same arrays as the text data file of sage on a
// text data file (the program sage_txt, whose sets and mapping come from <out.har>).
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "auxwriter/sage_data.h"
#include "auxwriter/text_data_file.h"
#include "auxwriter/tool_main.h"

namespace {

int usage() {
  std::cerr << "usage: sagedata --commodities N --factors F --users U --seed S <out.har> [<out.txt>]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  auxwriter::sage_size s;
  const std::map<std::string, std::function<void(long long)>> options{
      {"--commodities", [&](long long v) { s.commodities = static_cast<int32_t>(v); }},
      {"--factors", [&](long long v) { s.factors = static_cast<int32_t>(v); }},
      {"--users", [&](long long v) { s.users = static_cast<int32_t>(v); }},
      {"--seed", [&](long long v) { s.seed = static_cast<uint64_t>(v); }}};
  std::vector<std::string> places;
  if (!auxwriter::read_command_line(argc, argv, options, places) || places.empty() || places.size() > 2) return usage();
  const std::filesystem::path out = places[0];
  return auxwriter::run_tool("sagedata", "the data file", "", [&] {
    const std::filesystem::path folder = out.has_parent_path() ? out.parent_path() : ".";
    std::filesystem::create_directories(folder);
    const auxwriter::input_data d = auxwriter::sage_data(s, out.filename().string());
    auxwriter::write_input_files(d, folder);
    // The text data file holds what sage_txt's READs take from it, in their order: the
    // coefficients (its sets and mapping stay on the header-array file).
    if (places.size() == 2) auxwriter::write_text_data_file(d, places[1]);
  });
}
