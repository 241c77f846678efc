// The classic reads of one header: presence and size checks, strings, matrices and vectors
// read through the data walk and echoed, "how much data" queries and header lists.
#include "header_array/classic_reads.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "core/fixed_field.h"
#include "header_array/create_header_methods.h"
#include "header_array/data_type_checks.h"
#include "header_array/har_files.h"
#include "header_array/har_record_util.h"
#include "header_array/indexing_types.h"
#include "header_array/qd_header_interface.h"
#include "header_array/read_header_methods.h"

namespace {


// Stops unless the header is on the unit, after the line naming it.
bool header_present(int32_t unit, std::string_view header, std::string_view rname) {
  // The test for a missing header comes before any sizes are asked for. The two output lines come
  // before the stop because the stop text itself names neither the file nor the header.
  if (har_files::file_has_header(unit, header)) return true;
  qd_output::qd_to_out('t', 0, "\\\\n %% Reading file \"", fixed_field::rtrim(unit_io::name_of(unit)), "\":");
  qd_output::qd_to_out('t', 0, " There is no header '", fixed_field::rtrim_copy(header), "' on the file.");
  termination::stop(termination::routine{rname}, "E-HEADER NOT FOUND", termination::error_class::user);
}

// Sizes on file, long name and string length of the header's data.
struct on_file {
  std::vector<int32_t> sizes;
  int32_t clen = 0;
  // Stays 1 for a header without sizes, so such a header counts as one element; a size of 0 makes
  // it 0, which the callers treat as nothing to place.
  int64_t count = 1;  // product of the sizes
};

// Gets the sizes, the string length and the long name in one query, without touching the data. The
// long name goes straight into the caller's string. Sizes {3, 4} give count 12.
on_file header_sizes(int32_t unit, std::string_view header, std::string& lname) {
  on_file f;
  std::optional<std::vector<int32_t>> dims;
  qd_header_interface::header_info_out out;
  out.lname = &lname;
  out.dims = &dims;
  out.c_len = &f.clen;
  qd_header_interface::get_header_info(unit, m_str::str(fixed_field::rtrim(header)), std::nullopt, out);
  // When the query leaves the sizes unset, they are taken as an empty list and count keeps its
  // starting value of 1.
  f.sizes = dims.value_or(std::vector<int32_t>{});
  for (int32_t s : f.sizes) f.count *= s;
  return f;
}

// The header's data do not fit the caller's array: reading would write outside it or
// put elements in wrong places. The file is named (and `why`, when given, says more).
void does_not_fit(std::string_view rname, int32_t unit, std::string_view header, const std::string& why = "") {
  qd_output::qd_to_out('t', 0, "\\\\n The data of header '", fixed_field::rtrim_copy(header), "' do not fit the array given for them.");
  qd_output::qd_to_out('t', 0, "  (The file is '", unit_io::name_of(unit), "'", why, ".)");
  termination::stop(termination::routine{rname}, "E-Header data do not fit the array", termination::error_class::user);
}

// The first two sizes of a matrix header (1 for missing ones); false when a later size
// is not 1.
bool matrix_sizes(const on_file& f, int32_t& r, int32_t& c) {
  // Sizes {5} give 5 x 1 and sizes {5, 3, 1} give 5 x 3. Sizes {5, 3, 2} give false, since a third
  // size above 1 has no place in a matrix. r and c are set in each of these cases.
  r = f.sizes.size() > 0 ? f.sizes[0] : 1;
  c = f.sizes.size() > 1 ? f.sizes[1] : 1;
  for (std::size_t k = 2; k < f.sizes.size(); ++k) {
    if (f.sizes[k] != 1) return false;
  }
  return true;
}

bool echo_wanted(std::string_view header, std::string& errmes) { return classic_echo_wanted(header, errmes); }

// Registers `data` with the walk as the target of the header's "DATA" and reads it.
void read_into(int32_t unit, std::string_view header, data_container_types::data_args data) {
  // The read call is given no buffer: it finds its target through this registration, so the order
  // matters. The spans and the index in data refer to the caller's storage, which must live until
  // the read returns.
  create_header_methods::register_header_data_obj(unit, header, std::nullopt, data);
  read_header_methods::read_header_data(unit, fixed_field::rtrim(header));
}

// Reads a character header into array elements arrst.. ; returns the sizes on file.
on_file read_strings(std::string_view rname, int32_t unit, std::string_view header, std::span<std::string> array,
                     int32_t dimarr, int32_t arrst, std::string& lname) {
  on_file f;
  if (!header_present(unit, header, rname)) return f;
  f = header_sizes(unit, header, lname);
  // The length of the first element stands for the whole array; an empty array gives 0, so a
  // header with longer strings is then refused.
  const int32_t len = array.empty() ? 0 : static_cast<int32_t>(array[0].size());
  const int64_t n = f.count;
  // The strings must end within dimarr elements. With dimarr 10 and arrst 4, seven strings fit (3
  // + 7 = 10) and eight are refused. When the header holds no strings, arrst is not looked at.
  if (dimarr < 0 || static_cast<std::size_t>(dimarr) > array.size() || f.clen > len ||
      (n > 0 && (arrst < 1 || arrst - 1 + n > dimarr))) {
    // The extra text is given for strings that are too long; a refusal for lack of elements passes
    // an empty reason.
    does_not_fit(rname, unit, header,
                 f.clen > len ? "; its strings have " + std::to_string(f.clen) + " characters, at most " +
                                    std::to_string(len) + " are expected"
                              : std::string());
    return f;
  }
  // The strings are read into one contiguous block of len characters per element, because the walk
  // works on a single character span and not on separate string objects.
  std::vector<char> buf(static_cast<std::size_t>(len) * static_cast<std::size_t>(dimarr), ' ');
  for (int32_t i = 0; i < dimarr; ++i) {
    // The elements that receive strings are blanked first: a string shorter than the
    // element ends in blanks.
    if (i >= arrst - 1 && i < arrst - 1 + n) continue;
    // Elements outside the receiving range are placed in the buffer with their present text. An
    // element shorter than len leaves blanks after it, and a longer one is cut.
    const std::string& s = array[static_cast<std::size_t>(i)];
    std::copy_n(s.data(), std::min<std::size_t>(s.size(), static_cast<std::size_t>(len)),
                buf.begin() + static_cast<std::ptrdiff_t>(i) * len);
  }
  // The first index runs over characters, the second over strings. With len 12, strings of 8
  // characters and arrst 3, the first string starts at buffer offset 24 and fills 8 places; the
  // next 4 stay blank. The check above holds n to at most dimarr, so the narrowing keeps its
  // value.
  const std::vector<int32_t> dims{len, dimarr}, off{1, arrst}, todo{f.clen, static_cast<int32_t>(n)};
  // The holder must stay in scope until the read is done, since a.index is a plain pointer taken
  // from it.
  const indexing_types::indexer_hold walk(dims, off, todo);
  data_container_types::data_args a;
  a.cdat = std::span<char>(buf);
  a.index = walk.x;
  read_into(unit, header, a);
  // Copies back just the elements that received strings, so the caller's other elements are not
  // written at all.
  for (int64_t i = arrst - 1; i < arrst - 1 + n; ++i) {
    fixed_field::assign(array[static_cast<std::size_t>(i)],
                        std::string_view(buf.data() + i * len, static_cast<std::size_t>(len)));
  }
  return f;
}

// Reads a numeric header into a column-major matrix.
template <typename T>
on_file read_matrix(std::string_view rname, int32_t unit, std::string_view header, std::span<T> array, int32_t rdim,
                    int32_t cdim, int32_t rowst, int32_t colst, std::string& lname, int32_t& r, int32_t& c) {
  on_file f;
  // Set first so that both have a value on each way out of the function.
  r = c = 0;
  if (!header_present(unit, header, rname)) return f;
  f = header_sizes(unit, header, lname);
  const bool two = matrix_sizes(f, r, c);
  // Computed in 64 bits: 70000 x 70000 is 4,900,000,000, beyond the 32-bit range, and must still
  // compare correctly with the array size.
  const int64_t size = static_cast<int64_t>(rdim) * cdim;
  // Rows and columns are checked separately, because a block too tall for its column would run on
  // into the next one while still inside the array. With rdim 10 and rowst 8, three rows fit (7 +
  // 3 = 10) and four are refused. An empty header skips the position test.
  if (!two || rdim < 0 || cdim < 0 || size > static_cast<int64_t>(array.size()) ||
      (f.count > 0 && (rowst < 1 || colst < 1 || rowst - 1 + r > rdim || colst - 1 + c > cdim))) {
    does_not_fit(rname, unit, header);
    return f;
  }
  // The full matrix is described together with the start of the block, so a header can fill part
  // of a larger matrix. With rdim 10, rowst 2 and colst 3, the header's element (1, 1) goes to
  // array[21], that is 1 + 2 * 10.
  const std::vector<int32_t> dims{rdim, cdim}, off{rowst, colst}, todo{r, c};
  const indexing_types::indexer_hold walk(dims, off, todo);
  data_container_types::data_args a;
  // The span for the element type is set and the other is left alone. It covers rdim x cdim
  // elements even when the array is longer; the check above has shown that the array has that
  // many.
  if constexpr (std::is_same_v<T, float>) {
    a.rdat = array.first(static_cast<std::size_t>(size));
  } else {
    a.idat = array.first(static_cast<std::size_t>(size));
  }
  a.index = walk.x;
  read_into(unit, header, a);
  return f;
}

// Shared by the matrix and vector reads. The gate is asked before any text is built, and the
// counts are those found on the file.
void echo_matrix(std::string_view kind, int32_t r, int32_t c, std::string_view header, std::string& errmes) {
  if (!echo_wanted(header, errmes)) return;
  qd_output::qd_to_out('t', 0, "  (", std::string(kind), " matrix with ", std::to_string(r), " rows and ",
                       std::to_string(c), " columns read. Header '", fixed_field::rtrim_copy(header), "')");
}

// One numeric matrix read (rows and columns from rowst, colst) and echoed as kind.
template <typename T>
void get_matrix(std::string_view rname, std::string_view kind, int32_t unit, std::string_view header,
                std::span<T> array, int32_t rdim, int32_t cdim, int32_t rowst, int32_t colst, std::string& lname,
                std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  int32_t r = 0, c = 0;
  // The returned sizes are dropped because r and c already carry the shape needed for the echo
  // line.
  read_matrix(rname, unit, header, array, rdim, cdim, rowst, colst, lname, r, c);
  echo_matrix(kind, r, c, header, errmes);
}

}  // namespace

