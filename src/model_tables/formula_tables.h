// Model-table columns of formulas and assertions: one row per FORMULA statement, in the
// order of the model source, count numfm and capacity mmnfm.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/logical.h"
#include "core/table_columns.h"

struct formula_tables {
  int32_t numfm = 0;  // formulas (statement file counts)
  int32_t mmnfm = 0;  // capacity of every per-formula column
  int32_t topfmlhsmapinfo = 0, dimfmlhsmapinfo = 0;  // used length / capacity of fmlhsmapinfo
  int32_t mmncsf = 0;                                 // capacity of fmcsi

  // Program side (allfm; wnalfm grows them too).
  model_tables::text_column fmtp{1};            // 'u' written in the source, 'e' from condensation
  model_tables::column<int32_t> fmlscn;         // left-hand-side coefficient, 0 when none
  model_tables::text_column fminit{1};          // 'y' FORMULA(INITIAL)
  model_tables::text_column fmhasras{1};        // 'y' (or 'Y') uses RAS_MATRIX
  model_tables::text_column fmhasrandom{1};     // 'y' (lower case only) calls a random function
  model_tables::column<int32_t> fmsizelhsmapinfo;  // entries owned in fmlhsmapinfo
  model_tables::column<int32_t> fmloopcontrolloopindex;
  model_tables::text_column fmloopcontrolchecktype{1};

  // Parser side only (wnalfm).
  model_tables::text_column fmlscs{12};
  model_tables::column<int32_t> fmncsi, fmcsip;
  model_tables::text_column fmastp{1};
  model_tables::text_column fmlb{80};
  model_tables::column<model_tables::logical> fmsm;
  model_tables::text_column fminitwrudv{1};
  model_tables::column<int32_t> fminitwrudvfileno;
  model_tables::text_column fminitwrudvheader{4};
  model_tables::text_column fminitwrudvlongname{70};
  model_tables::column<int32_t> fmloopcontrolloopigno;

  // Allocated elsewhere.
  model_tables::column<float> fmcputime;        // main program, per-action CPU reporting
  model_tables::column<int32_t> fmlhsmapinfo;   // joined list, capacity dimfmlhsmapinfo
  model_tables::column<int32_t> fmcsi;          // joined list, capacity mmncsf (parser)
};

namespace wnmzcom1 {

// Sets mmnfm to n1 and allocates the eight program-side formula columns.
void allfm(int32_t n1, std::string& errmes);

// Grower of the nineteen parser-side formula columns (capacity mmnfm); "d" keeps rows
// 1 to the old capacity, new rows are for the parser to fill.
void wnalfm(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);

// Sizes the joined list fmlhsmapinfo from fmsizelhsmapinfo(1..numfm): topfmlhsmapinfo is
// their sum, dimfmlhsmapinfo max(1, sum), and the list is allocated. A negative entry or
// a sum beyond 2147483647 stops under RNAME ("E-FMLHSMAPINFO too large", class 15500)
// before anything is allocated; the allocation failing stops with 24200/5014.
void size_fmlhsmapinfo(std::string_view rname, std::string& errmes);

// Readers' views of the two flags: RAS takes 'Y' as 'y'; random accepts only 'y'.
bool fm_has_ras(int32_t fmno);
bool fm_has_random(int32_t fmno);

}  // namespace wnmzcom1
