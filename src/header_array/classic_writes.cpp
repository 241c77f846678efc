// The classic writes of one header: a walk over the caller's array checked to lie inside it,
// the header described and written, long texts cut into pieces, and header copies.
#include "header_array/classic_writes.h"

#include <algorithm>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/fixed_field.h"
#include "header_array/classic_reads.h"
#include "header_array/create_header_methods.h"
#include "header_array/data_container_types.h"
#include "header_array/har_data_write.h"
#include "header_array/indexing_types.h"
#include "header_array/read_header_methods.h"

namespace classic_writes {
// One of three conditions for putcv's echo line, beside its report argument and the echo setting.
// Turning it off silences that line for all callers of putcv.
bool putcv_write_log_report = true;
namespace {
// The registered function puts the switch back to its starting value. Keep it in step with the
// initializer above.
const state_registry::registrar reg{state_registry::rank::header_array, "classic_writes", [] {
  putcv_write_log_report = true;
}};
}  // namespace
}  // namespace classic_writes

namespace {

// Together with piece_len this bounds what putcsha can write: ten pieces of 1024 characters, so at
// most 10240. With maxlen 80 the limit is 800.
constexpr int32_t max_pieces = 10;
constexpr int32_t piece_len = 1024;

// The walk over the caller's array, released when the routine ends, also by a stop.
using walk_hold = indexing_types::indexer_hold;

// The block a walk takes must lie inside the caller's array of `size` elements; a block
// outside it would be read from memory that is not the caller's.
void require_inside(std::string_view rname, const indexing_types::indexer* x, int64_t size) {
  // An empty block touches no element, so its positions are not tested and a start outside the
  // array does no harm.
  if (x->nitertot == 0) return;
  // Positions count from 1, so the last permitted one equals size. In a 10 x 5 matrix, row 10 of
  // column 5 is position 50 and passes; column 6 would begin at 51 and stops.
  if (indexing_types::indexer_min_position(*x) < 1 || indexing_types::indexer_max_position(*x) > size) {
    termination::stop(termination::routine{rname}, "E-Block outside the array given", termination::error_class::program);
  }
}

// Describes the header with its data and long name, and writes it.
void describe_and_write(int32_t unitnr, std::string_view header, char type, const data_container_types::data_args& a,
                        std::string_view lname) {
  // The order matters: the data object is described first, setting the long name supplies sub, and
  // sub is then passed on to tie the name to "DATA". Writing comes last, when the description is
  // complete. The spans and the index in a must stay valid until then.
  create_header_methods::set_header_data_obj(unitnr, header, type, std::nullopt, a);
  m_str::str sub;
  create_header_methods::set_header_lname_via_hname(unitnr, header, lname, sub);
  create_header_methods::add_header_friend(unitnr, header, m_str::str("DATA"), sub);
  har_data_write::write_header_to_file(unitnr, header);
}

template <typename T>
void put_matrix(std::string_view rname, int32_t unitnr, std::string_view header, std::span<const T> arr,
                int32_t rdim, int32_t cdim, int32_t rowst, int32_t colst, int32_t nrow, int32_t ncol,
                std::string_view lname, std::string& errmes, bool vector_form) {
  // Tested before the walk is built and before the sizes are multiplied, so the later steps see no
  // negative size.
  if (rdim < 0 || cdim < 0 || nrow < 0 || ncol < 0) {
    termination::stop(termination::routine{rname}, "E-Negative sizes", termination::error_class::program);
  }
  const std::vector<int32_t> dims{rdim, cdim}, off{rowst, colst}, todo{nrow, ncol};
  const walk_hold walk(dims, off, todo);
  indexing_types::indexer* x = walk.x;
  // A matrix is its rdim x cdim elements; a vector's columns follow one another in the
  // caller's array, as far as it reaches.
  const int64_t whole = static_cast<int64_t>(arr.size());
  // A vector comes in with cdim 1, so rdim x cdim would cover its first column alone; with several
  // columns the array's own length is the bound. For a matrix the smaller value counts: a declared
  // 10 x 5 over an array of 40 elements gives 40, and a block reaching position 41 stops.
  const int64_t size = vector_form ? whole : std::min<int64_t>(static_cast<int64_t>(rdim) * cdim, whole);
  require_inside(rname, x, size);
  // The description refers to the caller's array until the header is written.
  T* data = const_cast<T*>(arr.data());
  data_container_types::data_args a;
  if constexpr (std::is_same_v<T, float>) {
    a.rdat = std::span<float>(data, static_cast<size_t>(size));
  } else {
    a.idat = std::span<int32_t>(data, static_cast<size_t>(size));
  }
  a.index = x;
  describe_and_write(unitnr, header, std::is_same_v<T, float> ? 'r' : 'i', a, lname);
  // The echo follows the write, so a write that stops leaves no line claiming success. Headers
  // beginning with "XX" are written without a line.
  if (!classic_echo_wanted(header, errmes)) return;
  const std::string counts = std::to_string(nrow) + " rows and " + std::to_string(ncol) + " columns written. Header ";
  if constexpr (std::is_same_v<T, float>) {
    qd_output::qd_to_out_1('t', 0, "  Real matrix with " + counts + "'" + fixed_field::rtrim_copy(header) + "'");
  } else {
    qd_output::qd_to_out_1('t', 0, "  Integer matrix with " + counts + "\"" + fixed_field::rtrim_copy(header) + "\"");
  }
}

}  // namespace

