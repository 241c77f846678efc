// Record sequences of 4b files written and read for strings, integers and reals, skipping on
// sequential and stream units, positioning at a named item, and "how much data" queries.
#include "header_array/seq_binary.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "core/fixed_field.h"
#include "files/unit_names.h"
#include "header_array/classic_reads.h"
#include "header_array/file_form.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"

namespace {


// Writes, reads and skips record sequences, in which a long array is split over records that each
// carry the number of records still to come, the total and their own item count, behind an
// optional fill text. The writers share one template and most readers another, whose records pass
// through record_sequence_walk::take, which reports faults as bits for the reader to act on.
// Skipping has a path for stream units, which reads fields and jumps by length, and one for
// sequential units, which reads whole records. The searches by name leave the unit just behind the
// matching record, where the size queries expect the data to start.
bool failed(const std::string& errmes) { return fixed_field::starts_with_e(errmes); }

// A check of the scheme "E k nnn": when the condition does not hold, the assertion
// routine prints both values and stops the run.
bool check_le(int32_t a, int32_t b, std::string_view code, std::string& errmes) {
  if (a <= b) return true;
  tstlei(a, b, code, errmes);
  // Reached only when the assertion comes back; false then tells the caller to leave before it
  // uses the value.
  return false;
}
bool check_eq(int32_t a, int32_t b, std::string_view code, std::string& errmes) {
  if (a == b) return true;
  tsteqi(a, b, code, errmes);
  return false;
}

// Element length of a string array (0 for an empty one).
template <typename T>
int32_t item_width(std::span<const T> arr) {
  if constexpr (std::is_same_v<T, std::string>) {
    // The first element's length stands for the whole array, so the strings are expected to have
    // equal lengths.
    return arr.empty() ? 0 : static_cast<int32_t>(arr[0].size());
  } else {
    return 4;
  }
}

// The type of T picks the field: strings take width characters, while integers and reals ignore
// width and take four bytes.
template <typename T>
void put_item(har_stream::record_builder& b, const T& v, int32_t width) {
  if constexpr (std::is_same_v<T, std::string>) {
    b.chars(v, static_cast<size_t>(width));
  } else if constexpr (std::is_same_v<T, int32_t>) {
    b.i32(v);
  } else {
    b.f32(v);
  }
}

// Reads an item of `width` bytes into `to` (a string keeps its own length).
template <typename T>
void get_item(const std::byte* p, int32_t width, T& to) {
  if constexpr (std::is_same_v<T, std::string>) {
    fixed_field::assign(to, std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(width)));
  } else {
    // Copied byte by byte because an item may start at any offset in the record, for instance
    // after a fill whose length is no multiple of four, so a direct load could be misaligned.
    std::memcpy(&to, p, sizeof(T));
  }
}

// Writes arr(arrst .. arrst+total-1) as one record sequence; `fill` is absent on work
// files, `head` the number of header fields the capacity leaves out (4 or 3).
template <typename T>
void write_sequence(std::string_view rname, int32_t unit, int32_t dimarr, std::span<const T> arr, int32_t arrst,
                    int32_t total, int32_t mrecl, std::optional<std::string_view> fill, int32_t head,
                    std::string& errmes) {
  // arrst counts from 1. Its range is not checked for an empty sequence, so a total of 0 can be
  // written from an empty array.
  if (total > 0) {
    if (!check_le(1, arrst, "E 1 110", errmes) || !check_le(arrst, dimarr, "E 1 120", errmes)) return;
  }
  if (!check_le(0, total, "E 1 130", errmes)) return;
  if (total > 0 && !check_le(arrst + total - 1, dimarr, "E 1 140", errmes)) return;
  // The caller's array is the hard limit, whatever dimarr says.
  if (total > 0 && static_cast<int64_t>(arrst) + total - 1 > static_cast<int64_t>(arr.size())) {
    termination::stop(termination::routine{rname}, "E-Array smaller than its declared size", termination::error_class::program);
  }
  // For strings mrecl counts characters, for numbers it counts items. With mrecl 104 and head 4,
  // strings of 12 characters go 100 / 12 = 8 to a record, while integers go 100 to a record. An
  // empty string array has width 0, and the test of width avoids dividing by it.
  const int32_t width = item_width(arr);
  const int32_t per = std::is_same_v<T, std::string> ? (width > 0 ? (mrecl - head) / width : mrecl - head)
                                                     : mrecl - head;
  // A record must have room for at least one item; this also keeps the division by per below
  // valid.
  if (!check_le(1, per, "E 1 150", errmes)) return;

  // The number of records, rounded up, which becomes the countdown in their first count. A total
  // of 10 with 4 to a record gives 9 / 4 + 1 = 3, so the records carry 3, 2, 1 and hold 4, 4 and 2
  // items. An empty sequence still has one record.
  int32_t r = total > 0 ? (total - 1) / per + 1 : 1;
  int32_t n = std::min(per, total);
  int32_t next = arrst;
  int32_t left = total;
  har_stream::record_builder b;
  while (true) {
    b.clear();
    if (fill) b.chars(*fill);
    // The order of the three counts (records to come, total, items here) is the one take reads
    // back, so both must change together.
    b.i32(r).i32(total).i32(n);
    for (int32_t k = 0; k < n; ++k) put_item(b, arr[static_cast<size_t>(next - 1 + k)], width);
    const int ios = unit_io::write_record(unit, b.payload());
    if (ios != unit_io::iostat_ok) {
      // The text in errmes on entry is the stop message here, so a caller has to set it before the
      // call.
      termination::stop(termination::routine{rname}, errmes, termination::error_class::write, ios, unit);
    }
    r -= 1;
    left -= n;
    next += n;
    // Tested after the write, so that a total of 0 still gives one record with the counts 1, 0, 0,
    // which readers need to see an empty sequence.
    if (left <= 0) break;
    n = std::min(per, left);
  }
  // The countdown reaches 0 exactly when the number of records computed before the loop matches
  // the number written.
  check_eq(r, 0, "E 4 210", errmes);
}