// The setting is fetched into a field of five characters, just enough for "local". Trimming turns
// "on   " into "on" before the comparison; any other value means no echo.
bool header_array_echo_on(std::string& errmes) {
  std::string eha(5, ' ');
  qdeha(eha, errmes);
  const std::string_view e = fixed_field::rtrim(eha);
  return e == "on" || e == "local";
}

// Looks at the first two characters of the name. A name beginning with "XX" answers false without
// the echo setting being fetched at all.
bool classic_echo_wanted(std::string_view header, std::string& errmes) {
  bool isxx = false;
  iccheq(header.substr(0, std::min<std::size_t>(2, header.size())), "XX", isxx, errmes);
  return !isxx && header_array_echo_on(errmes);
}

// The expected number of strings is ignored. spchl takes no part in the fit check, which uses the
// length of the array's elements; it is the length told in the echo line, beside the count from
// the file.
void getcvc(int32_t unit, std::string_view header, std::span<std::string> array, int32_t dimarr, int32_t arrst,
            int32_t /*specns*/, int32_t spchl, std::string& lname, std::string& errmes) {
  static constexpr std::string_view rname = "GETCVC";
  qd_callinfo::trace_scope trace(rname);
  const on_file f = read_strings(rname, unit, header, array, dimarr, arrst, lname);
  if (!echo_wanted(header, errmes)) return;
  qd_output::qd_to_out('t', 0, "  (", std::to_string(f.count), " character strings, each of length ",
                       std::to_string(spchl), " read. Header \"", fixed_field::rtrim_copy(header), "\")");
}

