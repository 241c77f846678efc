// A model's statement-sequence rows against its own statement tables (as the model-table
// phase loaded them): every SET, SUBSET, READ, WRITE, DISPLAY, TRANSFER, FORMULA,
// ASSERTION and ZERODIVIDE statement has its row, in statement order, of its kind, and
// each formula or assertion names its own routine (routines[n - 1] for formula n).
#pragma once
#include <gmock/gmock.h>

#include <map>
#include <span>
#include <string>
#include <vector>

#include "model_routines/statement_steps.h"
#include "model_tables/wnmzcom1.h"

namespace kopa_test {

inline void expect_rows_match_tables(const std::vector<model_steps::step>& rows,
                                     std::span<void (*const)(std::string&)> routines) {
  using model_steps::step_kind;
  const std::map<std::string, std::vector<step_kind>> kinds = {
      {"st", {step_kind::set}},
      {"ss", {step_kind::subset}},
      {"rd", {step_kind::read_write}},
      {"wr", {step_kind::read_write}},
      {"ds", {step_kind::read_write}},
      {"tr", {step_kind::transfer}},
      {"fm", {step_kind::formula, step_kind::assertion}},
      {"zd", {step_kind::zerodivide, step_kind::zerodivide_c1}},
  };
  const auto& tables = wnmzcom1::tables;
  size_t next = 0;
  int32_t list_position = 0;  // entries of csrig before the group
  for (int32_t g = 1; g <= tables.numig; ++g) {
    SCOPED_TRACE(g);
    const std::string kind = std::string(tables.igtp(g)).substr(0, 2);
    const int32_t first_entry = tables.ncsrig(g) > 0 ? tables.csrig(int64_t{list_position} + 1) : 0;
    list_position += tables.ncsrig(g);
    const auto k = kinds.find(kind);
    if (k == kinds.end()) continue;  // declarations: no row
    ASSERT_LT(next, rows.size());
    const auto& row = rows[next++];
    EXPECT_EQ(row.ig, g);
    EXPECT_THAT(k->second, testing::Contains(row.kind));
    if (kind == "fm") {
      // An assertion's list begins with the marker -100.
      EXPECT_EQ(row.kind == step_kind::assertion, first_entry == -100);
      const int32_t n = tables.igtbn(g);
      ASSERT_TRUE(n >= 1 && n <= static_cast<int32_t>(routines.size())) << n;
      EXPECT_EQ(row.routine, routines[static_cast<size_t>(n - 1)]) << "routine of formula " << n;
    }
  }
  EXPECT_EQ(next, rows.size());
}

}  // namespace kopa_test
