// The parser's capacity requests and the growers of the tables that extra statements add to.
#include "model_tables/capacity_requests.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/fixed_field.h"
#include "core/qd_checks.h"
#include "core/stops.h"
#include "model_tables/set_expression_tables.h"
#include "model_tables/wnmzcom1.h"

namespace wnmzcom1 {

void grow_statement_groups(int32_t desval, int32_t minval, std::string& errmes) {
  if (tables.mmnig >= desval) return;
  model_tables::grow("WNINCP", "d", desval, minval, tables.mmnig, errmes, tables.igtp, tables.doig, tables.igpostsim,
                     tables.iglno, tables.igcno, tables.igtbn, tables.ncsrig, tables.igdone);
}

void grow_sets(int32_t desval, int32_t minval, std::string& errmes) {
  if (tables.mmnst >= desval) return;
  wnalst("d", desval, minval, errmes);
  if (tables.ssz.allocated()) {
    // The old row count is read from the column itself, because wnalst has already changed
    // tables.mmnst. Desired and minimum sizes are then both the new mmnst, so these columns cannot
    // end up shorter than the set table.
    int32_t side = static_cast<int32_t>(tables.ssz.size());
    model_tables::grow("WNINCP", "d", tables.mmnst, tables.mmnst, side, errmes, tables.ssz, tables.stist,
                       tables.stelstorig);
  }
  // Every set may have an expression.
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  if (mzbas1_vars.dimntermssetexp < tables.mmnst) mzbas1::mzrantermssetexp(tables.mmnst, errmes);
  if (mzbas1_vars.dimnumsetsingleton < tables.mmnst) mzbas1::mzranumsetsingleton(tables.mmnst, errmes);
}

void grow_subsets(int32_t desval, int32_t minval, std::string& errmes) {
  if (tables.mmnss >= desval) return;
  wnalss("d", desval, minval, errmes);
  if (!tables.ssios.allocated()) return;
  int32_t side = static_cast<int32_t>(tables.ssios.size());
  model_tables::grow("WNINCP", "d", tables.mmnss, tables.mmnss, side, errmes, tables.ssios);
  // The maps' starts have one entry more than the subsets.
  side = static_cast<int32_t>(tables.ssmpst.size());
  // The old size is read again from ssmpst because side now holds the capacity of ssios.
  model_tables::grow("WNINCP", "d", tables.mmnss + 1, tables.mmnss + 1, side, errmes, tables.ssmpst);
}

}  // namespace wnmzcom1

namespace {

struct growable {
  std::string_view name;
  void (*grow)(int32_t desval, int32_t minval, std::string& errmes);
};

// Supplies the "d" action, so that the routine fits the three-argument pointer in growable.
void grow_csrig(int32_t desval, int32_t minval, std::string& errmes) {
  wnmzcom1::wnacrg("d", desval, minval, errmes);
}
void grow_mappings(int32_t desval, int32_t minval, std::string& errmes) {
  wnmzcom1::wnalmf("d", desval, minval, errmes);
}

constexpr std::array<growable, 5> growables = {{
    {"MMNIG", wnmzcom1::grow_statement_groups},
    {"MMNST", wnmzcom1::grow_sets},
    {"MMNSS", wnmzcom1::grow_subsets},
    {"DCSRIG", grow_csrig},
    {"MMNMF", grow_mappings},
}};

}  // namespace

void wnincp(int32_t testva, int32_t parval, std::string_view parnam, std::string& errmes) {
  if (parval >= testva) return;
  const std::string_view name = fixed_field::rtrim(parnam);
  const auto g = std::find_if(growables.begin(), growables.end(), [&](const growable& x) { return x.name == name; });
  // Stopping at 1073741823 and above keeps 2 * parval + 1 within 32 bits. The stop must not
  // return, since g may be the end iterator here.
  if (g == growables.end() || parval >= std::numeric_limits<int32_t>::max() / 2) {
    parameter_problem(testva, parval, parnam);
    stops::stop(stops::routine{"WNINCP"}, errmes, "E-Parameter value problem", stops::error_class::user);
  }
  // With parval 10 and testva 11 the table is asked for 21 rows; with testva 40 it is asked for
  // 40. testva is the least that will do if the larger size cannot be had.
  g->grow(std::max(testva, 2 * parval + 1), testva, errmes);
}
