// Writers of version-3 data blocks: numeric (full and sparse) and character.
#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_arith.h"
#include "core/termination.h"
#include "files/constants.h"
#include "header_array/v3_data_blocks.h"
#include "header_array/har_record_util.h"
#include "header_array/har_stream.h"
#include "header_array/read_write_error_handler.h"

namespace {

using har_stream::record_builder;
using indexing_types::indexer;

// Lines of the writes, as the record checks report them: a record closed inside a run, one
// closed in element mode, the last record of the block.
constexpr int32_t line_run = 1;
constexpr int32_t line_element = 2;
constexpr int32_t line_last = 3;

int32_t record_limit(const char* key) {
  int32_t m = 0;
  std::string status;
  qdbnf1(key, m, status);
  return m;
}

void put_record(int32_t unit, const record_builder& b, std::string_view caller, int32_t line) {
  read_write_error_handler::check_write(caller, line, har_stream::write_framed(unit, b.payload()));
}

void require_walk(const indexer* index, int64_t array_size, std::string_view caller) {
  if (index == nullptr) termination::stop(termination::routine{caller}, "E-No walk over the array", termination::error_class::program);
  har_record_util::require_walk_inside(*index, array_size, caller);
}

// The number of elements a walk visits: the product of its dimension sizes (1 for none).
int64_t walk_size(const indexer& index, int32_t from_level = 1) {
  int64_t n = 1;
  for (int32_t k = from_level; k <= index.ndim; ++k) n *= index.inds[static_cast<size_t>(k - 1)].dim_size;
  return n;
}

void end_checks(int64_t written, int64_t expected, int64_t nrec, std::string_view caller) {
  if (written != expected) termination::stop(termination::routine{caller}, "Total output /= WriteSize", termination::error_class::program);
  if (nrec != 0) termination::stop(termination::routine{caller}, "Nrec /= 0 at end of write", termination::error_class::program);
}

struct writer_names {
  std::string full;
  std::string sparse;
};

// The block of a numeric array: M the type in memory, F the type on file.
// Sparse storage takes its entries from `gathered` when given (they were found when the
// storage was chosen), else from a walk of the array.
template <typename F, typename M, typename Conv>
void write_typed(int32_t unit, std::span<const M> array, indexer* index, int64_t nnon_zero, bool issparse,
                 const char* key, const writer_names& nm, Conv conv,
                 const data_container_types::nonzero_entries<M>* gathered) {
  // Narrowing conversions may raise flags that belong to the model's arithmetic.
  qd_arith::runtime_fp_scope fp_scope;
  const int64_t m = record_limit(key);
  const std::string& caller = issparse ? nm.sparse : nm.full;
  require_walk(index, static_cast<int64_t>(array.size()), caller);
  const int32_t walk_line = index->nmemcontdim > 0 ? line_run : line_element;
  int64_t expected = 0, maxwrt = 0, nrec = 0;
  if (issparse && gathered != nullptr) {
    nnon_zero = static_cast<int64_t>(gathered->ordinal.size());
  }
  if (issparse) {
    expected = nnon_zero;
    maxwrt = std::max<int64_t>(std::min(expected, m / 2 - 4), 1);
    nrec = std::max<int64_t>((expected - 1) / maxwrt + 1, 1);
  } else {
    expected = walk_size(*index);
    maxwrt = std::max<int64_t>(std::min(expected, m - 4), 1);
    nrec = std::max<int64_t>(expected - 1, 0) / maxwrt + 1;
  }
  // The block's bytes (each record's lengths and fixed fields, and its entries) are set
  // aside on the file at once.
  const int64_t entry_bytes = static_cast<int64_t>(sizeof(F)) + (issparse ? 8 : 0);
  har_stream::reserve(unit, nrec * 40 + expected * entry_bytes);
  // Whole records are gathered and written in large chunks; in full storage the values
  // go from the array into the gathered records directly (converted on the way where the
  // types differ).
  har_stream::record_sink sink(unit);
  int64_t total = 0, ipos = 0;
  auto write_last = [&](int32_t line) { read_write_error_handler::check_write(caller, line, sink.end()); };
  if (issparse) {
    // Each record's count is known before its entries are found (the non-zeros were
    // counted), so positions and values go straight into the gathered record.
    std::byte* pos_at = nullptr;
    std::byte* val_at = nullptr;
    int64_t n = 0, filled = 0;
    auto begin_record = [&] {
      n = std::min(maxwrt, expected - total);
      sink.begin(32 + n * static_cast<int64_t>(8 + sizeof(F)));
      sink.blanks(8);
      sink.i64(nrec);
      sink.i64(n);
      sink.i64(total + 1);
    };
    auto open_record = [&] {
      begin_record();
      pos_at = sink.room(static_cast<size_t>(n) * (8 + sizeof(F)));
      val_at = pos_at + static_cast<size_t>(n) * 8;
      filled = 0;
    };
    auto close_record = [&](int32_t line) {
      write_last(line);
      nrec -= 1;
      total += n;
      n = filled = 0;
      pos_at = nullptr;
    };
    bool overrun = false;  // more non-zeros than counted
    // The entry of the non-zero v at walk ordinal e (1-based); false when there are more
    // non-zeros than counted.
    auto put = [&](int64_t e, M v) {
      if (pos_at == nullptr) {
        if (total >= expected) {
          overrun = true;
          return false;
        }
        open_record();
      }
      har_stream::store_le(pos_at + filled * 8, e);
      har_stream::store_le(val_at + filled * static_cast<int64_t>(sizeof(F)), conv(v));
      if (++filled == n) close_record(n == maxwrt ? walk_line : line_last);
      return true;
    };
    if (gathered != nullptr) {
      // Whole records from the gathered entries: their ordinals widened to the file's
      // 64 bits, their values in place (converted where the types differ).
      while (total < expected) {
        begin_record();
        sink.values_as<int64_t>(gathered->ordinal.data() + total, static_cast<size_t>(n),
                                [](int32_t v) { return static_cast<int64_t>(v); });
        sink.values_as<F>(gathered->value.data() + total, static_cast<size_t>(n), conv);
        close_record(n == maxwrt ? walk_line : line_last);
      }
    } else {
      if (expected > 0) open_record();
      indexing_types::walk_runs(*index, [&](int64_t p, int64_t run) {
        const M* a = array.data() + (p - 1);
        if (!har_record_util::for_each_nonzero(a, run, [&](int64_t j) { return put(ipos + j + 1, a[j]); })) return false;
        ipos += run;
        return true;
      });
    }
    if (expected == 0) {
      open_record();
      close_record(line_last);
    }
    if (overrun || pos_at != nullptr) {
      // Fewer or more non-zeros than counted: the array changed after its count.
      sink.drop_open();
      read_write_error_handler::check_write(caller, line_last, sink.flush());
      termination::stop(termination::routine{caller}, "Total output /= WriteSize", termination::error_class::program);
    }
  } else {
    int64_t left = 0;  // values still to go into the open record
    bool open = false, overrun = false;
    auto open_record = [&] {
      const int64_t n = std::min(maxwrt, expected - total);
      sink.begin(32 + n * static_cast<int64_t>(sizeof(F)));
      sink.blanks(8);
      sink.i64(nrec);
      sink.i64(n);
      sink.i64(total + 1);
      left = n;
      open = true;
    };
    auto close_record = [&](int32_t line) {
      const int64_t n = std::min(maxwrt, expected - total);
      write_last(line);
      nrec -= 1;
      total += n;
      open = false;
    };
    indexing_types::walk_runs(*index, [&](int64_t p, int64_t run) {
      const M* a = array.data() + (p - 1);
      for (int64_t k = 0; k < run;) {
        if (!open) {
          if (total >= expected) {
            overrun = true;
            return false;
          }
          open_record();
        }
        const int64_t take = std::min(run - k, left);
        sink.values_as<F>(a + k, static_cast<size_t>(take), conv);
        k += take;
        left -= take;
        if (left == 0) close_record(std::min(maxwrt, expected - total) == maxwrt ? walk_line : line_last);
      }
      return true;
    });
    if (expected == 0) {
      open_record();
      close_record(line_last);
    }
    read_write_error_handler::check_write(caller, line_last, sink.flush());
    if (open || overrun) termination::stop(termination::routine{caller}, "Total output /= WriteSize", termination::error_class::program);
  }
  read_write_error_handler::check_write(caller, line_last, sink.flush());
  end_checks(total, expected, nrec, caller);
  indexing_types::indexer_restart(index);
}

// Character records: each string an entry of its length (int32) and its characters.
struct char_entry {
  int64_t pos = 0;  // ordinal, sparse records only
  std::string_view chars;
};

// Gathers entries into records of at most n_max; `flush` writes them.
class char_block {
 public:
  char_block(int32_t unit, bool sparse, int64_t n_max, int64_t nrec, std::string caller)
      : unit_(unit), sparse_(sparse), n_max_(n_max), nrec_(nrec), caller_(std::move(caller)) {
    entries_.reserve(static_cast<size_t>(std::min<int64_t>(n_max, 1 << 16)));
  }
  void add(int64_t pos, std::string_view chars, int32_t line) {
    entries_.push_back({pos, chars});
    if (static_cast<int64_t>(entries_.size()) == n_max_) flush(line);
  }
  // Writes the last record when entries are pending or the block would have none.
  void finish(int64_t expected) {
    if (expected == 0 || !entries_.empty()) flush(line_last);
    end_checks(written_, expected, nrec_, caller_);
  }

