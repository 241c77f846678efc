// What the homogeneity test's stand-in programs share: reading the headers of a
// header-array file (a Solution file, a values file, a ".sol" file), the components of a
// component pointer list on a Solution file, and the ".sol" file of cumulative results.
// Every routine here throws std::runtime_error on failure (the tools' frame reports it).
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace homogeneity_tools {

// An existing header-array file open for reading on a free unit, its headers indexed;
// closed when the reader goes.
class har_reader {
 public:
  explicit har_reader(const std::filesystem::path& path);
  ~har_reader();
  har_reader(const har_reader&) = delete;
  har_reader& operator=(const har_reader&) = delete;

  int32_t unit() const { return unit_; }
  const std::filesystem::path& path() const { return path_; }
  bool has(std::string_view header) const;
  // The header's names in the order of the file.
  std::vector<std::string> headers() const;
  // Whole headers; a missing header is an error naming the file.
  std::vector<float> reals(std::string_view header) const;
  std::vector<int32_t> ints(std::string_view header) const;
  std::vector<std::string> strings(std::string_view header) const;  // trailing blanks removed

 private:
  int32_t count(std::string_view header) const;
  template <class T>
  std::vector<T> numbers(std::string_view header) const;
  std::filesystem::path path_;
  int32_t unit_;
};

// The chosen components of each variable of a component pointer list ("ORND", "CMND")
// of a Solution file, whose variables (header "VARS") have the sizes of header "VNCP".
std::vector<std::vector<int32_t>> list_components(const har_reader& sln, std::string_view header);

// The cumulative results of a Solution file: one label per cumulatively-retained
// endogenous component ("name" or "name(k)") and its result (header "CUMS").
struct results {
  std::vector<std::string> labels;
  std::vector<float> values;
};
results solution_results(const har_reader& sln);

// A ".sol" file: headers "LABL" and "RSLT".
void write_sol_file(const std::filesystem::path& path, const results& r);
results read_sol_file(const std::filesystem::path& path);

// Makes sure the tools' output is not one of their inputs.
void refuse_same_file(const std::filesystem::path& output, const std::filesystem::path& input);

}  // namespace homogeneity_tools
