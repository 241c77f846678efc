#include "files/constants.h"

#include <array>
#include <utility>

#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "files/system_services.h"
#include "files/text_fields.h"

void qdbnf1(std::string_view key, int32_t& value, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDBNF1", 2);
  static constexpr std::array<std::pair<std::string_view, int32_t>, 14> fixed{{
      {"ff", 12}, {"mmrli", 8000}, {"mmrlr", 8000}, {"mmrlch", 30000}, {"mmrdr", 200},
      {"tab", 9}, {"page width", 132}, {"page length", 58}, {"chprl", 4}, {"chpi", 4},
      {"machf", 6}, {"mxrecl", 32000}, {"max read length", 512}, {"case-sensitive file names", -1},
  }};
  const std::string_view k = files_text::trim_right(key);
  auto by_system = [&](int32_t on_windows, int32_t on_unix) {
    std::string os(7, ' ');
    qdwopsys(os, errmes);
    if (os == "windows") {
      value = on_windows;
    } else if (os == "unix   ") {
      value = on_unix;
    } else {
      errmes = "E-Unexpected OpSystem:" + os;
      termination::error_stop("QDBNF1", errmes, termination::prog_err_id);
    }
  };
  for (const auto& [name, v] : fixed) {
    if (k != name) continue;
    if (name == "case-sensitive file names") {
      by_system(0, 1);
    } else {
      value = v;
    }
    return;
  }
  if (k == "ctrlz") {
    value = 26;
    return;
  }
  if (k == "dirsep") {
    by_system(92, 47);
    return;
  }
  errmes = "E-Unexpected key";
  termination::error_stop("QDBNF1", errmes, termination::prog_err_id);
}

void qdbnfc(std::string_view key, std::string& chst, int32_t& length, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDBNFC", 4);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> texts{{
      {"npch", "\x01"}, {"max real", "3.39E38"}, {"min real", "-3.39E38"},
      {"max int", "2147483647"}, {"min int", "-2147483647"},
  }};
  const std::string_view k = files_text::trim_right(key);
  for (const auto& [name, text] : texts) {
    if (k != name) continue;
    files_text::put_field(chst, text);
    length = static_cast<int32_t>(text.size());
    return;
  }
  qd_output::qd_to_out('t', 0, "\\\\n Unexpected KEY '", k, "'.");
  errmes = "E-Unexpected key";
  termination::error_stop("QDBNFC", errmes, termination::user_err_id);
}
