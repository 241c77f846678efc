// Component pointer lists: a selection of components of variables 1..nvar held as a
// count per variable (numcom: 0 none, the variable's size all, anything between some)
// and one joined list of the component numbers of the variables chosen in part, in
// variable order, each variable's numbers strictly increasing. Its second form, the
// component status string, holds one character per component of every variable,
// variable 1 first, from a start position of a character array.
//
// Vectors are spans whose entry k (1-based) lies at index k - 1; a character array's
// position p lies at index p - 1.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pointer_lists {

// Copies a list: newnum = oldnum (nvar entries), totnew = totold, newlis = oldlis
// (totold entries, at most the capacity mmlist of both lists).
void eqptr(int32_t nvar, std::span<const int32_t> oldnum, int32_t mmlist, int32_t totold,
           std::span<const int32_t> oldlis, std::span<int32_t> newnum, int32_t& totnew,
           std::span<int32_t> newlis, std::string& errmes);
// The empty selection.
void zroptr(int32_t nvar, std::span<int32_t> newcom, int32_t& totnew, std::string& errmes);
// The macro variables of an old selection: variables of size 1 chosen in oldnum; navmac
// is their number. The new list has no entries.
void mcptr(int32_t nvar, std::span<const int32_t> vectle, std::span<const int32_t> oldnum,
           std::span<int32_t> newnum, int32_t& totnew, int32_t& navmac, std::string& errmes);

// Writes the selection (scomp, list) over variables of sizes ncomp into chlst from
// position schlst: ch1 for the chosen components, ch2 for the others (ssltc2 with
// justspecial leaves the others as they are). ncol is the sum of the sizes, dchlst the
// declared length of chlst, mmlist the capacity of list. A count or component number
// outside its variable, or a list reaching past mmlist, stops as a program fault.
void ssltc(char ch1, char ch2, std::span<const int32_t> scomp, std::span<const int32_t> list,
           std::span<const int32_t> ncomp, int32_t ncol, int32_t nvar, int32_t mmlist, int32_t dchlst,
           int32_t schlst, std::string& chlst, std::string& errmes);
void ssltc2(bool justspecial, char ch1, char ch2, std::span<const int32_t> scomp, std::span<const int32_t> list,
            std::span<const int32_t> ncomp, int32_t ncol, int32_t nvar, int32_t mmlist, int32_t dchlst,
            int32_t schlst, std::string& chlst, std::string& errmes);

// Reads the selection of the components marked ch1 in chlst (from position schlst)
// back into a list: the numbers go to slist after its first slskip entries (capacity
// dslist, named dslnam in the capacity message), tslist their number. scomp(scskip+1 ..
// scskip+nvar) are the counts the caller expects; a difference stops with
// "E-Count mismatch" (class 15300).
void ssctl(char ch1, int32_t dchlst, int32_t schlst, std::string_view chlst, int32_t nvar,
           std::span<const int32_t> ncomp, int32_t dscomp, int32_t scskip, std::span<const int32_t> scomp,
           int32_t dslist, std::string_view dslnam, int32_t slskip, std::span<int32_t> slist, int32_t& tslist,
           std::string& errmes);

}  // namespace pointer_lists
