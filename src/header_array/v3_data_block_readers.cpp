// Readers of version-3 data blocks: numeric (full and sparse) and character.
#include <algorithm>
#include <bit>
#include <string>
#include <type_traits>
#include <vector>

#include "core/termination.h"
#include "header_array/v3_data_blocks.h"
#include "header_array/har_record_util.h"
#include "header_array/read_write_error_handler.h"

namespace {

using har_record_util::checked_record;
using indexing_types::indexer;


// The fixed fields of a version-3 data record after its eight-blank filler.
struct v3_fields {
  int64_t nrec = 0;
  int64_t count = 0;
  int64_t first = 0;
};

v3_fields read_v3_fields(checked_record& r, std::string_view caller, int32_t line) {
  har_record_util::require_length(r, std::max<int64_t>(static_cast<int64_t>(r.payload.size()), 32),
                                  caller, line);
  v3_fields f;
  f.nrec = r.i64();
  f.count = r.i64();
  f.first = r.i64();
  // Every value or entry takes at least one byte: a count beyond the record is a lie.
  if (f.count < 0 || f.count > static_cast<int64_t>(r.payload.size())) {
    har_record_util::require_length(r, -1, caller, line);
  }
  return f;
}

// Names a reader gives in its messages.
struct reader_names {
  std::string full;     // the full worker (record checks)
  std::string sparse;   // the sparse worker (record checks)
  std::string end;      // the full worker's end check
};

// Where a full block's reading stands: the record in hand (read by the checked path), its
// value count, the values of it used, and the records-to-come of the last record read.
struct full_state {
  checked_record rec;
  int64_t n = 0, icont = 0, nrec = 0;
  bool any_read = false;
};

// The leading length and fixed fields of a version-3 data record, as they lie on file.
constexpr size_t head_bytes = 36;
struct v3_head {
  int32_t len = 0;
  bool blank = false;
  int64_t nrec = 0, count = 0;
};
v3_head parse_head(const std::byte* h) {
  const std::span<const std::byte> b(h, head_bytes);
  v3_head v;
  v.len = har_stream::get_i32(b, 0);
  v.blank = std::all_of(h + 4, h + 12, [](std::byte c) { return c == std::byte{' '}; });
  v.nrec = har_stream::get_i64(b, 12);
  v.count = har_stream::get_i64(b, 20);
  return v;
}

// Records a full block holds as the checked path would accept them: blank filler, a
// length that its count fills exactly, at least one value, counting down from the last.
template <typename F>
bool plain_record(const v3_head& h, const full_state& st) {
  return h.blank && h.count >= 1 && h.count <= (int64_t{INT32_MAX} - 32) / static_cast<int64_t>(sizeof(F)) &&
         h.len == 32 + h.count * static_cast<int64_t>(sizeof(F)) && (!st.any_read || h.nrec == st.nrec - 1);
}

// Reads whole records whose values fit in out[0, room) with scattered reads: the values
// go from the file straight into `out` when the file's element type is the memory's (and
// the byte order agrees), else through a scratch buffer and a conversion loop; the
// framing goes to a scratch area and is checked afterwards. Guesses that the records
// after the first hold as many values as it does, which a file written by us does, and
// keeps only what the checks confirm. Gives the values stored; 0 leaves the position at
// the next record for the checked path, which reads it (and reports what is wrong).
template <typename F, typename M, typename Conv>
int64_t read_records_scattered(int32_t unit, M* out, int64_t room, full_state& st, std::vector<std::byte>& scratch,
                               Conv conv) {
  constexpr bool direct = std::is_same_v<F, M> && std::endian::native == std::endian::little;
  constexpr size_t max_records = 500;                                   // two pieces each
  constexpr int64_t max_bytes = direct ? int64_t{64} << 20 : int64_t{1} << 20;  // in one read
  const int64_t pos = har_stream::current_pos(unit);
  const int64_t size = har_stream::file_size(unit);
  if (pos < 1 || pos - 1 + static_cast<int64_t>(head_bytes) > size) return 0;
  std::byte head[head_bytes];
  if (har_stream::read_bytes(unit, pos, head) != 0) {
    har_stream::set_pos(unit, pos);
    return 0;
  }
  const v3_head h = parse_head(head);
  const int64_t c = h.count;
  if (!plain_record<F>(h, st) || c > room) {
    har_stream::set_pos(unit, pos);
    return 0;
  }
  const int64_t rec_bytes = 8 + static_cast<int64_t>(h.len);  // with both lengths
  const int64_t val_bytes = c * static_cast<int64_t>(sizeof(F));
  // The records planned: each fits the room and the file, and records are still to come.
  size_t b = 0;
  while (b < max_records && h.nrec - static_cast<int64_t>(b) >= 1 && static_cast<int64_t>(b + 1) * c <= room &&
         pos - 1 + static_cast<int64_t>(b + 1) * rec_bytes <= size &&
         (b == 0 || static_cast<int64_t>(b + 1) * val_bytes <= max_bytes)) {
    ++b;
  }
  if (b == 0) {
    har_stream::set_pos(unit, pos);
    return 0;
  }
  // Per record: its values, then its trailing length and the next record's head (as much
  // of it as the file holds).
  constexpr size_t tail_bytes = 4 + head_bytes;
  const size_t vals_scratch = direct ? 0 : b * static_cast<size_t>(val_bytes);
  scratch.resize(vals_scratch + b * tail_bytes);
  std::vector<std::span<std::byte>> pieces;
  pieces.reserve(2 * b);
  for (size_t j = 0; j < b; ++j) {
    std::byte* vals = direct ? reinterpret_cast<std::byte*>(out + j * static_cast<size_t>(c))
                             : scratch.data() + j * static_cast<size_t>(val_bytes);
    pieces.emplace_back(vals, static_cast<size_t>(val_bytes));
    const int64_t after = pos - 1 + static_cast<int64_t>(j + 1) * rec_bytes;  // bytes up to the next record
    const size_t tail = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(tail_bytes), size - after + 4));
    pieces.emplace_back(scratch.data() + vals_scratch + j * tail_bytes, tail);
  }
  if (har_stream::read_pieces(unit, pos + static_cast<int64_t>(head_bytes), pieces) != 0) {
    har_stream::set_pos(unit, pos);
    return 0;
  }
  // The records confirmed: trailing length equal to the leading one, and the next head
  // as guessed.
  size_t good = 0;
  full_state probe = st;
  probe.any_read = true;
  probe.nrec = h.nrec;
  while (good < b) {
    const std::byte* t = scratch.data() + vals_scratch + good * tail_bytes;
    if (har_stream::get_i32(std::span<const std::byte>(t, 4), 0) != h.len) break;
    ++good;
    if (good == b) break;
    const v3_head next = parse_head(t + 4);
    if (!plain_record<F>(next, probe) || next.count != c) break;
    probe.nrec = next.nrec;
  }
  if (good == 0) {
    har_stream::set_pos(unit, pos);
    return 0;
  }
  const int64_t stored = static_cast<int64_t>(good) * c;
  if constexpr (!direct) {
    for (int64_t k = 0; k < stored; ++k) out[k] = conv(har_record_util::load<F>(scratch.data() + k * static_cast<int64_t>(sizeof(F))));
  }
  st.any_read = true;
  st.nrec = h.nrec - static_cast<int64_t>(good) + 1;
  st.n = st.icont = c;
  st.rec = checked_record{};
  har_stream::set_pos(unit, pos + static_cast<int64_t>(good) * rec_bytes);
  return stored;
}

