// Module kvcomp: the complementarities of the model. The table file fills one column of
// d1cpin integers, one 63-character description (characters 4 to 23 its name) and one
// column of d1cpre reals (the bound first) per complementarity, laid out in
// docs/work_files.md; the tolerances of its expression and of its variable come from the
// Command file.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/table_columns.h"

// Integers kept per complementarity.
inline constexpr int32_t d1cpin = 11;
// Reals kept per complementarity.
inline constexpr int32_t d1cpre = 2;

struct kvcomp_tables_t {
  int32_t numcp = 0, mmncp = 0;
  model_tables::column2<int32_t> cpint{d1cpin};  // (k, complementarity)
  model_tables::column2<float> cpreal{d1cpre};   // (k, complementarity)
  model_tables::text_column cpchar{63};
  model_tables::column<float> cpeactol, cpbactol;  // expression and variable tolerances
  void reset() { *this = kvcomp_tables_t{}; }
};
extern kvcomp_tables_t kvcomp_tables;

namespace kvcomp {
// Allocates the complementarity tables (cpint, cpreal, cpchar, cpeactol, cpbactol) with
// max(1, n1) complementarities: "p" first allocation, "d" frees them first; any other
// word stops ("E-Unexpected ACTION").
void mzalcp(std::string_view action, int32_t n1, std::string& errmes);
}  // namespace kvcomp
