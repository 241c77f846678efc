// Components of a variable named through its arguments: a variable's name with a list
// of set names and quoted element names (as parsed by argument_lists::clas) becomes the
// list of its component numbers. A set given must be the required argument set or a
// subset of it (directly or through a chain of SUBSET statements), an element must
// belong to the required set. Components are numbered with the first argument varying
// fastest. The sets, subsets and their maps are the model tables'.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "variables/variable_list.h"

namespace argument_components {

// Appends to comps after its first skcomp entries (capacity mmcomp, named dname) the
// ncmp component numbers of variable vname (found among the names and, with levok, the
// levels names of vars) that the narg arguments arg / arge designate (arg(k) a set
// number, or 0 with the element name in arge(k)). isinc: the numbers are strictly
// increasing. A user's mistake is explained; in recovery mode argok is false, in batch
// mode the run stops (class 17000).
void clcmpa(std::string_view vname, int32_t mmarg, int32_t narg, std::span<const int32_t> arg,
            std::span<const std::string> arge, const variable_selection::variable_list& vars, int32_t mmcomp,
            std::string_view dname, int32_t skcomp, std::span<int32_t> comps, int32_t& ncmp, bool levok,
            bool& argok, bool& isinc, std::string& errmes);

// The position xelt within the required set of position indval within the set given for
// argument indno, through that argument's chain of SUBSET statements: ssmaps entries
// smapsk(indno)+1 .. smapsk(indno+1) (nsmap for the last argument). xarg holds the fixed
// positions of arguments with a negative arg value.
void clcma1(int32_t indval, int32_t indno, int32_t narg, std::span<const int32_t> arg, std::span<const int32_t> xarg,
            std::span<const int32_t> smapsk, int32_t nsmap, std::span<const int32_t> ssmaps, int32_t& xelt,
            std::string& errmes);

// The component number of argument positions args(1..narg) in sets of sizes argsz:
// fastin 'f' the first argument varying fastest (up to 10 arguments), 'l' the last (up
// to 7).
int32_t qdparg(char fastin, int32_t mmarg, int32_t narg, std::span<const int32_t> argsz, std::span<const int32_t> args,
               std::string& errmes);

}  // namespace argument_components
