// Command-file variable lists: the statements that begin with a keyword phrase and name
// a selection of variable components ("XAC-retained x y(COM,"north") z 2 4-6 %macro ;",
// "subtotal a b = description ;") become a new component pointer list chosen from
// within an old set. Items: %all, %none, %macro (%scalar), a parenthesised list of set
// names (every variable with exactly those argument sets), a name with an argument list,
// and a name alone or followed by component numbers. Statements are read from the
// stored Command file and marked taken. Positions inside a statement count from 1.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "variables/variable_list.h"

namespace cmf_variable_lists {

// Reads every statement not yet taken that begins with newdes (for "subtotal" the next
// one only, with its description into sbtdes) and builds the new set (newcom, nnewls,
// newlis, capacity mmlist named name1) from within the old set (oldcom, noldls, oldlis);
// totalc is its number of components. Without such a statement deflt decides: 'a' the
// old set, 'n' nothing, 'd' the default list (defcom, ndefls, deflis), '?' an error.
// bset and sset are work status strings of at least the total number of components;
// comps (capacity mmcomp, named dname) is work room for one variable's numbers. stvaav:
// set names and argument sets are known; ssinav: subsets too; levok: levels names of
// vars are accepted.
void cmchss(std::string_view olddes, std::string_view newdes, char deflt, const variable_selection::variable_list& vars,
            int32_t mmlist, std::string_view name1, std::span<const int32_t> oldcom, int32_t noldls,
            std::span<const int32_t> oldlis, std::span<const int32_t> defcom, int32_t ndefls,
            std::span<const int32_t> deflis, std::span<int32_t> newcom, int32_t& nnewls, std::span<int32_t> newlis,
            int32_t& totalc, int32_t llinew, std::string& bset, std::string& sset, int32_t mmcomp,
            std::string_view dname, std::span<int32_t> comps, bool stvaav, bool ssinav, std::string& sbtdes,
            bool levok, std::string& errmes);

// The variable whose name is the word at beginp of statement cmdnum and the component
// numbers that may follow it: which 'a' (all) or 's' (the ncmp numbers in comps); nextp
// the position of the first word after them. vnum is the variable's number.
void cmgvcl(int32_t cmdnum, int32_t beginp, int32_t& nextp, int32_t& vnum, char& which,
            const variable_selection::variable_list& vars, bool levok, int32_t mmcomp, std::string_view dname,
            std::span<int32_t> comps, int32_t& ncmp, bool& isinc, std::string& errmes);

// The parenthesised argument list that starts in the word at beginp (it may go on over
// later words) into narg, arg, arge (element names allowed with argeok, at most mmarg
// arguments); nextp the position after it.
void cmgas(int32_t cmdnum, int32_t beginp, int32_t& nextp, bool argeok, int32_t mmarg, int32_t& narg,
           std::span<int32_t> arg, std::span<std::string> arge, std::string& errmes);

}  // namespace cmf_variable_lists
