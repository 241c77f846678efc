// sagedata --commodities N --factors F --users U --seed S <out.har>: writes balanced input
// data for the model sage at that size (the file of its logical file BASEDATA).
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "auxwriter/sage_data.h"
#include "auxwriter/tool_main.h"

namespace {

int usage() {
  std::cerr << "usage: sagedata --commodities N --factors F --users U --seed S <out.har>\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  auxwriter::sage_size s;
  const std::map<std::string, std::function<void(long long)>> options{
      {"--commodities", [&](long long v) { s.commodities = static_cast<int32_t>(v); }},
      {"--factors", [&](long long v) { s.factors = static_cast<int32_t>(v); }},
      {"--users", [&](long long v) { s.users = static_cast<int32_t>(v); }},
      {"--seed", [&](long long v) { s.seed = static_cast<uint64_t>(v); }}};
  std::filesystem::path out;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const auto it = options.find(a);
    if (it != options.end() && k + 1 < argc) {
      const std::string value = argv[++k];
      std::size_t used = 0;
      long long v = 0;
      try {
        v = std::stoll(value, &used);
      } catch (const std::exception&) {
        return usage();
      }
      if (used != value.size()) return usage();
      it->second(v);
    } else if (out.empty() && a.rfind("--", 0) != 0) {
      out = a;
    } else {
      return usage();
    }
  }
  if (out.empty()) return usage();
  return auxwriter::run_tool("sagedata", "the data file", "", [&] {
    const std::filesystem::path folder = out.has_parent_path() ? out.parent_path() : ".";
    std::filesystem::create_directories(folder);
    auxwriter::write_input_files(auxwriter::sage_data(s, out.filename().string()), folder);
  });
}
