#include "sparse_lu/column_sort.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "core/fortran_format.h"
#include "core/run_stop.h"
#include "core/stops.h"
#include "core/unit_io.h"

namespace sparse_lu {

void mc20a(int32_t nc, int32_t maxa, std::span<float> a, std::span<int32_t> inum, std::span<int32_t> jptr,
           std::span<int32_t> jnum, int32_t jdisp, std::string& errmes) {
  static constexpr stops::routine rname{"MC20A"};
  const auto need = static_cast<size_t>(std::max(maxa, 0));
  if (nc < 0 || maxa < 0 || a.size() < need || inum.size() < need || jnum.size() < need ||
      jptr.size() < static_cast<size_t>(nc))
    stops::stop(rname, errmes, "E-Arrays shorter than MAXA or NC", stops::error_class::program);
  const int32_t null = -jdisp;
  auto ptr = [&](int32_t j) -> int32_t& { return jptr[static_cast<size_t>(j - 1)]; };
  for (int32_t j = 1; j <= nc; ++j) ptr(j) = 0;
  for (int32_t k = 0; k < maxa; ++k) {
    const int64_t j = int64_t{jnum[static_cast<size_t>(k)]} + jdisp;
    if (j < 1 || j > nc) stops::stop(rname, errmes, "E-Column number out of range", stops::error_class::program);
    ++ptr(static_cast<int32_t>(j));
  }
  // Counts to starts.
  int32_t start = 1;
  for (int32_t j = 1; j <= nc; ++j) {
    const int32_t next = start + ptr(j);
    ptr(j) = start;
    start = next;
  }
  // Each entry out of place starts a chain: it goes to the next free position of its
  // column and takes out the entry found there, until an entry already placed is met.
  for (int32_t i = 1; i <= maxa; ++i) {
    const auto si = static_cast<size_t>(i - 1);
    int32_t jce = jnum[si] + jdisp;
    if (jce == 0) continue;
    float ace = a[si];
    int32_t ice = inum[si];
    jnum[si] = null;
    for (int32_t step = 1; step <= maxa; ++step) {
      const auto loc = static_cast<size_t>(ptr(jce)++ - 1);
      const float acep = a[loc];
      const int32_t icep = inum[loc], jcep = jnum[loc];
      a[loc] = ace;
      inum[loc] = ice;
      jnum[loc] = null;
      if (jcep == null) break;
      ace = acep;
      ice = icep;
      jce = jcep + jdisp;
    }
  }
  // Ends back to starts.
  int32_t begin = 1;
  for (int32_t j = 1; j <= nc; ++j) {
    const int32_t end = ptr(j);
    ptr(j) = begin;
    begin = end;
  }
}

namespace {

// The published values, rounded to the type.
constexpr std::array<float, 5> single_constants{1.1921E-07f, 5.96047E-08f, std::numeric_limits<float>::denorm_min(), 1.1755E-38f,
                                                3.40281E+38f};
constexpr std::array<double, 5> double_constants{2.22044604925032E-16, 1.11022302462517E-16, std::numeric_limits<double>::denorm_min(),
                                                 2.22507385850721E-308, 1.79769313486231E+308};

// Constant inum of the table; any other inum ends the program at once, as the published
// routines do, with exit status 0 and without the run's stop sequence.
template <class T>
T machine_constant(const std::array<T, 5>& table, int32_t inum, std::string_view routine) {
  if (inum >= 1 && inum <= 5) return table[static_cast<size_t>(inum - 1)];
  const std::string line = " INUM =" + fortran_format::write_int(inum, "I3") + " OUT OF RANGE IN " +
                           std::string(routine) + ". EXECUTION TERMINATED.";
  unit_io::terminal_write_line(line);
  unit_io::terminal_flush();
  throw run_stop(exit_ok, line);
}

}  // namespace

float fd05a(int32_t inum) { return machine_constant(single_constants, inum, "FD05A"); }

double fd05ad(int32_t inum) { return machine_constant(double_constants, inum, "FD05AD"); }

}  // namespace sparse_lu
