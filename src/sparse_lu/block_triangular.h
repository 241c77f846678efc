// The block triangular form of a square sparse pattern (MC13D's argument list): Tarjan's
// strongly connected components of the directed graph with an edge from node i to each
// index of list i, found by a depth-first search held in the caller's arrays (no
// recursion). Purely structural: no values are read.
//
// Arrays are 1-based views (element 0 of each span is neither read nor written; entry i
// is at [i]), as in sparse_lu/pattern_arguments.h.
// Every routine here stops on failure: arguments that do not fit their arrays stop the
// run as an internal error. A pattern with a structural zero on its diagonal is no
// failure, but then the blocks need not give the block triangular form.

#pragma once
#include <cstdint>
#include <span>

// The n lists lie anywhere in icn(1..licn): list i is icn(ip(i)) .. icn(ip(i) + lenr(i) - 1).
// ior(1..n) receives the node placed at each new position, ib(1..num) the first position of
// each block and num the number of blocks. Blocks are numbered in the order they are
// completed, so every edge leads to a node of the same or an earlier block: the matrix
// whose row i holds list i is block lower triangular under the symmetric permutation ior.
// iw is workspace of 3 × n entries (three columns of n).
void mc13d(int32_t n, std::span<const int32_t> icn, int32_t licn, std::span<const int32_t> ip,
           std::span<const int32_t> lenr, std::span<int32_t> ior, std::span<int32_t> ib, int32_t& num,
           std::span<int32_t> iw);

// The worker of mc13d, on arguments mc13d has checked. arp: the unsearched edges of each
// node less one during the search, the new order (ior) at the end. lowl: the lowest stack
// position reachable from each node (n + 1 once it is placed). numb: the stack position of
// a node on the stack, its new position once placed, 0 before it is reached; on return
// ior(numb(i)) = i. prev: the node from which each node was reached. ib also holds the
// stack, from ib(n) downwards.
void mc13e(int32_t n, std::span<const int32_t> icn, int32_t licn, std::span<const int32_t> ip,
           std::span<const int32_t> lenr, std::span<int32_t> arp, std::span<int32_t> ib, int32_t& num,
           std::span<int32_t> lowl, std::span<int32_t> numb, std::span<int32_t> prev);
