// keltav <first>.sl4 <second>.sl4 -sol: compares the ".sol" files of the two Solution
// files (<first>.sol, <second>.sol) result by result and writes <first>-sl4-sol.ktv: the
// number of results, the largest absolute difference and the ten largest differences
// with their labels (equal differences in file order). A result whose value in either
// file is the marker of a value not worked out (999999) is counted apart, not compared.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "auxwriter/tool_main.h"
#include "homogeneity/sol_files.h"

namespace {

constexpr size_t shown = 10;
constexpr float not_worked_out = 999999.0f;

std::string root_of(const std::string& sl4) {
  if (sl4.size() > 4 && sl4.compare(sl4.size() - 4, 4, ".sl4") == 0) return sl4.substr(0, sl4.size() - 4);
  throw std::runtime_error(sl4 + " is not a Solution file name ending \".sl4\"");
}

std::string number(float x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%15.7g", static_cast<double>(x));
  return buf;
}

void run(const std::string& first, const std::string& second) {
  const std::string root1 = root_of(first), root2 = root_of(second);
  const auto a = homogeneity_tools::read_sol_file(root1 + ".sol");
  const auto b = homogeneity_tools::read_sol_file(root2 + ".sol");
  if (a.labels != b.labels)
    throw std::runtime_error(root1 + ".sol and " + root2 + ".sol do not hold the same results");
  std::vector<float> diff(a.values.size());
  std::vector<size_t> order;
  for (size_t k = 0; k < diff.size(); ++k) {
    diff[k] = std::fabs(a.values[k] - b.values[k]);
    if (a.values[k] != not_worked_out && b.values[k] != not_worked_out) order.push_back(k);
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return diff[x] > diff[y]; });

  const std::string out = root1 + "-sl4-sol.ktv";
  std::ofstream ktv(out);
  ktv << " KELTAV comparison of cumulative results\n First file:  " << root1 << ".sol\n Second file: " << root2
      << ".sol\n Results compared: " << order.size() << "\n";
  if (order.size() < diff.size())
    ktv << " Results not worked out (" << number(not_worked_out) << "), not compared: " << diff.size() - order.size()
        << "\n";
  if (order.empty()) {
    ktv << " No results to compare.\n";
  } else {
    ktv << " Largest absolute difference: " << number(diff[order[0]]) << " (" << a.labels[order[0]] << ")\n"
        << " Largest differences:\n   result                                       first         second     difference\n";
    for (size_t k = 0; k < std::min(shown, order.size()); ++k) {
      const size_t i = order[k];
      std::string label = a.labels[i];
      label.resize(40, ' ');
      ktv << "   " << label << number(a.values[i]) << number(b.values[i]) << number(diff[i]) << "\n";
    }
  }
  ktv.close();
  if (!ktv) throw std::runtime_error("cannot write " + out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[3]) != "-sol") {
    std::cerr << "usage: keltav <first>.sl4 <second>.sl4 -sol\n";
    return 2;
  }
  return auxwriter::run_tool("keltav", "the comparison", argv[1], [&] { run(argv[1], argv[2]); });
}
