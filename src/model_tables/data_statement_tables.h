// Model-table columns of reads, writes, displays, transfers and logical files.
//
// Argument columns (rdarg, wrarg, dsarg) and element-set columns (..seteltisin) have seven
// slots per row, addressed (slot, row): a positive entry is the set the argument ranges
// over, -e fixes it at element e of the set in the element-set column's slot. File
// numbers are rows of the logical-file table, -1 the terminal.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/logical.h"
#include "core/table_columns.h"

// Entries of the fixed joined list cvwritetable (all WRITE (TABLE) statements together).
inline constexpr int32_t mmcvwritetable = 10000;
// Versions of a logical file whose actual names are kept (afn, afs).
inline constexpr int afn_versions = 9;

struct data_statement_tables {
  // READ: count numrd, capacity mmnrd.
  int32_t numrd = 0, mmnrd = 0;
  model_tables::column<int32_t> rdcsn;           // coefficient (or mapping) read
  model_tables::column<int32_t> rdfln;           // logical file, -1 terminal
  model_tables::column2<int32_t> rdarg{7};
  model_tables::column2<int32_t> rdseteltisin{7};
  model_tables::text_column rdinit{1};
  model_tables::text_column rdhd{4};
  model_tables::text_column rdtp{1};             // 'e' READ (BY_ELEMENTS) of a mapping
  model_tables::text_column rdlnm{70};
  model_tables::text_column rdifheaderexists{1};
  model_tables::text_column rdud{1};
  model_tables::text_column rdtxor{1};           // mzalrd
  model_tables::column<int32_t> rddrls;          // mzalrd, 0
  model_tables::text_column rdastp{1};           // parser only
  model_tables::column<model_tables::logical> rdsm;

  // WRITE: count numwr, capacity mmnwr.
  int32_t numwr = 0, mmnwr = 0;
  model_tables::column<int32_t> wrcsn;
  model_tables::column<int32_t> wrfln;
  model_tables::text_column wrhd{4};
  model_tables::text_column wrln{70};
  model_tables::text_column wrlb{80};
  model_tables::column2<int32_t> wrarg{7};
  model_tables::column2<int32_t> wrseteltisin{7};
  model_tables::column<model_tables::logical> wrvar;  // the object written is a variable
  model_tables::text_column wrtp{1};             // 's' SET, 'S' ALLSETS, else values
  model_tables::text_column wrmaptp{1};
  model_tables::text_column wrvltp{1};
  model_tables::text_column wrtabletype{1};      // 'n' not a WRITE (TABLE)
  model_tables::column<int32_t> numcvwritetable;
  model_tables::text_column wrastp{1};           // parser only
  model_tables::column<model_tables::logical> wrsm;
  std::array<int32_t, mmcvwritetable> cvwritetable{};  // entry i at [i - 1]
  int32_t totcvwritetable = 0;

  // DISPLAY: count numds, capacity mmnds.
  int32_t numds = 0, mmnds = 0;
  model_tables::column<int32_t> dscsn;           // coefficient, or -v variable v
  model_tables::text_column dslb{80};
  model_tables::column2<int32_t> dsarg{7};
  model_tables::column2<int32_t> dsseteltisin{7};
  model_tables::text_column dsastp{1};           // parser only
  model_tables::column<model_tables::logical> dssm;

  // TRANSFER: count numtr, capacity mmntr.
  int32_t numtr = 0, mmntr = 0;
  model_tables::text_column trhd{4};             // " % r", " % w" or a header
  model_tables::column<int32_t> trfln1, trfln2;
  model_tables::text_column trifheaderexists{1};

  // Logical files: count numfl, capacity mmnfl.
  int32_t numfl = 0, mmnfl = 0;
  model_tables::text_column fllnam{20};
  model_tables::text_column flanam{40};
  model_tables::text_column fltyp{3};            // "old" "new" "wuv" "und"
  model_tables::text_column flstat{1};           // 'a' actual name given, 'u' not
  model_tables::text_column flfm{1};             // 'h' 't' 'g' 'u'
  model_tables::text_column fltoo{3};
  model_tables::text_column flspsp{1};
  model_tables::text_column fludst{1};           // numfl + 1 rows read
  model_tables::column<model_tables::logical> flsm;
  model_tables::text_column fllb{80};            // parser only
  model_tables::column2<std::string> afn{afn_versions, std::string(512, ' ')};  // (version, file)
  model_tables::column2<std::string> afs{afn_versions, std::string(1, ' ')};
  model_tables::column<int32_t> flrls;
  model_tables::column<int32_t> flntru;
  model_tables::text_column fludh1{4};
  model_tables::text_column fltempcopy{1};
};