// Unlike getcvc this gives no echo line, but tells the caller what was found. With elements of 12
// characters and strings of 8 on file, chl is 8 and the last 4 characters of each received element
// are blank.
void getcvn(int32_t unit, std::string_view header, std::span<std::string> array, int32_t dimarr, int32_t arrst,
            int32_t& nsread, int32_t& chl, std::string& lname, std::string& /*errmes*/) {
  static constexpr std::string_view rname = "GETCVN";
  qd_callinfo::trace_scope trace(rname);
  const on_file f = read_strings(rname, unit, header, array, dimarr, arrst, lname);
  nsread = static_cast<int32_t>(f.count);
  chl = f.clen;
}

// The expected row and column counts are ignored: the sizes on file decide how much is read, and a
// header that does not fit the matrix stops the run.
void getisc(int32_t unit, std::string_view header, std::span<int32_t> array, int32_t rdim, int32_t cdim,
            int32_t rowst, int32_t colst, int32_t /*specnr*/, int32_t /*specnc*/, std::string& lname,
            std::string& errmes) {
  get_matrix("GETISC", "Integer", unit, header, array, rdim, cdim, rowst, colst, lname, errmes);
}

// The form of getisc that starts at element (1, 1). Both names enter the trace, since getisc opens
// its own scope inside this one.
void getimc(int32_t unit, std::string_view header, std::span<int32_t> array, int32_t rdim, int32_t cdim,
            int32_t specnr, int32_t specnc, std::string& lname, std::string& errmes) {
  qd_callinfo::trace_scope trace("GETIMC");
  getisc(unit, header, array, rdim, cdim, 1, 1, specnr, specnc, lname, errmes);
}

