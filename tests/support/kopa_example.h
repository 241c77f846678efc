// kopa's example run in a folder of its own: the model's input data written from their
// description, changed as a test needs, and a Command file like the example's, "run.cmf",
// whose LOG file (run.log), Display file (run.dis) and outputs lie in that folder.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "auxwriter/input_data.h"
#include "temp_dir.h"

namespace kopa_test {

// KOPA_TEST_DATA is <source>/tests/<area>/data.
inline const std::filesystem::path kopa_data_description =
    std::filesystem::path(KOPA_TEST_DATA).parent_path().parent_path().parent_path() / "models" / "kopa" / "data" /
    "kopa_data.json";

// The model's output files, as the Command file names them.
inline const std::vector<std::string> kopa_outputs = {"summary.har", "checks.har", "regio.har", "regsupp.har"};

// One value of a coefficient of the data set, by the element names of its arguments.
inline float& data_value(auxwriter::input_data& d, const std::string& coefficient,
                         const std::vector<std::string>& elements) {
  auto& c = *std::find_if(d.coefficients.begin(), d.coefficients.end(),
                          [&](const auxwriter::data_coefficient_t& x) { return x.name == coefficient; });
  size_t at = 0, stride = 1;
  for (size_t k = 0; k < elements.size(); ++k) {
    const auto& names = d.set(c.arguments[k]).elements;
    at += stride * static_cast<size_t>(std::find(names.begin(), names.end(), elements[k]) - names.begin());
    stride *= names.size();
  }
  return c.values.at(at);
}

// Writes the data (after `change`) and run.cmf into dir. The run-control store must be set
// (the writer uses the program's own header-array routines).
inline void write_kopa_example(const std::filesystem::path& dir,
                               const std::function<void(auxwriter::input_data&)>& change = {}) {
  auxwriter::input_data d = auxwriter::load_input_data(kopa_data_description);
  if (change) change(d);
  auxwriter::write_input_files(d, dir);
  std::string cmf = "log file = yes ;\nmethod = euler ;\nsteps = 2 4 6 ;\n";
  for (const char* input : {"BASEDATA", "REGDATA", "PARAMS"})
    cmf += std::string("file ") + input + " = " + [&] {
      for (const auto& f : d.files)
        if (f.name == input) return f.file;
      return std::string();
    }() + " ;\n";
  cmf += "file SUMMARY = summary.har ;\nfile CHECKS = checks.har ;\nfile REGIO = regio.har ;\nfile REGSUPP = regsupp.har ;\n";
  write_file(dir / "run.cmf", cmf);
}

}  // namespace kopa_test
