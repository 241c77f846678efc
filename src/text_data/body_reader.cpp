// Reading the body of an array. The row and column layouts go through the program's
// number and string readers (one group of values per row or column; a group ends with the
// last line it uses). The spreadsheet order "sso" is read by a list read, one per row:
// values separated by commas and/or blanks over as many lines as the row needs, the rest
// of its last line skipped; "n*v" is n copies, "n*" n empty values; an empty value (two
// commas) leaves its element as it was, and "/" ends the row early. Comments are not
// recognised there; a value that cannot be read, or the end of the file, is reported and
// ends the read with doneok false.
#include <algorithm>
#include <string>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/free_format.h"
#include "text_data/text_data.h"

namespace text_data {

namespace {

using termination::error_class;

constexpr int32_t max_string_length = 4096;
constexpr int32_t max_dims = 10;

// A failed list read: the reason; the caller's READ stops with its own text.
bool list_failure(std::string_view reason) {
  qd_output::qd_to_out('t', 0, reason);
  return false;
}

// One list read of `number` values into elements st, st+jump, ... (1-based).
bool list_read(int32_t actun, const text_array& a, int64_t st, int64_t number, int64_t jump, std::string& errmes) {
  int64_t done = 0;
  const auto put = [&](int64_t k, float s, double d, int32_t i) {
    const auto e = static_cast<std::size_t>(st - 1 + k * jump);
    if (a.holds<float>()) a.get<float>()[e] = s;
    else if (a.holds<double>()) a.get<double>()[e] = d;
    else a.get<int32_t>()[e] = i;
  };
  // Tabs separate as blanks do.
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const auto ends_word = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; };
  std::string line;  // one string for every line, its storage reused
  while (done < number) {
    const int ios = unit_io::read_line(actun, line);
    if (ios == unit_io::iostat_end)
      return list_failure("\\\\n  End of file reached unexpectedly while reading data from a text file.");
    if (ios != unit_io::iostat_ok)
      return list_failure("\\\\n  There was an error reading data from a text file.");
    const std::size_t n = line.size();
    std::size_t p = 0;
    while (done < number) {
      while (p < n && blank(line[p])) ++p;
      if (p == n) break;
      if (line[p] == '/') return true;
      if (line[p] == ',') {  // a comma that ends no value: an empty value
        ++done;
        ++p;
        continue;
      }
      float s = 0;
      double d = 0;
      int32_t i = 0;
      // A plain number is read where it stands, without finding the word's end first.
      std::size_t e = p + plain_number_at(std::string_view(line).substr(p), a.holds<float>(), a.holds<int32_t>(), s, d, i);
      const bool plain = e > p && (e == n || ends_word(line[e]));
      if (!plain)
        for (e = p; e < n && !ends_word(line[e]);) ++e;
      const std::string_view word = std::string_view(line).substr(p, e - p);
      p = e;
      // A separating comma after the value belongs to it.
      std::size_t q = p;
      while (q < n && blank(line[q])) ++q;
      if (q < n && line[q] == ',') p = q + 1;
      if (plain) {
        put(done++, s, d, i);
        continue;
      }
      if (word.size() >= 2 && word.back() == '*' &&
          word.substr(0, word.size() - 1).find_first_not_of("0123456789") == std::string_view::npos) {
        int64_t count = 0;
        bool ok = false;
        qdcti8p(word.substr(0, word.size() - 1), ok, count, errmes);
        done += ok ? std::min(count, number - done) : 0;
        if (!ok) return list_failure("\\\\n  There was an error reading data from a text file.");
        continue;
      }
      bool ok = false;
      int64_t repeat = 1;
      int32_t errpos = 0;
      std::string mes;
      qdctmrdi(word, a.holds<float>(), a.holds<int32_t>(), ok, repeat, s, d, i, mes, errpos, errmes);
      if (!ok || repeat < 1) return list_failure("\\\\n  There was an error reading data from a text file.");
      for (int64_t k = 0; k < repeat && done < number; ++k) put(done++, s, d, i);
    }
  }
  return true;
}

// The prompt before a group at the terminal.
void prompt(int32_t rddim, const sizes15& start, const sizes15& size, std::string& errmes) {
  std::string text(110, ' ');
  int32_t l = 0;
  qdcpsz2(std::max(rddim, 1), start, size, text, l, errmes);
  qd_output::qd_to_out('t', 0, "\\\\n", " Please input the ", text.substr(0, static_cast<std::size_t>(l)), " entries.");
}

// One group of number values through the program's readers.
bool read_group(int32_t actun, bool sso, const text_array& a, int64_t st, int64_t number, int64_t jump,
                std::string& errmes) {
  if (sso && actun != 0) return list_read(actun, a, st, number, jump, errmes);
  bool doneok = false;
  if (a.holds<int32_t>()) {
    const std::span<int32_t> ints = a.get<int32_t>();
    qdini3(actun, "qd", static_cast<int64_t>(ints.size()), ints, st, number, jump, doneok, errmes);
  } else if (a.holds<std::string>()) {
    const auto room = static_cast<int32_t>(std::min<std::size_t>(a.get<std::string>().size(), INT32_MAX));
    qdinca(actun, "qd", room, static_cast<int32_t>(st), static_cast<int32_t>(number), static_cast<int32_t>(jump),
           a.lenstringsinmemory, a.charstpos, a.lenstringstoreadorwrite, doneok, errmes, a.get<std::string>());
  } else {
    // The engine has checked that exactly one kind of array is in use.
    const free_format::real_array reals =
        a.holds<float>() ? free_format::real_array(a.get<float>()) : free_format::real_array(a.get<double>());
    qdinrda(actun, "qd", reals, std::visit([](auto r) { return static_cast<int64_t>(r.size()); }, reals), st,
            number, jump, doneok, errmes);
  }
  return doneok;
}

}  // namespace

