// The release text, the tool-chain code and version of this build, the program-version echo and
// the thread-count report.
#include "files/build_identity.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "files/system_services.h"

namespace {

// Tool-chain names and their codes, in the order in which they are compared.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> compilers{{
    {"LF90  ", "L9"}, {"LF95  ", "L5"}, {"IF32  ", "I3"}, {"IF64  ", "I6"}, {"IF64IT", "4I"},
    {"Unix  ", "UN"}, {"??    ", "??"}, {"GFUnix", "GU"}, {"GF32  ", "G3"}, {"GF64  ", "G6"},
}};

// This build's identity, fixed when the program is built.
constexpr std::string_view this_build = "GF64  ";
constexpr std::string_view release_date = " March 2019";

}  // namespace

void relinf(std::string& releas, std::string&) {
  qdrun.QDRCNI[14] = release_integer;
  const std::string digits = std::to_string(release_integer);  // "120004"
  const std::string version = digits.substr(0, 2) + "." + digits.substr(2, 1) + "." + digits.substr(3);
  const std::string text =
      "<QUORLAN Release " + version + "  " + std::string(fixed_field::rtrim(release_date)) + ">";
  fixed_field::put_result(releas, text);
}

void qdscmp(std::string& errmes) {
  for (const auto& [name, code] : compilers) {
    if (name != this_build) continue;
    qdrun.QDRCON[27] = code[0];
    qdrun.QDRCON[28] = code[1];
    return;
  }
  errmes = "E-Unknown compiler:" + std::string(this_build);
  termination::stop(termination::routine{"QDSCMP"}, errmes, termination::error_class::program);
}

void qdccmp(std::string& cmpile, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDCCMP");
  if (!cmpile.empty() && cmpile.size() <= 5) {
    errmes = "E-CMPILE not long enough";
    termination::stop(termination::routine{"QDCCMP"}, errmes, termination::error_class::program);
  }
  const std::string code{qdrun.QDRCON[27], qdrun.QDRCON[28]};
  for (const auto& [name, c] : compilers) {
    if (c != code) continue;
    fixed_field::put_result(cmpile, name);
    return;
  }
  errmes = "E-Unknown compiler:" + code;
  termination::stop(termination::routine{"QDCCMP"}, errmes, termination::error_class::program);
}

namespace {

std::string compiler_version_text() {
#if defined(__GNUC__)
  return " version " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
         std::to_string(__GNUC_PATCHLEVEL__) + " 64 bit";
#else
  return " version 0.0.0 64 bit";
#endif
}

}  // namespace

void qdccver(std::string& compilerversionstring, std::string&) {
  fixed_field::put_result(compilerversionstring, compiler_version_text());
}

void echprv(std::string_view prognv, std::string& errmes) {
  qd_callinfo::trace_scope trace("ECHPRV");
  std::string release(70, ' ');
  relinf(release, errmes);
  qd_output::qd_to_out('t', 0, "\\\\n", fixed_field::rtrim(prognv.substr(0, 70)));
  qd_output::qd_to_out('t', 0, "  This program accesses some of the routines in the QUORLAN software release");
  qd_output::qd_to_out('t', 0, fixed_field::rtrim(release), "\\\\n");
}

void qd_echo_svn_rev() { qd_output::qd_to_out('t', 0, " Quorlan source corresponds to revision 927."); }

int32_t default_thread_count() {
  if (const char* env = std::getenv("OMP_NUM_THREADS")) {
    // The first entry of the list gives the outermost level.
    char* end = nullptr;
    const long n = std::strtol(env, &end, 10);
    if (end != env && n > 0) return static_cast<int32_t>(std::min<long>(n, 1 << 20));
  }
  return qdjobs::getnumlogicalproc();
}

void qd_echo_omp_info(std::string&) {
  qd_callinfo::trace_scope trace("qd_echo_omp_info");
  qd_output::qd_to_out('t', 0, " BLAS library: OpenBlas");
  // The count a parallel region's threads would see (a nested thread-count list gives it
  // its next entry). A team of one asks for it without waking or spinning worker threads.
  int32_t nthreads = 1;
#pragma omp parallel num_threads(1) default(none) shared(nthreads)
  nthreads = omp_get_max_threads();
  qd_output::qd_to_out('t', 0, " OPENMP number of threads: ", std::to_string(nthreads));
}
