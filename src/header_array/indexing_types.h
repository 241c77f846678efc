// The walk over the elements of an array in memory (module indexing_types).
//
// An indexer visits a box of positions (or, per dimension, an explicit list of positions)
// of an array stored with the first dimension fastest. Positions are 1-based element
// numbers of the array seen as one vector. Every header-array reader, writer and copier
// follows one: read the element at *offset, then step the level of the fastest dimension
// it handles, until *at_end. When the leading `nmemcontdim` levels are walked whole and
// in memory order, a user may take runs of `nmemcontel` consecutive positions and step
// level nmemcontdim+1 instead (inds[nmemcontdim], the sentinel when every level is in the
// run). Indexers are shared by reference counting through plain pointers.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace indexing_types {

// One loop level. Levels are numbered from 1 in the documentation; `inds` holds them
// from index 0, the sentinel (end marker) last.
struct index_sub {
  int64_t* offset = nullptr;       // the indexer's current position (shared)
  int64_t increment = 0;           // memory stride of the dimension this level walks
  int64_t full_decrement = 0;      // subtracted when the level starts over
  std::vector<int64_t> it_map;     // mapped level: step on reaching entry pos (it_map[pos-1])
  int64_t pos = 0;                 // one more than the ordinal of the current element
  int64_t dim_size = 0;            // number of elements this level visits
  bool* at_end = nullptr;          // the indexer's end flag (shared)
  index_sub* parent = nullptr;     // the next slower level; the last level's is the sentinel
  void (*do_increment)(index_sub&) = nullptr;
  void (*do_reset)(index_sub&) = nullptr;
};

struct indexer {
  int32_t ref_count = 1;
  int32_t ndim = 0;
  int32_t initial_offset = 1;
  int32_t nmemcontdim = 0;
  int64_t nmemcontel = 1;
  int64_t nitertot = 0;
  std::vector<int64_t> dims;        // extents, dims[k-1] for dimension k
  std::vector<index_sub> inds;      // levels 1..ndim, then the sentinel
  std::vector<int64_t> increments;  // memory stride of each dimension
  std::unique_ptr<int64_t> offset;  // current position, shared by every level
  std::unique_ptr<bool> at_end;     // end flag, shared by every level

  indexer() = default;
  indexer(const indexer&) = delete;
  indexer& operator=(const indexer&) = delete;

  // Level k (1-based; ndim+1 is the sentinel).
  index_sub& level(int32_t k) { return inds[static_cast<std::size_t>(k - 1)]; }
  int64_t position() const { return *offset; }
  bool finished() const { return *at_end; }
  bool done() const { return *at_end; }
  // Steps level `level` (1-based; ndim+1 is the sentinel).
  void step(int32_t level = 1) {
    index_sub& l = inds[static_cast<std::size_t>(level - 1)];
    l.do_increment(l);
  }
  // Steps once past a run of nmemcontel positions.
  void step_run() { step(nmemcontdim + 1); }
};

// The positions to visit along one dimension, in visiting order; a dimension without a
// list (map empty optional) is walked by its start and count.
struct mappings {
  std::optional<std::vector<int64_t>> map;
};

// Stepping procedures installed in the levels.
void increment(index_sub& l);
void increment_map(index_sub& l);
void reset(index_sub& l);
void finalize(index_sub& l);

// Makes a new walk in `d`, which must be null. `dims`, `offset` and `ntodo` have one
// entry per dimension: the extents, the first position and the number of positions to
// visit. `maps_in` (optional, indexed by dimension) replaces start and count where a map
// is present. `loop_order_in` (a permutation of 1..ndim, fastest level first; empty for
// the natural order). `vec_offset`: the array's first element is at that position of a
// longer vector.
void indexer_init(indexer*& d, std::span<const int32_t> dims, std::span<const int32_t> offset,
                  std::span<const int32_t> ntodo,
                  std::optional<std::span<const mappings>> maps_in = {},
                  std::optional<std::span<const int32_t>> loop_order_in = {},
                  std::optional<int32_t> vec_offset = {});
