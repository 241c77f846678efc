// The dispatch of a subheader's data records to the typed readers by the type on file and in
// memory, for version-3 blocks and old-format records, with the type-mismatch report.
#include "header_array/har_data_read.h"

#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/unit_io.h"
#include "core/termination.h"
#include "header_array/har_record_util.h"
#include "header_array/putheaders_v1.h"
#include "header_array/read_write_error_handler.h"
#include "header_array/v3_data_blocks.h"

namespace har_data_read {

namespace {

// A null pointer gives an empty span whatever n says, and a negative n counts as zero, so the
// readers never receive a length without storage behind it.
template <typename T>
std::span<T> span_of(T* p, int64_t n) {
  return p == nullptr ? std::span<T>() : std::span<T>(p, static_cast<size_t>(n < 0 ? 0 : n));
}

}  // namespace

// The text is padded with blanks to 16 characters, so "String" gets ten. Letters outside the list
// stop, including the 'v' that read_data_v3 accepts.
void char_to_data_str(char ch, std::string& out_text) {
  std::string t;
  switch (ch) {
    case 'c': t = "Character"; break;
    case 'd': t = "8byte Real"; break;
    case 'i': t = "4byte Integer"; break;
    case 'l': t = "Logical"; break;
    case 'q': t = "8byte Integer"; break;
    case 'r': t = "4byte Real"; break;
    case 's': t = "String"; break;
    default:
      termination::stop(termination::routine{"ichar_to_data_str"}, "Unknwon data type" + std::string(1, ch), termination::error_class::user);
  }
  t.resize(16, ' ');
  out_text = t;
}

// The type on file comes either as one letter or as a two-character code; the code is consulted
// only when the letter is absent. RE and RL are reported like 2R, as 4-byte reals. With neither
// given, the code is empty and the routine stops.
void print_appropriate_error(std::string_view caller, char out_type, std::optional<char> in_type,
                             std::optional<std::string_view> in_type_c2) {
  std::string mem_text, file_text;
  char_to_data_str(out_type, mem_text);
  char file_letter = ' ';
  if (in_type) {
    file_letter = *in_type;
  } else {
    const std::string_view w = in_type_c2.value_or("");
    if (w == "1C") file_letter = 'c';
    else if (w == "2I") file_letter = 'i';
    else if (w == "2R" || w == "RE" || w == "RL") file_letter = 'r';
    else termination::stop(termination::routine{"print_appropriate_error"}, "Unknwon data type" + std::string(w), termination::error_class::user);
  }
  char_to_data_str(file_letter, file_text);
  qd_output::qd_to_out_1('t', 0,
                         "   Can not read " + fixed_field::rtrim_copy(file_text) + " into array of type " + mem_text +
                             "\\\\n");
  read_write_error_handler::stop_damaged(caller, "incompatible data types on file and demanded by user");
}

// A pair that can be read returns from inside the switch, so reaching the end means a mismatch.
// The memory letter also chooses which pointer of in_data is used, with dat_size as its element
// count.
void read_data_v3(int32_t unitnr, header_info_types::header_info* hinfo) {
  using v3_data_blocks::kind;
  using v3_data_blocks::read_block;
  auto& dc = hinfo->in_data;
  const char mem = dc.thisdata;
  const bool sp = hinfo->issparse;
  const int64_t n = dc.dat_size;
  switch (hinfo->data_type) {
    // This type returns at once, without reading from the unit or looking at the memory type.
    case 'v': return;
    case 'c':
      if (mem == 'c') return v3_data_blocks::read_char_block(unitnr, span_of(dc.c_dat, n), dc.index, sp, hinfo->onfile_clen);
      if (mem == 's') return v3_data_blocks::read_string_block(unitnr, span_of(dc.str_dat, n), dc.index, sp, hinfo->onfile_clen);
      break;
    case 'd':
      // The template arguments name the kind on file first and the kind in memory second; the span
      // must match the second. The numeric types d, i and r convert freely among themselves, while
      // characters go only to characters or strings.
      if (mem == 'd') return read_block<kind::real8, kind::real8>(unitnr, span_of(dc.d_dat, n), dc.index, sp);
      if (mem == 'i') return read_block<kind::real8, kind::int4>(unitnr, span_of(dc.i_dat, n), dc.index, sp);
      if (mem == 'r') return read_block<kind::real8, kind::real4>(unitnr, span_of(dc.r_dat, n), dc.index, sp);
      break;
    case 'i':
      if (mem == 'd') return read_block<kind::int4, kind::real8>(unitnr, span_of(dc.d_dat, n), dc.index, sp);
      if (mem == 'i') return read_block<kind::int4, kind::int4>(unitnr, span_of(dc.i_dat, n), dc.index, sp);
      if (mem == 'r') return read_block<kind::int4, kind::real4>(unitnr, span_of(dc.r_dat, n), dc.index, sp);
      break;
    case 'r':
      if (mem == 'd') return read_block<kind::real4, kind::real8>(unitnr, span_of(dc.d_dat, n), dc.index, sp);
      if (mem == 'i') return read_block<kind::real4, kind::int4>(unitnr, span_of(dc.i_dat, n), dc.index, sp);
      if (mem == 'r') return read_block<kind::real4, kind::real4>(unitnr, span_of(dc.r_dat, n), dc.index, sp);
      break;
    default: break;
  }
  print_appropriate_error("read_data_v3", mem, hinfo->data_type);
}

// Old records allow fewer conversions than version-3 blocks: 2I is read only into integers and 2R
// only into reals, while RE and RL also accept integers. The RE and RL readers take the sparse
// flag in place of the record length limit.
void read_data_v1(int32_t unitnr, header_info_types::header_info* hinfo, int64_t max_rec_len) {
  auto& dc = hinfo->in_data;
  const char mem = dc.thisdata;
  const int64_t n = dc.dat_size;
  const std::string& w = hinfo->onfile_dtype;
  if (w == "1C") {
    if (mem == 'c') return putheaders_v1::read_header_1c(unitnr, span_of(dc.c_dat, n), dc.index, max_rec_len);
    if (mem == 's') return putheaders_v1::read_header_1c_s(unitnr, span_of(dc.str_dat, n), dc.index, hinfo->onfile_clen, max_rec_len);
  } else if (w == "2I") {
    if (mem == 'i') return putheaders_v1::read_header_2i(unitnr, span_of(dc.i_dat, n), dc.index, max_rec_len);
  } else if (w == "2R") {
    if (mem == 'd') return putheaders_v1::read_header_2r_d(unitnr, span_of(dc.d_dat, n), dc.index, max_rec_len);
    if (mem == 'r') return putheaders_v1::read_header_2r(unitnr, span_of(dc.r_dat, n), dc.index, max_rec_len);
  } else if (w == "RE" || w == "RL") {
    if (mem == 'd') return har_data_write_r_d::read_header_r_d_v1(unitnr, span_of(dc.d_dat, n), dc.index, hinfo->issparse);
    if (mem == 'i') return har_data_write_r_i::read_header_r_i_v1(unitnr, span_of(dc.i_dat, n), dc.index, hinfo->issparse);
    if (mem == 'r') return har_data_write_r_r::read_header_r_r_v1(unitnr, span_of(dc.r_dat, n), dc.index, hinfo->issparse);
  } else {
    // An unlisted code returns without reading; only a listed code with an unsuitable memory type
    // reaches the report below.
    return;
  }
  // The empty letter makes the report derive the file type from the code w.
  print_appropriate_error("read_data_v1", mem, {}, w);
}

// Follows the records by their lengths without reading the data between. Each record carries the
// number of records left, counting down to 1, so a block of three shows 3, 2, 1. On return the
// unit stands just behind the last record.
void skip_data_block_v3(int32_t unitnr) {
  int64_t p = har_stream::current_pos(unitnr);
  int64_t prev = 0;
  bool first = true;
  while (true) {
    har_stream::field_reader fr(unitnr);
    har_stream::set_pos(unitnr, p);
    const int32_t len = fr.i32();
    const std::string filler = fr.chars(8);
    const int64_t r = fr.i64();
    read_write_error_handler::check_read("skip_data_block_v3", 11, fr.ios(), len, len, filler);
    har_stream::field_reader tail(unitnr);
    int32_t len2 = 0;
    int ios = 0;
    // Tested before moving to the closing length, so a damaged length never becomes a position.
    // With p = 1 and len = 100 the record ends at byte 108, and a shorter file is reported as end
    // of file.
    if (len < 0 || p + 8 + static_cast<int64_t>(len) - 1 > har_stream::file_size(unitnr)) {
      ios = unit_io::iostat_end;
    } else {
      har_stream::set_pos(unitnr, p + len + 4);
      len2 = tail.i32();
      ios = tail.ios();
    }
    read_write_error_handler::check_read("skip_data_block_v3", 13, ios, len, len2, filler);
    // len excludes the two 4-byte lengths around the record, hence 8 more: from p = 1 with len =
    // 100 the closing length is at 105 and the next record at 109.
    p = p + len + 8;
    har_stream::set_pos(unitnr, p);
    // The first record has no predecessor to compare with. The test precedes the return on 1, so a
    // sequence of 3 followed by 1 is reported instead of being taken for the end of the block.
    if (!first && prev - 1 != r) {
      read_write_error_handler::stop_damaged("skip_data_block_v3", "nrec problem");
    }
    first = false;
    prev = r;
    if (r == 1) return;
  }
}

}  // namespace har_data_read
