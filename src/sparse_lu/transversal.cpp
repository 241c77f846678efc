// The maximum transversal: Karp-Sipser start and MS-BFS-Graft on the bipartite graph.
#include "sparse_lu/transversal.h"

#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "core/stops.h"
#include "sparse_lu/pattern_arguments.h"

namespace {

constexpr std::string_view out_of_memory = "Allocation would exceed memory limit";

}  // namespace

namespace graphgenbp {

namespace {

using stops::error_class;

constexpr std::string_view short_vertex_array = "E-Vertex array shorter than the graph";

// The published direction and rebuild constant α of MS-BFS-Graft.
constexpr double alpha = 5.0;
// Every sample-th vertex is looked at to choose between rebuilding and grafting.
constexpr int32_t sample = 100;

bool holds_vertices(const graph& g, std::span<const int32_t> a) { return sparse_pattern::holds(a, g.n); }

int32_t neighbours(const graph& g, int32_t v) { return g.vtx_pointer[v + 1] - g.vtx_pointer[v]; }

// Matches list vertex u to its first untaken neighbour; returns that index vertex, or 0
// when u has none left (u is then not tried again).
int32_t take_first_free(int32_t u, const graph& g, std::span<int32_t> flag, std::span<int32_t> mate) {
  if (flag[u] != 0) return 0;
  flag[u] = 1;
  for (int32_t p = g.vtx_pointer[u]; p < g.vtx_pointer[u + 1]; ++p) {
    const int32_t v = g.endv[p];
    if (flag[v] != 0) continue;
    flag[v] = 1;
    mate[u] = v;
    mate[v] = u;
    return v;
  }
  return 0;
}

}  // namespace

void findmates(int32_t u, const graph& g, std::span<int32_t> flag, std::span<int32_t> mate,
               std::span<int32_t> degree, propagation_stack& pending) {
  if (!holds_vertices(g, flag) || !holds_vertices(g, mate) || !holds_vertices(g, degree) || u < 1 ||
      u > g.nrows) {
    std::string errmes;
    stops::stop(stops::routine{"FINDMATES"}, errmes, short_vertex_array, error_class::program);
  }
  pending.clear();
  if (const int32_t v = take_first_free(u, g, flag, mate); v != 0) pending.emplace_back(v, g.vtx_pointer[v]);
  // Each frame is a matched index vertex whose neighbours are being told; a neighbour
  // whose degree drops to 1 is matched at once and its own frame goes on top, as the
  // nested calls of the recursive form would.
  while (!pending.empty()) {
    auto& [v, p] = pending.back();
    if (p == g.vtx_pointer[v + 1]) {
      pending.pop_back();
      continue;
    }
    const int32_t w = g.endv[p++];
    if (degree[w]-- != 2) continue;
    if (const int32_t x = take_first_free(w, g, flag, mate); x != 0) pending.emplace_back(x, g.vtx_pointer[x]);
  }
}

void karpsipserinits(const graph& g, std::vector<int32_t>& unmatchedu, std::span<int32_t> mate) {
  std::string errmes;
  if (!holds_vertices(g, mate))
    stops::stop(stops::routine{"KARPSIPSERINITS"}, errmes, short_vertex_array, error_class::program);
  std::vector<int32_t> flag, degree, singles;
  propagation_stack pending;
  try {
    flag.assign(static_cast<size_t>(g.n) + 1, 0);
    degree.assign(static_cast<size_t>(g.n) + 1, 0);
    pending.reserve(static_cast<size_t>(g.nrows));
    unmatchedu.clear();
    for (int32_t u = 1; u <= g.nrows; ++u) {
      degree[u] = neighbours(g, u);
      if (degree[u] == 1) singles.push_back(u);
    }
  } catch (const std::bad_alloc&) {
    stops::stop(stops::routine{"KARPSIPSERINITS"}, errmes, out_of_memory, error_class::allocation);
  }
  for (const int32_t u : singles) findmates(u, g, flag, mate, degree, pending);
  for (int32_t u = 1; u <= g.nrows; ++u)
    if (flag[u] == 0 && degree[u] > 0) findmates(u, g, flag, mate, degree, pending);
  try {
    for (int32_t u = 1; u <= g.nrows; ++u)
      if (mate[u] == 0 && neighbours(g, u) > 0) unmatchedu.push_back(u);
  } catch (const std::bad_alloc&) {
    stops::stop(stops::routine{"KARPSIPSERINITS"}, errmes, out_of_memory, error_class::allocation);
  }
}

namespace {

// The search forest of MS-BFS-Graft. Per list vertex x (1-based, entries 1..nrows) its
// partner, the root of its tree and, for a root, the unmatched index vertex that ends its
// augmenting path (0 while the tree is active); per index vertex y (entries 1..nrows, for
// vertex nrows + y) its partner, its root and the list vertex it was reached from. Each
// vertex's fields share one record, so that a visit reads one cache line. An index vertex
// is visited in the current forest exactly while its root is not 0 (every step that
// marks it also gives it a root, every reset clears both), so its root stands for its
// flag. Lists of list vertices: the unmatched roots and the current and next frontier.
struct list_vertex {
  int32_t mate = 0, root = 0, leaf = 0;
};
struct index_vertex {
  int32_t mate = 0, root = 0, parent = 0;
};
struct forest {
  int32_t nrows = 0;
  std::vector<list_vertex> list;
  std::vector<index_vertex> index;
  std::vector<int32_t> roots, next_roots, frontier, next_frontier;