// A read of fields that failed: end of file or read error.
[[noreturn]] void stream_read_failed(std::string_view rname, int32_t unit, int ios, std::string_view text) {
  // An end of file is reported without a status, since its class already says what happened; any
  // other failure passes its status on.
  if (ios == unit_io::iostat_end) {
    termination::stop(termination::routine{rname}, text, termination::error_class::end_of_file, std::nullopt, unit);
  } else {
    termination::stop(termination::routine{rname}, text, termination::error_class::read, ios, unit);
  }
}

// A record sequence whose total, from element `arrst` on, passes the largest index any
// array has: the file is damaged, whatever the size parameters are.
void say_damaged_total(int32_t unit, int32_t t, int32_t arrst) {
  // A fresh message text, so that the caller's errmes is still unchanged for the stop that
  // follows.
  std::string errmes;
  qdiefn(0, unit, "Damaged record sequence in file", errmes);
  qd_output::qd_to_out('t', 0, " %% Its records declare ", std::to_string(t), " items, to be stored from element ",
                       std::to_string(arrst), ": more than any array holds.");
}

// How the room for the array is checked on its first record.
enum class room_check { parameter, code_240 };

// A check of the reader on a fault of the walk: the assertion that prints both values
// (and the check's code) when the record shows the fault.
struct record_check {
  // One bit of record_sequence_walk::fault. The values a and b are filled in before it is known
  // whether the fault occurred, and are used only if it did.
  unsigned fault;
  void (*assertion)(int32_t, int32_t, std::string_view, std::string&);
  int32_t a, b;
  std::string_view code;
};

// The first of the checks whose fault the record shows, asserted; false when none.
bool fails_a_check(std::span<const record_check> checks, unsigned faults, std::string& errmes) {
  // The order of the list decides which message is given when a record shows several faults at
  // once.
  for (const record_check& c : checks) {
    if ((faults & c.fault) == 0) continue;
    c.assertion(c.a, c.b, c.code, errmes);
    return true;
  }
  return false;
}

