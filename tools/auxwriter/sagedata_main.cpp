// sagedata --commodities N --factors F --users U --seed S <out.har>: writes balanced input
// data for the model sage at that size (the file of its logical file BASEDATA).
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "auxwriter/sage_data.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/unit_io.h"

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
  std::map<std::string, std::string> given;
  std::filesystem::path out;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a.rfind("--", 0) == 0 && k + 1 < argc) {
      given[a] = argv[++k];
    } else if (out.empty()) {
      out = a;
    } else {
      return usage();
    }
  }
  if (out.empty()) return usage();
  try {
    for (const auto& [option, value] : given) {
      std::size_t used = 0;
      const long long v = std::stoll(value, &used);
      const auto it = options.find(option);
      if (used != value.size() || it == options.end()) return usage();
      it->second(v);
    }
    qdrcon_startup_defaults(0);
    const std::filesystem::path folder = out.has_parent_path() ? out.parent_path() : ".";
    std::filesystem::create_directories(folder);
    auxwriter::write_input_files(auxwriter::sage_data(s, out.filename().string()), folder);
    unit_io::terminal_flush();
  } catch (const run_stop& e) {
    unit_io::terminal_flush();
    std::cerr << "sagedata: stopped writing the data file (exit code " << e.exit_code << ")\n";
    return e.exit_code == 0 ? 1 : e.exit_code;
  } catch (const std::exception& e) {
    unit_io::terminal_flush();
    std::cerr << "sagedata: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