// A walk over a whole array of the given extents (offset 1, counts = extents).
void indexer_init_whole(indexer*& d, std::span<const int32_t> dims);
void indexer_restart(indexer* d);
void indexer_release(indexer*& d);
void indexer_retain(indexer*& d_out, indexer* d_in);

// A walk released when its holder ends, also when a stop ends the routine that walks.
struct indexer_hold {
  indexer* x = nullptr;
  indexer_hold() = default;
  indexer_hold(std::span<const int32_t> dims, std::span<const int32_t> off, std::span<const int32_t> todo) {
    indexer_init(x, dims, off, todo);
  }
  indexer_hold(const indexer_hold&) = delete;
  indexer_hold& operator=(const indexer_hold&) = delete;
  ~indexer_hold() { indexer_release(x); }
};

// The smallest and largest positions the walk visits (both initial_offset when it visits
// nothing). A user checks them against the size of the array before walking it.
int64_t indexer_min_position(const indexer& d);
int64_t indexer_max_position(const indexer& d);

// Turns a block described by subset maps into per-dimension position lists and starts.
// All arrays are 1-based in meaning: ssdecn(k) is ssdecn[k-1], ssmp(SSMPST(s)+q-1) is
// ssmp[ssmpst[s-1]+q-2], and so on. Positions outside the given arrays stop the run.
void process_mapping(int32_t acdim, std::span<const int32_t> nssmap, std::span<const int32_t> ssdecn,
                     std::span<const int64_t> ssmp, std::span<const int64_t> ssmpst,
                     std::span<const int64_t> ssios, std::span<const int64_t> stposarray,
                     std::span<const int64_t> numtousearray, std::vector<mappings>& mapping,
                     std::vector<int64_t>& offset);

// The walk of a block over the first n dimensions of the arguments a of a header read or
// write (their nssmap, stposarray, dimarray, subset maps and lenstringsinmemory), todo
// elements along each; with chars the characters of each string (todo_chars of them) walk
// first. Per walk dimension: mapping, offset (padded with 1), count and extent.
struct walk_plan {
  std::vector<mappings> mapping;
  std::vector<int64_t> offset, counts, extents;
};
template <typename Args>
walk_plan plan_walk(const Args& a, int32_t n, std::span<const int64_t> todo, bool chars, int32_t todo_chars) {
  std::vector<int32_t> maps;
  std::vector<int64_t> starts;
  walk_plan w;
  if (chars) {
    maps.push_back(0);
    starts.push_back(1);
    w.counts.push_back(todo_chars);
    w.extents.push_back(a.lenstringsinmemory);
  }
  for (int32_t k = 0; k < n; ++k) {
    maps.push_back(a.nssmap[static_cast<size_t>(k)]);
    starts.push_back(a.stposarray[static_cast<size_t>(k)]);
    w.counts.push_back(todo[static_cast<size_t>(k)]);
    w.extents.push_back(a.dimarray[static_cast<size_t>(k)]);
  }
  const int32_t nuse = static_cast<int32_t>(maps.size());
  process_mapping(nuse, maps, a.ssdecn, a.ssmp, a.ssmpst, a.ssios, starts, w.counts, w.mapping, w.offset);
  w.offset.resize(static_cast<size_t>(nuse), 1);
  return w;
}

// Visits the walk in runs: with contiguous leading levels each call gets the first
// position of a run of nmemcontel positions, else one position at a time (count 1).
// Stops early when f returns false. Leaves the walk where it ended (no restart).
template <typename F>
void walk_runs(indexer& d, F&& f) {
  if (*d.at_end) return;
  const bool runs = d.nmemcontdim > 0;
  index_sub& step = d.level(runs ? d.nmemcontdim + 1 : 1);
  const int64_t count = runs ? d.nmemcontel : 1;
  while (!*d.at_end) {
    if (!f(*d.offset, count)) return;
    step.do_increment(step);
  }
}

}  // namespace indexing_types
