// fendru2b -sti <Stored-input file>: writes the Solution file of expected results. The
// Stored-input file holds the 14 answers the homogeneity test writes: line 4 the log
// file, line 8 the Solution file, line 9 the root of the new Solution file (".sl4"
// added), line 11 the values file (header "CUMS": one expected value per endogenous
// result) and line 13 a description. The new file is the Solution file with its
// cumulative results ("CUMS", the cumulatively-retained endogenous components) taken
// from the values file.
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "auxwriter/aux_writer.h"
#include "auxwriter/tool_main.h"
#include "core/fixed_field.h"
#include "header_array/classic_writes.h"
#include "homogeneity/sol_files.h"

namespace {

namespace fs = std::filesystem;
using homogeneity_tools::har_reader;

struct answers {
  fs::path log, sln, expected, values;
  std::string description;
};

// The answers, checked against the dialogue's fixed lines.
answers read_answers(const fs::path& sti) {
  std::ifstream in(sti);
  if (!in) throw std::runtime_error("cannot read " + sti.string());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(fixed_field::rtrim_copy(line));
  const std::vector<std::pair<size_t, std::string>> fixed{{1, "bat"}, {2, "log"}, {3, "b"}, {6, "1"},
                                                          {7, "2R"},  {10, "a"},  {12, "n"}, {14, "**end"}};
  if (lines.size() < 14) throw std::runtime_error(sti.string() + " holds fewer than 14 answers");
  for (const auto& [n, text] : fixed)
    if (lines[n - 1] != text)
      throw std::runtime_error(sti.string() + ": answer " + std::to_string(n) + " is not \"" + text + "\"");
  for (size_t n : {4, 8, 9, 11})
    if (lines[n - 1].empty()) throw std::runtime_error(sti.string() + ": answer " + std::to_string(n) + " is blank");
  return {lines[3], lines[7], lines[8] + ".sl4", lines[10], lines[12]};
}

// The expected value of each cumulatively-retained endogenous component: the values file
// holds one per endogenous component, variable after variable.
std::vector<float> expected_cums(const har_reader& sln, const std::vector<float>& values) {
  const auto endogenous = homogeneity_tools::list_components(sln, "ORND");
  const auto retained = homogeneity_tools::list_components(sln, "CMND");
  std::vector<float> cums;
  size_t first = 0;  // the variable's first value
  for (size_t v = 0; v < endogenous.size(); ++v) {
    for (const int32_t c : retained[v]) {
      size_t k = 0;
      while (k < endogenous[v].size() && endogenous[v][k] != c) ++k;
      if (k == endogenous[v].size()) throw std::runtime_error("a cumulatively-retained component is not endogenous");
      if (first + k >= values.size()) throw std::runtime_error("the values file holds too few values");
      cums.push_back(values[first + k]);
    }
    first += endogenous[v].size();
  }
  if (first != values.size())
    throw std::runtime_error("the values file holds " + std::to_string(values.size()) + " values, the Solution file " +
                             std::to_string(first) + " endogenous components");
  return cums;
}

void run(const fs::path& sti) {
  const answers a = read_answers(sti);
  homogeneity_tools::refuse_same_file(a.expected, a.sln);
  const har_reader sln(a.sln);
  std::vector<float> cums;
  {
    const har_reader values(a.values);
    cums = expected_cums(sln, values.reals("CUMS"));
  }
  const auto n = static_cast<int32_t>(cums.size());
  if (cums.empty()) cums.assign(1, 0.0f);
  auxwriter::write_har_file(a.expected, [&](int32_t unit) {
    std::string e;
    bool written = false;
    const auto put_cums = [&] {
      putrm(unit, "CUMS", cums, std::max(n, 1), 1, n, 1, "Cumulative solution (cum-retained endogenous components only)", e);
      written = true;
    };
    for (const std::string& h : sln.headers()) {
      if (fixed_field::rtrim(h) == "CUMS") put_cums();
      else qdtrhd(h, sln.unit(), unit, e);
    }
    if (!written) put_cums();
  });
  std::ofstream log(a.log);
  log << "FENDRU2B: " << a.description << "\n Solution file: " << a.sln.string() << "\n Values file: "
      << a.values.string() << "\n Expected results (" << n << " cumulative results) on: " << a.expected.string() << "\n";
  if (!log) throw std::runtime_error("cannot write " + a.log.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "-sti") {
    std::cerr << "usage: fendru2b -sti <Stored-input file>\n";
    return 2;
  }
  return auxwriter::run_tool("fendru2b", "the expected Solution file", argv[2], [&] { run(argv[2]); });
}