// Reads one record sequence into arr(arrst ..).
template <typename T>
void read_sequence(std::string_view rname, int32_t unit, int32_t dimarr, std::span<T> arr, int32_t arrst,
                   int32_t& total, std::optional<std::string_view> fill, std::string* tfilpb, room_check room,
                   std::string_view dimnam, std::string& errmes) {
  if (!check_le(1, arrst, "E 1 110", errmes) || !check_le(arrst, dimarr, "E 1 120", errmes)) return;
  // tfilpb is used only when a fill is given, so readers without one may pass a null pointer. With
  // a fill it must have the fill's length on entry.
  if (fill && !check_eq(static_cast<int32_t>(fill->size()), static_cast<int32_t>(tfilpb->size()), "E 1 130", errmes)) {
    return;
  }
  // Items go no further than the caller's array, whatever dimarr says.
  const int64_t last = std::min<int64_t>(dimarr, static_cast<int64_t>(arr.size()));
  // A string array's width comes from the caller's elements, so their length has to be the item
  // length on file for the items to fall in place.
  const int32_t width = item_width(std::span<const T>(arr.data(), arr.size()));
  const size_t flen = fill ? fill->size() : 0;
  using walk_fault = record_sequence_walk::fault;
  // Without a fill the walk gets an empty text and looks for the counts from the first byte of the
  // record.
  record_sequence_walk walk(fill ? *fill : std::string_view(), width);
  unsigned faults = 0;
  int64_t next = arrst;
  std::vector<std::byte> rec;
  while (true) {
    int ios = unit_io::read_record(unit, rec);
    if (ios == unit_io::iostat_ok) faults = walk.take(rec);
    // A record too short for its counts is treated as a failed read, because the walk then still
    // holds the counts of the record before it, or none at all.
    if (ios == unit_io::iostat_ok && (faults & walk_fault::head_missing) != 0) ios = unit_io::iostat_short_record;
    if (ios != unit_io::iostat_ok) stream_read_failed(rname, unit, ios, errmes);
    // Set for each record before the checks, so the caller can see the fill that was found even
    // when it is refused.
    if (fill) tfilpb->assign(reinterpret_cast<const char*>(rec.data()), flen);
    const int32_t t = walk.t;
    const int32_t n = walk.n;
    // The items that still fit. With last 10, next 8 and 5 items in the record, 3 are stored. The
    // upper bound is held at 0 for a negative count, because std::clamp requires that it is not
    // below the lower one.
    const int64_t store = std::clamp<int64_t>(std::min<int64_t>(n, last - next + 1), 0, n < 0 ? 0 : n);
    // The bytes of the items to be stored must lie within the record, since get_item copies
    // without a check of its own.
    if (walk.head() + static_cast<size_t>(store) * static_cast<size_t>(width) > rec.size()) {
      termination::stop(termination::routine{rname}, errmes, termination::error_class::read, unit_io::iostat_short_record, unit);
    }
    // Storing comes before the checks of the counts, so after a refused record the array may
    // already hold items from it.
    for (int64_t j = 0; j < store; ++j) {
      get_item(rec.data() + walk.head() + static_cast<size_t>(j) * static_cast<size_t>(width), width,
               arr[static_cast<size_t>(next - 1 + j)]);
    }
    // The counts are judged before the fill and the place in the sequence, so a bad item count is
    // what gets reported when several things are wrong.
    const record_check counts[] = {{walk_fault::count_negative, tstlei, 0, n, "E 1 210"},
                                   {walk_fault::count_above_total, tstlei, n, t, "E 1 220"}};
    if (fails_a_check(counts, faults, errmes)) return;
    if ((faults & walk_fault::fill_differs) != 0) {
      tsteqc(*tfilpb, *fill, "E 2 225", errmes);
      return;
    }
    // The first record fixes the total that later ones must repeat, so whether the array has room
    // is settled once, here.
    if (walk.first()) {
      total = t;
      // The last element the whole sequence would fill, in 64 bits as t comes from the file. A
      // start at 5 with a total of 10 gives 14.
      const int64_t top = static_cast<int64_t>(arrst) + t - 1;
      // No array reaches the largest 32-bit index, so a sum of counts clamped to it never
      // equals a total that passed.
      if (top >= std::numeric_limits<int32_t>::max()) {
        say_damaged_total(unit, t, arrst);
        stops::stop(stops::routine{rname}, errmes, "E-Damaged record sequence: its total is out of range",
                    stops::error_class::user);
      }
      // Callers that pass the name of a size parameter get incpar's message about raising it to
      // top; the others get the plain check with its code.
      if (room == room_check::parameter) {
        if (top > dimarr) {
          incpar(static_cast<int32_t>(top), dimarr, dimnam, errmes);
          return;
        }
      } else if (!check_le(static_cast<int32_t>(top), dimarr, "E 3 240", errmes)) {
        return;
      }
    }
    const record_check sequence[] = {{walk_fault::not_following, tsteqi, walk.k, walk.prevk - 1, "E 2 230"},
                                     {walk_fault::total_differs, tsteqi, t, total, "E 4 250"}};
    if (fails_a_check(sequence, faults, errmes)) return;
    // Advances by the record's own count and not by the number stored, so later items keep their
    // places and those beyond the array are dropped.
    next += n;
    if (!walk.within()) break;
  }
  // The total is below the largest 32-bit value: a larger sum shows as unequal.
  const record_check sum[] = {
      {walk_fault::sum_differs, tsteqi,
       static_cast<int32_t>(std::min<int64_t>(walk.nread, std::numeric_limits<int32_t>::max())), total, "E 4 260"}};
  fails_a_check(sum, faults, errmes);
}

}  // namespace

// Takes the next record of a sequence into the walk's state and returns its faults as bits,
// without stopping, so that each caller decides which faults matter and in what order. A record
// that follows the end of a sequence starts a new one.
unsigned record_sequence_walk::take(std::span<const std::byte> rec) {
  first_ = !within_;
  // Saved before k is overwritten below; the readers print prevk - 1 as the value they expected.
  if (!first_) prevk = k;
  // Returns before the counts are read, so k, t and n keep their earlier values and must not be
  // used after this fault.
  if (rec.size() < head()) return head_missing;
  const size_t flen = fill_.size();
  unsigned faults = 0;
  if (flen > 0 && std::memcmp(rec.data(), fill_.data(), flen) != 0) faults |= fill_differs;
  k = har_stream::get_i32(rec, flen);
  t = har_stream::get_i32(rec, flen + 4);
  n = har_stream::get_i32(rec, flen + 8);
  if (first_) {
    // Even an empty sequence has one record, so its first count is at least 1, while its total may
    // be 0.
    if (k < 1 || t < 0) faults |= bad_start;
    total = t;
    nread = 0;
  } else {
    // Each record counts one less than the one before it: after 3 only 2 will do.
    if (k != prevk - 1) faults |= not_following;
    if (t != total) faults |= total_differs;
  }
  if (n < 0) faults |= count_negative;
  if (n > t) faults |= count_above_total;
  // Compared in 64 bits, as a count from a damaged file times the width may pass the 32-bit range.
  // A negative count shows as a difference too.
  if (static_cast<int64_t>(rec.size()) != static_cast<int64_t>(head()) + static_cast<int64_t>(n) * width_)
    faults |= size_differs;
  // For a total of 10 in records of 4, 4 and 2 items, the sum goes 4, 8, 10 and is compared only
  // at the last.
  nread += n;
  // A count of 1 or below ends the sequence, so a damaged count of 0 or less cannot keep a reader
  // going; it also makes the next record a first one.
  within_ = k > 1;
  if (!within_ && nread != total) faults |= sum_differs;
  return faults;
}

