// Layout of the condensed system a simulation solves: its columns are the components of
// the condensed variables, its rows the components of the condensed equations. mzobsz
// counts the components of variables or equations from the sizes of their argument sets,
// mzrcbf places each condensed variable's first column and each condensed equation's
// first row, mzpreq does both and checks the totals against the capacities of the
// simulation arrays, and mzcvc lists the condensed (or the kept: condensed and
// backsolved) variables with their component counts.
// The entry routines at the end read and write the shared records (the model tables
// wnmzcom1, kvinc1 and kvinc5); the others work on the arrays they are given.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace condensed_layout {

// Variables or equations as the layout sees them, each array from item 1 at index 0.
struct object_table {
  int32_t count = 0;                         // numvc or numeq
  std::span<const int32_t> nind;             // number of arguments of each item
  std::span<const int32_t> stn;              // their argument set numbers, joined in item order
  std::span<const std::string> pgch;         // 'y' in this program's system, 'n' not
  std::span<const std::string> stat;         // 'c' in the condensed system
  std::span<int32_t> size;                   // out: components (ncp or neq)
  std::span<int32_t> before;                 // out: columns or rows before the item (colbf or rowbf)
};

// obsz(i): the product of the sizes stsz of the argument sets of object i when obinch(i)
// is 'y' (1 without arguments), 0 when 'n'; any other flag stops ("E-Unexpected OBINCH").
void mzobsz(int32_t numob, std::span<const int32_t> obnind, std::span<const int32_t> obstn,
            std::span<const std::string> obinch, std::span<const int32_t> stsz, std::span<int32_t> obsz,
            std::string& errmes);

// Columns before each variable and rows before each equation, counting only condensed
// items, and the totals. No variable, or one that is not condensed, stops ("E-No vectors
// in condensed system"); the same for the equations ("E-No equations in condensed system").
void mzrcbf(const object_table& vc, const object_table& eq, int32_t& totcol, int32_t& totrow, std::string& errmes);

// mzobsz for both tables, mzrcbf, then totrow against mmnrow and totcol against mmncol:
// each shortfall is reported, and either stops the run as the user's
// ("E-At least one of MMNROW,MMNCOL is too small").
void mzpreq(const object_table& vc, const object_table& eq, std::span<const int32_t> ssz, int32_t mmncol,
            int32_t mmnrow, int32_t& totcol, int32_t& totrow, std::string& errmes);

// The variables of one class in variable order: 'c' those of status 'c', 'b' those of
// status 'c' or 'b'; the n-th gets its name (fitted to the element's length) into
// cvcnam(n) and its component count into cvcncp(n). Another action stops ("E-Unexpected
// ACTION"), and so does a count other than numcvc.
void mzcvc(char action, int32_t numvc, std::span<const std::string> vcnam, std::span<const int32_t> ncp,
           std::span<const std::string> vcstat, int32_t numcvc, std::span<std::string> cvcnam,
           std::span<int32_t> cvcncp, std::string& errmes);

// Entry routines of the run sequence on the shared records.
// The components of every variable (wnmzcom1 ncp), from the set sizes.
void count_variable_components(std::string& errmes);
// mzpreq on the model tables (ncp, neq, colbf, rowbf) with the capacities mmncol and
// mmnrow of kvinc5; the totals into kvinc1 totcol and totrow.
void lay_out(std::string& errmes);
// mzcvc 'c' into kvinc1's condensed variables (numcvc, cvcnam, cvcncp).
void list_condensed_variables(std::string& errmes);
// mzcvc 'b' into kvinc1's kept variables (numbvc, bvcnam, bvcncp).
void list_kept_variables(std::string& errmes);

}  // namespace condensed_layout
