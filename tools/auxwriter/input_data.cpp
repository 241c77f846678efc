// The input data set read from JSON (nested lists flattened column-major) and written as the
// header-array files of the model's READ statements.
#include "auxwriter/input_data.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "auxwriter/aux_writer.h"
#include "header_array/classic_writes.h"
#include "header_array/putheaders.h"

namespace auxwriter {

namespace {

[[noreturn]] void bad(const std::string& what) { throw std::invalid_argument(what); }

// Used on both sides of each name comparison here, so names match whatever their case. The cast to
// unsigned char matters because std::toupper is undefined for negative values, which a plain char
// can hold.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Cuts as well as pads: resize drops whatever lies beyond `width`.
std::string padded(const std::string& s, size_t width) {
  std::string t = s;
  t.resize(width, ' ');
  return t;
}

// The nested lists of `v` into column-major order: argument k at depth k, its list as
// long as extents[k].
void flatten(const nlohmann::json& v, const std::vector<int64_t>& extents, size_t depth, int64_t offset,
             int64_t stride, std::vector<float>& out, const std::string& name) {
  // One level past the last argument, `offset` is the value's final position. With extents {2, 3},
  // v[1][2] goes 0 + 1*1 = 1, then 1 + 2*2 = 5, so the first argument varies fastest.
  if (depth == extents.size()) {
    if (!v.is_number()) bad(name + ": a value is not a number");
    out[static_cast<size_t>(offset)] = v.get<float>();
    return;
  }
  // The exact length test refuses ragged lists and keeps `offset` within `out`, which the caller
  // has already sized to the product of the extents.
  if (!v.is_array() || static_cast<int64_t>(v.size()) != extents[depth]) {
    bad(name + ": argument " + std::to_string(depth + 1) + " needs a list of " + std::to_string(extents[depth]) +
        " entries");
  }
  for (int64_t k = 0; k < extents[depth]; ++k) {
    flatten(v[static_cast<size_t>(k)], extents, depth + 1, offset + k * stride, stride * extents[depth], out, name);
  }
}

void check_header(const std::string& header, const std::string& what) {
  if (header.empty() || header.size() > 4) bad(what + ": header \"" + header + "\" must have 1 to 4 characters");
}

}  // namespace

// Returns a reference into `sets`, so it lasts only as long as that vector is left unchanged. An
// unknown name throws instead of returning an empty set.
const data_set_t& input_data::set(const std::string& name) const {
  for (const auto& s : sets) {
    if (upper(s.name) == upper(name)) return s;
  }
  bad("unknown set " + name);
}

// The order is fixed: files come first because `claim` looks them up, and sets come before
// coefficients because their element counts give the extents. A missing required key throws the
// JSON library's own exception, not the invalid_argument that `bad` raises.
input_data input_data_from_json(const nlohmann::json& j) {
  input_data d;
  for (const auto& f : j.at("files")) {
    data_file_t df;
    df.name = f.at("name").get<std::string>();
    df.file = f.at("file").get<std::string>();
    df.label = f.value("label", "");
    // Refuses a name with a directory part: "sub/a.har" has the filename "a.har", which differs
    // from the whole. The name is later appended to the output folder.
    if (df.file.empty() || std::filesystem::path(df.file).filename().string() != df.file) {
      bad("file " + df.name + ": \"" + df.file + "\" must be a plain file name");
    }
    d.files.push_back(df);
  }
  auto file_known = [&](const std::string& name) {
    return std::any_of(d.files.begin(), d.files.end(), [&](const auto& f) { return upper(f.name) == upper(name); });
  };
  std::set<std::pair<std::string, std::string>> headers;  // (file, header) pairs in use
  auto claim = [&](const std::string& file, const std::string& header, const std::string& what) {
    check_header(header, what);
    if (!file_known(file)) bad(what + ": unknown file " + file);
    // The key is the pair in upper case, so "pop" and "POP" clash on one file, while the same
    // header may appear on two different files.
    if (!headers.emplace(upper(file), upper(header)).second) bad(what + ": header " + header + " used twice on " + file);
  };
  for (const auto& s : j.at("sets")) {
    data_set_t ds;
    ds.name = s.at("name").get<std::string>();
    ds.label = s.value("label", "");
    ds.fixed = s.value("fixed", false);
    ds.elements = s.at("elements").get<std::vector<std::string>>();
    for (const auto& e : ds.elements) {
      if (e.empty() || e.size() > element_name_width) bad("set " + ds.name + ": element name \"" + e + "\" too long");
    }
    // A fixed set needs no file or header and reserves none; it still supplies extents and element
    // names to coefficients.
    if (!ds.fixed) {
      ds.file = s.at("file").get<std::string>();
      ds.header = s.at("header").get<std::string>();
      claim(ds.file, ds.header, "set " + ds.name);
    }
    d.sets.push_back(ds);
  }
  for (const auto& c : j.at("coefficients")) {
    data_coefficient_t dc;
    dc.name = c.at("name").get<std::string>();
    dc.label = c.value("label", "");
    dc.file = c.at("file").get<std::string>();
    dc.header = c.at("header").get<std::string>();
    dc.arguments = c.at("arguments").get<std::vector<std::string>>();
    // The upper limit matches the seven-entry arrays that write_coefficient fills; more extents
    // would overrun its `dims`.
    if (dc.arguments.empty() || dc.arguments.size() > 7) bad(dc.name + ": needs 1 to 7 arguments");
    claim(dc.file, dc.header, "coefficient " + dc.name);
    int64_t total = 1;
    for (const auto& a : dc.arguments) {
      dc.extents.push_back(static_cast<int64_t>(d.set(a).elements.size()));
      total *= dc.extents.back();
    }
    // Sized before flatten runs, since flatten stores by index and never grows the vector. A set
    // without elements makes the total 0, and the JSON must then hold an empty list at that
    // argument's depth.
    dc.values.assign(static_cast<size_t>(total), 0.0f);
    flatten(c.at("values"), dc.extents, 0, 0, 1, dc.values, dc.name);
    d.coefficients.push_back(std::move(dc));
  }
  return d;
}

input_data load_input_data(const std::filesystem::path& description) {
  std::ifstream in(description);
  if (!in) throw std::invalid_argument("cannot read " + description.string());
  return input_data_from_json(nlohmann::json::parse(in));
}

namespace {

// Only a message starting with 'E' counts as failure; any other text is ignored.
void check(const std::string& errmes, const std::string& header) {
  if (!errmes.empty() && errmes[0] == 'E') throw std::runtime_error("writing header " + header + ": " + errmes);
}

void write_set(int32_t unit, const data_set_t& s) {
  std::vector<std::string> arr;
  for (const auto& e : s.elements) arr.push_back(padded(e, element_name_width));
  // Counted before the blank placeholder goes in, so an empty set passes a count of 0 along with a
  // one-entry array.
  const auto n = static_cast<int32_t>(arr.size());
  if (arr.empty()) arr.push_back(std::string(element_name_width, ' '));
  std::string errmes;
  putcv(unit, s.header, arr, static_cast<int32_t>(arr.size()), 1, n, static_cast<int32_t>(element_name_width), s.label,
        errmes);
  check(errmes, s.header);
}

void write_coefficient(int32_t unit, const input_data& d, const data_coefficient_t& c) {
  const size_t nargs = c.arguments.size();
  // Unused trailing dimensions stay at 1, which leaves the product of `dims` equal to the number
  // of values.
  std::vector<int64_t> dims(7, 1), start(7, 1);
  std::copy(c.extents.begin(), c.extents.end(), dims.begin());
  // The element names of each distinct argument set, back to back; each argument points at
  // the first name of its set.
  std::vector<std::string> stel, stname(7, std::string(12, ' '));
  std::vector<int32_t> elad(7, 0), elno(7, 0);
  std::vector<char> status(7, ' ');
  std::vector<std::pair<std::string, int32_t>> placed;
  for (size_t k = 0; k < nargs; ++k) {
    const data_set_t& s = d.set(c.arguments[k]);
    stname[k] = padded(s.name, 12);
    status[k] = 'k';
    // A set used by several arguments has its names stored once. For arguments A, B, A with 3 and
    // 2 elements, `stel` holds 5 names and `elad` starts 1, 4, 1, counting from 1.
    auto it = std::find_if(placed.begin(), placed.end(), [&](const auto& p) { return p.first == upper(s.name); });
    if (it == placed.end()) {
      placed.emplace_back(upper(s.name), static_cast<int32_t>(stel.size()) + 1);
      for (const auto& e : s.elements) stel.push_back(padded(e, element_name_width));
      // emplace_back may reallocate `placed`, so the iterator has to be taken afresh before it is
      // read below.
      it = placed.end() - 1;
    }
    elad[k] = it->second;
  }
  std::string errmes;
  putheaders::put7re(unit, c.header, c.values, dims, start, dims, true, true, static_cast<int32_t>(nargs), c.name,
                     true, 0, stname, status, elno, elad, static_cast<int32_t>(stel.size()), stel, c.label, false,
                     errmes);
  check(errmes, c.header);
}

}  // namespace

// Each listed file is written even if nothing belongs to it, with its sets ahead of its
// coefficients. A failed header throws out of the loop, leaving the remaining files unwritten.
void write_input_files(const input_data& d, const std::filesystem::path& folder) {
  for (const auto& f : d.files) {
    write_har_file(folder / f.file, [&](int32_t unit) {
      for (const auto& s : d.sets) {
        if (!s.fixed && upper(s.file) == upper(f.name)) write_set(unit, s);
      }
      for (const auto& c : d.coefficients) {
        if (upper(c.file) == upper(f.name)) write_coefficient(unit, d, c);
      }
    });
  }
}

}  // namespace auxwriter
