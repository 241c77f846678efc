// A run of the real sage program in a folder of its own: the example data (the generator's
// output, changed as a test needs) written there, a Command file, and the program started
// with TEMP inside the folder; the folder goes again at the end, also when a test fails.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../e2e/run_kopa.h"
#include "../support/har_units.h"
#include "../support/run_state.h"
#include "../support/temp_dir.h"
#include "auxwriter/sage_data.h"
#include "header_array/classic_reads.h"

namespace sage_test {

// The files of the example that sage's Command files name.
inline const std::filesystem::path models_sage = e2e::source_root() / "models" / "sage";

// The files and folders under root, as paths relative to it.
inline std::set<std::string> tree(const std::filesystem::path& root) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    names.insert(std::filesystem::relative(e.path(), root).string());
  return names;
}

// The values of a real header of a header-array file, rows x columns (-1 where none was read).
inline std::vector<float> reals(const std::filesystem::path& file, std::string_view header, int32_t rows,
                                int32_t columns = 1) {
  constexpr int32_t unit = 91;
  std::vector<float> v(static_cast<size_t>(rows * columns), -1.0f);
  kopa_test::open_har(unit, file);
  std::string lname(70, ' '), e(70, ' ');
  getrmc(unit, header, v, rows, columns, rows, columns, lname, e);
  kopa_test::close_har(unit);
  EXPECT_NE(e[0], 'E') << file << " " << header << ": " << e;
  return v;
}

// The position of element `name` in the elements of set `set` of the data (0-based).
inline size_t position(const auxwriter::input_data& d, const std::string& set, const std::string& name) {
  const auto& e = d.set(set).elements;
  return static_cast<size_t>(std::find(e.begin(), e.end(), name) - e.begin());
}

// The values of coefficient `name` of the data, first argument fastest.
inline std::vector<float>& values(auxwriter::input_data& d, const std::string& name) {
  return std::find_if(d.coefficients.begin(), d.coefficients.end(),
                      [&](const auxwriter::data_coefficient_t& c) { return c.name == name; })
      ->values;
}

class sage_run : public kopa_test::run_state {
 protected:
  std::filesystem::path dir;
  bool newton = false;
  // The example's data: 3 commodities, 2 factors, 2 users, seed 1.
  auxwriter::input_data data = auxwriter::sage_data({3, 2, 2, 1}, "basedata.har");

  void SetUp() override {
    run_state::SetUp();
    dir = kopa_test::make_test_dir("sage");
  }
  void TearDown() override {
    run_state::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Writes the data into the folder.
  void write_data() { auxwriter::write_input_files(data, dir); }

  // Runs sage (or another program of the build; newton: sage written for Newton's method,
  // the program sagenwt) in the folder with the given arguments, TEMP inside the folder.
  e2e::run_result run(const std::vector<std::string>& args, std::filesystem::path program = SAGE_BINARY) {
    if (newton) program = program.parent_path() / "sagenwt";
    std::filesystem::create_directories(dir / "temp");
    std::optional<std::string> old_temp;
    if (const char* t = std::getenv("TEMP")) old_temp = t;
    setenv("TEMP", (dir / "temp").c_str(), 1);
    e2e::run_result r = e2e::run_program(program, dir, args);
    if (old_temp) setenv("TEMP", old_temp->c_str(), 1);
    else unsetenv("TEMP");
    return r;
  }
};

}  // namespace sage_test