void rdricvtx(int32_t actun, std::string_view dftopt, const sizes15& rdsz, int32_t rddim, const text_array& a,
              bool& doneok, std::string& errmes) {
  qd_callinfo::trace_scope trace("RDRICVTX");
  doneok = false;
  const std::string_view order = fixed_field::rtrim(dftopt);
  if (rddim >= 1) {
    int64_t total = 1;
    for (int32_t i = 0; i < std::min(rddim, 15); ++i) total *= rdsz[static_cast<std::size_t>(i)];
    if (total == 0) {
      doneok = true;
      return;
    }
  }
  if (a.holds<std::string>()) {
    if (a.lenstringstoreadorwrite > max_string_length)
      stops::stop_as_given(stops::routine{"RDRICVTX"}, errmes, "E-MaxStringLength is too small", error_class::program);
    if (order == "sso")
      stops::stop_as_given(stops::routine{"RDRICVTX"}, errmes, "E-When reading strings, DFTOPT cannot be \"sso\"",
                           error_class::program);
  }
  if (actun != 0 && rddim == 1) {
    int64_t rest = 1;
    for (int32_t i = 1; i < 15; ++i) rest *= rdsz[static_cast<std::size_t>(i)];
    if (rest != 1) {
      qd_output::qd_to_out('t', 0, "RDSZ(2)=", std::to_string(rdsz[1]));
      stops::stop_as_given(stops::routine{"RDRICVTX"}, errmes, "E-Unexpected RDSZ(2..)", error_class::program);
    }
    doneok = read_group(actun, order == "sso", a, 1, rdsz[0], 1, errmes);
    return;
  }
  const bool col = order == "col";
  if (!col && order != "row" && order != "sso")
    stops::stop_as_given(stops::routine{"RDRICVTX"}, errmes,
                         "E-Bad value of data format option DFTOPT on file: " + std::string(order),
                         error_class::program);
  if (rddim > max_dims)
    stops::stop_as_given(stops::routine{"RDRICVTX"}, errmes,
                         col ? "E-Not implemented for RDDIM>10 [1]" : "E-Not implemented for RDDIM>10 [2]",
                         error_class::program);
  // Matrices in storage order: positions 3 .. 10 as a counter, position 3 fastest.
  const int64_t n1 = rdsz[0], n2 = rdsz[1];
  int64_t matrices = 1;
  for (int32_t i = 2; i < max_dims; ++i) matrices *= rdsz[static_cast<std::size_t>(i)];
  sizes15 index;
  index.fill(1);
  sizes15 start{}, size{};
  start.fill(1);
  size.fill(1);
  for (int64_t m = 0; m < matrices; ++m) {
    const int64_t base = m * n1 * n2;
    for (int32_t i = 2; i < rddim; ++i) start[static_cast<std::size_t>(i)] = index[static_cast<std::size_t>(i)];
    const int64_t groups = col ? n2 : n1;
    for (int64_t g = 1; g <= groups; ++g) {
      if (actun == 0) {
        if (col) {
          start[0] = 1, size[0] = static_cast<int32_t>(n1), start[1] = static_cast<int32_t>(g), size[1] = 1;
        } else {
          start[0] = static_cast<int32_t>(g), size[0] = 1, start[1] = 1, size[1] = static_cast<int32_t>(n2);
        }
        prompt(rddim, start, size, errmes);
      }
      const bool ok = col ? read_group(actun, false, a, base + (g - 1) * n1 + 1, n1, 1, errmes)
                          : read_group(actun, order == "sso", a, base + g, n2, n1, errmes);
      if (!ok) return;
    }
    for (int32_t i = 2; i < max_dims; ++i) {  // the next matrix
      auto& k = index[static_cast<std::size_t>(i)];
      if (++k <= rdsz[static_cast<std::size_t>(i)]) break;
      k = 1;
    }
  }
  doneok = true;
}

}  // namespace text_data