namespace {

// --- stream units: records read as fields at the unit's position -------------------

bool is_stream(int32_t unit) { return har_stream::access_word(unit) == "STREAM"; }

// Walks nskip sequences by their leading fields alone. The data is neither read nor checked; only
// the fill and the countdown of each record are.
void skip_stream(int32_t unit, int32_t nskip, std::string_view filpb, std::string& tfilpb, std::string& errmes) {
  constexpr std::string_view rname = "SKARB ";
  const size_t flen = filpb.size();
  // The start of the record to be read next, kept apart from the unit's position, which is left
  // inside a record after its first fields are read.
  int64_t p = har_stream::current_pos(unit);
  // Reads the record at p: its fill text and, as 32 or 64 bits, its records to come.
  auto record_at = [&](bool wide, int64_t& k) {
    har_stream::set_pos(unit, p);
    har_stream::field_reader f(unit);
    const int32_t len = f.i32();
    tfilpb = f.chars(static_cast<int64_t>(flen));
    k = wide ? f.i64() : f.i32();
    if (f.ios() != 0) stream_read_failed(rname, unit, f.ios(), errmes);
    // On a stream unit the length words before and after the data belong to the file, hence the 8:
    // a record of 52 bytes takes 60, and the next one starts at p + 60.
    p += static_cast<int64_t>(len) + 8;
  };
  // With colon set the message also shows the text found in place of the fill, as is done for the
  // first record of a sequence.
  auto fill_ok = [&](bool colon) {
    if (tfilpb == filpb) return;
    termination::stop(termination::routine{rname}, colon ? "Header Corrupted: Non blank at start:" + tfilpb : "Header Corrupted: Non blank at start", termination::error_class::user);
  };
  for (int32_t a = 0; a < nskip; ++a) {
    int64_t k = 0;
    record_at(false, k);
    fill_ok(true);
    if (k < -1) {
      termination::stop(termination::routine{rname}, "E-Unexpected negative NREC", termination::error_class::program);
    }
    if (k == 1) continue;
    // A count of -1 marks a sequence whose next record gives its number of records in 64 bits. The
    // marker record is not part of that number.
    if (k == -1) {
      int64_t nrec = 0;
      record_at(true, nrec);
      fill_ok(false);
      if (nrec < 1) {
        termination::stop(termination::routine{rname}, "E-Expect NRECI8 to be at least 1", termination::error_class::program);
      }
      int64_t prev = nrec;
      // Starts at 2 because the record that gave nrec is itself the first. For nrec 3 the two
      // records read here must carry 2 and 1; for nrec 1 none is read.
      for (int64_t m = 2; m <= nrec; ++m) {
        int64_t kk = 0;
        record_at(true, kk);
        fill_ok(false);
        if (kk != prev - 1) {
          termination::stop(termination::routine{rname}, "E-Expect KRECI8 to decrease by 1 [1]", termination::error_class::program);
        }
        prev = kk;
      }
      if (prev != 1) {
        termination::stop(termination::routine{rname}, "E-Expect KRECI8=1 at the end", termination::error_class::program);
      }
      continue;
    }
    int64_t prev = k;
    // The records after the first: a count of 5 gives 3 + 1 = 4, carrying 4, 3, 2 and 1. A count
    // of 2 gives one, and so does a count of 0.
    const int64_t more = std::max<int64_t>(k - 2, 0) + 1;  // middle records and the last
    for (int64_t m = 1; m <= more; ++m) {
      int64_t kk = 0;
      record_at(false, kk);
      fill_ok(false);
      // After a first count of 0 there is nothing to count down from, so only the rule that the
      // last record carries 1 applies.
      if ((k != 0 && kk != prev - 1) || (m == more && kk != 1)) {
        termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
      }
      prev = kk;
    }
  }
  // Leaves the unit at the record after the last skipped sequence; without this it would stand
  // inside the last record read.
  har_stream::set_pos(unit, p);
}

// The same walk for units read record by record. Each read moves the unit past a whole record, so
// no position is kept, and the 64-bit form is refused.
void skip_sequential(int32_t unit, int32_t nskip, std::string_view filpb, std::string& tfilpb, std::string& errmes) {
  constexpr std::string_view rname = "SKARB ";
  const size_t flen = filpb.size();
  std::vector<std::byte> rec;
  auto next_record = [&](int32_t& k) {
    int ios = unit_io::read_record(unit, rec);
    // The record must hold the fill and the first count, which are the only parts looked at here.
    if (ios == unit_io::iostat_ok && rec.size() < flen + 4) ios = unit_io::iostat_short_record;
    if (ios != unit_io::iostat_ok) stream_read_failed(rname, unit, ios, errmes);
    tfilpb.assign(reinterpret_cast<const char*>(rec.data()), flen);
    k = har_stream::get_i32(rec, flen);
  };
  for (int32_t a = 0; a < nskip; ++a) {
    int32_t k = 0;
    next_record(k);
    if (tfilpb != filpb) {
      termination::stop(termination::routine{rname}, "Header Corrupted: Non blank at start:" + tfilpb, termination::error_class::user);
    }
    if (k == -1) {
      termination::stop(termination::routine{rname}, "E-V3-Header not allowed on 4B file", termination::error_class::program);
    }
    if (k < -1) {
      termination::stop(termination::routine{rname}, "E-Unexpected negative NREC", termination::error_class::program);
    }
    if (k == 1) continue;
    int32_t prev = k;
    const int32_t middle = std::max(k - 2, 0);
    // Runs middle + 1 times, the last turn being the closing record. A count of 4 gives middle 2
    // and three records, carrying 3, 2 and 1.
    for (int32_t m = 0; m <= middle; ++m) {
      const bool last = m == middle;
      int32_t kk = 0;
      next_record(kk);
      if (tfilpb != filpb) {
        termination::stop(termination::routine{rname}, last ? "Header Corrupted: Non blank at start:" + tfilpb : "Header Corrupted: Non blank at start", termination::error_class::user);
      }
      if ((k != 0 && kk != prev - 1) || (last && kk != 1)) {
        termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
      }
      prev = kk;
    }
  }
}

}  // namespace