// Real counterpart of getisc, through the same template; the expected counts are ignored here too.
void getrsc(int32_t unit, std::string_view header, std::span<float> array, int32_t rdim, int32_t cdim,
            int32_t rowst, int32_t colst, int32_t /*specnr*/, int32_t /*specnc*/, std::string& lname,
            std::string& errmes) {
  get_matrix("GETRSC", "Real", unit, header, array, rdim, cdim, rowst, colst, lname, errmes);
}

// As getimc, but for reals: the block starts at row 1, column 1.
void getrmc(int32_t unit, std::string_view header, std::span<float> array, int32_t rdim, int32_t cdim,
            int32_t specnr, int32_t specnc, std::string& lname, std::string& errmes) {
  qd_callinfo::trace_scope trace("GETRMC");
  getrsc(unit, header, array, rdim, cdim, 1, 1, specnr, specnc, lname, errmes);
}

namespace {

// A vector or one-column matrix header into array elements arrst.. (column c of the
// header at arrst+(c-1)*dimarr).
template <typename T>
void read_vector(std::string_view rname, std::string_view kind, int32_t unit, std::string_view header,
                 std::span<T> array, int32_t dimarr, int32_t arrst, int32_t& nrread, int32_t& ncread,
                 std::string& lname, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  if (!header_present(unit, header, rname)) return;
  const on_file f = header_sizes(unit, header, lname);
  int32_t r = 0, c = 0;
  const bool two = matrix_sizes(f, r, c);
  // The columns are packed one after the other from ARRST on: all r*c values must fit in
  // the first DIMARR elements.
  const int64_t n = static_cast<int64_t>(r) * c;
  // With dimarr 10 and arrst 3, a 4 x 2 header just fits, as 2 + 8 = 10. The test uses the total n
  // and not the rows alone, because later columns take up elements as well.
  if (!two || dimarr < 0 || static_cast<std::size_t>(dimarr) > array.size() ||
      (n > 0 && (arrst < 1 || arrst - 1 + n > dimarr))) {
    does_not_fit(rname, unit, header);
    return;
  }
  // The walk describes the packed block itself, so its starts are 1 and columns lie r elements
  // apart, not dimarr. For a 4 x 2 header at arrst 3, column 1 fills array[2] to array[5] and
  // column 2 array[6] to array[9]. The sizes are raised to at least 1 for an empty header, while
  // the amount to read stays 0.
  const std::vector<int32_t> dims{std::max(r, 1), std::max(c, 1)}, off{1, 1}, todo{r, c};
  const indexing_types::indexer_hold walk(dims, off, todo);
  // arrst is applied here by cutting the span, so it must not be given to the walk again. For an
  // empty header arrst has not been checked, and the span starts at 0 instead.
  const auto packed = array.subspan(n > 0 ? static_cast<std::size_t>(arrst - 1) : 0,
                                    static_cast<std::size_t>(std::max<int64_t>(n, 0)));
  data_container_types::data_args a;
  if constexpr (std::is_same_v<T, float>) {
    a.rdat = packed;
  } else {
    a.idat = packed;
  }
  a.index = walk.x;
  read_into(unit, header, a);
  // The caller's counts are set after the read has finished; before that they keep their old
  // values.
  nrread = r;
  ncread = c;
  echo_matrix(kind, r, c, header, errmes);
}

}  // namespace