template <typename F, typename M, typename Conv>
void read_full(int32_t unit, std::span<M> array, indexer& index, Conv conv, const reader_names& nm) {
  full_state st;
  std::vector<std::byte> scratch;
  indexing_types::walk_runs(index, [&](int64_t p, int64_t run) {
    M* out = array.data() + (p - 1);
    int64_t k = 0;
    while (k < run) {
      if (st.icont == st.n) {
        // Whole records that fit the rest of the run go straight into it.
        if (const int64_t got = read_records_scattered<F>(unit, out + k, run - k, st, scratch, conv); got > 0) {
          k += got;
          continue;
        }
        st.rec = har_record_util::read_checked(unit, nm.full, 101, 8);
        const v3_fields f = read_v3_fields(st.rec, nm.full, 101);
        har_record_util::require_length(st.rec, 32 + f.count * static_cast<int64_t>(sizeof(F)), nm.full, 101);
        if (st.any_read && f.nrec != st.nrec - 1) {
          read_write_error_handler::stop_damaged(nm.full, "E-Records to come do not count down to 1");
        }
        st.any_read = true;
        st.n = f.count;
        st.nrec = f.nrec;
        if (st.n == 0) return false;
        st.icont = 0;
      }
      const int64_t take = std::min(run - k, st.n - st.icont);
      const std::byte* from = st.rec.here() + st.icont * static_cast<int64_t>(sizeof(F));
      for (int64_t e = 0; e < take; ++e) out[k + e] = conv(har_record_util::load<F>(from + e * static_cast<int64_t>(sizeof(F))));
      st.icont += take;
      k += take;
    }
    return true;
  });
  if (st.any_read && st.nrec != 1) {
    read_write_error_handler::stop_damaged(nm.end, "E-Records of the block left unread");
  }
}

