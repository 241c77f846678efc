// Extra SUBSET statements of the Command file that the ordinary SUBSET execution does
// not handle: an intertemporal small set (its relation to the big set is an offset,
// ssios, not a map) and a small set that is its big set without the elements of a third
// set. Each runs at most once per run (the "Map Checks" of the SUBSET statements).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

// Intertemporal small set: checks that it lies in the big set as one unbroken run in the
// big set's order and records the offset ssios.
void mziss(int32_t igno, std::string& errmes);
// Small set = big set minus a third set (construction code -100): the map holds the
// positions of the big set that the third set does not take, in increasing order.
void mzssc(int32_t igno, std::string& errmes);