  explicit forest(const graph& g)
      : nrows(g.nrows), list(static_cast<size_t>(g.nrows) + 1), index(static_cast<size_t>(g.nrows) + 1) {
    for (auto* l : {&roots, &next_roots, &frontier, &next_frontier}) l->reserve(static_cast<size_t>(g.nrows));
  }
  bool active(int32_t x) const {
    const int32_t r = list[static_cast<size_t>(x)].root;
    return r != 0 && list[static_cast<size_t>(r)].leaf == 0;
  }
  bool renewable(int32_t y) const {
    const int32_t r = index[static_cast<size_t>(y)].root;
    return r != 0 && list[static_cast<size_t>(r)].leaf != 0;
  }
  // The partner of a vertex as the graph numbers it (0: none).
  int32_t graph_mate(int32_t v) const {
    return v <= nrows ? list[static_cast<size_t>(v)].mate : index[static_cast<size_t>(v - nrows)].mate;
  }
};

// Frontier vertices ahead of the one being scanned whose adjacency is fetched early: the
// scans are short and start at scattered places, so their first reads would otherwise wait.
constexpr size_t lookahead = 8;

void top_down(const graph& g, forest& f) {
  const int32_t* ptr = g.vtx_pointer.data();
  const int32_t* endv = g.endv.data();
  const int32_t nrows = g.nrows;
  const size_t size = f.frontier.size();
  for (size_t i = 0; i < size; ++i) {
    if (i + 2 * lookahead < size) {
      const int32_t ahead = f.frontier[i + 2 * lookahead];
      __builtin_prefetch(ptr + ahead);
      __builtin_prefetch(&f.list[static_cast<size_t>(ahead)]);
    }
    if (i + lookahead < size) __builtin_prefetch(endv + ptr[f.frontier[i + lookahead]]);
    const int32_t x = f.frontier[i];
    const int32_t r = f.list[static_cast<size_t>(x)].root;
    if (f.list[static_cast<size_t>(r)].leaf != 0) continue;
    for (int32_t p = ptr[x], e = ptr[x + 1]; p < e; ++p) {
      index_vertex& y = f.index[static_cast<size_t>(endv[p] - nrows)];
      if (y.root != 0) continue;
      y.root = r;
      y.parent = x;
      if (y.mate == 0) {
        f.list[static_cast<size_t>(r)].leaf = endv[p];
        break;
      }
      f.list[static_cast<size_t>(y.mate)].root = r;
      f.next_frontier.push_back(y.mate);
    }
  }
}

void bottom_up(const graph& g, forest& f) {
  const int32_t* ptr = g.vtx_pointer.data();
  const int32_t* endv = g.endv.data();
  for (int32_t k = 1; k <= g.nrows; ++k) {
    index_vertex& y = f.index[static_cast<size_t>(k)];
    if (y.root != 0) continue;
    const int32_t v = g.nrows + k;
    for (int32_t p = ptr[v + 1] - 1; p >= ptr[v]; --p) {
      const int32_t x = endv[p];
      if (!f.active(x)) continue;
      const int32_t r = f.list[static_cast<size_t>(x)].root;
      y.root = r;
      y.parent = x;
      if (y.mate != 0) {
        f.list[static_cast<size_t>(y.mate)].root = r;
        f.next_frontier.push_back(y.mate);
      } else {
        f.list[static_cast<size_t>(r)].leaf = v;
      }
      break;
    }
  }
}

// Reverses the augmenting path of every root that found a leaf; the others form the
// next list of unmatched roots. Returns the number of augmentations.
int32_t augment(forest& f) {
  f.next_roots.clear();
  for (const int32_t r : f.roots) {
    const int32_t leaf = f.list[static_cast<size_t>(r)].leaf;
    if (leaf == 0) {
      f.next_roots.push_back(r);
      continue;
    }
    for (int32_t y = leaf - f.nrows; y > 0;) {
      index_vertex& iy = f.index[static_cast<size_t>(y)];
      list_vertex& x = f.list[static_cast<size_t>(iy.parent)];
      const int32_t next = x.mate;
      iy.mate = iy.parent;
      x.mate = y + f.nrows;
      y = next - f.nrows;
    }
  }
  const auto found = static_cast<int32_t>(f.roots.size() - f.next_roots.size());
  f.roots.swap(f.next_roots);
  return found;
}

// Starts the forest afresh from the unmatched roots; returns the unvisited count.
int32_t rebuild(const graph& g, forest& f) {
  for (int32_t y = 1; y <= g.nrows; ++y) f.index[static_cast<size_t>(y)].root = 0;
  for (int32_t x = 1; x <= g.nrows; ++x)
    if (f.active(x)) f.list[static_cast<size_t>(x)].root = 0;
  f.frontier.clear();
  for (const int32_t r : f.roots) {
    f.list[static_cast<size_t>(r)].root = r;
    f.frontier.push_back(r);
  }
  return g.nrows;
}

// Moves the index vertices of the renewable trees to an adjacent active tree where they
// have one; their partners form the new frontier. Returns the unvisited count.
int32_t graft(const graph& g, forest& f) {
  const int32_t* ptr = g.vtx_pointer.data();
  const int32_t* endv = g.endv.data();
  f.frontier.clear();
  int32_t grafted = 0;
  for (int32_t k = 1; k <= g.nrows; ++k) {
    if (!f.renewable(k)) continue;
    index_vertex& y = f.index[static_cast<size_t>(k)];
    y.root = 0;
    const int32_t v = g.nrows + k;
    for (int32_t p = ptr[v + 1] - 1; p >= ptr[v]; --p) {
      const int32_t x = endv[p];
      if (!f.active(x)) continue;
      const int32_t r = f.list[static_cast<size_t>(x)].root;
      y.root = r;
      f.list[static_cast<size_t>(y.mate)].root = r;
      y.parent = x;
      f.frontier.push_back(y.mate);
      ++grafted;
      break;
    }
  }
  return g.nrows - grafted;
}

}  // namespace

void ms_bfs_graft(const graph& g, std::span<const int32_t> matei, std::span<int32_t> mate,
                  int32_t& matched_rows) {
  std::string errmes;
  if (!holds_vertices(g, matei) || !holds_vertices(g, mate))
    stops::stop(stops::routine{"MS_BFS_GRAFT"}, errmes, short_vertex_array, error_class::program);
  std::optional<forest> made;
  try {
    made.emplace(g);
  } catch (const std::bad_alloc&) {
    stops::stop(stops::routine{"MS_BFS_GRAFT"}, errmes, out_of_memory, error_class::allocation);
  }
  forest& f = *made;
  for (int32_t v = 1; v <= g.nrows; ++v) {
    f.list[static_cast<size_t>(v)].mate = matei[v];
    f.index[static_cast<size_t>(v)].mate = matei[g.nrows + v];
  }
  for (int32_t u = 1; u <= g.nrows; ++u) {
    if (f.list[static_cast<size_t>(u)].mate != 0 || neighbours(g, u) == 0) continue;
    f.list[static_cast<size_t>(u)].root = u;
    f.roots.push_back(u);
    f.frontier.push_back(u);
  }
  int32_t unvisited = g.nrows;
  while (!f.roots.empty()) {
    while (!f.frontier.empty()) {
      f.next_frontier.clear();
      if (static_cast<double>(f.frontier.size()) > unvisited / alpha)
        bottom_up(g, f);
      else
        top_down(g, f);
      unvisited -= static_cast<int32_t>(f.next_frontier.size());
      f.frontier.swap(f.next_frontier);
    }
    if (augment(f) == 0 || f.roots.empty()) break;
    int32_t active = 0, renewable = 0;
    for (int32_t x = 1; x <= g.nrows; x += sample) active += f.active(x);
    for (int32_t y = 1; y <= g.nrows; y += sample) renewable += f.renewable(y);
    unvisited = active < renewable / alpha ? rebuild(g, f) : graft(g, f);
  }
  matched_rows = 0;
  for (int32_t v = 1; v <= g.n; ++v) mate[v] = f.graph_mate(v);
  for (int32_t u = 1; u <= g.nrows; ++u) matched_rows += mate[u] != 0;
}

}  // namespace graphgenbp