template <typename F, typename M, typename Conv>
void read_sparse(int32_t unit, std::span<M> array, indexer& index, Conv conv, const reader_names& nm) {
  // The stored entries of a record are placed by their ordinals in the walk; the elements
  // between them are zeroed a run at a time. Ordinals must rise strictly across the whole
  // block and stay within the walk, and every entry of the block must be placed: anything
  // else is a damaged file, never partly filled data.
  const int64_t total = har_record_util::walk_element_count(index);
  checked_record rec;
  std::vector<int64_t> inpos;
  size_t values_at = 0;
  int64_t n = 0, icont = 0, e = 0, nrec = 0, last_pos = 0;
  bool any_read = false;
  // Reads the next record of the block (records with no entries are passed over).
  auto next_record = [&] {
    do {
      rec = har_record_util::read_checked(unit, nm.sparse, 201, 8);
      const v3_fields f = read_v3_fields(rec, nm.sparse, 201);
      har_record_util::require_length(rec, 32 + f.count * (8 + static_cast<int64_t>(sizeof(F))), nm.sparse, 201);
      if (any_read && f.nrec != nrec - 1) {
        read_write_error_handler::stop_damaged(nm.sparse, "E-Records to come do not count down to 1");
      }
      any_read = true;
      n = f.count;
      nrec = f.nrec;
      inpos.resize(static_cast<size_t>(n));
      for (int64_t j = 0; j < n; ++j) {
        const int64_t p = rec.i64();
        if (p <= last_pos || p > total) {
          read_write_error_handler::stop_damaged(nm.sparse, "E-Sparse entries out of order or out of range");
        }
        inpos[static_cast<size_t>(j)] = last_pos = p;
      }
      values_at = rec.at;
      icont = 0;
    } while (n == 0 && nrec > 1);
  };
  next_record();
  indexing_types::walk_runs(index, [&](int64_t p, int64_t run) {
    M* out = array.data() + (p - 1);
    int64_t k = 0;
    while (k < run) {
      if (icont == n && nrec > 1) next_record();
      // Zeros up to the next stored entry or the end of the run.
      const int64_t gap = icont < n ? std::min(run - k, inpos[static_cast<size_t>(icont)] - e - 1) : run - k;
      std::fill(out + k, out + k + gap, M{});
      k += gap;
      e += gap;
      if (k < run) {
        out[k] = conv(har_record_util::load<F>(rec.payload.data() + values_at + static_cast<size_t>(icont) * sizeof(F)));
        ++icont;
        ++k;
        ++e;
      }
    }
    return true;
  });
  if (icont != n || nrec != 1) {
    read_write_error_handler::stop_damaged(nm.end, "E-Records of the block left unread");
  }
}

template <typename F, typename M, typename Conv>
void read_typed(int32_t unit, std::span<M> array, indexer* index, bool issparse, Conv conv,
                const reader_names& nm) {
  if (index == nullptr) return;
  if (index->ndim >= 1 && har_record_util::walk_element_count(*index) == 0) return;
  har_record_util::require_walk_inside(*index, static_cast<int64_t>(array.size()), nm.end);
  if (issparse) {
    read_sparse<F>(unit, array, *index, conv, nm);
  } else {
    read_full<F>(unit, array, *index, conv, nm);
  }
  indexing_types::indexer_restart(index);
}

reader_names names_of(std::string_view from, std::string_view to) {
  const std::string pair = std::string(from) + "_" + std::string(to);
  return {"read_header_" + pair + "_full", "read_header_" + pair + "_sparse",
          "read_Header" + std::string(from) + "_" + std::string(to)};
}

}  // namespace

