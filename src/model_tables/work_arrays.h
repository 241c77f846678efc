// Work arrays and evaluation stacks shared by several areas: the element-name tables
// (module kvinc3), the real copy buffer (kvinc8), the work arrays of text lines, integers
// and reals (qdcwk, qdiwk, qdrwk) and the interpreter-style evaluation stacks (kvinc1b).
// They are held here, with the model tables, so that one reset renews them; the routines
// keep their modules as namespaces.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/table_columns.h"

struct work_arrays {
  // kvinc3: element names of all sets; set s's element p lies at stadd(s) + p - 1.
  int32_t mmel = 0;
  model_tables::text_column stel{12};
  model_tables::text_column longstel{40};
  // kvinc3: integer values stack.
  int32_t dim_iins_values_stack = 0;
  model_tables::column<int32_t> iins_values_stack;

  // kvinc8: real copy buffer.
  int32_t drcow = 0;
  model_tables::column<float> rcow;

  // qdcwk, qdiwk, qdrwk: general work arrays.
  int32_t dcwork = 0;
  model_tables::text_column cwork{1024};
  int32_t diwork = 0;
  model_tables::column<int32_t> iwork;
  int64_t drwork = 0;
  model_tables::column<float> rwork;

  // kvinc1b: evaluation stacks. rs, is, lg are (dmmtog, capacity), addressed (k, row).
  int32_t mmkvop = 0, mmkvin = 0, mmkvrc = 0, mmkvic = 0;
  model_tables::text_column kvop{2};
  model_tables::column<int32_t> kvint;
  model_tables::column<float> kvrc;
  model_tables::column<int32_t> kvic;
  int32_t dmmtog = 50;
  int32_t mmkvrs = 0, mmkvis = 0, mmkvlg = 0;
  model_tables::column2<double> rs{50};
  model_tables::column2<int32_t> is{50};
  model_tables::column2<uint8_t> lg{50};  // logical: 0 false, 1 true
  // kvinc1b: the kind ("rd", "wr", "ds") of the READ, WRITE or DISPLAY statement in
  // progress, for the routines it calls; the update mode, never on while a WRITE runs.
  std::string actp = "  ";
  bool updmod = false;
};

namespace kvinc3 {
// stel and longstel with max(n1, 1) blank entries: "p" first allocation, "d" again (keeps nothing).
void allel(std::string_view action, int32_t n1, std::string& errmes);
// Grower of the integer values stack: "p" or "d" (keeps the entries).
void mzaiinsvsk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes);
}  // namespace kvinc3

namespace kvinc8 {
// rcow with n1 entries: "p" first allocation, "d" again.
void allcow(std::string_view action, int32_t n1, std::string& errmes);
}  // namespace kvinc8

namespace qdcwk {
void qdacw(int32_t n1, std::string& errmes);
void qddcw(std::string& errmes);
}  // namespace qdcwk

namespace qdiwk {
void qdaiw(int32_t n1, std::string& errmes);
void qddiw(std::string& errmes);
}  // namespace qdiwk

namespace qdrwk {
void qdarw(int32_t n1, std::string& errmes);
void qdarwi8(int64_t n1, std::string& errmes);
// Releases rwork if it is allocated; never fails.
void qddrw(std::string& errmes);
}  // namespace qdrwk

namespace kvinc1b {
void alloir(int32_t n1, int32_t n2, int32_t n3, int32_t n4, std::string& errmes);
// rs, is, lg with the current dmmtog as first extent.
void allril(int32_t n1, int32_t n2, int32_t n3, std::string& errmes);
void deallril(std::string& errmes);
}  // namespace kvinc1b

// Makes the array named dname ("MMEL" or "Dim_IINS_Values_Stack") hold at least minsiz
// entries when curval, its current capacity, is smaller, keeping its contents.
void mzincp(int32_t minsiz, int32_t curval, std::string_view dname, std::string& errmes);
// The same with 64-bit sizes for dname "DSSMP" (the subset maps).
void mzincpi8(int64_t minsiz, int64_t curval, std::string_view dname, std::string& errmes);
// Depth dmmtog of rs, is, lg from the largest non-post-simulation set, when at most 100.
void mzchmmtog(std::string& errmes);
