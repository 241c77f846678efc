// auxwriter [--newton] <description.json> <output root>: writes <root>.axs and <root>.axt,
// the auxiliary statement and table files of the model the description holds; with
// --newton, of the model written for Newton's method (with its variable "$del_Newton").
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auxwriter/aux_writer.h"
#include "auxwriter/tool_main.h"

int main(int argc, char** argv) {
  const bool newton = argc == 4 && std::string_view(argv[1]) == "--newton";
  if (argc != 3 && !newton) {
    std::cerr << "usage: auxwriter [--newton] <model description .json> <output root without suffix>\n";
    return 2;
  }
  const char* description = argv[argc - 2];
  const char* root = argv[argc - 1];
  return auxwriter::run_tool("auxwriter", "the auxiliary files", description, [&] {
    std::ifstream in(description);
    if (!in) throw std::invalid_argument(std::string("cannot read ") + description);
    nlohmann::json j = nlohmann::json::parse(in);
    if (newton) j = auxwriter::with_newton_variable(std::move(j));
    auxwriter::write_aux_files(auxwriter::model_from_json(j), root);
  });
}