// Writes strings behind a fill text. The head of 4 sets aside room for the fill and the three
// counts, measured in the units of mrecl, which are characters here.
void wr1c1b(int32_t unit, int32_t dimarr, std::span<const std::string> arr, int32_t arrst, int32_t total,
            int32_t mrecl, std::string_view filpb, std::string& errmes) {
  qd_callinfo::trace_scope ts("WR1C1B");
  write_sequence<std::string>("WR1C1B", unit, dimarr, arr, arrst, total, mrecl, filpb, 4, errmes);
}
// Unlike for strings, mrecl counts four-byte items here, so a record holds mrecl - 4 integers.
void wr1i1b(int32_t unit, int32_t dimarr, std::span<const int32_t> arr, int32_t arrst, int32_t total,
            int32_t mrecl, std::string_view filpb, std::string& errmes) {
  qd_callinfo::trace_scope ts("WR1I1B");
  write_sequence<int32_t>("WR1I1B", unit, dimarr, arr, arrst, total, mrecl, filpb, 4, errmes);
}
void wr1r1b(int32_t unit, int32_t dimarr, std::span<const float> arr, int32_t arrst, int32_t total,
            int32_t mrecl, std::string_view filpb, std::string& errmes) {
  qd_callinfo::trace_scope ts("WR1R1B");
  write_sequence<float>("WR1R1B", unit, dimarr, arr, arrst, total, mrecl, filpb, 4, errmes);
}

// Reads strings behind a fill; when the total does not fit dimarr, the size parameter named by
// dimnam is reported through incpar.
void r1c1bd(int32_t unit, int32_t dimarr, std::string_view dimnam, std::span<std::string> arr, int32_t arrst,
            int32_t& total, std::string_view filpb, std::string& tfilpb, std::string& errmes) {
  qd_callinfo::trace_scope ts("R1C1BD");
  read_sequence<std::string>("R1C1BD", unit, dimarr, arr, arrst, total, filpb, &tfilpb, room_check::parameter,
                             dimnam, errmes);
}
void r1i1bd(int32_t unit, int32_t dimarr, std::string_view dimnam, std::span<int32_t> arr, int32_t arrst,
            int32_t& total, std::string_view filpb, std::string& tfilpb, std::string& errmes) {
  qd_callinfo::trace_scope ts("R1I1BD");
  read_sequence<int32_t>("R1I1BD", unit, dimarr, arr, arrst, total, filpb, &tfilpb, room_check::parameter, dimnam,
                         errmes);
}
void r1r1bd(int32_t unit, int32_t dimarr, std::string_view dimnam, std::span<float> arr, int32_t arrst,
            int32_t& total, std::string_view filpb, std::string& tfilpb, std::string& errmes) {
  qd_callinfo::trace_scope ts("R1R1BD");
  read_sequence<float>("R1R1BD", unit, dimarr, arr, arrst, total, filpb, &tfilpb, room_check::parameter, dimnam,
                       errmes);
}
// Takes no parameter name, so lack of room is reported by the check with code E 3 240 instead of
// through incpar.
void rd1i1b(int32_t unit, int32_t dimarr, std::span<int32_t> arr, int32_t arrst, int32_t& total,
            std::string_view filpb, std::string& tfilpb, std::string& errmes) {
  qd_callinfo::trace_scope ts("RD1I1B");
  read_sequence<int32_t>("RD1I1B", unit, dimarr, arr, arrst, total, filpb, &tfilpb, room_check::code_240, "",
                         errmes);
}

