// auxwriter [--newton] <description.json> <output root> [--with-complementarities]:
// writes <root>.axs and <root>.axt, the auxiliary statement and table files of the model the
// description holds; with --newton, of the model written for Newton's method (with its
// variable "$del_Newton"); its complementarities only with --with-complementarities (a
// model's Command files then choose the pair with or without them by the root they name).
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "auxwriter/aux_writer.h"
#include "auxwriter/tool_main.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> words(argv + 1, argv + argc);
  const bool newton = !words.empty() && words.front() == "--newton";
  if (newton) words.erase(words.begin());
  const bool with_complementarities = words.size() == 3 && words.back() == "--with-complementarities";
  if (with_complementarities) words.pop_back();
  if (words.size() != 2) {
    std::cerr << "usage: auxwriter [--newton] <model description .json> <output root without suffix> "
                 "[--with-complementarities]\n";
    return 2;
  }
  const std::string description(words[0]), root(words[1]);
  return auxwriter::run_tool("auxwriter", "the auxiliary files", description, [&] {
    std::ifstream in(description);
    if (!in) throw std::invalid_argument("cannot read " + description);
    nlohmann::json j = nlohmann::json::parse(in);
    if (newton) j = auxwriter::with_newton_variable(std::move(j));
    auxwriter::write_aux_files(auxwriter::model_from_json(j, with_complementarities), root);
  });
}
