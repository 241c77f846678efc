// Sequential binary ("4b") record files: an item is a name record followed by arrays,
// each stored as a record sequence. Every record of a sequence holds the fill text, the
// number of records still to come (this one included), the total of the array, the count
// of items in this record and the items. The work files of a simulation use the same
// sequences without fill text.
//
// Writers and most readers work on units open for sequential unformatted access; skarb,
// xmrcbd and rhmd1v2 also serve units open for stream access, where the length words are
// read as data. String arrays hold strings of one length (that of arr[0]); arrays are
// numbered from 1 as in dimarr and arrst.
// Every routine here stops on failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Writers: arr(arrst .. arrst+total-1) in records of at most mrecl-4 numbers or
// (mrecl-4) div len strings, each record beginning with filpb.
void wr1c1b(int32_t unit, int32_t dimarr, std::span<const std::string> arr, int32_t arrst, int32_t total,
            int32_t mrecl, std::string_view filpb, std::string& errmes);
void wr1i1b(int32_t unit, int32_t dimarr, std::span<const int32_t> arr, int32_t arrst, int32_t total,
            int32_t mrecl, std::string_view filpb, std::string& errmes);
void wr1r1b(int32_t unit, int32_t dimarr, std::span<const float> arr, int32_t arrst, int32_t total,
            int32_t mrecl, std::string_view filpb, std::string& errmes);

// Readers: the array at the unit's position into arr(arrst ..); total receives its size.
// A too small array stops the run naming the size parameter dimnam (rd1i1b: check code
// "E 3 240"); nothing is stored beyond arr(dimarr). tfilpb is a scratch text of filpb's
// length.
void r1c1bd(int32_t unit, int32_t dimarr, std::string_view dimnam, std::span<std::string> arr, int32_t arrst,
            int32_t& total, std::string_view filpb, std::string& tfilpb, std::string& errmes);
void r1i1bd(int32_t unit, int32_t dimarr, std::string_view dimnam, std::span<int32_t> arr, int32_t arrst,
            int32_t& total, std::string_view filpb, std::string& tfilpb, std::string& errmes);
void r1r1bd(int32_t unit, int32_t dimarr, std::string_view dimnam, std::span<float> arr, int32_t arrst,
            int32_t& total, std::string_view filpb, std::string& tfilpb, std::string& errmes);
void rd1i1b(int32_t unit, int32_t dimarr, std::span<int32_t> arr, int32_t arrst, int32_t& total,
            std::string_view filpb, std::string& tfilpb, std::string& errmes);
// Strings of lentor characters each, on a unit open for stream access; each goes into
// the first lentor characters of its element.
void xmrcbd(int32_t unit, int32_t dimarr, std::string_view dimnam, std::span<std::string> arr, int32_t arrst,
            int32_t lentor, int32_t& total, std::string_view filpb, std::string& tfilpb, std::string& errmes);

// One record sequence walked record by record: what each record shows wrong. Its readers
// here stop on the first fault in the order of their own checks; a walk over a whole file
// reports the first in its order as the file's damage.
class record_sequence_walk {
 public:
  // The faults a record can show (a set of them).
  enum fault : unsigned {
    head_missing = 1u << 0,       // shorter than the fill text and the three counts (nothing else is read)
    fill_differs = 1u << 1,       // its fill text is not the sequence's
    count_negative = 1u << 2,     // its count of items is below 0
    count_above_total = 1u << 3,  // its count passes its total
    bad_start = 1u << 4,          // a first record with less than 1 record to come or a negative total
    not_following = 1u << 5,      // its records to come are not one fewer than the record's before
    total_differs = 1u << 6,      // its total is not the first record's
    size_differs = 1u << 7,       // its length is not that of the items it counts
    sum_differs = 1u << 8,        // the last record: the counts do not add up to the total
  };
  // Records beginning with the fill text `fill` (empty on work files), items of `width` bytes.
  record_sequence_walk(std::string_view fill, int32_t width) : fill_(fill), width_(width) {}
  // Takes the next record: a sequence begins with the first record after one ended.
  unsigned take(std::span<const std::byte> rec);
  bool first() const { return first_; }     // the record taken began its sequence
  bool within() const { return within_; }   // a sequence has begun and not ended
  size_t head() const { return fill_.size() + 12; }  // the bytes before the items
  // The record taken: its records to come, total and count.
  int32_t k = 0, t = 0, n = 0;
  int32_t prevk = 0;  // the records to come of the record before
  int32_t total = 0;  // the sequence's, from its first record
  int64_t nread = 0;  // the counts so far, in 64 bits (a damaged file's may pass the 32-bit range)

 private:
  std::string_view fill_;
  int32_t width_;
  bool first_ = false, within_ = false;
};

// Skips nskip arrays from the unit's position (sequential or stream unit).
void skarb(int32_t unit, int32_t nskip, std::string_view filpb, std::string& tfilpb, std::string& errmes);

// Finds the next record whose first characters are `name` (exact), going round the file
// once; succes false leaves the unit rewound. tempch is a scratch text of name's length.
// Returns its status in errmes.
void psfils(int32_t unit, std::string_view name, std::string& tempch, bool& succes, std::string& errmes);
// As psfils; an absent name stops the run.
// Returns its status in errmes.
void posfil(int32_t unit, std::string_view name, std::string& tempch, std::string& errmes);

// "How much data": the total of the array at the unit's position. isblnk: its records
// begin with a fill text of four blanks; noskip: leave the unit at the array's start.
void rhmd1v2(int32_t unit, bool isblnk, bool noskip, int32_t& ndata, std::string& errmes);
void rhmd1(int32_t unit, bool isblnk, int32_t& ndata, std::string& errmes);
// The same by header name on a file of form readstyle ("ha" or "4b"); ndata is -1 for
// an absent header, which stops the run when headermustexist.
// Returns its status in errmes.
void rhmdv2(int32_t thisunit, std::string_view readstyle, std::string_view header, bool headermustexist,
            bool& found, int32_t& ndata, std::string& errmes);
// rhmdv2 with the form read from the file and the header required.
// Returns its status in errmes.
void rhmd1h(int32_t unit, std::string_view header, int32_t& ndata, std::string& errmes);

// Work-file sequences (no fill text, capacity mrecl-3).
void wr1c1(int32_t unit, int32_t dimarr, std::span<const std::string> arr, int32_t arrst, int32_t total,
           int32_t mrecl, std::string& errmes);
void wr1i1(int32_t unit, int32_t dimarr, std::span<const int32_t> arr, int32_t arrst, int32_t total,
           int32_t mrecl, std::string& errmes);
void wr1r1(int32_t unit, int32_t dimarr, std::span<const float> arr, int32_t arrst, int32_t total,
           int32_t mrecl, std::string& errmes);
void rd1c1(int32_t unit, int32_t dimarr, std::span<std::string> arr, int32_t arrst, int32_t& total,
           std::string& errmes);
void rd1i1(int32_t unit, int32_t dimarr, std::span<int32_t> arr, int32_t arrst, int32_t& total, std::string& errmes);
void rd1r1(int32_t unit, int32_t dimarr, std::span<float> arr, int32_t arrst, int32_t& total, std::string& errmes);
