// The table of file-kind codewords and their suffixes, searched in order by qdsuf.
#include "files/suffixes.h"

#include <array>
#include <utility>

#include "core/fixed_field.h"
#include "core/termination.h"

namespace {

// Codewords and suffixes in the order in which they are compared.
constexpr std::array<std::pair<std::string_view, std::string_view>, 46> suffix_table{{
    {"sln", ".sl4"}, {"eq", ".eq4"},   {"env", ".en4"}, {"lu", ".lu4"},  {"rhs", ".rh4"},
    {"lhs", ".lh4"}, {"sbt", ".sbt"},  {"stp", ".st4"}, {"smd", ".d4t"}, {"prasko_print", ".pk5"},
    {"for", ".for"},  // source files of generated programs
    {"cdc", ".wnc"}, {"cds", ".wn7"},  {"csw", ".wn8"}, {"cmw", ".wnm"}, {"axs", ".axs"},
    {"axt", ".axt"}, {"kvs", ".kvs"},  {"kvt", ".kvt"}, {"exs", ".exs"}, {"log", ".log"},
    {"mxi", ".mxi"}, {"inf", ".inf"},  {"rec", ".wnr"}, {"inr", ".wn0"}, {"wnl", ".wnt"},
    {"elt", ".wne"}, {"cve", ".wn5"},  {"cnw", ".wn3"}, {"bcv", ".bcv"}, {"cwk", ".cwk"},
    {"swk", ".swk"}, {"pwk", ".pwk"},  {"ewk", ".ewk"}, {"uwk", ".uwk"}, {"dwk", ".dwk"},
    {"iwk", ".iwk"}, {"xac", ".xac"},  {"ud3", ".ud3"}, {"ud4", ".ud4"}, {"ud5", ".ud5"},
    {"ud6", ".ud6"}, {"ud7", ".ud7"},  {"ud8", ".ud8"}, {"ud9", ".ud9"}, {"inx", ".inx"},
}};

}  // namespace

void qdsuf(std::string_view code, std::string& suffix, int32_t& lsuf, std::string& errmes) {
  lsuf = 4;
  const std::string_view key = fixed_field::rtrim(code);
  for (const auto& [word, suf] : suffix_table) {
    if (key != word) continue;
    fixed_field::put_result(suffix, suf);
    return;
  }
  errmes = "E-Unknown codeword: " + std::string(code);
  termination::stop(termination::routine{"QDSUF"}, errmes, termination::error_class::user);
}
