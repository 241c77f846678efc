// The maximum transversal of a square sparse pattern (MC21A's argument list): a
// maximum-cardinality matching of lists to indices, found by a greedy Karp-Sipser start
// and the multi-source breadth-first augmenting-path search with tree grafting
// (MS-BFS-Graft) on the bipartite graph of the pattern; its size is the structural rank.
// Purely structural: no values are read. Also the check that a transversal saved by an
// earlier analysis still gives the current pattern a zero-free diagonal.
//
// Arrays are 1-based views (element 0 of each span is neither read nor written; entry i
// is at [i]), as in sparse_lu/pattern_arguments.h. Every working array is allocated and
// freed within one call of mc21a_interface; nothing survives from one call to the next.
// Every routine here stops on failure: arguments that do not fit their arrays stop the
// run as an internal error, memory that cannot be had as an allocation failure.
#pragma once
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace graphgenbp {

// The bipartite graph of a pattern of nrows lists: list i is vertex i, index k is vertex
// nrows + k. Every edge joins a list vertex to an index vertex and is stored in both
// adjacency lists: the neighbours of vertex v are endv(vtx_pointer(v)) ..
// endv(vtx_pointer(v + 1) - 1).
struct graph {
  int32_t n = 0;                     // vertices: 2 × nrows
  int32_t nrows = 0;                 // lists
  int32_t m = 0;                     // adjacency entries: 2 × the pattern's entries
  std::vector<int32_t> vtx_pointer;  // 1-based, entries 1..n+1, vtx_pointer(1) = 1
  std::vector<int32_t> endv;         // 1-based, entries 1..m
};

// The pending neighbour scans of the Karp-Sipser propagation: (matched index vertex,
// next adjacency position). At most one per index vertex, so a reserve of nrows keeps it
// from growing.
using propagation_stack = std::vector<std::pair<int32_t, int32_t>>;

// The greedy start. mate (entries 1..g.n, all 0 on entry) receives a matching;
// unmatchedu receives the list vertices left unmatched that have a neighbour, in
// increasing order (a plain list, not 1-based).
void karpsipserinits(const graph& g, std::vector<int32_t>& unmatchedu, std::span<int32_t> mate);

// The Karp-Sipser step for list vertex u: matches u to its first untaken neighbour, then
// at once, depth first and in adjacency order, every list vertex whose count of
// untaken neighbours (degree) drops to 1. The depth, up to the number of lists, is
// carried by `pending` rather than by the call stack. flag, mate and degree have entries
// 1..g.n.
void findmates(int32_t u, const graph& g, std::span<int32_t> flag, std::span<int32_t> mate,
               std::span<int32_t> degree, propagation_stack& pending);

// MS-BFS-Graft from the start matching matei: mate receives a maximum matching (both
// with entries 1..g.n), matched_rows the number of list vertices with a partner.
void ms_bfs_graft(const graph& g, std::span<const int32_t> matei, std::span<int32_t> mate,
                  int32_t& matched_rows);

}  // namespace graphgenbp

namespace mc21_methods {

// The maximum transversal of the n lists of icn, stored back to back (list i is
// icn(ip(i)) .. icn(ip(i+1) - 1), the last one ends at icn(licn); no index twice in a
// list; lenr is not read). For every matched index k, iperm(k) receives the list
// matched to it; the entries of unmatched indices keep what the caller set (0).
// numnz receives the number of matched lists, the structural rank: below n for a
// structurally singular pattern, which is no error here.
void mc21a_interface(int32_t n, std::span<const int32_t> icn, int32_t licn, std::span<const int32_t> ip,
                     std::span<const int32_t> lenr, std::span<int32_t> iperm, int32_t& numnz);

// Whether iperm, a transversal of an earlier pattern (iperm(k) the list matched to
// index k), is still one of the n lists of icn laid out as for mc21a_interface: iperm
// holds every list 1..n once and index k occurs in list iperm(k) for every k. A saved
// transversal of another length does not fit.
bool transversal_fits(int32_t n, std::span<const int32_t> icn, int32_t licn, std::span<const int32_t> ip,
                      std::span<const int32_t> iperm);

}  // namespace mc21_methods
