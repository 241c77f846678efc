// auxwriter <description.json> <output root>: writes <root>.axs and <root>.axt, the
// auxiliary statement and table files of the model the description holds.
#include <exception>
#include <iostream>
#include <string>

#include "auxwriter/aux_writer.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/unit_io.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: auxwriter <model description .json> <output root without suffix>\n";
    return 2;
  }
  try {
    qdrcon_startup_defaults(0);
    const auxwriter::model m = auxwriter::load_model(argv[1]);
    auxwriter::write_aux_files(m, argv[2]);
    unit_io::terminal_flush();
  } catch (const run_stop& s) {
    unit_io::terminal_flush();
    std::cerr << "auxwriter: stopped writing the auxiliary files (exit code " << s.exit_code << ")\n";
    return s.exit_code == 0 ? 1 : s.exit_code;
  } catch (const std::exception& e) {
    unit_io::terminal_flush();
    std::cerr << "auxwriter: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
