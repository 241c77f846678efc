// The input data as a text data file, through the text-data engine of the model program.
#include "auxwriter/text_data_file.h"

#include <stdexcept>

#include "core/fixed_field.h"
#include "core/unit_io.h"
#include "text_data/text_data.h"

namespace auxwriter {

namespace {

// Writes the data set to a single text file: the unit is opened, the coefficients go one after
// another through the text-data engine, and the unit is closed. Their order in the data set is
// therefore their order in the file, which a program reading them in sequence depends on.
constexpr int32_t unit = 70;

void write_reals(const data_coefficient_t& c, std::string& errmes) {
  // The span below needs mutable floats and `c` is const, so the engine works on a local copy.
  std::vector<float> values = c.values;
  text_data::text_array a;
  a.array = std::span<float>(values);
  text_data::text_request q;
  q.acttp = "w";
  q.actun = unit;
  q.csdim = static_cast<int32_t>(c.extents.size());
  q.readwritedirectly = true;
  // Both extent lists get the same numbers, so the array is written whole: extents 3 and 2 ask for
  // 3 by 2 values.
  for (size_t i = 0; i < c.extents.size(); ++i) q.dimarray[i] = q.hmtoreadorwritearray[i] = c.extents[i];
  q.dftopt = "row";
  q.neltx = true;
  q.wrhdln = true;
  const std::string header = fixed_field::fit(c.header, 4), lname = fixed_field::fit(c.label, 70);
  q.wrhead = header;
  q.wrlnm = lname;
  bool doneok = false;
  text_data::rwrictx(q, a, doneok, errmes);
  if (!doneok) throw std::runtime_error("cannot write " + c.name + ": " + errmes);
}

}  // namespace

void write_text_data_file(const input_data& d, const std::filesystem::path& file) {
  std::string errmes(70, ' '), iomsg;
  unit_io::open_options o;
  o.status = "replace";
  if (unit_io::open(unit, file.string(), o, iomsg) != 0) throw std::runtime_error("cannot write " + file.string() + ": " + iomsg);
  for (const auto& c : d.coefficients) write_reals(c, errmes);
  // The close is checked as well, since buffered output may fail only when it is flushed.
  if (unit_io::close(unit, false) != 0) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace auxwriter
