// Model-table columns of coefficients and their storage (family CS).
//
// Parser-side columns are shared with the model compiler and grown by wnmzalcs (and, for
// a parser that adds coefficients, wnalcs); program-side columns describe a coefficient's
// storage at run time and are allocated once by allcs.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/logical.h"
#include "core/table_columns.h"

// Per-coefficient storage vectors: one growable 1-based array of one element type.
struct tpsinglevec { model_tables::column<float> vector; };
struct tpdoublevec { model_tables::column<double> vector; };
struct tpintvec { model_tables::column<int32_t> vector; };
struct tpcharvec { model_tables::column<char> vector; };

struct coefficient_tables {
  int32_t numcs = 0, mmncs = 0;
  // Range restrictions: one letter per restriction ("CSRT"), tpcsvr of them ("TPCR"),
  // capacity dcsvrs.
  int32_t tpcsvr = 0, dcsvrs = 0;
  model_tables::text_column csvrst{1};

  // Parser-side columns shared with the model compiler, in wnmzalcs's order.
  model_tables::text_column csnam{12};         // name
  model_tables::column<int32_t> csnind;        // number of arguments, 0..7
  model_tables::column<int32_t> csstnp;        // first argument set in csstn
  model_tables::column<int32_t> cschlen;       // characters per element of a string coefficient
  model_tables::text_column cslb{80};          // label
  model_tables::column<char> cstp{' '};        // 'r' real, 'i' integer, 's' string
  model_tables::column<char> csiufm{' '};      // 'y' updated during a simulation
  model_tables::column<int32_t> csmpdm;        // mapping: domain set, else 0
  model_tables::column<int32_t> csmpcd;        // mapping: codomain set, else 0
  model_tables::text_column csmptp{2};         // mapping type
  model_tables::column<int32_t> cspos;          // each coefficient's place in the program's storage
  model_tables::column<char> cspostsim{' '};   // 'y' post-simulation coefficient
  model_tables::column<char> csas{' '};        // values assigned: 'a' all, 's' some, 'n' none
  model_tables::column<int32_t> csvrp;         // range restriction, 0 none
  model_tables::column<int32_t> csdif;         // nonzero: not a parameter
  model_tables::column<model_tables::logical> csow;
  model_tables::column<char> csvpqtype{' '};   // value/price/quantity type, 'u' not given

  // Parser-only columns (wnalcs).
  model_tables::column<int32_t> cslsbn, cslmdn;
  model_tables::column<model_tables::logical> cssm;

  // Joined argument-set list of all coefficients: capacity kvinc1.dcsstn, entries
  // in use ncsstn.
  model_tables::column<int32_t> csstn;
  int32_t ncsstn = 0;

  // Program-side columns, in allcs's order.
  model_tables::column<int32_t> cschwkst;              // start in the string pool
  model_tables::column2<int32_t> csdim{7};             // (j, c): size of argument j
  model_tables::column<int32_t> ucwkst;                // mmncs + 1 rows
  model_tables::column<int64_t> dwkpos;                // start in the updated-coefficient work file
  model_tables::column2<int64_t> csmult{7};            // (j, c): stride of argument j
  model_tables::column<char> cssmch{' '};              // the table file's CSSM flag 'y'/'n'
  model_tables::column<char> cscalc{' '};
  model_tables::column<char> csnud{' '};
  model_tables::column<char> csrangecheckedthisstep{' '};
  model_tables::column<float> csudcputime;  // main program, per-action CPU reporting of updates
  model_tables::column<tpsinglevec> kvsinglevectargetarr;
  model_tables::column<tpdoublevec> kvdoublevectargetarr;
  model_tables::column<tpintvec> kvintvectargetarr;
  model_tables::column<tpcharvec> kvcharvectargetarr;
  model_tables::column<model_tables::logical> csisallocated;
  model_tables::column<int64_t> cssize;                // elements (string: characters); -1 never sized
  model_tables::column<tpsinglevec> kvucsinglevectargetarr;
  model_tables::column<tpdoublevec> kvucdoublevectargetarr;
  model_tables::column<model_tables::logical> csucisallocated;

  // The interpreter's string pool: dimkvstrwork characters, the first topkvstrwork in use.
  model_tables::column<char> kvstrwork{' '};
  int64_t dimkvstrwork = 0, topkvstrwork = 0;
};

namespace wnmzcom1 {

// Program side: the whole coefficient table with n1 rows (not raised to 1).
void allcs(int32_t n1, std::string_view errmes);
// The sixteen shared columns: "p", "d" (keeps rows 1..old mmncs) or "dnc".
void wnmzalcs(std::string_view action, int32_t desval, std::string& errmes);
// The parser's grower: wnmzalcs and the three parser-only columns (minval not used).
void wnalcs(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
// The joined argument-set list csstn with n1 entries (kvinc1.dcsstn = n1).
void allcss(int32_t n1, std::string_view errmes);
// Position of one component (element numbers argarray(1..csnind)) in the storage.
void csarrpos(int32_t thiscsno, const std::array<int32_t, 7>& argarray, int64_t& arrposition, std::string& errmes);
// Grows the interpreter's string pool to newsize characters, keeping those in use.
void incsizekvstrwork(int64_t newsize, std::string& errmes);
// The set number of argument j (1-based) of coefficient c, from csstn.
int32_t cs_arg_set(int32_t c, int32_t j);

}  // namespace wnmzcom1