namespace mc21_methods {

namespace {

using stops::error_class;

// The graph of the n lists of icn (laid out as for mc21a_interface, already checked):
// each entry in storage order appends its index vertex to its list vertex and its list
// vertex to its index vertex, so an index vertex's neighbours come in increasing list
// order.
void build_graph(int32_t n, std::span<const int32_t> icn, int32_t licn, std::span<const int32_t> ip,
                 graphgenbp::graph& g) {
  g.nrows = n;
  g.n = 2 * n;
  g.m = 2 * licn;
  g.vtx_pointer.assign(static_cast<size_t>(g.n) + 2, 0);
  g.endv.assign(static_cast<size_t>(g.m) + 1, 0);
  auto list_end = [&](int32_t i) { return i < n ? ip[i + 1] - 1 : licn; };
  // Degrees into vtx_pointer(v + 1), then prefix sums: vtx_pointer(v) is v's first slot.
  for (int32_t i = 1; i <= n; ++i) {
    g.vtx_pointer[i + 1] += list_end(i) - ip[i] + 1;
    for (int32_t p = ip[i]; p <= list_end(i); ++p) ++g.vtx_pointer[n + icn[p] + 1];
  }
  g.vtx_pointer[1] = 1;
  for (int32_t v = 1; v <= g.n; ++v) g.vtx_pointer[v + 1] += g.vtx_pointer[v];
  // Fill with vtx_pointer(v) as v's cursor, then move the starts back one vertex.
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t p = ip[i]; p <= list_end(i); ++p) {
      const int32_t k = n + icn[p];
      g.endv[g.vtx_pointer[i]++] = k;
      g.endv[g.vtx_pointer[k]++] = i;
    }
  for (int32_t v = g.n; v >= 1; --v) g.vtx_pointer[v + 1] = g.vtx_pointer[v];
  g.vtx_pointer[1] = 1;
}

}  // namespace

