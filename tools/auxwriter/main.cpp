// auxwriter [--newton|--text-data] <description.json> <output root> [--with-complementarities]:
// writes <root>.axs and <root>.axt, the auxiliary statement and table files of the model the
// description holds; with --newton, of the model written for Newton's method (with its
// variable "$del_Newton"); with --text-data, of the model whose original data file is a
// text data file (its set elements on a header-array file of their own, logical file
// SETDATA); its complementarities only with --with-complementarities (a model's Command
// files then choose the pair with or without them by the root they name).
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
  const bool text_data = !words.empty() && words.front() == "--text-data";
  if (newton || text_data) words.erase(words.begin());
  const bool with_complementarities = words.size() == 3 && words.back() == "--with-complementarities";
  if (with_complementarities) words.pop_back();
  if (words.size() != 2) {
    std::cerr << "usage: auxwriter [--newton|--text-data] <model description .json> <output root without suffix> "
                 "[--with-complementarities]\n";
    return 2;
  }
  const std::string description(words[0]), root(words[1]);
  return auxwriter::run_tool("auxwriter", "the auxiliary files", description, [&] {
    std::ifstream in(description);
    if (!in) throw std::invalid_argument("cannot read " + description);
    nlohmann::json j = nlohmann::json::parse(in);
    if (newton) j = auxwriter::with_newton_variable(std::move(j));
    auxwriter::model m = auxwriter::model_from_json(j, with_complementarities);
    if (text_data) m = auxwriter::with_text_data(std::move(m));
    auxwriter::write_aux_files(m, root);
  });
}