 private:
  void flush(int32_t line) {
    const int64_t n = static_cast<int64_t>(entries_.size());
    record_builder b;
    b.chars("", 8).i64(nrec_).i64(n).i64(written_ + 1);
    if (sparse_) {
      for (const auto& e : entries_) b.i64(e.pos);
    }
    for (const auto& e : entries_) b.i32(static_cast<int32_t>(e.chars.size())).chars(e.chars);
    put_record(unit_, b, caller_, line);
    nrec_ -= 1;
    written_ += n;
    entries_.clear();
  }
  int32_t unit_;
  bool sparse_;
  int64_t n_max_;
  int64_t nrec_;
  int64_t written_ = 0;
  std::string caller_;
  std::vector<char_entry> entries_;
};

// Strings per record and records of a character block of `count` strings of length len.
void char_capacity(bool sparse, int64_t count, int64_t len, int64_t m, int64_t& n_max, int64_t& nrec) {
  const int64_t per = (m - 4) / (len + (sparse ? 12 : 4));
  n_max = std::max<int64_t>(1, std::min(count, per));
  nrec = std::max<int64_t>(0, count - 1) / n_max + 1;
}

}  // namespace

namespace v3_data_blocks {

template <kind Mem, kind File>
void write_block(int32_t unitnr, std::span<const element_t<Mem>> array, indexer* index, int64_t nnon_zero,
                 bool issparse, const data_container_types::nonzero_entries<element_t<Mem>>* gathered) {
  using F = element_t<File>;
  using M = element_t<Mem>;
  static const std::string pair = std::string(1, static_cast<char>(Mem)) + "_" + static_cast<char>(File);
  static const writer_names nm{"write_header_" + pair + "_full", "write_header_" + pair + "_sparse"};
  // Record lengths of integer blocks have their own limit.
  constexpr bool integers = File == kind::int4 || File == kind::logical || File == kind::int8;
  write_typed<F>(unitnr, array, index, nnon_zero, issparse, integers ? "mmrli" : "mmrlr", nm,
                 [](M v) { return har_record_util::convert<F>(v); }, gathered);
}

template void write_block<kind::int4, kind::real4>(int32_t, std::span<const int32_t>, indexer*, int64_t, bool,
    const data_container_types::nonzero_entries<int32_t>*);
template void write_block<kind::int4, kind::real8>(int32_t, std::span<const int32_t>, indexer*, int64_t, bool,
    const data_container_types::nonzero_entries<int32_t>*);
template void write_block<kind::int4, kind::int4>(int32_t, std::span<const int32_t>, indexer*, int64_t, bool,
    const data_container_types::nonzero_entries<int32_t>*);
template void write_block<kind::real4, kind::real8>(int32_t, std::span<const float>, indexer*, int64_t, bool,
    const data_container_types::nonzero_entries<float>*);
template void write_block<kind::real4, kind::real4>(int32_t, std::span<const float>, indexer*, int64_t, bool,
    const data_container_types::nonzero_entries<float>*);
template void write_block<kind::real4, kind::int4>(int32_t, std::span<const float>, indexer*, int64_t, bool,
    const data_container_types::nonzero_entries<float>*);
template void write_block<kind::real8, kind::real4>(int32_t, std::span<const double>, indexer*, int64_t, bool,
    const data_container_types::nonzero_entries<double>*);
template void write_block<kind::real8, kind::real8>(int32_t, std::span<const double>, indexer*, int64_t, bool,
    const data_container_types::nonzero_entries<double>*);
template void write_block<kind::real8, kind::int4>(int32_t, std::span<const double>, indexer*, int64_t, bool,
    const data_container_types::nonzero_entries<double>*);
template void write_block<kind::logical, kind::logical>(int32_t, std::span<const logical4>, indexer*, int64_t, bool,
    const data_container_types::nonzero_entries<logical4>*);
template void write_block<kind::int8, kind::int8>(int32_t, std::span<const int64_t>, indexer*, int64_t, bool,
    const data_container_types::nonzero_entries<int64_t>*);


void write_char_block(int32_t unitnr, std::span<const char> array, indexer* index, int64_t nnon_zero,
                      bool issparse) {
  constexpr int64_t m = 30000;
  const std::string caller = issparse ? "write_header_c_c_cparse" : "write_header_c_c_full";
  require_walk(index, static_cast<int64_t>(array.size()), caller);
  const int64_t len = index->ndim >= 1 ? index->inds[0].dim_size : 1;
  const int64_t expected = issparse ? nnon_zero : walk_size(*index, 2);
  int64_t n_max = 0, nrec = 0;
  char_capacity(issparse, expected, len, m, n_max, nrec);
  char_block block(unitnr, issparse, n_max, nrec, caller);
  if (!*index->at_end) {
    // One string per step of part 2 (the end part when there is no header dimension).
    indexing_types::index_sub& step = index->level(index->ndim >= 1 ? 2 : 1);
    int64_t e = 0;
    while (!*index->at_end) {
      const std::string_view s =
          fixed_field::rtrim(std::string_view(array.data() + (*index->offset - 1), static_cast<size_t>(len)));
      ++e;
      if (!issparse || !s.empty()) block.add(e, s, line_element);
      step.do_increment(step);
    }
  }
  block.finish(expected);
  indexing_types::indexer_restart(index);
}

void write_string_block(int32_t unitnr, std::span<const m_str::str> array, indexer* index, int64_t nnon_zero,
                        bool issparse, int32_t max_len) {
  const int64_t m = record_limit("mmrlch");
  const std::string caller = issparse ? "write_header_s_c_sparse" : "write_header_s_c_full";
  require_walk(index, static_cast<int64_t>(array.size()), caller);
  const int64_t expected = issparse ? nnon_zero : walk_size(*index);
  int64_t n_max = 0, nrec = 0;
  char_capacity(issparse, expected, std::max(max_len, 0), m, n_max, nrec);
  char_block block(unitnr, issparse, n_max, nrec, caller);
  const int32_t line = index->nmemcontdim > 0 ? line_run : line_element;
  int64_t e = 0;
  indexing_types::walk_runs(*index, [&](int64_t p, int64_t run) {
    for (int64_t k = 0; k < run; ++k) {
      const m_str::str& s = array[static_cast<size_t>(p - 1 + k)];
      ++e;
      if (!issparse || s.length() > 0) block.add(e, s.view(), line);
    }
    return true;
  });
  block.finish(expected);
  indexing_types::indexer_restart(index);
}

}  // namespace v3_data_blocks