// Reads strings of lentor characters field by field, so the elements of arr may be longer than the
// items on file. It keeps its own countdown and sums instead of using the walk, and stops with its
// own messages on a damaged sequence.
void xmrcbd(int32_t unit, int32_t dimarr, std::string_view dimnam, std::span<std::string> arr, int32_t arrst,
            int32_t lentor, int32_t& total, std::string_view filpb, std::string& tfilpb, std::string& errmes) {
  qd_callinfo::trace_scope ts("XMRCBD");
  constexpr std::string_view rname = "XMRCBD";
  if (arrst < 1) {
    termination::stop(termination::routine{rname}, "Header Corrupted: Array start too small", termination::error_class::user);
  }
  if (filpb.size() != tfilpb.size()) {
    termination::stop(termination::routine{rname}, "Header Corrupted: Wrong size for fill string", termination::error_class::user);
  }
  const int32_t elen = arr.empty() ? 0 : static_cast<int32_t>(arr[0].size());
  // Elements shorter than the items are refused, since replace would otherwise make them grow. An
  // array declared empty has no element to measure.
  if (dimarr > 0 && elen < lentor) {
    qd_output::qd_to_out('t', 0, "\\\\n  **STOP because of attempt to read  more characters from unit ",
                         std::to_string(unit),
                         "\\\\n   than there is room for in the receiving character variables.");
    qd_output::qd_to_out('t', 0, "    LENTOREAD = ", std::to_string(lentor));
    qd_output::qd_to_out('t', 0, "    LEN(ARR(1)) = ", std::to_string(elen));
    termination::stop(termination::routine{rname}, "E-ATTEMPT TO READ TOO MANY CHARACTERS", termination::error_class::user);
  }
  const int64_t last = std::min<int64_t>(dimarr, static_cast<int64_t>(arr.size()));
  const int32_t width = std::max(lentor, 0);
  // Sums of the records' counts, in 64 bits: a damaged file's counts may add up beyond
  // the 32-bit range.
  int64_t nread = 0;
  int64_t next = arrst;
  int32_t prevk = 0;
  bool first = true;
  while (true) {
    har_stream::field_reader f(unit);
    const int32_t len = f.i32();
    tfilpb = f.chars(static_cast<int64_t>(filpb.size()));
    const int32_t k = f.i32();
    const int32_t t = f.i32();
    const int32_t n = f.i32();
    // Ends at the first failed read, so a huge count in a damaged record does not keep the loop
    // running past the end of the file.
    for (int32_t j = 0; j < n && f.ios() == 0; ++j) {
      std::string s = f.chars(width);
      // Items beyond the array are still read, as the closing length word lies behind them.
      if (next + j <= last) {
        std::string& e = arr[static_cast<size_t>(next - 1 + j)];
        // Only the first characters are replaced: with lentor 12 and elements of 20, characters 13
        // to 20 keep what they held.
        e.replace(0, s.size(), s);
      }
    }
    const int32_t len2 = f.i32();
    // Judged before the counts, because after a failed read their values mean nothing.
    if (f.ios() != 0) {
      termination::stop(termination::routine{rname}, f.ios() == unit_io::iostat_end ? "E--END OF FILE DURING READ" : "E--READ ERROR", f.ios() == unit_io::iostat_end ? termination::error_class::end_of_file : termination::error_class::read,
                 f.ios() == unit_io::iostat_end ? std::nullopt : std::optional<int32_t>(f.ios()), unit);
    }
    std::string_view bad;
    // The lengths come first: if the two words differ, the fields between them did not fill the
    // record exactly and the other values cannot be relied on.
    if (len2 != len) {
      bad = "Header Corrupted: record length do not match [1]";
    } else if (n < 0) {
      bad = "Header Corrupted: NHERE too small";
    } else if (n > t) {
      bad = "Header Corrupted: NHERE too large";
    } else if (tfilpb != filpb) {
      bad = "Header Corrupted: Non blanks at start";
    }
    if (!bad.empty()) {
      termination::stop(termination::routine{rname}, bad, termination::error_class::user);
    }
    if (first) {
      total = t;
      // Computed in 64 bits so that a large total from the file cannot wrap around and seem to
      // fit.
      if (static_cast<int64_t>(arrst) + t - 1 > dimarr) {
        incpar(arrst + t - 1, dimarr, dimnam, errmes);
        return;
      }
    } else if (k != prevk - 1) {
      termination::stop(termination::routine{rname}, "Header Corrupted: Records missing", termination::error_class::user);
    }
    if (t != total) {
      termination::stop(termination::routine{rname}, "Header Corrupted: Different number of entries", termination::error_class::user);
    }
    first = false;
    nread += n;
    next += n;
    prevk = k;
    if (k <= 1) break;
  }
  // Reached once the countdown has ended, when the counts of all records must add up to the
  // declared total.
  if (nread != total) termination::stop(termination::routine{rname}, "Header Corrupted: Not enough data in Header", termination::error_class::user);
}