void getivn(int32_t unit, std::string_view header, std::span<int32_t> array, int32_t dimarr, int32_t arrst,
            int32_t& nrread, int32_t& ncread, std::string& lname, std::string& errmes) {
  read_vector<int32_t>("GETIVN", "Integer", unit, header, array, dimarr, arrst, nrread, ncread, lname, errmes);
}

void getrvn(int32_t unit, std::string_view header, std::span<float> array, int32_t dimarr, int32_t arrst,
            int32_t& nrread, int32_t& ncread, std::string& lname, std::string& errmes) {
  read_vector<float>("GETRVN", "Real", unit, header, array, dimarr, arrst, nrread, ncread, lname, errmes);
}

// Answers from the header's compiled description and fills no data array. The two flags about
// finding the header and stepping back are accepted but have no effect here.
void hahmdv3(int32_t thisunit, std::string_view header, bool /*findheaderfirst*/, bool /*backspaceatend*/,
             bool knowtp, char exdatatp1, char& founddatatp1, int32_t& numdim, std::array<int64_t, 15>& dimsz,
             int64_t& totalhere, qdbas1_procedures::tphabasicinfo& thishabasicinfo, int32_t& lenstrings,
             std::string& errmes) {
  qd_callinfo::trace_scope trace("HAHMDV3");
  qd_header_interface::har_meta_type meta;
  qd_header_interface::compile_har_meta_data(thisunit, m_str::str(fixed_field::rtrim(header)), m_str::str("DATA"),
                                             meta);
  qd_header_interface::meta_to_basic(meta, thishabasicinfo);
  founddatatp1 = meta.data_type;
  lenstrings = meta.max_str_len_data;
  // A description without sizes gives an empty list, hence numdim 0.
  const std::vector<int64_t> dims = meta.dims.value_or(std::vector<int64_t>{});
  numdim = static_cast<int32_t>(dims.size());
  // Places beyond the header's own sizes hold 1, so multiplying all 15 does no harm: sizes {3, 4}
  // give 3, 4, 1, 1 and so on. At most 15 sizes are copied, while numdim tells the full number.
  dimsz.fill(1);
  std::copy_n(dims.begin(), std::min<std::size_t>(dims.size(), dimsz.size()), dimsz.begin());
  // The product of sizes read from a file must not wrap.
  totalhere = har_record_util::bounded_product(dims, std::numeric_limits<int64_t>::max());
  // For this record type the total is the first size alone, not the product, and it replaces the
  // product before the test for a negative total.
  if (fixed_field::rtrim(meta.dtype) == "1C") totalhere = dims.empty() ? 1 : dims[0];
  // Everything needed has been copied out of meta by now. It is released before the checks below
  // so that a stop there does not leave it behind.
  qd_header_interface::destroy_meta(meta);
  // A negative total is taken as the sign that the product went beyond the limit given above.
  if (totalhere < 0) {
    termination::stop(termination::routine{"HAHMDV3"}, "E-Header sizes too large", termination::error_class::user);
  }
  // exdatatp1 is looked at just in this case, which is why callers without an expectation may pass
  // any letter.
  if (knowtp) {
    bool ok = false;
    qdcdt2(false, exdatatp1, founddatatp1, ok, errmes);
    if (!ok) termination::stop(termination::routine{"HAHMDV3"}, "E-Unexpected data type", termination::error_class::user);
  }
}

// Calls the 64-bit form with local variables and narrows the results. The caller's dimsz and
// totalhere are set once they are known to fit.
void hahmd7(int32_t thisunit, std::string_view header, bool findheaderfirst, bool backspaceatend, bool knowtp,
            char exdatatp1, char& founddatatp1, int32_t& numdim, std::array<int32_t, 15>& dimsz, int32_t& totalhere,
            std::string& errmes) {
  std::array<int64_t, 15> d8{};
  int64_t total8 = 0;
  qdbas1_procedures::tphabasicinfo basic;
  int32_t lenstrings = 0;
  hahmdv3(thisunit, header, findheaderfirst, backspaceatend, knowtp, exdatatp1, founddatatp1, numdim, d8, total8,
          basic, lenstrings, errmes);
  // Sizes beyond 32 bits cannot be told in this form: the header is refused rather than
  // reported with wrapped sizes.
  bool fits = total8 <= 2147483647;
  // Each size is tested as well as the total, because a zero size hides a large one: sizes
  // 3000000000 and 0 have the total 0. Unused places hold 1 and pass.
  for (int64_t v : d8) fits = fits && v <= 2147483647;
  if (!fits) {
    termination::stop(termination::routine{"HAHMD7"}, "E-Header too large for 32-bit sizes", termination::error_class::user);
  }
  for (std::size_t k = 0; k < d8.size(); ++k) dimsz[k] = static_cast<int32_t>(d8[k]);
  totalhere = static_cast<int32_t>(total8);
  // Done last, after any comparison with the expected type, so that comparison has seen the letter
  // 'd' as found.
  if (founddatatp1 == 'd') founddatatp1 = 'r';
}