namespace v3_data_blocks {

template <kind File, kind Mem>
void read_block(int32_t unitnr, std::span<element_t<Mem>> array, indexer* index, bool issparse) {
  using F = element_t<File>;
  using M = element_t<Mem>;
  static const reader_names nm =
      names_of(std::string(1, static_cast<char>(File)), std::string(1, static_cast<char>(Mem)));
  read_typed<F>(unitnr, array, index, issparse, [](F v) { return har_record_util::convert<M>(v); }, nm);
}

template void read_block<kind::int4, kind::real4>(int32_t, std::span<float>, indexer*, bool);
template void read_block<kind::int4, kind::real8>(int32_t, std::span<double>, indexer*, bool);
template void read_block<kind::int4, kind::int4>(int32_t, std::span<int32_t>, indexer*, bool);
template void read_block<kind::real4, kind::real8>(int32_t, std::span<double>, indexer*, bool);
template void read_block<kind::real4, kind::real4>(int32_t, std::span<float>, indexer*, bool);
template void read_block<kind::real4, kind::int4>(int32_t, std::span<int32_t>, indexer*, bool);
template void read_block<kind::real8, kind::real4>(int32_t, std::span<float>, indexer*, bool);
template void read_block<kind::real8, kind::real8>(int32_t, std::span<double>, indexer*, bool);
template void read_block<kind::real8, kind::int4>(int32_t, std::span<int32_t>, indexer*, bool);
template void read_block<kind::logical, kind::logical>(int32_t, std::span<logical4>, indexer*, bool);
template void read_block<kind::int8, kind::int8>(int32_t, std::span<int64_t>, indexer*, bool);

}  // namespace v3_data_blocks

// ---------------------------------------------------------------------------------------
// Character records: every string an entry of its length (int32) and its characters.

namespace {

struct entry {
  int32_t len = 0;
  const char* chars = nullptr;
};

// Decodes n entries from the record's current position; every entry length must lie
// within the record, and the entries must fill it.
std::vector<entry> read_entries(checked_record& r, int64_t n, std::string_view caller, int32_t line) {
  std::vector<entry> out;
  if (n < 0 || n > static_cast<int64_t>(r.left() / 4)) {
    har_record_util::require_length(r, -1, caller, line);
  }
  out.reserve(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) {
    if (r.left() < 4) har_record_util::require_length(r, -1, caller, line);
    const int32_t m = r.i32();
    if (m < 0 || static_cast<size_t>(m) > r.left()) har_record_util::require_length(r, -1, caller, line);
    out.push_back({m, reinterpret_cast<const char*>(r.here())});
    r.at += static_cast<size_t>(m);
  }
  if (r.left() != 0) har_record_util::require_length(r, -1, caller, line);
  return out;
}

// Reads one character record: fixed fields, positions when sparse, entries.
struct char_record {
  checked_record rec;
  v3_fields f;
  std::vector<int64_t> inpos;  // inpos[0] = 0, inpos[1..n]
  std::vector<entry> entries;
};

char_record read_char_record(int32_t unit, bool sparse, std::string_view caller, int32_t line) {
  char_record c;
  c.rec = har_record_util::read_checked(unit, caller, line, 8);
  c.f = read_v3_fields(c.rec, caller, line);
  const int64_t n = c.f.count;
  if (n < 0 || (sparse && n > static_cast<int64_t>(c.rec.left() / 12)) ||
      (!sparse && n > static_cast<int64_t>(c.rec.left() / 4))) {
    har_record_util::require_length(c.rec, -1, caller, line);
  }
  c.inpos.assign(static_cast<size_t>(sparse ? n : 0) + 1, 0);
  if (sparse) {
    for (int64_t j = 1; j <= n; ++j) c.inpos[static_cast<size_t>(j)] = c.rec.i64();
  }
  c.entries = read_entries(c.rec, n, caller, line);
  return c;
}

// Hands out the entries of a full block's records in order, reading the next record
// when one is used up.
struct full_entries {
  int32_t unit;
  std::string_view caller;
  int32_t line;
  char_record cur{};
  int64_t u = 0, n = 0;
  bool any_read = false;

  // The next entry, or nullptr when a record holds none (the walk ends there).
  const entry* next() {
    if (u == n) {
      cur = read_char_record(unit, false, caller, line);
      any_read = true;
      n = cur.f.count;
      if (n == 0) return nullptr;
      u = 0;
    }
    return &cur.entries[static_cast<size_t>(u++)];
  }
  void finish(std::string_view rname) const {
    if (any_read && cur.f.nrec != 1) {
      read_write_error_handler::stop_damaged(rname, "E-Records of the block left unread");
    }
  }
};

// Hands out, position by position of the walk, the entry a sparse block stores there or
// nullptr for a position it leaves empty; the entry is valid until the next call.
struct sparse_entries {
  int32_t unit;
  std::string_view caller;
  int32_t line;
  char_record cur{};
  int64_t e = 0, icont = 0, n = 0;
  bool do_read = true, any_read = false;

