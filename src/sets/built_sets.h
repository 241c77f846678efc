// Sizes and element names of sets that the SET statement (mzst) builds from a rule or
// from other sets: intertemporal sets named from a stem, ranked copies, equal sets, set
// expressions, sets selected by a condition and products. Each `_size` routine sets the
// set's size ssz at the statement's size stage; each `_names` routine fills the set's
// block of stel / longstel (placed at stadd by mzst) at its element stage, growing the
// element tables as needed. A set without a block (stadd 0) gets no names.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace built_sets {

// Intertemporal set (sttp 'i', element code 'i'): start = stisin plus the value of
// integer coefficient stiscn when positive, end likewise from stiein / stiecn; size
// max(0, end - start + 1). With size status 'f' the size must equal stszub.
void intertemporal_size(int32_t setno, std::string& errmes);
// Names stem[n] or stem n for n = start .. start + size - 1, cut to 12 characters, and
// stist := start. The form is chosen by the size against the stem's length L: brackets
// below 10^(10-L) elements, plain below 10^(12-L); a larger size stops
// ("E-ISTEM too long"). Names that the cut makes equal stop ("E-Duplicate names").
void intertemporal_names(int32_t setno, std::string& errmes);

// Ranked set (code -210, element code 'R'): the source set stisin's elements ordered by
// the current values of coefficient stiein (> 0) or variable -stiein (< 0), highest first
// when stistm is "d", lowest first when "u". `caller` goes to the value copy.
void ranked_names(int32_t setno, std::string_view caller, std::string& errmes);
// The ranked names: name i at rankedsetelad + i - 1 (short in stel, long in the element
// tables' longstel) is the source name at origsetelad + perm(i) - 1, perm ranking the
// values up or down.
void mzstrnk(int32_t thissetsize, bool rankdown, int32_t origsetelad, int32_t rankedsetelad, int32_t mmel,
             std::span<std::string> stel, std::span<const float> rankingvalues, std::string& errmes);

// Equal set (code -130): the source's size (with a message when the set changes between
// intertemporal and ordinary) and its names; an ordinary copy of a bracket-named
// intertemporal set loses the brackets (p[3] becomes p3).
void equality_size(int32_t setno, std::string& errmes);
void equality_names(int32_t setno, std::string& errmes);

// Set expression (codes -150, -100): A - B of a known A and an undetermined B gives the
// size alone; any other expression is evaluated (set_expressions::mzstexp, caller "mz")
// and its result left on the element stack for expression_names, which must follow
// before another evaluation.
void expression_size(int32_t setno, std::string& errmes);
void expression_names(int32_t setno, std::string& errmes);

// Set selected by a condition (code -200): entries 1 of the map of subset stiein within
// the bigger set stisin mark the selected elements. condition_size counts them, turns the
// map into the positions selected (then zeros) and advances the maps in use;
// condition_names takes the selected names.
void condition_size(int32_t setno, std::string& errmes);
void condition_names(int32_t setno, std::string& errmes);

// Product set (code -140) of sets stisin and stiein: the product of their sizes, which
// must fit the element tables (64-bit product, "E-Set too large" beyond), and the names
// of product_names::mzelpr; names that cannot be made unique stop ("E-Product not set up").
void product_size(int32_t setno, std::string& errmes);
void product_names(int32_t setno, std::string& errmes);

}  // namespace built_sets