// Gathers the strings into one character block and writes the first chl characters of nput of
// them, starting at element arrst. The length of arr[0] stands for all elements.
void putcv(int32_t unitnr, std::string_view header, std::span<const std::string> arr, int32_t dimarr, int32_t arrst,
           int32_t nput, int32_t chl, std::string_view lname, std::string& errmes, bool report) {
  static constexpr std::string_view rname = "PUTCV";
  const int32_t len = arr.empty() ? 0 : static_cast<int32_t>(arr[0].size());
  // With nothing to write, the length is not tested. Otherwise a text the caller left in errmes
  // takes precedence over the one built here; for chl 13 and elements of 12 that is "E-String
  // length 13 is not within 1 to 12".
  if (nput > 0 && (chl < 1 || chl > len)) {
    const std::string text = !fixed_field::rtrim(errmes).empty()
                                 ? errmes
                                 : "E-String length " + std::to_string(chl) + " is not within 1 to " + std::to_string(len);
    termination::stop(termination::routine{rname}, text, termination::error_class::user);
  }
  // Must come before the copy below, which reads dimarr elements of arr and sizes the buffer by
  // it. arrst is left to the test on the walk.
  if (dimarr < 0 || static_cast<size_t>(dimarr) > arr.size() || nput < 0) {
    termination::stop(termination::routine{rname}, "E-Block outside the array given", termination::error_class::program);
  }
  // The strings side by side, each padded or cut to the declared length.
  std::vector<char> buf(static_cast<size_t>(len) * static_cast<size_t>(dimarr), ' ');
  for (int32_t i = 0; i < dimarr; ++i) {
    const std::string& s = arr[static_cast<size_t>(i)];
    // Elements may differ in length: a shorter one leaves blanks behind it and a longer one is cut
    // at len, so string i begins at offset i * len.
    std::copy_n(s.data(), std::min<size_t>(s.size(), static_cast<size_t>(len)),
                buf.begin() + static_cast<std::ptrdiff_t>(i) * len);
  }
  // The walk steps by len but takes chl characters. With len 12, chl 8 and arrst 2, the first
  // string written is offsets 12 to 19, and the next begins at 24.
  const std::vector<int32_t> dims{len, dimarr}, off{1, arrst}, todo{chl, nput};
  const walk_hold walk(dims, off, todo);
  indexing_types::indexer* x = walk.x;
  // Catches a start or count that runs past dimarr: with dimarr 10, arrst 9 and nput 3 the last
  // string would be number 11, beyond the buffer.
  require_inside(rname, x, static_cast<int64_t>(buf.size()));
  data_container_types::data_args a;
  a.cdat = std::span<char>(buf);
  a.index = x;
  describe_and_write(unitnr, header, 'c', a, lname);
  // Asks for the echo setting directly and not through classic_echo_wanted, so headers beginning
  // with "XX" are echoed here too.
  if (!report || !classic_writes::putcv_write_log_report || !header_array_echo_on(errmes)) return;
  qd_output::qd_to_out_1('t', 0, std::to_string(nput) + " character strings, each of length " + std::to_string(chl) +
                                     " written. Header \"" + fixed_field::rtrim_copy(header) + "\".");
}

