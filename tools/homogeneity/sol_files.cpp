// Reading and writing the header-array files of the homogeneity test's stand-ins.
#include "homogeneity/sol_files.h"

#include <stdexcept>
#include <system_error>
#include <type_traits>

#include "auxwriter/aux_writer.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/qdrcon.h"
#include "core/unit_io.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/read_header_methods.h"

namespace homogeneity_tools {

namespace fs = std::filesystem;

// Reads header-array files through a unit that a reader holds from construction to destruction,
// and builds the results files on top of that. Construction opens the file, goes to its first
// position and indexes its headers; the lookups and reads then work through the unit number, so
// they need a living reader. The component lists turn counts and stored numbers into component
// numbers per variable, and the solution results use them to pair each cumulative value with a
// label. Values and labels are matched by position alone, so their order must stay the same
// throughout.
har_reader::har_reader(const fs::path& path) : path_(path), unit_(auxwriter::free_unit()) {
  unit_io::open_options o;
  o.status = "old";
  o.form = "unformatted";
  o.access = "stream";
  o.action = "read";
  std::string iomsg;
  if (unit_io::open(unit_, path.string(), o, iomsg) != 0) throw std::runtime_error("cannot read " + iomsg);
  har_stream::set_pos(unit_, 1);
  read_header_methods::create_har_file_index(unit_);
  std::string e;
  qdseha("off", e);
}

// The index is kept by unit number, not in the object, so it has to be removed here or it would
// outlive the file it describes.
har_reader::~har_reader() {
  unit_io::close(unit_, false);
  har_files::remove_har_file_index(unit_);
}

bool har_reader::has(std::string_view header) const { return har_files::file_has_header(unit_, header); }

std::vector<std::string> har_reader::headers() const {
  std::vector<m_str::str> names;
  har_files::get_headers_on_file(unit_, names);
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(m_str::s2c(n));
  return out;
}

// A missing header throws here, which also covers the number and string reads, as they size their
// buffers with this count.
int32_t har_reader::count(std::string_view header) const {
  if (!has(header)) throw std::runtime_error(path_.string() + " has no header \"" + std::string(header) + "\"");
  int32_t n = 0;
  std::string e;
  hahmd1(unit_, header, n, e);
  return n;
}

// A real or integer header whole.
template <class T>
std::vector<T> har_reader::numbers(std::string_view header) const {
  // At least one element is allocated, so a header of length zero still gives the read routine a
  // buffer; the resize after the read brings the vector back to the true length.
  std::vector<T> v(static_cast<size_t>(std::max(count(header), 1)));
  int32_t nr = 0, nc = 0;
  std::string lname, e;
  if constexpr (std::is_same_v<T, float>)
    getrvn(unit_, header, v, static_cast<int32_t>(v.size()), 1, nr, nc, lname, e);
  else
    getivn(unit_, header, v, static_cast<int32_t>(v.size()), 1, nr, nc, lname, e);
  // A column count of 0 is taken as 1: 12 rows and 0 columns keep 12 values instead of none.
  v.resize(static_cast<size_t>(nr) * static_cast<size_t>(std::max(nc, 1)));
  return v;
}

std::vector<float> har_reader::reals(std::string_view header) const { return numbers<float>(header); }
std::vector<int32_t> har_reader::ints(std::string_view header) const { return numbers<int32_t>(header); }

std::vector<std::string> har_reader::strings(std::string_view header) const {
  std::vector<std::string> v(static_cast<size_t>(std::max(count(header), 1)), std::string(80, ' '));
  int32_t n = 0, chl = 0;
  std::string lname, e;
  getcvn(unit_, header, v, static_cast<int32_t>(v.size()), 1, n, chl, lname, e);
  v.resize(static_cast<size_t>(n));
  for (auto& s : v) s = fixed_field::rtrim_copy(s);
  return v;
}

// Gives, per variable, its chosen component numbers from 1. With sizes 3, 2, 4, counts 3, 1, 0 and
// the list holding just 2, the result is {1,2,3}, {2}, {}.
std::vector<std::vector<int32_t>> list_components(const har_reader& sln, std::string_view header) {
  const std::vector<int32_t> sizes = sln.ints("VNCP");
  const std::vector<int32_t> counts = sln.ints(header);
  std::string lhead(header);
  lhead.resize(4, ' ');
  // The list's name is the count header with its fourth letter changed: "CMND" leads to "CMNL".
  // The list may be absent, which matters only if some variable is partly chosen.
  lhead[3] = 'L';
  const std::vector<int32_t> list = sln.has(lhead) ? sln.ints(lhead) : std::vector<int32_t>{};
  if (counts.size() != sizes.size())
    throw std::runtime_error(sln.path().string() + ": header \"" + std::string(header) + "\" does not match \"VNCP\"");
  std::vector<std::vector<int32_t>> chosen(sizes.size());
  size_t at = 0;
  for (size_t v = 0; v < sizes.size(); ++v) {
    const int32_t n = counts[v], size = sizes[v];
    if (n < 0 || n > size) throw std::runtime_error(sln.path().string() + ": a count of \"" + std::string(header) + "\" is out of range");
    for (int32_t i = 1; i <= n; ++i) {
      // A fully chosen variable has no entries in the list, so `at` must not move here, or later
      // variables would read the wrong numbers.
      if (n == size) {
        chosen[v].push_back(i);
        continue;
      }
      if (at >= list.size()) throw std::runtime_error(sln.path().string() + ": list \"" + lhead + "\" is too short");
      const int32_t c = list[at++];
      if (c < 1 || c > size) throw std::runtime_error(sln.path().string() + ": list \"" + lhead + "\" leaves its variable");
      chosen[v].push_back(c);
    }
  }
  return chosen;
}

results solution_results(const har_reader& sln) {
  const std::vector<std::string> names = sln.strings("VARS");
  const std::vector<int32_t> sizes = sln.ints("VNCP");
  const auto retained = list_components(sln, "CMND");
  results r;
  r.values = sln.reals("CUMS");
  // Labels follow variable order, then component order, to line up with "CUMS". A variable of size
  // 1 keeps its bare name; component 2 of a larger variable `x` becomes `x(2)`.
  for (size_t v = 0; v < retained.size() && v < names.size(); ++v)
    for (const int32_t c : retained[v])
      r.labels.push_back(sizes[v] == 1 ? names[v] : names[v] + "(" + std::to_string(c) + ")");
  if (r.labels.size() != r.values.size())
    throw std::runtime_error(sln.path().string() + ": \"CUMS\" holds " + std::to_string(r.values.size()) +
                             " results, \"CMND\" retains " + std::to_string(r.labels.size()));
  return r;
}

void write_sol_file(const fs::path& path, const results& r) {
  auxwriter::write_har_file(path, [&](int32_t unit) {
    std::string e;
    const auto n = static_cast<int32_t>(r.values.size());
    std::vector<std::string> labels = r.labels;
    // Labels are padded or cut to the 40 characters declared to the writer, so longer ones that
    // differ only after that become equal.
    for (auto& l : labels) l.resize(40, ' ');
    if (labels.empty()) labels.assign(1, std::string(40, ' '));
    putcv(unit, "LABL", labels, static_cast<int32_t>(labels.size()), 1, n, 40, "Labels of the cumulative results", e);
    // With no results, one dummy zero backs the array while the length passed on stays 0, matching
    // the blank label above.
    const std::vector<float> values = r.values.empty() ? std::vector<float>(1, 0.0f) : r.values;
    putrm(unit, "RSLT", values, std::max(n, 1), 1, n, 1, "Cumulative results", e);
  });
}

// Labels come back without their trailing blanks; the length check lets callers index both vectors
// with one subscript.
results read_sol_file(const fs::path& path) {
  const har_reader sol(path);
  results r;
  r.labels = sol.strings("LABL");
  r.values = sol.reals("RSLT");
  if (r.labels.size() != r.values.size())
    throw std::runtime_error(path.string() + ": \"LABL\" and \"RSLT\" differ in length");
  return r;
}

// Compares the files themselves, not the spelling of their paths, so a relative path or a link to
// the input is caught. An output that does not exist yet makes the comparison false and passes.
void refuse_same_file(const fs::path& output, const fs::path& input) {
  std::error_code ec;
  if (fs::equivalent(output, input, ec))
    throw std::runtime_error(output.string() + " is the input file " + input.string());
}

}  // namespace homogeneity_tools
