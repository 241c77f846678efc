// Model-table columns of mappings (count nummf, capacity mmnmf) and the store of their values.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/table_columns.h"

struct mapping_tables {
  // Mapping table, grown together by wnalmf in this order.
  int32_t nummf = 0, mmnmf = 0;
  model_tables::column<int32_t> mfdomain;          // domain set
  model_tables::column<int32_t> mfcodomain;        // codomain set
  model_tables::text_column mfneededformzorkv{1};  // 't' generated program, 'g' interpreter
  model_tables::text_column mfneededhere{1};       // 'y' when the statement being processed uses it
  model_tables::text_column mfpostsim{1};          // 'y' post-simulation, 'n' not
  model_tables::text_column mfvalueschecked{1};    // carried, not used by this program

  // Program side.
  model_tables::column<int32_t> mfskippos{-1};      // position in the values store; -1 none
  model_tables::column<int32_t> mfvaluesarray{-1};  // values of all mappings; -1 no value
  int32_t dimmfvaluesarray = 0;                     // entries of mfvaluesarray
  int32_t topmfvaluesarray = 0;                     // entries in use, from the first
  bool mfalldonefstpas = false;                     // true when the model has no mappings
};

namespace wnmzcom1 {
// The first mapping with this domain, codomain and purpose letter ('t' or 'g').
void findmfnumber(int32_t domainsetno, int32_t codomainsetno, std::string_view neededfor, bool& found,
                  int32_t& mfno, std::string& errmes);
// Mapping table and mfskippos with max(n1, 1) rows: "p" first allocation, "d" again.
void mzallmf(std::string_view action, int32_t n1, std::string& errmes);
// Grower of the six table columns: "p", "d" or "dnc".
void wnalmf(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
// Values store with max(n1, 1) entries: "p" first allocation, "d" keeping the entries in use.
void mzallmfval(std::string_view action, int32_t n1, std::string& errmes);
}  // namespace wnmzcom1

namespace table {
// Records that a mapping function from set domsetno to set codomsetno is needed by the
// generated program (neededfor "t") or the interpreter ("g"): a new row of the mapping
// table unless findmfnumber already finds the triple. Another letter stops.
void wnaddmf(std::string_view neededfor, int32_t domsetno, int32_t codomsetno, std::string& errmes);
}  // namespace table