// Cuts one long text into pieces of maxlen characters and writes them as an array of strings
// through putcv.
void putcsha(std::string_view thisstring, int32_t thisunit, std::string_view header, std::string_view longname,
             int32_t maxlen, std::string& errmes) {
  static constexpr std::string_view rname = "PUTCSHA";
  qd_callinfo::trace_scope trace(rname);
  // Trailing blanks are dropped first, so they neither add pieces nor count towards the limits.
  const std::string_view text = fixed_field::rtrim(thisstring);
  const int64_t n = static_cast<int64_t>(text.size());
  std::vector<std::string> pieces(max_pieces, std::string(piece_len, ' '));
  int32_t npieces = 1;
  // An empty text is still written, as one string holding a blank.
  if (n < 2 || maxlen < 1) {
    // One piece; a length below 1 is refused by putcv.
    pieces[0][0] = text.empty() ? ' ' : text[0];
  } else {
    // Division rounded up. With maxlen 80, 160 characters give 159 / 80 + 1 = 2 pieces and 161
    // give 3.
    const int64_t np = (n - 1) / maxlen + 1;
    if (np > max_pieces) {
      termination::stop(termination::routine{rname}, "E-LocalMaxNumStrings is too small", termination::error_class::program);
    }
    if (n > piece_len && maxlen > piece_len) {
      termination::stop(termination::routine{rname}, "E-LocalMaxLen is too small", termination::error_class::program);
    }
    npieces = static_cast<int32_t>(np);
    for (int32_t i = 0; i < npieces; ++i) {
      const int64_t from = static_cast<int64_t>(maxlen) * i;
      // The last piece takes what is left: 100 characters with maxlen 80 give offsets 0 to 79 and
      // 80 to 99.
      const std::string_view part = text.substr(static_cast<size_t>(from), static_cast<size_t>(std::min<int64_t>(maxlen, n - from)));
      // As many characters are taken out as are put in, so each piece keeps its 1024 characters
      // and stays blank after the text. putcv relies on that when it reads the length from the
      // first piece.
      pieces[static_cast<size_t>(i)].replace(0, std::min<size_t>(part.size(), piece_len), part.substr(0, piece_len));
    }
  }
  putcv(thisunit, header, pieces, max_pieces, 1, npieces, maxlen, longname, errmes);
}

// The arguments go through unchanged as a matrix block, so rdim x cdim bounds what may be read
// from the array.
void putis(int32_t unitnr, std::string_view header, std::span<const int32_t> arr, int32_t rdim, int32_t cdim,
           int32_t rowst, int32_t colst, int32_t nrow, int32_t ncol, std::string_view lname, std::string& errmes) {
  put_matrix("PUTIS", unitnr, header, arr, rdim, cdim, rowst, colst, nrow, ncol, lname, errmes, false);
}

void putim(int32_t unit, std::string_view header, std::span<const int32_t> arr, int32_t rdim, int32_t cdim,
           int32_t nrow, int32_t ncol, std::string_view lname, std::string& errmes) {
  putis(unit, header, arr, rdim, cdim, 1, 1, nrow, ncol, lname, errmes);
}

// The vector is described as a matrix of one column with dimarr rows, and arrst becomes the start
// row. The final true lets further columns run past that one column, up to the end of arr.
void putiv(int32_t unitnr, std::string_view header, std::span<const int32_t> arr, int32_t dimarr, int32_t arrst,
           int32_t nrow, int32_t ncol, std::string_view lname, std::string& errmes) {
  put_matrix("PUTIV", unitnr, header, arr, dimarr, 1, arrst, 1, nrow, ncol, lname, errmes, true);
}

void putrs(int32_t unitnr, std::string_view header, std::span<const float> arr, int32_t rdim, int32_t cdim,
           int32_t rowst, int32_t colst, int32_t nrow, int32_t ncol, std::string_view lname, std::string& errmes) {
  put_matrix("PUTRS", unitnr, header, arr, rdim, cdim, rowst, colst, nrow, ncol, lname, errmes, false);
}

void putrm(int32_t unit, std::string_view header, std::span<const float> arr, int32_t rdim, int32_t cdim,
           int32_t nrow, int32_t ncol, std::string_view lname, std::string& errmes) {
  putrs(unit, header, arr, rdim, cdim, 1, 1, nrow, ncol, lname, errmes);
}

// Real counterpart of putiv, with the same one-column description and the array's own length as
// the bound.
void putrv(int32_t unitnr, std::string_view header, std::span<const float> arr, int32_t dimarr, int32_t arrst,
           int32_t nrow, int32_t ncol, std::string_view lname, std::string& errmes) {
  put_matrix("PUTRV", unitnr, header, arr, dimarr, 1, arrst, 1, nrow, ncol, lname, errmes, true);
}

// Copies the header from inun to outun by handing everything to transfer_header. errmes is left
// untouched, so a caller learns nothing from it.
void qdtrhd(std::string_view header, int32_t inun, int32_t outun, std::string& /*errmes*/) {
  static constexpr std::string_view rname = "QDTRHD";
  qd_callinfo::trace_scope trace(rname);
  read_header_methods::transfer_header(header, inun, outun);
}
