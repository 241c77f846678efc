// auxwriter <description.json> <output root> [--with-complementarities]: writes <root>.axs
// and <root>.axt, the auxiliary statement and table files of the model the description
// holds; its complementarities only with the option (a model's Command files then choose
// the pair with or without them by the root they name).
#include <iostream>
#include <string>

#include "auxwriter/aux_writer.h"
#include "auxwriter/tool_main.h"

int main(int argc, char** argv) {
  const bool with_complementarities = argc == 4 && std::string(argv[3]) == "--with-complementarities";
  if (argc != 3 && !with_complementarities) {
    std::cerr << "usage: auxwriter <model description .json> <output root without suffix> [--with-complementarities]\n";
    return 2;
  }
  return auxwriter::run_tool("auxwriter", "the auxiliary files", argv[1], [&] {
    auxwriter::write_aux_files(auxwriter::load_model(argv[1], with_complementarities), argv[2]);
  });
}
