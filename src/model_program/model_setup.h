// The main program's model set-up: the counts and flags of the auxiliary statement file,
// the sizing of every model table from them and from the Command file's extra
// statements, the allocation of the tables in their fixed order, the date, release and
// flag checks, and the filling of the tables from the auxiliary table file.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/table_columns.h"
#include "model_tables/auxiliary_files.h"
#include "model_tables/model_counts.h"

// String-constant pools of module wnmzcom1.

// Reads the statement file's header records (mzraxs) into c: version rqvno required;
// pgdocp is cleared when the model has no complementarities.
void read_statement_file_counts(int32_t rqvno, model_counts_t& c, bool& pgdocp, std::string& errmes);

// The table sizes of the allocation sequence, from the counts and the extra statements.
struct model_table_sizes {
  int32_t allcmv, allig, allfm, allin, allrig, allst, allss, allcs, allcss, mzalwr, alltr, mzalrd, mzalds, allfl,
      allvc, allvcs, alleq, alleqs, occ_eq, occ_vc, allcvc, allbvc, allcvs, allbvs, mzalcp;
};
// Sizes from the counts, the extra statements' counts and whether debug option 165 (no
// reserves) is on; every size at least 1.
model_table_sizes model_sizes(const model_counts_t& c, int32_t nexig, int32_t nexst, int32_t nexss, int32_t nexwr,
                              int32_t nexds, int32_t nexfl, int32_t nextr, bool noreserves);

// The model-table phase of the main program: the statement file's header records, then
// mz_size_and_fill_tables and mz_setup_phase.
void mz_model_tables_phase(std::string& errmes);
// From the counts in model_counts: the string pools, the data-job memory mode, every
// table allocated in its order, the date, release and flag checks, the update table,
// mzrxt1, the mapping table, the program's own settings, mzrxt2 when the model has
// equations, and the last checks. Leaves the header-array echo off.
// Stops on failure.
void mz_size_and_fill_tables(std::string& errmes);

// The set-up after the model tables: the set-element work file written, with a Command
// file its extra statements checked and recorded (the EXS file stays open for the
// passes), the fixed set elements loaded, the run's action flags derived, the element
// codes kept and the statuses reduced; then the simulation set-up.
void mz_setup_phase(std::string& errmes);