void mc21a_interface(int32_t n, std::span<const int32_t> icn, int32_t licn, std::span<const int32_t> ip,
                     std::span<const int32_t> /*lenr: the lists lie back to back*/, std::span<int32_t> iperm,
                     int32_t& numnz) {
  std::string errmes;
  const stops::routine here{"MC21A_INTERFACE"};
  if (const auto fault = sparse_pattern::back_to_back_lists_fault(n, icn, licn, ip); !fault.empty())
    stops::stop(here, errmes, fault, error_class::program);
  if (!sparse_pattern::holds(iperm, n))
    stops::stop(here, errmes, "E-Transversal array shorter than the order", error_class::program);
  // The graph numbers its vertices and adjacency entries in 32 bits.
  constexpr int32_t most = std::numeric_limits<int32_t>::max() / 2 - 1;
  if (n > most || licn > most) stops::stop(here, errmes, out_of_memory, error_class::allocation);
  graphgenbp::graph g;
  std::vector<int32_t> matei, mate, unmatchedu;
  try {
    build_graph(n, icn, licn, ip, g);
    matei.assign(static_cast<size_t>(g.n) + 1, 0);
    mate.assign(static_cast<size_t>(g.n) + 1, 0);
  } catch (const std::bad_alloc&) {
    stops::stop(here, errmes, out_of_memory, error_class::allocation);
  }
  graphgenbp::karpsipserinits(g, unmatchedu, matei);
  int32_t matched_rows = 0;
  graphgenbp::ms_bfs_graft(g, matei, mate, matched_rows);
  for (int32_t i = 1; i <= n; ++i)
    if (mate[i] != 0) iperm[mate[i] - n] = i;
  numnz = matched_rows;
}

bool transversal_fits(int32_t n, std::span<const int32_t> icn, int32_t licn, std::span<const int32_t> ip,
                      std::span<const int32_t> iperm) {
  std::string errmes;
  if (const auto fault = sparse_pattern::back_to_back_lists_fault(n, icn, licn, ip); !fault.empty())
    stops::stop(stops::routine{"TRANSVERSAL_FITS"}, errmes, fault, error_class::program);
  if (static_cast<int64_t>(iperm.size()) != static_cast<int64_t>(n) + 1 && n > 0) return false;
  std::vector<int32_t> index_of;  // index_of(i): the index matched to list i, 0 while none
  try {
    index_of.assign(static_cast<size_t>(n) + 1, 0);
  } catch (const std::bad_alloc&) {
    stops::stop(stops::routine{"TRANSVERSAL_FITS"}, errmes, out_of_memory, error_class::allocation);
  }
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t i = iperm[k];
    if (i < 1 || i > n || index_of[i] != 0) return false;
    index_of[i] = k;
  }
  for (int32_t i = 1; i <= n; ++i) {
    const int64_t end = i < n ? ip[i + 1] - 1 : licn;
    bool found = false;
    for (int64_t p = ip[i]; p <= end && !found; ++p) found = icn[p] == index_of[i];
    if (!found) return false;
  }
  return true;
}

}  // namespace mc21_methods