// Keeps just the total. The '?' is a filler: with knowtp false it is not compared with anything.
void hahmd1(int32_t unit, std::string_view header, int32_t& ndata, std::string& errmes) {
  char found = ' ';
  int32_t numdim = 0;
  std::array<int32_t, 15> dims{};
  hahmd7(unit, header, true, true, false, '?', found, numdim, dims, ndata, errmes);
}

// Differs from hahmd1 in the flag for finding the header first. hahmdv3 does not use that flag, so
// both give the same total.
void hahmd0(int32_t thisunit, std::string_view thisheader, int32_t& ndata, std::string& errmes) {
  char found = ' ';
  int32_t numdim = 0;
  std::array<int32_t, 15> dims{};
  hahmd7(thisunit, thisheader, false, true, false, '?', found, numdim, dims, ndata, errmes);
}

// Two ways to the list: a header-array file is asked for its names, while any other file is
// scanned record by record. nhead is the full count in both.
void lsthd2(int32_t unit, bool counto, bool ishafile, int32_t mmhead, std::string_view dname,
            std::span<std::string> head, int32_t& nhead, std::string& errmes) {
  qd_callinfo::trace_scope trace("LSTHD2");
  const std::size_t elem_len = head.empty() ? 0 : head[0].size();
  // Checked before the file is touched. An empty head array has element length 0, so asking for
  // names with it stops here even if the file holds no header. A count needs no array and skips
  // the test.
  if (!counto && elem_len < 40) {
    termination::stop(termination::routine{"LSTHD2"}, "E-Strings in HEAD() array may be too short", termination::error_class::program);
  }
  // Takes a 1-based position: name 1 goes to head[0]. room must have accepted the position first,
  // as nothing is checked here.
  auto put = [&](int32_t i, std::string_view name) {
    fixed_field::assign(head[static_cast<std::size_t>(i - 1)], name);
  };
  auto room = [&](int32_t needed) {
    // The declared limit mmhead is put to incpar first, then the real array size is tested.
    incpar(needed, mmhead, dname, errmes);
    // The caller's array is the hard limit, whatever mmhead says.
    if (static_cast<std::size_t>(needed) > head.size()) {
      termination::stop(termination::routine{"LSTHD2"}, "E-Parameter value problem", termination::error_class::program);
    }
  };
  nhead = 0;
  if (ishafile) {
    std::vector<m_str::str> names;
    har_files::get_headers_on_file(unit, names);
    nhead = static_cast<int32_t>(names.size());
    if (!counto && nhead > 0) {
      // One test with the full count comes before the first copy, so a list that is too long stops
      // with no name stored.
      room(nhead);
      for (int32_t i = 1; i <= nhead; ++i) put(i, names[static_cast<std::size_t>(i - 1)].view());
    }
  } else {
    qdrew(unit, errmes);
    std::vector<std::byte> rec;
    // The scan ends at the first status other than iostat_ok.
    while (unit_io::read_record(unit, rec) == unit_io::iostat_ok) {
      // Starts as four blanks, so a record of two bytes gives those two and two blanks, and an
      // empty record gives four blanks.
      std::string first(4, ' ');
      for (std::size_t k = 0; k < 4 && k < rec.size(); ++k) first[k] = static_cast<char>(rec[k]);
      // Records that begin with four blanks are not counted as headers. Names are not compared
      // with one another, so a repeated name counts again.
      if (first == "    ") continue;
      ++nhead;
      if (!counto) {
        // The total is not known in advance here, so room is tested for each name; the earlier
        // names are already in head when this stops.
        room(nhead);
        put(nhead, first);
      }
    }
  }
  qdrew(unit, errmes);
}