namespace wnmzcom1 {

// Program side, each called once by the main program with the capacity N1.
void mzalwr(int32_t n1, std::string& errmes);
void alltr(int32_t n1, std::string& errmes);
void mzalrd(int32_t n1, std::string& errmes);
void mzalds(int32_t n1, std::string& errmes);
void allfl(int32_t n1, std::string& errmes);

// Common and parser-side allocators (re-allocating: "d" frees first, no rows survive).
void wnmzalwr(std::string_view action, int32_t desval, std::string& errmes);
void wnalwr(std::string_view action, int32_t desval, std::string& errmes);
void wnmzalrd(std::string_view action, int32_t desval, std::string& errmes);
void wnalrd(std::string_view action, int32_t desval, std::string& errmes);
void wnalds(std::string_view action, int32_t desval, std::string& errmes);
void wnaltr(std::string_view action, int32_t desval, std::string& errmes);
void wnalfl(std::string_view action, int32_t desval, std::string& errmes);

// totcvwritetable: the sum of numcvwritetable over the writes 1..numwr whose
// wrtabletype is not 'n', formed in 64 bits. A negative entry or a sum beyond the
// mmcvwritetable entries of cvwritetable stops under RNAME (class 15500) before the
// list is read.
void derive_totcvwritetable(std::string_view rname, std::string& errmes);

// wrvar of write WRNO from its "WRVR" letter: 'y' true, 'n' false; any other letter
// stops under RNAME ("E-Unexpected WRTP value: " and the letter, class 15300, as a bad
// "CSOW" letter does).
void wrvar_from_letter(std::string_view rname, int32_t wrno, std::string_view letter, std::string& errmes);

// Stop of the READ-coefficient derivation (class 15500) with TEXT as the message.
void rdcsn_stop(std::string_view rname, std::string_view text, std::string& errmes);

// rdcsn of every READ: walking the statement groups 1..NUMIG with a position p in CSRIG
// (p grows by NCSRIG of each group), the r-th group of kind "rd" gives rdcsn(r) =
// CSRIG(p + 1). Before anything is written the walk stops under RNAME when a READ group
// names no coefficient, a group's count is negative, the groups' entries run past
// TCSRIG (or CSRIG's size), or there are more READ groups than numrd. The statement-group
// columns are passed in (1-based, with size()).
template <class Kinds, class Counts, class List, class Table>
void derive_rdcsn(std::string_view rname, int32_t numig, const Kinds& igtp, const Counts& ncsrig, const List& csrig,
                  int32_t tcsrig, Table& t, std::string& errmes) {
  if (numig > igtp.size() || numig > ncsrig.size()) {
    rdcsn_stop(rname, "E-NUMIG exceeds MMNIG", errmes);
    return;
  }
  int64_t p = 0, r = 0;
  for (int32_t g = 1; g <= numig; ++g) {  // check pass
    const int64_t n = ncsrig(g);
    const bool is_read = std::string_view(igtp(g)).substr(0, 2) == "rd";
    const char* fault = nullptr;
    if (n < 0) {
      fault = "E-Negative NCSRIG";
    } else if (is_read && n < 1) {
      fault = "E-READ statement names no coefficient";
    } else if (is_read && (++r > t.numrd || r > t.rdcsn.size())) {
      fault = "E-More READ statements than NUMRD";
    } else if ((p += n) > tcsrig || p > csrig.size()) {
      fault = "E-NCSRIG total exceeds TCSRIG";
    }
    if (fault) {
      rdcsn_stop(rname, fault, errmes);
      return;
    }
  }
  p = 0, r = 0;
  for (int32_t g = 1; g <= numig; ++g) {  // fill pass
    if (std::string_view(igtp(g)).substr(0, 2) == "rd") t.rdcsn(++r) = csrig(p + 1);
    p += ncsrig(g);
  }
}

}  // namespace wnmzcom1