  const entry* next() {
    ++e;
    if (do_read) {
      cur = read_char_record(unit, true, caller, line);
      any_read = true;
      n = cur.f.count;
      icont = n > 0 ? 1 : n;
      do_read = false;
    }
    if (icont <= 0 || e != cur.inpos[static_cast<size_t>(icont)]) return nullptr;
    const entry* found = &cur.entries[static_cast<size_t>(icont - 1)];
    if (icont < n) {
      ++icont;
    } else if (cur.f.nrec > 1) {
      do_read = true;
    } else {
      icont = 0;
    }
    return found;
  }
  void finish(std::string_view rname) const {
    if (icont != 0) read_write_error_handler::stop_damaged(rname, "Not all data_used");
    if (any_read && cur.f.nrec != 1) {
      read_write_error_handler::stop_damaged(rname, "E-Records of the block left unread");
    }
  }
};

// The characters of the string of fixed length clen at 1-based position p of the array.
void put_fixed(std::span<char> array, int64_t p, int64_t clen, const entry* e) {
  char* dst = array.data() + (p - 1);
  const int64_t m = e == nullptr ? 0 : std::min<int64_t>(e->len, clen);
  if (m > 0) std::memcpy(dst, e->chars, static_cast<size_t>(m));
  std::fill(dst + m, dst + clen, ' ');
}

// Visits the strings of a fixed-length character walk: each position is a string's first
// character; part 2 steps to the next string.
template <typename F>
void walk_strings(indexer& index, F&& f) {
  if (*index.at_end) return;
  indexing_types::index_sub& step = index.level(index.ndim >= 1 ? 2 : 1);
  while (!*index.at_end) {
    if (!f(*index.offset)) return;
    step.do_increment(step);
  }
}

}  // namespace

namespace v3_data_blocks {

void read_char_block(int32_t unitnr, std::span<char> array, indexer* index, bool issparse, int32_t max_len) {
  (void)max_len;  // entries carry their own lengths; the memory length decides the room
  if (index == nullptr) return;
  const int64_t clen = index->ndim >= 1 ? index->dims[0] : 1;
  if (!issparse && index->ndim >= 1 && har_record_util::walk_element_count(*index) == 0) {
    indexing_types::indexer_restart(index);
    return;
  }
  har_record_util::require_walk_inside(*index, static_cast<int64_t>(array.size()), "read_Header_c_c");
  if (!issparse) {
    full_entries feed{unitnr, "read_header_c_c_full", 301};
    walk_strings(*index, [&](int64_t p) {
      const entry* e = feed.next();
      if (e == nullptr) return false;
      put_fixed(array, p, clen, e);
      return true;
    });
    feed.finish("read_Header_c_c");
  } else {
    sparse_entries feed{unitnr, "read_header_c_c_Sparse", 321};
    walk_strings(*index, [&](int64_t p) {
      put_fixed(array, p, clen, feed.next());
      return true;
    });
    feed.finish("read_header_c_c_cparse");
  }
  indexing_types::indexer_restart(index);
}

void read_string_block(int32_t unitnr, std::span<m_str::str> array, indexer* index, bool issparse,
                       int32_t max_len) {
  (void)max_len;
  if (index == nullptr) return;
  har_record_util::require_walk_inside(*index, static_cast<int64_t>(array.size()), "read_header_c_s_full");
  auto set = [&](int64_t p, const entry* e) {
    m_str::char_to_str(array[static_cast<size_t>(p - 1)],
                       e == nullptr ? std::string_view() : std::string_view(e->chars, static_cast<size_t>(e->len)));
  };
  if (!issparse) {
    if (array.empty()) {
      read_char_record(unitnr, false, "read_header_c_s_full", 401);
      indexing_types::indexer_restart(index);
      return;
    }
    if (*index->at_end) {
      read_write_error_handler::stop_damaged("read_header_c_s_full", "E-Records of the block left unread");
    }
    full_entries feed{unitnr, "read_header_c_s_full", 411};
    indexing_types::walk_runs(*index, [&](int64_t p, int64_t run) {
      for (int64_t k = 0; k < run; ++k) {
        const entry* e = feed.next();
        if (e == nullptr) return false;
        set(p + k, e);
      }
      return true;
    });
    feed.finish("read_header_c_s_full");
  } else {
    sparse_entries feed{unitnr, "read_header_c_s_Sparse", 421};
    indexing_types::walk_runs(*index, [&](int64_t p, int64_t run) {
      for (int64_t k = 0; k < run; ++k) set(p + k, feed.next());
      return true;
    });
    feed.finish("read_header_c_s_Sparse");
  }
  indexing_types::indexer_restart(index);
}

}  // namespace v3_data_blocks
