// auxwriter <description.json> <output root>: writes <root>.axs and <root>.axt, the
// auxiliary statement and table files of the model the description holds.
#include <iostream>

#include "auxwriter/aux_writer.h"
#include "auxwriter/tool_main.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: auxwriter <model description .json> <output root without suffix>\n";
    return 2;
  }
  return auxwriter::run_tool("auxwriter", "the auxiliary files", argv[1], [&] {
    const auxwriter::model m = auxwriter::load_model(argv[1]);
    auxwriter::write_aux_files(m, argv[2]);
  });
}
