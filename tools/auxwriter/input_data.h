// A model's input data set: the elements of the sets it reads from files and the values of
// the coefficients it READs, held in a readable description (models/kopa/data/kopa_data.json)
// and written as the header-array files the model's READ statements open.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace auxwriter {

// Width of the element names on the files: the model program's element-name length.
inline constexpr size_t element_name_width = 12;

struct data_file_t {
  std::string name;   // logical name
  std::string file;   // file name within the output folder
  std::string label;
};

struct data_set_t {
  std::string name, label;
  bool fixed = false;          // elements fixed in the model; not written to any file
  std::string file, header;    // where a read set's elements are written
  std::vector<std::string> elements;
};

struct data_coefficient_t {
  std::string name, label, file, header;
  std::vector<std::string> arguments;  // set names
  std::vector<int64_t> extents;        // sizes of the argument sets
  std::vector<float> values;           // column-major: the first argument varies fastest
};

struct input_data {
  std::vector<data_file_t> files;
  std::vector<data_set_t> sets;
  std::vector<data_coefficient_t> coefficients;

  const data_set_t& set(const std::string& name) const;
};

// Reads the description. Values are nested lists, first argument outermost, each list as
// long as its argument set. Throws std::invalid_argument (or the JSON library's exceptions)
// on an unknown file or set, a misshapen array, a name too long, or a duplicate header.
input_data input_data_from_json(const nlohmann::json& j);
input_data load_input_data(const std::filesystem::path& description);

// Writes every file of the data set into `folder` (which must exist): per file, the set
// element headers (character headers of element_name_width characters) in set order, then
// the coefficient headers in description order, as real arrays with their coefficient
// name, argument sets and element names. Throws std::runtime_error when a file cannot be
// written.
void write_input_files(const input_data& d, const std::filesystem::path& folder);

}  // namespace auxwriter
