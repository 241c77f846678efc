// kirvet <root> -homo: writes <root>.sol, the cumulative results of the Solution file
// <root>.sl4 with a label each (headers "LABL" and "RSLT").
#include <iostream>
#include <string>

#include "auxwriter/tool_main.h"
#include "homogeneity/sol_files.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[2]) != "-homo") {
    std::cerr << "usage: kirvet <Solution file without .sl4> -homo\n";
    return 2;
  }
  const std::string root = argv[1];
  return auxwriter::run_tool("kirvet", root + ".sol", root + ".sl4", [&] {
    homogeneity_tools::results r;
    {
      const homogeneity_tools::har_reader sln(root + ".sl4");
      r = homogeneity_tools::solution_results(sln);
    }
    homogeneity_tools::write_sol_file(root + ".sol", r);
  });
}
