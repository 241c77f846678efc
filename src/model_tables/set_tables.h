// Model-table columns of sets and subsets: the set table (count numst, capacity mmnst),
// the subset table (numss, mmnss), and the 64-bit copy of the element addresses.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/table_columns.h"

struct set_tables {
  // Set table. Parser-side columns, grown together by wnalst in this order.
  int32_t numst = 0, mmnst = 0;
  model_tables::text_column stnam{12};        // set name
  model_tables::column<int32_t> stszub;       // upper bound of the size (the size when fixed)
  model_tables::text_column stnamedby{1};     // 'u' named by the user, 's' by the parser
  model_tables::text_column stszst{1};        // size known: 'f' fixed, 'c' from coefficient stszcn, 'e' from elements
  model_tables::column<int32_t> stadd;        // position of the first element in the element tables
  model_tables::text_column stelst{1};        // element status: 'f', 'i', 'u', 'k'
  model_tables::column<int32_t> stszcn;       // coefficient giving the size, else 0
  model_tables::column<int32_t> stelfn;       // logical file of the elements, else 0
  model_tables::text_column stelhd{4};        // header of the elements on that file, else blank
  model_tables::text_column sttp{1};          // 'i' intertemporal, 'n' ordinary
  model_tables::text_column stpostsim{1};     // 'y' post-simulation, 'n' not, '?' unfilled row
  model_tables::column<int32_t> stiscn;       // intertemporal start coefficient (0 none; negative: codes)
  model_tables::column<int32_t> stiecn;       // intertemporal end coefficient
  model_tables::column<int32_t> stisin;       // integer start of an intertemporal set
  model_tables::column<int32_t> stiein;       // integer end of an intertemporal set
  model_tables::text_column stistm{6};        // stem of intertemporal element names
  model_tables::text_column stlb{80};         // label

  // Program-side set columns, allocated by allst.
  model_tables::column<int32_t> ssz{-1};      // current size; -1 not determined yet
  model_tables::column<int32_t> stist;        // intertemporal start computed at run time
  model_tables::text_column stelstorig{1};    // stelst as it stood before the run

  // stadd widened to 64 bits, present between setupeladi8 and dealleladi8.
  model_tables::column<int64_t> eladi8;

  // Subset table. Parser-side columns, grown together by wnalss in this order.
  int32_t numss = 0, mmnss = 0;
  model_tables::column<int32_t> ssltsn;       // small set (the subset)
  model_tables::column<int32_t> ssbgsn;       // big set
  model_tables::column<int32_t> ssenfn;       // logical file of the element numbers, else 0
  model_tables::text_column sstp{1};          // 'e', 'n', 's' or 'f'
  model_tables::text_column ssenhd{4};        // header of the element numbers, else blank
  model_tables::text_column sspostsim{1};     // 'y' post-simulation, 'n' not, '?' unfilled row

  // Program-side subset columns, allocated by allss; -9653 means not determined yet.
  model_tables::column<int64_t> ssios{-9653};   // mmnss entries: intertemporal offset in the big set
  model_tables::column<int64_t> ssmpst{-9653};  // mmnss + 1 entries: start of each subset's map in SSMP
  // 32-bit copies of ssmpst (mmnss + 1 entries) and ssios (mmnss), present between
  // kvinc6::setupssi4 and kvinc6::deallssi4.
  model_tables::column<int32_t> ssmpsti4, ssiosi4;
};

namespace wnmzcom1 {
// Set table: "p" first allocation, "d" again (parser-side rows kept, program-side ones not).
void allst(std::string_view action, int32_t n1, std::string& errmes);
void wnalst(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
// Subset table, the same.
void allss(std::string_view action, int32_t n1, std::string& errmes);
void wnalss(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
// True when set setno belongs to the post-simulation part ('y'), false for 'n'; any other
// letter stops.
bool stispostsim(int32_t setno, std::string& errmes);
// eladi8 built afresh from stadd; freed if it exists.
void setupeladi8(std::string& errmes);
void dealleladi8(std::string& errmes);
}  // namespace wnmzcom1
