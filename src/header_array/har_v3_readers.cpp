// Version-3 typed record readers (full and sparse blocks) and the character readers.
#include <algorithm>
#include <string>

#include "core/termination.h"
#include "header_array/har_data_read.h"
#include "header_array/har_record_util.h"
#include "header_array/read_write_error_handler.h"

namespace {

using har_record_util::checked_record;
using indexing_types::indexer;

// Fills arrays or strings in memory from version-3 records read off a unit, following an indexer
// that says which elements to visit and in what order. The numeric readers are stamped out by a
// macro and share read_typed, which picks the full or the sparse worker; the two character readers
// at the end have loops of their own. The workers pull in a new record when the walk has used up
// the current one, and records of a block count down to 1. After the walk they check that the last
// record was reached, then the indexer is restarted for its next use.
constexpr int32_t internal_error = 15300;

// The fixed fields of a version-3 data record after its eight-blank filler.
struct v3_fields {
  // Records left in the block, this one included: a block of three records carries 3, 2, 1.
  int64_t nrec = 0;
  int64_t count = 0;
  int64_t first = 0;
};

v3_fields read_v3_fields(checked_record& r, std::string_view caller, int32_t line) {
  // The fixed part is 8 bytes of filler and three 8-byte integers, 32 in all. A longer record is
  // compared with its own size and so agrees; a 20-byte one is compared with 32 and does not.
  har_record_util::require_length(r, std::max<int64_t>(static_cast<int64_t>(r.payload.size()), 32),
                                  caller, line);
  v3_fields f;
  f.nrec = r.i64();
  f.count = r.i64();
  // Reading this field also moves the position to the first value or entry, where the callers
  // carry on.
  f.first = r.i64();
  // Every value or entry takes at least one byte: a count beyond the record is a lie.
  if (f.count < 0 || f.count > static_cast<int64_t>(r.payload.size())) {
    // No payload has length -1, so this call reports a bad length whatever the record's size.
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

template <typename F, typename M, typename Conv>
void read_full(int32_t unit, std::span<M> array, indexer& index, Conv conv, const reader_names& nm) {
  checked_record rec;
  int64_t n = 0, icont = 0, nrec = 0;
  bool any_read = false;
  indexing_types::walk_runs(index, [&](int64_t p, int64_t run) {
    for (int64_t k = 0; k < run; ++k) {
      // Both counters start at 0, so the first element visited triggers the first read. With
      // records of 6 and 4 values, elements 1 and 7 each cause one.
      if (icont == n) {
        rec = har_record_util::read_checked(unit, nm.full, 101, 8);
        const v3_fields f = read_v3_fields(rec, nm.full, 101);
        // Ten int32 values need exactly 32 + 40 = 72 bytes. The count was already limited to the
        // payload size, so the product cannot overflow.
        har_record_util::require_length(rec, 32 + f.count * static_cast<int64_t>(sizeof(F)), nm.full, 101);
        // The first record sets where the countdown starts; from the second on, a repeated or
        // skipped record breaks the sequence.
        if (any_read && f.nrec != nrec - 1) {
          read_write_error_handler::stop_damaged(nm.full, "E-Records to come do not count down to 1");
        }
        any_read = true;
        n = f.count;
        nrec = f.nrec;
        // A record without values ends the walk, and elements not yet visited keep what they held.
        if (n == 0) return false;
        icont = 0;
      }
      const F v = har_record_util::load<F>(rec.here() + icont * static_cast<int64_t>(sizeof(F)));
      ++icont;
      // Run positions are 1-based, hence the -1. There is no bounds check here: read_typed has
      // checked the walk against the array beforehand.
      array[static_cast<size_t>(p - 1 + k)] = conv(v);
    }
    return true;
  });
  // any_read is false when the walk visited nothing; nrec then still holds its initial 0 and says
  // nothing about the file.
  if (any_read && nrec != 1) {
    termination::error_stop(nm.end, "E-Records of the block left unread", internal_error);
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
  // icont counts entries placed from the current record, e the elements passed so far in the walk.
  // last_pos lives across records, so the ordinals' order is checked over the whole block.
  int64_t n = 0, icont = 0, e = 0, nrec = 0, last_pos = 0;
  bool any_read = false;
  // Reads the next record of the block (records with no entries are passed over).
  auto next_record = [&] {
    do {
      rec = har_record_util::read_checked(unit, nm.sparse, 201, 8);
      const v3_fields f = read_v3_fields(rec, nm.sparse, 201);
      // An entry costs 8 bytes of ordinal plus its value: three floats make 32 + 3 * 12 = 68
      // bytes.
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
      // The ordinals come first and the values follow as one group, so the position after the last
      // ordinal is where the values start.
      values_at = rec.at;
      icont = 0;
    } while (n == 0 && nrec > 1);
  };
  // Read before the walk, since even a block with no entries has a record, and its fields are
  // needed for the final check.
  next_record();
  indexing_types::walk_runs(index, [&](int64_t p, int64_t run) {
    M* out = array.data() + (p - 1);
    int64_t k = 0;
    while (k < run) {
      // Once the last record is used up, icont stays equal to n and the rest of the walk is
      // zeroed.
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
  // Catches both entries of the current record not placed and further records not reached when the
  // walk ended.
  if (icont != n || nrec != 1) {
    read_write_error_handler::stop_damaged(nm.end, "E-Records of the block left unread");
  }
}

template <typename F, typename M, typename Conv>
void read_typed(int32_t unit, std::span<M> array, indexer* index, bool issparse, Conv conv,
                const reader_names& nm) {
  if (index == nullptr) return;
  // Nothing is read from the unit for an empty walk. An indexer with no dimensions skips this test
  // and goes on to read.
  if (index->ndim >= 1 && har_record_util::walk_element_count(*index) == 0) return;
  // Must come before the workers, which write through the walk's positions unchecked.
  har_record_util::require_walk_inside(*index, static_cast<int64_t>(array.size()), nm.end);
  if (issparse) {
    read_sparse<F>(unit, array, *index, conv, nm);
  } else {
    read_full<F>(unit, array, *index, conv, nm);
  }
  indexing_types::indexer_restart(index);
}

reader_names names_of(std::string_view from, std::string_view to) {
  // From "i" and "r" come read_header_i_r_full, read_header_i_r_sparse and read_Headeri_r; the
  // missing underscore in the last is part of the name used in messages.
  const std::string pair = std::string(from) + "_" + std::string(to);
  return {"read_header_" + pair + "_full", "read_header_" + pair + "_sparse",
          "read_Header" + std::string(from) + "_" + std::string(to)};
}

}  // namespace

// The names are built once, at the first call of each reader. CONV is a macro argument, so a
// lambda given here must have no comma outside parentheses, or the preprocessor splits it.
#define KOPA_V3_READER_DEF(FROM, TO, FILETYPE, MEMTYPE, CONV)                                      \
  namespace har_data_write_##FROM##_##TO {                                                         \
  void read_header_##FROM##_##TO(int32_t unitnr, std::span<MEMTYPE> array, indexer* index,         \
                                 bool issparse) {                                                  \
    static const reader_names nm = names_of(#FROM, #TO);                                           \
    read_typed<FILETYPE>(unitnr, array, index, issparse, CONV, nm);                                \
  }                                                                                                \
  }

// Conversions can lose precision: an int32 of 16777217 has no exact float. The double to int32
// reader goes through to_single before nearest_int, so it takes the same last step as the float
// one.
KOPA_V3_READER_DEF(i, r, int32_t, float, [](int32_t v) { return static_cast<float>(v); })
KOPA_V3_READER_DEF(i, d, int32_t, double, [](int32_t v) { return static_cast<double>(v); })
KOPA_V3_READER_DEF(i, i, int32_t, int32_t, [](int32_t v) { return v; })
KOPA_V3_READER_DEF(r, d, float, double, [](float v) { return static_cast<double>(v); })
KOPA_V3_READER_DEF(r, r, float, float, [](float v) { return v; })
KOPA_V3_READER_DEF(r, i, float, int32_t, [](float v) { return har_record_util::nearest_int(v); })
KOPA_V3_READER_DEF(d, r, double, float, [](double v) { return har_record_util::to_single(v); })
KOPA_V3_READER_DEF(d, d, double, double, [](double v) { return v; })
KOPA_V3_READER_DEF(d, i, double, int32_t,
                   [](double v) { return har_record_util::nearest_int(har_record_util::to_single(v)); })
KOPA_V3_READER_DEF(l, l, logical4, logical4, [](logical4 v) { return v; })
KOPA_V3_READER_DEF(q, q, int64_t, int64_t, [](int64_t v) { return v; })
#undef KOPA_V3_READER_DEF

// ---------------------------------------------------------------------------------------
// Character records: every string an entry of its length (int32) and its characters.

namespace {

struct entry {
  int32_t len = 0;
  // Points into the payload of the record it was decoded from and is not owned, so an entry must
  // not outlive that record.
  const char* chars = nullptr;
};

// Decodes n entries from the record's current position; every entry length must lie
// within the record, and the entries must fill it.
std::vector<entry> read_entries(checked_record& r, int64_t n, std::string_view caller, int32_t line) {
  std::vector<entry> out;
  // Even an empty string takes 4 bytes for its length, which bounds n before memory is reserved
  // for it.
  if (n < 0 || n > static_cast<int64_t>(r.left() / 4)) {
    har_record_util::require_length(r, -1, caller, line);
  }
  out.reserve(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) {
    // The first test only covers the lengths; the characters of earlier entries may have used up
    // the bytes this length needs.
    if (r.left() < 4) har_record_util::require_length(r, -1, caller, line);
    const int32_t m = r.i32();
    // The sign is tested first, because a negative length cast to size_t would become a huge
    // number.
    if (m < 0 || static_cast<size_t>(m) > r.left()) har_record_util::require_length(r, -1, caller, line);
    out.push_back({m, reinterpret_cast<const char*>(r.here())});
    // Entries follow one another without padding: lengths 2 and 0 take 4 + 2 + 4 + 0 = 10 bytes.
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
  // The smallest sparse entry is 12 bytes, an 8-byte position and a 4-byte length. The bound is
  // applied before inpos is sized from the count.
  if (n < 0 || (sparse && n > static_cast<int64_t>(c.rec.left() / 12)) ||
      (!sparse && n > static_cast<int64_t>(c.rec.left() / 4))) {
    har_record_util::require_length(c.rec, -1, caller, line);
  }
  // Slot 0 is a spare so that positions are numbered from 1; entries are numbered from 0, so
  // position icont belongs to entries[icont - 1].
  c.inpos.assign(static_cast<size_t>(sparse ? n : 0) + 1, 0);
  if (sparse) {
    for (int64_t j = 1; j <= n; ++j) c.inpos[static_cast<size_t>(j)] = c.rec.i64();
  }
  c.entries = read_entries(c.rec, n, caller, line);
  return c;
}

// The characters of the string of fixed length clen at 1-based position p of the array.
void put_fixed(std::span<char> array, int64_t p, int64_t clen, const entry* e) {
  char* dst = array.data() + (p - 1);
  // For clen 12, an entry of 5 characters is copied and followed by 7 blanks, and one of 20 is cut
  // to 12. A null entry gives 12 blanks.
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
    // The offset is read again after each step, as do_increment moves it.
    if (!f(*index.offset)) return;
    step.do_increment(step);
  }
}

}  // namespace

namespace har_data_write_c_c {

void read_header_c_c(int32_t unitnr, std::span<char> array, indexer* index, bool issparse,
                     int32_t max_len) {
  (void)max_len;  // entries carry their own lengths; the memory length decides the room
  if (index == nullptr) return;
  // The first dimension is the length of a string, not a count of strings; without dimensions each
  // string is one character.
  const int64_t clen = index->ndim >= 1 ? index->dims[0] : 1;
  if (!issparse && index->ndim >= 1 && har_record_util::walk_element_count(*index) == 0) {
    indexing_types::indexer_restart(index);
    return;
  }
  har_record_util::require_walk_inside(*index, static_cast<int64_t>(array.size()), "read_Header_c_c");
  if (!issparse) {
    char_record cur;
    int64_t u = 0, n = 0;
    bool any_read = false;
    walk_strings(*index, [&](int64_t p) {
      if (u == n) {
        cur = read_char_record(unitnr, false, "read_header_c_c_full", 301);
        any_read = true;
        n = cur.f.count;
        if (n == 0) return false;
        u = 0;
      }
      put_fixed(array, p, clen, &cur.entries[static_cast<size_t>(u)]);
      ++u;
      return true;
    });
    if (any_read && cur.f.nrec != 1) {
      termination::error_stop("read_Header_c_c", "E-Records of the block left unread", internal_error);
    }
  } else {
    char_record cur;
    // e is the ordinal of the string being visited; icont is the 1-based number of the next entry
    // to place, or 0 when none is left.
    int64_t e = 0, icont = 0, n = 0;
    bool do_read = true, any_read = false;
    walk_strings(*index, [&](int64_t p) {
      ++e;
      if (do_read) {
        cur = read_char_record(unitnr, true, "read_header_c_c_Sparse", 321);
        any_read = true;
        n = cur.f.count;
        icont = n > 0 ? 1 : n;
        do_read = false;
      }
      // With positions 2 and 5 and five strings, strings 2 and 5 take the entries and 1, 3 and 4
      // are blanked.
      if (icont > 0 && e == cur.inpos[static_cast<size_t>(icont)]) {
        put_fixed(array, p, clen, &cur.entries[static_cast<size_t>(icont - 1)]);
        if (icont < n) {
          ++icont;
        } else if (cur.f.nrec > 1) {
          // The read waits for the next string. Until then icont stays at n, so a walk that ends
          // here is stopped by the check for unused data.
          do_read = true;
        } else {
          icont = 0;
        }
      } else {
        put_fixed(array, p, clen, nullptr);
      }
      return true;
    });
    // Also catches positions out of order: e only rises, so a position already passed is never
    // matched and icont stays above 0.
    if (icont != 0) {
      termination::error_stop("read_header_c_c_cparse", "Not all data_used", internal_error);
    }
    if (any_read && cur.f.nrec != 1) {
      termination::error_stop("read_header_c_c_cparse", "E-Records of the block left unread",
                              internal_error);
    }
  }
  indexing_types::indexer_restart(index);
}

}  // namespace har_data_write_c_c

namespace har_data_write_s_c {

void read_header_c_s(int32_t unitnr, std::span<m_str::str> array, indexer* index, bool issparse,
                     int32_t max_len) {
  (void)max_len;
  if (index == nullptr) return;
  har_record_util::require_walk_inside(*index, static_cast<int64_t>(array.size()), "read_header_c_s_full");
  // The view handed over points into the current record, which the next read replaces. A null
  // entry becomes an empty view.
  auto set = [&](int64_t p, const entry* e) {
    m_str::char_to_str(array[static_cast<size_t>(p - 1)],
                       e == nullptr ? std::string_view() : std::string_view(e->chars, static_cast<size_t>(e->len)));
  };
  if (!issparse) {
    if (array.empty()) {
      // Even for an empty array one record is read and dropped, which moves the unit past it.
      read_char_record(unitnr, false, "read_header_c_s_full", 401);
      indexing_types::indexer_restart(index);
      return;
    }
    if (*index->at_end) {
      termination::error_stop("read_header_c_s_full", "E-Records of the block left unread", internal_error);
    }
    char_record cur;
    int64_t u = 0, n = 0;
    bool any_read = false;
    indexing_types::walk_runs(*index, [&](int64_t p, int64_t run) {
      for (int64_t k = 0; k < run; ++k) {
        // Same scheme as the fixed-length reader, but a string is one array element here, so its
        // whole entry is passed on without cutting or padding.
        if (u == n) {
          cur = read_char_record(unitnr, false, "read_header_c_s_full", 411);
          any_read = true;
          n = cur.f.count;
          if (n == 0) return false;
          u = 0;
        }
        set(p + k, &cur.entries[static_cast<size_t>(u)]);
        ++u;
      }
      return true;
    });
    if (any_read && cur.f.nrec != 1) {
      termination::error_stop("read_header_c_s_full", "E-Records of the block left unread", internal_error);
    }
  } else {
    char_record cur;
    int64_t e = 0, icont = 0, n = 0;
    bool do_read = true, any_read = false;
    indexing_types::walk_runs(*index, [&](int64_t p, int64_t run) {
      for (int64_t k = 0; k < run; ++k) {
        ++e;
        // The states of do_read and icont are those of the sparse fixed-length reader; only the
        // walk differs, as each element of a run counts as one string.
        if (do_read) {
          cur = read_char_record(unitnr, true, "read_header_c_s_Sparse", 421);
          any_read = true;
          n = cur.f.count;
          icont = n > 0 ? 1 : n;
          do_read = false;
        }
        if (icont > 0 && e == cur.inpos[static_cast<size_t>(icont)]) {
          set(p + k, &cur.entries[static_cast<size_t>(icont - 1)]);
          if (icont < n) {
            ++icont;
          } else if (cur.f.nrec > 1) {
            do_read = true;
          } else {
            icont = 0;
          }
        } else {
          set(p + k, nullptr);
        }
      }
      return true;
    });
    // Must precede the record check, so that an unplaced entry is reported as unused data even
    // when further records remain too.
    if (icont != 0) {
      termination::error_stop("read_header_c_s_Sparse", "Not all data_used", internal_error);
    }
    if (any_read && cur.f.nrec != 1) {
      termination::error_stop("read_header_c_s_Sparse", "E-Records of the block left unread",
                              internal_error);
    }
  }
  indexing_types::indexer_restart(index);
}

}  // namespace har_data_write_s_c
