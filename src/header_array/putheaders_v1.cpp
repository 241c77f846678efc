// Old-format 1C, 2I and 2R record sequences.
#include "header_array/putheaders_v1.h"

#include <algorithm>
#include <bit>
#include <array>
#include <cstring>
#include <string>

#include "core/fixed_field.h"
#include "core/run_stop.h"
#include "core/termination.h"
#include "header_array/har_record_util.h"
#include "header_array/read_write_error_handler.h"

namespace putheaders_v1 {

namespace {

using har_record_util::checked_record;
using har_stream::record_builder;
using indexing_types::indexer;

constexpr int32_t nrecl = 4000;   // values in one 2I or 2R record, 4 of them reserved

// The caller name and line number serve only to label the check of the write's status.
void put_record(int32_t unit, const record_builder& b, std::string_view caller, int32_t line) {
  read_write_error_handler::check_write(caller, line, har_stream::write_framed(unit, b.payload()));
}

// Levels are counted from 1, and a level the walk does not have counts as size 1. A missing
// indexer therefore looks like one string of length 1, which is why the writers also test for it
// before walking.
int32_t level_size(const indexer* ix, int32_t k) {
  return ix != nullptr && k <= ix->ndim ? static_cast<int32_t>(ix->inds[static_cast<size_t>(k - 1)].dim_size) : 1;
}

// Writes the strings delivered by `next` (called N times in walk order by `walk`).
template <typename Walk>
void write_1c_sequence(int32_t unit, int32_t n_str, int32_t len, std::string_view caller,
                       std::array<int32_t, 3> lines, bool walk_at_end, Walk&& walk) {
  // No strings still means one record: the four-character field, record number 1, then zero for
  // the total and for the count, 16 bytes in all. read_header_1c consumes just such a record for
  // an empty walk.
  if (n_str == 0) {
    record_builder b;
    b.chars("", 4).i32(1).i32(0).i32(0);
    put_record(unit, b, caller, lines[0]);
    return;
  }
  // Strings are never split between records. With a length of 12, 29996 / 12 gives 2499 per
  // record, so 5000 strings need 4999 / 2499 + 1 = 3 records, holding 2499, 2499 and 2. Strings of
  // length 0 all go into a single record.
  const int32_t per = len > 0 ? std::min(29996 / len, n_str) : n_str;
  int32_t r = (n_str - 1) / per + 1;
  int32_t written = 0;
  if (walk_at_end)
    termination::stop(termination::routine{"putheaders_v1"}, "BAD 1C", termination::error_class::program);
  std::string buf;
  int32_t k = 0;
  auto flush = [&](int32_t line) {
    record_builder b;
    // r is the number of records still to come, this one included, so it must be stored before it
    // is lowered; the last record carries 1, and the readers take that as the sign of a complete
    // sequence.
    b.chars("", 4).i32(r).i32(n_str).i32(k).chars(buf);
    put_record(unit, b, caller, line);
    r -= 1;
    written += k;
    k = 0;
    buf.clear();
  };
  walk([&](std::string_view s) {
    buf.append(s);
    if (++k == per) flush(lines[1]);
  });
  // A last record that was exactly filled has already been flushed and k is 0 again, so no empty
  // record is added.
  if (k > 0) flush(lines[2]);
  // Both counters must come out even: a walk that delivers more or fewer strings than n_str leaves
  // r or written off.
  if (r != 0 || written != n_str)
    termination::stop(termination::routine{"putheaders_v1"}, "BAD 1C", termination::error_class::program);
}

// 2I and 2R sequences; T is int32_t or float.
template <typename T>
void write_2d_sequence(int32_t unit, header_info_types::header_info* hinfo, const T* data,
                       int64_t& max_rec_len, std::string_view caller, int32_t empty_line,
                       int32_t data_line, std::string_view count_text) {
  // Dimensions absent from the file shape count as 1, so a vector is written as a matrix with one
  // column.
  const auto& od = hinfo->onfile_dim.value_or(std::vector<int32_t>{});
  const int32_t d1 = od.size() >= 1 ? od[0] : 1;
  const int32_t d2 = od.size() >= 2 ? od[1] : 1;
  // An empty matrix is one record whose ranges run from 1 to the size. With sizes 0 and 5 the
  // reader gets (0 - 1 + 1) * 5 = 0 values from them.
  if (d1 == 0 || d2 == 0) {
    record_builder b;
    b.chars("", 4).i32(1).i32(d1).i32(d2).i32(1).i32(d1).i32(1).i32(d2);
    put_record(unit, b, caller, empty_line);
    return;
  }
  const int64_t total = static_cast<int64_t>(d1) * d2;
  // The most values a slice may hold: a 100 by 50 matrix has 5000 values and is cut with a limit
  // of 3996.
  const int64_t m = std::min<int64_t>(std::max<int64_t>(total, 1), nrecl - 4);
  std::vector<int32_t> st, nw;
  int32_t r = 0;
  const int64_t sizes[2] = {d1, d2};
  har_data_write_methods::compute_appropriate_slice(2, sizes, m, st, nw, r);
  indexer* ix = hinfo->in_data.index;
  if (ix == nullptr || *ix->at_end)
    termination::stop(termination::routine{"putheaders_v1"}, "BAD 1I", termination::error_class::program);
  // Must come before the walk, because the positions are turned into pointers into the caller's
  // array without another test.
  har_record_util::require_walk_inside(*ix, hinfo->in_data.dat_size, caller);
  // The records are gathered whole and written in large chunks: the values go to the
  // file straight from the caller's array, run by run.
  har_stream::record_sink sink(unit);
  int64_t written = 0;
  size_t i = 0;
  int64_t left = 0;  // values still to go into the open record
  auto open_record = [&] {
    // The length is needed before any value arrives, so it comes from the planned slice: 32 bytes
    // for the four blanks, three integers and four bounds, then 4 per value. A slice of 3996
    // values makes 16016 bytes.
    const int64_t len = 32 + 4 * static_cast<int64_t>(nw[i]);
    sink.begin(len);
    sink.blanks(4);
    sink.i32(r);
    sink.i32(d1);
    sink.i32(d2);
    // Each slice owns 14 places in st, of which a matrix uses the first four: start and end in the
    // first dimension, then start and end in the second.
    for (int q = 0; q < 4; ++q) sink.i32(st[i * 14 + static_cast<size_t>(q)]);
    max_rec_len = std::max<int64_t>(max_rec_len, len);
    left = nw[i];
  };
  bool overrun = false;
  indexing_types::walk_runs(*ix, [&](int64_t p, int64_t run) {
    for (int64_t k = 0; k < run;) {
      if (left == 0) {
        // The walk has more values than the slices can take. Returning false ends it, and the stop
        // is raised after the flush.
        if (i >= nw.size()) {
          overrun = true;
          return false;
        }
        open_record();
      }
      // A run of adjacent values need not end where a record does. With a run of 5000 and 3996
      // places left, the first pass takes 3996 and closes the record, and the remaining 1004 start
      // the next one.
      const int64_t take = std::min(run - k, left);
      sink.values_in_place(data + (p - 1 + k), static_cast<size_t>(take));
      k += take;
      left -= take;
      if (left == 0) {
        read_write_error_handler::check_write(caller, data_line, sink.end());
        r -= 1;
        written += nw[i];
        ++i;
      }
    }
    return true;
  });
  // Finished records may still be waiting in the sink and refer to the caller's array, so they are
  // flushed before the counts are judged.
  read_write_error_handler::check_write(caller, data_line, sink.flush());
  if (overrun || left != 0)
    termination::stop(termination::routine{"putheaders_v1"}, count_text, termination::error_class::program);
  if (r != 0 || written != total)
    termination::stop(termination::routine{"putheaders_v1"}, "BAD 1I", termination::error_class::program);
}

// Visits the strings of a fixed-length character walk (part 2 steps string by string).
template <typename F>
void walk_strings(indexer& index, F&& f) {
  // Stepping at the second level moves from string to string, so the offset is always that of a
  // first character and the characters of one string must be adjacent. A walk with a single
  // dimension steps at the level just past it.
  indexing_types::index_sub& step = index.level(index.ndim >= 2 ? 2 : index.ndim + 1);
  while (!*index.at_end) {
    f(*index.offset);
    step.do_increment(step);
  }
}

// The zero count is what makes the first step of read_1c_sequence fetch a record.
struct rec_1c {
  checked_record rec;
  int32_t nrec = 0;
  int32_t count = 0;
};

rec_1c read_1c_record(int32_t unit, std::string_view caller, int32_t line, int32_t len,
                      int64_t capacity) {
  rec_1c r;
  r.rec = har_record_util::read_checked(unit, caller, line, 4);
  // Two length checks are needed. The first makes sure the 16 bytes before the strings exist, so
  // the count can be read; the second compares the payload with what that count implies, such as
  // 136 bytes for 10 strings of 12.
  har_record_util::require_length(r.rec, std::max<int64_t>(static_cast<int64_t>(r.rec.payload.size()), 16),
                                  caller, line);
  r.nrec = r.rec.i32();
  (void)r.rec.i32();  // total: not compared
  r.count = r.rec.i32();
  har_record_util::require_length(r.rec, 16 + static_cast<int64_t>(r.count) * len, caller, line);
  har_record_util::require_capacity(r.count, capacity, caller);
  return r;
}

// Reads a 1C sequence; `store(p, chars)` places one string at walk position p.
template <typename Step, typename Store>
void read_1c_sequence(int32_t unit, indexer& index, int32_t n_str, int32_t len, int64_t& max_rec_len,
                      std::string_view caller, int32_t line, Step&& walk, Store&& store) {
  rec_1c cur;
  int32_t used = 0;
  bool any_read = false;
  const std::string blanks(static_cast<size_t>(std::max(len, 0)), ' ');
  walk([&](int64_t p) {
    // The current record is used up, so the next is read only when another string is really
    // wanted.
    if (used == cur.count) {
      cur = read_1c_record(unit, caller, line, len, n_str);
      any_read = true;
      max_rec_len = std::max<int64_t>(max_rec_len, cur.rec.len);
      used = 1;
    } else {
      ++used;
    }
    // String number used starts at byte 16 + (used - 1) * len, which is 40 for the third string of
    // length 12. A record that holds no strings leads to the blanks instead; used then stays above
    // the count and the check after the walk stops.
    if (used <= cur.count) {
      store(p, std::string_view(reinterpret_cast<const char*>(cur.rec.payload.data()) + 16 +
                                    static_cast<size_t>(used - 1) * static_cast<size_t>(len),
                                static_cast<size_t>(len)));
    } else {
      store(p, std::string_view(blanks));
    }
  });
  (void)index;
  if (!any_read) return;
  if (used != cur.count) read_write_error_handler::stop_damaged("read_1C_v1", "Not fully processed");
  // Records are numbered downwards, so any number but 1 on the last one read means more follow.
  if (cur.nrec != 1) read_write_error_handler::stop_damaged("read_1C_v1", "IREC > 1, not all data read");
}

template <typename T, typename Conv>
void read_2d_sequence(int32_t unit, std::span<T> array, indexer* index, int64_t capacity,
                      std::string_view caller, std::string_view end_name, Conv conv, bool as_float) {
  // With nothing to walk, no record is read from the unit.
  if (index == nullptr || har_record_util::walk_element_count(*index) == 0) return;
  har_record_util::require_walk_inside(*index, static_cast<int64_t>(array.size()), caller);
  const int32_t line = index->nmemcontdim > 0 ? 332 : 318;
  checked_record rec;
  int64_t used = 0, n = 0;
  int32_t nrec = 0;
  bool any_read = false;
  indexing_types::walk_runs(*index, [&](int64_t p, int64_t run) {
    for (int64_t k = 0; k < run; ++k) {
      if (used == n) {
        rec = har_record_util::read_checked(unit, caller, line, 4);
        har_record_util::require_length(rec, std::max<int64_t>(static_cast<int64_t>(rec.payload.size()), 32),
                                        caller, line);
        nrec = rec.i32();
        (void)rec.i32();
        (void)rec.i32();
        const int64_t s1 = rec.i32(), e1 = rec.i32(), s2 = rec.i32(), e2 = rec.i32();
        // The bounds serve only to count the values; these are stored in walk order, wherever the
        // slice lies. Bounds 1 to 100 and 1 to 39 give 3900 values and call for a payload of 15632
        // bytes.
        n = har_record_util::bounded_product({e1 - s1 + 1, e2 - s2 + 1}, rec.len);
        har_record_util::require_length(rec, 32 + 4 * n, caller, line);
        har_record_util::require_capacity(n, capacity, caller);
        any_read = true;
        used = 0;
        // An empty slice ends the walk, since the load below would otherwise read past the
        // payload.
        if (n == 0) return false;
      }
      const std::byte* v = rec.payload.data() + 32 + used * 4;
      ++used;
      array[static_cast<size_t>(p - 1 + k)] =
          as_float ? conv(har_record_util::load<float>(v)) : conv(har_record_util::load<int32_t>(v));
    }
    return true;
  });
  if (any_read && nrec != 1) {
    read_write_error_handler::stop_damaged(end_name, "E-Records of the header left unread");
  }
}

}  // namespace

void write_header_1c(int32_t unitnr, header_info_types::header_info* hinfo) {
  auto& dc = hinfo->in_data;
  indexer* ix = dc.index;
  const int32_t len = level_size(ix, 1);
  const int32_t n_str = level_size(ix, 2);
  if (ix != nullptr && n_str > 0) har_record_util::require_walk_inside(*ix, dc.dat_size, "write_header_1C");
  // The lambda dereferences the indexer, which is sound because write_1c_sequence stops on a null
  // or finished walk before calling it.
  write_1c_sequence(unitnr, n_str, len, "write_header_1C", {80, 94, 103}, ix == nullptr || *ix->at_end,
                    [&](auto&& put) {
                      walk_strings(*ix, [&](int64_t p) {
                        put(std::string_view(dc.c_dat + (p - 1), static_cast<size_t>(len)));
                      });
                    });
  // Rewinds the walk so that the same data can be gone through again.
  indexing_types::indexer_restart(ix);
}

void write_header_1c_s(int32_t unitnr, header_info_types::header_info* hinfo, int32_t len_out) {
  auto& dc = hinfo->in_data;
  indexer* ix = dc.index;
  const int32_t n_str = level_size(ix, 1);
  if (ix != nullptr && n_str > 0) har_record_util::require_walk_inside(*ix, dc.dat_size, "write_header_1C_S");
  std::string s;
  write_1c_sequence(unitnr, n_str, len_out, "write_header_1C_S", {36, 50, 59},
                    ix == nullptr || *ix->at_end, [&](auto&& put) {
                      indexing_types::index_sub& step = ix->level(1);
                      while (!*ix->at_end) {
                        // The buffer is shared by all strings, so it is blanked to full width each
                        // time and nothing of a longer predecessor can remain.
                        s.assign(static_cast<size_t>(len_out), ' ');
                        m_str::str_to_char(s, dc.str_dat[*ix->offset - 1]);
                        put(std::string_view(s));
                        step.do_increment(step);
                      }
                    });
  indexing_types::indexer_restart(ix);
}

// max_rec_len is only ever raised here, so the caller must give it a starting value.
void write_header_2i(int32_t unitnr, header_info_types::header_info* hinfo, int64_t& max_rec_len) {
  write_2d_sequence<int32_t>(unitnr, hinfo, hinfo->in_data.i_dat, max_rec_len, "write_header_2I", 127, 142,
                             "BAD 2I Count");
  indexing_types::indexer_restart(hinfo->in_data.index);
}

void write_header_2r(int32_t unitnr, header_info_types::header_info* hinfo, int64_t& max_rec_len) {
  max_rec_len = 0;
  write_2d_sequence<float>(unitnr, hinfo, hinfo->in_data.r_dat, max_rec_len, "write_header_2R", 172, 187,
                           "BAD 2R Count");
  indexing_types::indexer_restart(hinfo->in_data.index);
}

void read_header_1c(int32_t unitnr, std::span<char> cvec, indexer* index, int64_t& max_rec_len) {
  if (index == nullptr) return;
  // An empty header still occupies one record, which has to be consumed to leave the unit at the
  // next one.
  if (har_record_util::walk_element_count(*index) == 0) {
    read_1c_record(unitnr, "read_header_1C", 216, 0, 0);
    return;
  }
  const int32_t len = level_size(index, 1);
  const int32_t n_str = level_size(index, 2);
  har_record_util::require_walk_inside(*index, static_cast<int64_t>(cvec.size()), "read_header_1C");
  read_1c_sequence(unitnr, *index, n_str, len, max_rec_len, "read_header_1C", 229,
                   [&](auto&& f) { walk_strings(*index, f); },
                   [&](int64_t p, std::string_view s) { std::memcpy(cvec.data() + (p - 1), s.data(), s.size()); });
}

void read_header_1c_s(int32_t unitnr, std::span<m_str::str> svec, indexer* index, int32_t ch_len,
                      int64_t& max_rec_len) {
  if (index == nullptr) return;
  if (har_record_util::walk_element_count(*index) == 0) {
    read_1c_record(unitnr, "read_header_1C_S", 263, 0, 0);
    return;
  }
  const int32_t n_str = level_size(index, 1);
  har_record_util::require_walk_inside(*index, static_cast<int64_t>(svec.size()), "read_header_1C_S");
  read_1c_sequence(unitnr, *index, n_str, ch_len, max_rec_len, "read_header_1C_S", 275,
                   [&](auto&& f) {
                     indexing_types::index_sub& step = index->level(1);
                     while (!*index->at_end) {
                       f(*index->offset);
                       step.do_increment(step);
                     }
                   },
                   [&](int64_t p, std::string_view s) {
                     // Trailing blanks are dropped, which undoes the padding of write_header_1c_s;
                     // blanks that ended the original string are lost with it.
                     m_str::char_to_str(svec[static_cast<size_t>(p - 1)], fixed_field::rtrim(s));
                   });
}

void read_header_2i(int32_t unitnr, std::span<int32_t> array, indexer* index, int64_t max_rec_len) {
  // The limit arrives in bytes and is divided by 4 to give values: 16016 bytes allow 4004.
  read_2d_sequence(unitnr, array, index, max_rec_len / 4, "read_Header_2I", "read_Header_2I",
                   [](auto v) { return static_cast<int32_t>(v); }, false);
}

void read_header_2r(int32_t unitnr, std::span<float> array, indexer* index, int64_t max_rec_len) {
  read_2d_sequence(unitnr, array, index, max_rec_len / 4, "read_Header_2R", "read_Header_2R",
                   [](auto v) { return static_cast<float>(v); }, true);
}

// The file holds 4-byte reals here too; each is loaded as a float and widened, which adds no
// precision.
void read_header_2r_d(int32_t unitnr, std::span<double> array, indexer* index, int64_t max_rec_len) {
  read_2d_sequence(unitnr, array, index, max_rec_len, "read_header_2R_d", "read_Header_2R_d",
                   [](auto v) { return static_cast<double>(v); }, true);
}

}  // namespace putheaders_v1
