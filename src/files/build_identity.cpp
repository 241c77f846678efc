#include "files/build_identity.h"

#include <array>
#include <string_view>
#include <utility>

#include "core/qd_callinfo.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "files/text_fields.h"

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
      "<QUORLAN Release " + version + "  " + std::string(files_text::trim_right(release_date)) + ">";
  files_text::put_field(releas, text);
}

void qdscmp(std::string& errmes) {
  for (const auto& [name, code] : compilers) {
    if (name != this_build) continue;
    qdrun.QDRCON[27] = code[0];
    qdrun.QDRCON[28] = code[1];
    return;
  }
  errmes = "E-Unknown compiler:" + std::string(this_build);
  termination::error_stop("QDSCMP", errmes, termination::prog_err_id);
}

void qdccmp(std::string& cmpile, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDCCMP");
  if (!cmpile.empty() && cmpile.size() <= 5) {
    errmes = "E-CMPILE not long enough";
    termination::error_stop("QDCCMP", errmes, termination::prog_err_id);
    return;
  }
  const std::string code{qdrun.QDRCON[27], qdrun.QDRCON[28]};
  for (const auto& [name, c] : compilers) {
    if (c != code) continue;
    files_text::put_field(cmpile, name);
    return;
  }
  errmes = "E-Unknown compiler:" + code;
  termination::error_stop("QDCCMP", errmes, termination::prog_err_id);
}
