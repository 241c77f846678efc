// Interactive choice of variable components: the menu that asks which components of an
// old set of variables (for example the endogenous ones) are to form a new set (for
// example the cumulatively-retained endogenous ones), with its sub-dialogues: one or a
// few variables named whole, or some components variable by variable. Every answer is
// read through the terminal readers, so a Stored-input file replays the dialogue; a bad
// answer is asked again in recovery mode and ends the run in batch mode (class 17000).
//
// Pointer lists as in pointer_lists.h; bset and sset are work status strings of at least
// the total number of components. While a sub-dialogue runs, newlis(1..nvar) holds each
// variable's component offset and newlis from nvar+1 is room for typed numbers, so
// mmlist must be at least nvar. Vectors are spans whose entry k lies at index k - 1.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "variables/list_commands.h"
#include "variables/variable_list.h"

namespace variable_menu {

// The menu. globan: the choice letters on offer, in menu order, each one of "amn1fsLw"
// (a single letter other than "w" is the choice, asked for nothing). Out: the new list
// (newcom, totnew, newlis), totalc its number of components and, with ctx.remord, the
// order in which the variables were chosen. llinew: width of printed lines.
void chss(std::string_view olddes, std::string_view newdes, std::string_view globan,
          const variable_selection::variable_list& vars, int32_t mmlist, std::string_view name1,
          std::span<const int32_t> oldcom, int32_t totold, std::span<const int32_t> oldlis, std::span<int32_t> newcom,
          int32_t& totnew, std::span<int32_t> newlis, int32_t& totalc, int32_t llinew, std::string& bset,
          std::string& sset, const list_commands::list_context& ctx, std::string& errmes);

// All components of one (numcho 1) or of a number asked for (numcho 0) of named
// variables. doneok false when the choice failed (recovery mode).
void chfew(const variable_selection::variable_list& vars, std::span<const int32_t> colbf,
           std::span<const int32_t> oldcom, std::span<int32_t> newcom, std::string_view bset, std::string& sset,
           std::string_view olddes, std::string_view newdes, int32_t numcho, const list_commands::list_context& ctx,
           int32_t llinew, bool& doneok, std::string& errmes);

// Variable by variable of the old set (orignu, totino, origli): all, some, none or which
// components are to be in the new set (finaln the new counts). Typed numbers go to comps
// after skcomp (capacity mmcomp, named dname).
void chsome(std::string_view olddes, std::string_view newdes, const variable_selection::variable_list& vars,
            std::span<const int32_t> colbf, std::span<const int32_t> orignu, int32_t mmlist, int32_t totino,
            std::span<const int32_t> origli, std::string_view bset, std::string& sset, int32_t llinew,
            std::span<int32_t> finaln, int32_t mmcomp, std::string_view dname, int32_t skcomp,
            std::span<int32_t> comps, bool& doneok, std::string& errmes);

}  // namespace variable_menu
