// Choosing components of one variable: marking all, or a listed few, of the components
// of ONE named variable as members of the set being built (the new set), after checking
// that they belong to the set the choice starts from (the old set), and telling the user
// what was done; with it the choice of every variable with given argument sets, the
// terminal questions for how many and which components, and the description of one
// variable's part of a pointer list.
//
// Both sets are component status strings (pointer_lists.h): the old set read from
// position skbset+1 of bigset, the new set from sksset+1 of subset; component k of
// variable v lies at colbf(v)+k after that skip. Vectors are spans whose entry k
// (1-based) lies at index k - 1. Messages go to the terminal and LOG file.
// Every routine here stops on failure. A user's mistake is explained and, in recovery
// mode, returned with doneok false; in batch mode it stops the run (class 17000).
// Inconsistent arguments stop as program faults.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "variables/variable_list.h"

namespace one_variable {

// Marks the components of variable vname (case ignored; with levok its levels name
// too): which 'a' all of them, 's' the `number` listed in comps(skcomp+1 ..) (capacity
// mmcomp). With chkbig only old-set components (character bigval) may be chosen, and
// bgcomp holds the old set's count per variable. Chosen components get newval (tmpval
// while the call works); sscomp counts the new set per variable. Out: vnum the variable,
// nadd the components newly added, notnew those already chosen. knowseteltinfo labels
// refused components by their elements; knowcmdpos points the user at store position
// cmdpos of Command-file statement cmdnum. llinew: width of printed lines (at most 80).
void cai1v2(const variable_selection::variable_list& vars, std::span<const int32_t> colbf, std::string_view bsdesc,
            std::string_view ssdesc, int32_t skbset, std::string_view bigset, int32_t sksset, std::string& subset,
            std::string_view vname, char which, char newval, char tmpval, int32_t& vnum, int32_t mmcomp,
            int32_t skcomp, int32_t number, std::span<const int32_t> comps, bool chkbig, char bigval,
            std::span<const int32_t> bgcomp, std::span<int32_t> sscomp, int32_t llinew, int32_t& nadd,
            int32_t& notnew, bool levok, bool knowseteltinfo, bool knowcmdpos, int32_t cmdnum, int32_t cmdpos,
            bool& doneok, std::string& errmes);

// cai1v2 without levels names, element labels or Command-file positions.
void chai1v(const variable_selection::variable_list& vars, std::span<const int32_t> colbf, std::string_view bsdesc,
            std::string_view ssdesc, int32_t skbset, std::string_view bigset, int32_t sksset, std::string& subset,
            std::string_view vname, char which, char newval, char tmpval, int32_t& vnum, int32_t mmcomp,
            int32_t skcomp, int32_t number, std::span<const int32_t> comps, bool chkbig, char bigval,
            std::span<const int32_t> bgcomp, std::span<int32_t> sscomp, int32_t llinew, int32_t& nadd,
            int32_t& notnew, bool& doneok, std::string& errmes);

// Chooses all old-set components (oldcom > 0) of every variable whose argument sets are
// arg(1..narg) in that order (narg 0: every variable without arguments); nfound counts
// them. With remord each chosen variable not yet in vord(1..nvch) is appended (capacity
// dvord). No such variable is said, not an error.
void chsvs(std::string_view olddes, std::string_view newdes, const variable_selection::variable_list& vars,
           std::span<const int32_t> colbf, std::span<const int32_t> oldcom, std::span<int32_t> newcom,
           int32_t llinew, int32_t skbset, std::string_view bset, int32_t sksset, std::string& sset, int32_t narg,
           std::span<const int32_t> arg, int32_t& nfound, bool remord, int32_t dvord, std::span<int32_t> vord,
           int32_t& nvch, bool chkbig, char newval, std::string& errmes);

// Asks how many (1..ncomp0) and which components of vname are wanted; the numbers go to
// comps(skcomp+1 ..) (capacity mmcomp, named dname). doneok false when the numbers typed
// were refused.
void chgcn(std::string_view vname, int32_t ncomp0, std::string_view desc, int32_t mmcomp, std::string_view dname,
           int32_t skcomp, std::span<int32_t> comps, int32_t llinew, int32_t& ncmp, bool& doneok,
           std::string& errmes);

// Describes variable `wanted` of the pointer list (comp, list) whose description is
// desc: how many of its components are in it and, when not all, which. nlistu: the list
// entries of the partly chosen variables before it.
void avlc(std::string_view desc, const variable_selection::variable_list& vars, int32_t wanted,
          std::span<const int32_t> comp, int32_t mmlist, std::span<const int32_t> list, int32_t nlistu,
          int32_t llinew, std::string& errmes);

// The label of component c of variable v: its name and, in parentheses, the quoted
// element names of its arguments (numbers where a set's names are not stored).
std::string component_label(const variable_selection::variable_list& vars, int32_t v, int32_t c,
                            std::string& errmes);

// Appends variable v to vord(1..nvch) unless it is there (capacity dvord; beyond it
// routine rname stops with "E-DVORD is too small").
void remember_variable(std::string_view rname, int32_t v, int32_t dvord, std::span<int32_t> vord, int32_t& nvch,
                       std::string& errmes);

}  // namespace one_variable
