// The kopa executable on auxiliary files that do not fit it: each case writes kopa's files
// from its description with one fact changed, and runs the program under the name
// "kopa" in a folder beside them (a generated program reads the files named after
// itself), checking the stop's message and exit code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "../e2e/run_kopa.h"
#include "../support/run_state.h"
#include "auxwriter/aux_model.h"
#include "auxwriter/aux_writer.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

// KOPA_TEST_DATA is <source>/tests/model_tables/data.
const fs::path kopa_description =
    fs::path(KOPA_TEST_DATA).parent_path().parent_path().parent_path() / "models" / "kopa" / "kopa.json";

// Replaces every occurrence of `from` by `to` (same length) in a file's bytes; returns how
// many it replaced.
int replace_bytes(const fs::path& file, const std::string& from, const std::string& to) {
  std::string bytes = e2e::slurp(file);
  int count = 0;
  for (size_t p = bytes.find(from); p != std::string::npos; p = bytes.find(from, p + to.size())) {
    bytes.replace(p, from.size(), to);
    ++count;
  }
  e2e::put(file, bytes);
  return count;
}

struct damage_case {
  std::string name;
  std::function<void(auxwriter::model&)> change_model;  // before the files are written
  std::function<void(const fs::path& root)> change_files;  // after
  std::string message;
  int exit_code;
  // The message is the read error that names the table file and a header (as printed,
  // whatever the length of the folder's name).
  bool read_error = false;
};

// The writer library writes through the project's own file layer: it needs the run state.
class KopaDamagedAuxiliaryFiles : public kopa_test::run_state {};

TEST_F(KopaDamagedAuxiliaryFiles, StopWithTheMessageOfTheFault) {
  const auto kopa = auxwriter::load_model(kopa_description);
  const std::vector<damage_case> cases = {
      {"statement file of version 61", [](auxwriter::model& m) { m.id.version = 61; }, nullptr,
       "  [RQVNO=62 but version number on AXS/KVS file is 61.]\n \n"
       "  %% This AXS/KVS file must have been written by a different version of MERIX.\n"
       "    It is not compatible with the program you are running.\n \n"
       "  You need to rerun the current version of MERIX first.\n \n"
       " (ERROR RETURN FROM ROUTINE:MZRAXS)\n (E-Incompatible Auxiliary files)\n",
       1},
      {"table file without IGTP", nullptr,
       [](const fs::path& root) { ASSERT_GT(replace_bytes(root.string() + ".axt", "IGTP", "IGTQ"), 0); },
       "  There is no header 'IGTP' on the file.\n \n (ERROR RETURN FROM ROUTINE:GETCVC)\n (E-HEADER NOT FOUND)\n", 1},
      {"CSOW letter x", nullptr,
       [&](const fs::path& root) {
         // The CSOW header holds one 'n' per coefficient: the first becomes 'x'.
         const fs::path axt = root.string() + ".axt";
         std::string bytes = e2e::slurp(axt);
         const size_t header = bytes.find("CSOW");
         ASSERT_NE(header, std::string::npos);
         const size_t data = bytes.find(std::string(kopa.coefficients.size(), 'n'), header + 4);
         ASSERT_NE(data, std::string::npos);
         ASSERT_LT(data, bytes.find("CSSM", header));
         bytes[data] = 'x';
         e2e::put(axt, bytes);
       },
       " (ERROR RETURN FROM ROUTINE:MZRXT1)\n (E-Unexpected CSOW)\n", 4},  // an internal-error stop
      {"date other than the program's", [](auxwriter::model& m) { m.id.date = "at 02:00:00 on 01-JAN-2020"; },
       nullptr,
       "  %% Program and Auxiliary files were created at different times.\n"
       "  Program was created at 01:06:01 on 31-DEC-2019 while\n"
       "  AXS,AXT files were created at 02:00:00 on 01-JAN-2020.\n \n"
       " (ERROR RETURN FROM ROUTINE:MZCAXD)\n (E-PG date problem)\n",
       1},
      // Damaged or wrong files are the user's error (exit code 1) naming the file, not an
      // internal error.
      {"table file cut in half", nullptr,
       [](const fs::path& root) {
         const fs::path axt = root.string() + ".axt";
         fs::resize_file(axt, fs::file_size(axt) / 2);
       },
       "", 1, true},
      {"statement and table files swapped", nullptr,
       [](const fs::path& root) {
         const fs::path axs = root.string() + ".axs", axt = root.string() + ".axt", tmp = root.string() + ".tmp";
         fs::rename(axs, tmp);
         fs::rename(axt, axs);
         fs::rename(tmp, axt);
       },
       "", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = e2e::fresh_dir("damaged_aux");
    auto m = kopa;
    if (c.change_model) c.change_model(m);
    auxwriter::write_aux_files(m, dir / "kopa");
    if (c.change_files) c.change_files(dir / "kopa");
    const fs::path program = e2e::place_program(dir);
    e2e::put(dir / "run.cmf", "steps = 1 ;\n");
    const auto r = e2e::run_program(program, dir, {"-cmf", "run.cmf"});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
    const std::string message = c.read_error ? e2e::read_error_at(dir / "kopa.axt") : c.message;
    EXPECT_THAT(r.out, HasSubstr(message)) << "missing: " << message << "\n" << r.out;
    EXPECT_THAT(r.out, Not(HasSubstr("Logical data files not available"))) << r.out;
    if (c.exit_code == 1) {
      EXPECT_THAT(r.out, Not(HasSubstr("Please tell the suppliers"))) << r.out;
    }
    fs::remove_all(dir);
  }
}

}  // namespace
