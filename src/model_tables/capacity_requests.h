// Capacity requests of the parser: a table that an extra statement needs one more row of
// grows (to twice its capacity plus one, at least to the rows needed), or, for a table
// that cannot grow, the run stops naming the limit, its value and the value needed.
//
// Growing a set, subset or statement-group table keeps every row of all its columns, the
// program side's as well as the parser side's, and the per-set counts of the set
// expressions follow the set table, so that no later routine writes past a column.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The parser's capacity request: nothing when parval >= testva; otherwise the table named
// parnam ("MMNIG", "MMNST", "MMNSS", "DCSRIG", "MMNMF") grows to hold testva rows, and
// any other name is a limit: "(Parameter problem with '<parnam>'.)" and a stop.
void wnincp(int32_t testva, int32_t parval, std::string_view parnam, std::string& errmes);

namespace wnmzcom1 {
// The growers wnincp uses: capacity desval, or minval when desval cannot be had.
void grow_statement_groups(int32_t desval, int32_t minval, std::string& errmes);
void grow_sets(int32_t desval, int32_t minval, std::string& errmes);
void grow_subsets(int32_t desval, int32_t minval, std::string& errmes);
}  // namespace wnmzcom1
