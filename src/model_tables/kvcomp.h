// Module kvcomp, model-table part: the complementarity tables that the table file fills
// (one column of d1cpin integers and one 63-character text per complementarity), with
// their count and capacity.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/table_columns.h"

// Integers kept per complementarity.
inline constexpr int32_t d1cpin = 11;

struct kvcomp_tables_t {
  int32_t numcp = 0, mmncp = 0;
  model_tables::column2<int32_t> cpint{d1cpin};  // (k, complementarity)
  model_tables::text_column cpchar{63};
  void reset() { *this = kvcomp_tables_t{}; }
};
extern kvcomp_tables_t kvcomp_tables;

namespace kvcomp {
// Allocates the complementarity tables with max(1, n1) complementarities: "p" first
// allocation, "d" frees them first; any other word stops ("E-Unexpected ACTION").
void mzalcp(std::string_view action, int32_t n1, std::string& errmes);
}  // namespace kvcomp
