// Runs the real kopa binary (or sage's, in sage's tests) in a folder with the given
// arguments (no shell) and collects its exit code, standard output and standard error.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include "../support/spawn_program.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace e2e {

struct run_result {
  int exit_code = -1;
  std::string out;
  std::string err;
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `program` (a path to the kopa executable or a link to it) in dir. Standard input
// comes from `input` (a file), or is empty when none is given.
inline run_result run_program(const std::filesystem::path& program, const std::filesystem::path& dir,
                              const std::vector<std::string>& args,
                              const std::filesystem::path& input = "/dev/null") {
  const auto out_path = dir / "stdout.txt";
  const auto err_path = dir / "stderr.txt";
  run_result r;
  if (const pid_t pid = start_program(program, dir, args, input, out_path, err_path); pid != 0)
    r.exit_code = wait_exit_code(pid);
  r.out = slurp(out_path);
  r.err = slurp(err_path);
  return r;
}

// The kopa executable of the build, which reads the auxiliary files beside it.
inline run_result run_kopa(const std::filesystem::path& dir, const std::vector<std::string>& args,
                           const std::filesystem::path& input = "/dev/null") {
  return run_program(KOPA_BINARY, dir, args, input);
}

#ifdef SAGE_BINARY
// The sage executable of the build, which reads the auxiliary files beside it.
inline run_result run_sage(const std::filesystem::path& dir, const std::vector<std::string>& args,
                           const std::filesystem::path& input = "/dev/null") {
  return run_program(SAGE_BINARY, dir, args, input);
}
#endif

// The line of a read error that names the file and the header, as the program prints it:
// broken before " at header" onto a line of its own when the file's name takes the line
// past the output's soft-break distance of 110 characters (a long temporary folder). With
// no header, the text up to the header's opening quote.
inline std::string read_error_at(const std::filesystem::path& file, const std::string& header = "") {
  const std::string head = " %%Error-Encountered error while reading file \"" + file.string() + "\"";
  return head + (head.size() + 1 > 110 ? "\n " : "") + " at header \"" + (header.empty() ? "" : header + "\"");
}

// The line of an opened file (the message, then the file's name in quotes), as the program
// prints it: the name on a line of its own when the two take more than 71 characters.
inline std::string opened_line(const std::string& message, const std::filesystem::path& file) {
  const std::string name = file.string();
  return " (" + message + (message.size() + name.size() <= 71 ? " '" : "\n   '") + name + "'.)";
}

// A fresh empty folder under the system's temporary folder (or under `root`).
inline std::filesystem::path fresh_dir(const std::string& name,
                                       const std::filesystem::path& root = std::filesystem::temp_directory_path()) {
  auto d = root / ("kopa_e2e_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// A fresh folder, removed again also when the test fails.
struct scratch_dir {
  std::filesystem::path path;
  explicit scratch_dir(const std::string& name,
                       const std::filesystem::path& root = std::filesystem::temp_directory_path())
      : path(fresh_dir(name, root)) {}
  ~scratch_dir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
};

// The source tree (KOPA_TEST_DATA is <source>/tests/<area>/data).
inline std::filesystem::path source_root() {
  return std::filesystem::path(KOPA_TEST_DATA).parent_path().parent_path().parent_path();
}

// The example laid out in dir as in the source tree: example/kopa.cmf and the model's
// input data in models/kopa/data, which its Command file names.
inline void lay_out_example(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  fs::create_directories(dir / "example");
  fs::create_directories(dir / "models" / "kopa");
  fs::copy_file(source_root() / "example" / "kopa.cmf", dir / "example" / "kopa.cmf");
  fs::copy(source_root() / "models" / "kopa" / "data", dir / "models" / "kopa" / "data");
}

// The program placed in dir under the name kopa (it reads the auxiliary files beside it):
// a hard link where the file system allows one, else a copy.
inline std::filesystem::path place_program(const std::filesystem::path& dir) {
  const std::filesystem::path program = dir / "kopa";
  std::error_code ec;
  std::filesystem::create_hard_link(KOPA_BINARY, program, ec);
  if (ec) std::filesystem::copy_file(KOPA_BINARY, program, std::filesystem::copy_options::overwrite_existing);
  return program;
}

// Runs the example laid out in dir (method Euler) with `program`, TEMP inside dir; gives
// its result.
inline run_result run_example(const std::filesystem::path& dir, const std::filesystem::path& program = KOPA_BINARY) {
  std::filesystem::create_directories(dir / "temp");
  std::optional<std::string> old_temp;
  if (const char* t = std::getenv("TEMP")) old_temp = t;
  setenv("TEMP", (dir / "temp").c_str(), 1);
  run_result r = run_program(program, dir / "example", {"-cmf", "kopa.cmf", "-p1=euler"});
  if (old_temp) setenv("TEMP", old_temp->c_str(), 1);
  else unsetenv("TEMP");
  return r;
}

// The position of `text` in s at or after `from`; a failure naming it when it is missing
// (then `from`, so that the next look goes on from there).
inline size_t position_of(const std::string& s, const std::string& text, size_t from = 0) {
  const size_t p = s.find(text, from);
  EXPECT_NE(p, std::string::npos) << "missing: " << text << "\n" << s;
  return p == std::string::npos ? from : p;
}

// Writes a text file.
inline void put(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// The example laid out in dir with `extra` added at the end of its Command file.
inline void add_to_example(const std::filesystem::path& dir, const std::string& extra) {
  lay_out_example(dir);
  const std::filesystem::path cmf = dir / "example" / "kopa.cmf";
  put(cmf, slurp(cmf) + extra);
}

}  // namespace e2e
