// sagedata --commodities N --factors F --users U --seed S <out.har> [<out.txt>]: writes
// balanced input data for the model sage at that size (the file of its logical file
// BASEDATA); with a second file also the same arrays as the text data file of sage on a
// text data file (the program sage_txt, whose sets and mapping come from <out.har>).
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "auxwriter/sage_data.h"
#include "auxwriter/text_data_file.h"
#include "auxwriter/tool_main.h"

int main(int argc, char** argv) {
  auxwriter::sage_size s;
  const auto take = [](auto& field) {
    return [&field](long long v) { field = static_cast<std::decay_t<decltype(field)>>(v); };
  };
  const std::map<std::string, auxwriter::number_option> options{
      {"--commodities", {1, auxwriter::sage_max_commodities, 1, take(s.commodities), true}},
      {"--factors", {1, auxwriter::sage_max_factors, 1, take(s.factors), true}},
      {"--users", {1, auxwriter::sage_max_users, 1, take(s.users), true}},
      {"--seed", {0, std::numeric_limits<long long>::max(), 1, take(s.seed), true}}};
  std::vector<std::string> places;
  if (const auto code = auxwriter::read_command_line(
          argc, argv, "sagedata",
          "usage: sagedata --commodities N --factors F --users U --seed S <out.har> [<out.txt>]",
          options, 1, 2, places))
    return *code;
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