// Skips nskip whole sequences from the unit's position, which must be at the start of one. tfilpb
// must have the fill's length on entry and returns the last fill read.
void skarb(int32_t unit, int32_t nskip, std::string_view filpb, std::string& tfilpb, std::string& errmes) {
  qd_callinfo::trace_scope ts("SKARB");
  if (filpb.size() != tfilpb.size()) {
    termination::stop(termination::routine{"SKARB "}, "File size is wrong", termination::error_class::user);
  }
  if (nskip < 1) {
    termination::stop(termination::routine{"SKARB "}, errmes, termination::error_class::user);
  }
  if (is_stream(unit)) {
    skip_stream(unit, nskip, filpb, tfilpb, errmes);
  } else {
    skip_sequential(unit, nskip, filpb, tfilpb, errmes);
  }
}

// Looks for a record that starts with name, from the current position on. When found, the unit
// stands just behind that record; succes stays false when the search gives up.
void psfils(int32_t unit, std::string_view name, std::string& tempch, bool& succes, std::string& errmes) {
  qd_callinfo::trace_scope ts("PSFILS");
  if (name.size() != tempch.size()) {
    termination::stop(termination::routine{"PSFILS"}, "CHAR and TMPCH not the same length", termination::error_class::program);
  }
  succes = false;
  int32_t ends = 0;
  std::vector<std::byte> rec;
  while (true) {
    const int ios = unit_io::read_record(unit, rec);
    if (ios == unit_io::iostat_end) {
      // The first end of file lets the search go on after qdrew, so records before the starting
      // position can be found too; the second one ends it, after qdrew has been called once more.
      ++ends;
      qdrew(unit, errmes);
      if (ends == 2) return;
      continue;
    }
    if (ios != unit_io::iostat_ok) {
      std::string line = "Header is: " + std::string(name);
      line.resize(80, ' ');
      qd_output::qd_to_out_1('t', 0, std::string(fixed_field::rtrim(line)));
      termination::stop(termination::routine{"PSFILS"}, errmes, termination::error_class::read, ios, unit);
    }
    // A record shorter than the name cannot match and is passed over, which also keeps the copy
    // below within the record.
    if (rec.size() < name.size()) continue;
    tempch.assign(reinterpret_cast<const char*>(rec.data()), name.size());
    if (tempch == name) {
      succes = true;
      return;
    }
  }
}

// psfils for callers that cannot go on without the header: it returns only when the header was
// found, with the unit behind its record.
void posfil(int32_t unit, std::string_view name, std::string& tempch, std::string& errmes) {
  qd_callinfo::trace_scope ts("POSFIL");
  bool found = false;
  psfils(unit, name, tempch, found, errmes);
  if (found) return;
  qd_output::qd_to_out('t', 0, " %% While searching unit number ", std::to_string(unit),
                       ",\\\\n  unable to find header '", std::string(fixed_field::rtrim(name)), "'.");
  qdtun(unit);
  termination::stop(termination::routine{"POSFIL"}, "E-Header \"" + std::string(name) + "\" not found", termination::error_class::user);
}

// Gets the total of the sequence at the unit's position from its first record. With noskip the
// unit is put back at that record; otherwise it moves behind the whole sequence.
void rhmd1v2(int32_t unit, bool isblnk, bool noskip, int32_t& ndata, std::string& errmes) {
  qd_callinfo::trace_scope ts("RHMD1V2");
  constexpr std::string_view rname = "RHMD1V2";
  const size_t flen = isblnk ? 4 : 0;
  int32_t k = 0;
  if (is_stream(unit)) {
    const int64_t p = har_stream::current_pos(unit);
    har_stream::field_reader f(unit);
    const int32_t len = f.i32();
    if (isblnk) f.chars(4);
    k = f.i32();
    ndata = f.i32();
    if (f.ios() != 0) {
      stream_read_failed(rname, unit, f.ios(), errmes);
      return;
    }
    if (noskip) {
      har_stream::set_pos(unit, p);
      return;
    }
    // Moves past the first record by its length and the two length words, as only its leading
    // fields have been read.
    har_stream::set_pos(unit, p + static_cast<int64_t>(len) + 8);
  } else {
    std::vector<std::byte> rec;
    int ios = unit_io::read_record(unit, rec);
    if (ios == unit_io::iostat_ok && rec.size() < flen + 8) ios = unit_io::iostat_short_record;
    if (ios != unit_io::iostat_ok) {
      stream_read_failed(rname, unit, ios, errmes);
      return;
    }
    k = har_stream::get_i32(rec, flen);
    ndata = har_stream::get_i32(rec, flen + 4);
    if (noskip) {
      // The read has moved the unit past the whole record, so one step back makes the same record
      // the next to be read.
      unit_io::backspace(unit);
      return;
    }
  }
  // The remaining records count down from k - 1 and so look like a sequence of their own. After a
  // first record with 3, those with 2 and 1 are left, and skarb skips them as one sequence of two.
  if (k > 1) {
    // skarb is called with a fill of four blanks, so the rest of a sequence without that fill
    // cannot be skipped.
    if (!isblnk) {
      termination::stop(termination::routine{rname}, "Deprecated feature HAR without blank", termination::error_class::user);
    }
    std::string t(4, ' ');
    skarb(unit, 1, "    ", t, errmes);
  }
}

void rhmd1(int32_t unit, bool isblnk, int32_t& ndata, std::string& errmes) {
  qd_callinfo::trace_scope ts("RHMD1");
  rhmd1v2(unit, isblnk, false, ndata, errmes);
}

// Finds a header by the means that suit the file's form and returns its total in ndata, or -1 when
// it is missing and need not exist.
void rhmdv2(int32_t thisunit, std::string_view readstyle, std::string_view header, bool headermustexist,
            bool& found, int32_t& ndata, std::string& errmes) {
  qd_callinfo::trace_scope ts("RHMDV2");
  found = false;
  if (readstyle == "ha") {
    found = har_files::file_has_header(thisunit, header);
    if (found) {
      hahmd0(thisunit, header, ndata, errmes);
      return;
    }
  } else if (readstyle == "4b") {
    // On these files the search uses at most the first four characters of the header, and tempch
    // must match that length for psfils.
    const std::string name(header.substr(0, std::min<size_t>(4, header.size())));
    std::string temp(name.size(), ' ');
    psfils(thisunit, name, temp, found, errmes);
    if (found) {
      // psfils has left the unit behind the name record, so the data's first record is the next to
      // be read.
      rhmd1(thisunit, true, ndata, errmes);
      return;
    }
  } else {
    termination::stop(termination::routine{"RHMDV2"}, "E-Unexpected ReadStyle:" + std::string(readstyle), termination::error_class::program);
  }
  ndata = -1;
  if (headermustexist) {
    qd_output::qd_to_out('t', 0, "Header \"", std::string(fixed_field::rtrim(header)), "\" not found.");
    termination::stop(termination::routine{"RHMDV2"}, "E-Header not found", termination::error_class::program);
  }
}

// Finds out the form of the file first and then requires the header to exist, so found need not be
// handed back. ndata is left untouched when the form cannot be determined.
void rhmd1h(int32_t unit, std::string_view header, int32_t& ndata, std::string& errmes) {
  qd_callinfo::trace_scope ts("RHMD1H");
  std::string form(2, ' ');
  qdflwt("rd", unit, form, errmes);
  if (failed(errmes)) return;
  bool found = false;
  rhmdv2(unit, form, header, true, found, ndata, errmes);
}

// Without a fill only the three counts take room, so the head is 3 and a record holds one more
// unit of mrecl than in wr1c1b.
void wr1c1(int32_t unit, int32_t dimarr, std::span<const std::string> arr, int32_t arrst, int32_t total,
           int32_t mrecl, std::string& errmes) {
  qd_callinfo::trace_scope ts("WR1C1");
  write_sequence<std::string>("WR1C1 ", unit, dimarr, arr, arrst, total, mrecl, std::nullopt, 3, errmes);
}
void wr1i1(int32_t unit, int32_t dimarr, std::span<const int32_t> arr, int32_t arrst, int32_t total,
           int32_t mrecl, std::string& errmes) {
  qd_callinfo::trace_scope ts("WR1I1");
  write_sequence<int32_t>("WR1I1 ", unit, dimarr, arr, arrst, total, mrecl, std::nullopt, 3, errmes);
}
void wr1r1(int32_t unit, int32_t dimarr, std::span<const float> arr, int32_t arrst, int32_t total,
           int32_t mrecl, std::string& errmes) {
  qd_callinfo::trace_scope ts("WR1R1");
  write_sequence<float>("WR1R1 ", unit, dimarr, arr, arrst, total, mrecl, std::nullopt, 3, errmes);
}
// Reads back what wr1c1 writes. With no fill there is nothing to compare or return, hence the null
// pointer for tfilpb.
void rd1c1(int32_t unit, int32_t dimarr, std::span<std::string> arr, int32_t arrst, int32_t& total,
           std::string& errmes) {
  qd_callinfo::trace_scope ts("RD1C1");
  read_sequence<std::string>("RD1C1 ", unit, dimarr, arr, arrst, total, std::nullopt, nullptr, room_check::code_240,
                             "", errmes);
}
void rd1i1(int32_t unit, int32_t dimarr, std::span<int32_t> arr, int32_t arrst, int32_t& total, std::string& errmes) {
  qd_callinfo::trace_scope ts("RD1I1");
  read_sequence<int32_t>("RD1I1 ", unit, dimarr, arr, arrst, total, std::nullopt, nullptr, room_check::code_240, "",
                         errmes);
}
void rd1r1(int32_t unit, int32_t dimarr, std::span<float> arr, int32_t arrst, int32_t& total, std::string& errmes) {
  qd_callinfo::trace_scope ts("RD1R1");
  read_sequence<float>("RD1R1 ", unit, dimarr, arr, arrst, total, std::nullopt, nullptr, room_check::code_240, "",
                       errmes);
}
