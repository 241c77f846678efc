// Sizes of coefficients and variables with overflow-checked products and limit tests, memory
// totals, and the creation, initialisation and release of a coefficient's storage vector.
#include "model_tables/coefficient_sizes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "command_file/sim_settings.h"
#include "core/error_handlers.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/constants.h"
#include "manref/qdmanref.h"
#include "model_tables/model_report.h"
#include "command_file/mzbas1.h"
#include "model_tables/wnmzcom1.h"

namespace {

enum class kind { cs, vc };

// The range checks every size routine makes first, under its own name.
kind checked_kind(std::string_view rname, std::string_view csvctp, int32_t csvcno, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  // Trailing blanks are dropped, so a blank-padded kind word still matches; the comparison is
  // case-sensitive.
  const std::string_view k = fixed_field::rtrim(csvctp);
  if (k == "cs") {
    if (csvcno < 1 || csvcno > tables.numcs)
      stops::stop_as_given(stops::routine{rname}, errmes, "E - csno out of range", termination::error_class::program);
    return kind::cs;
  }
  if (k == "vc") {
    if (csvcno < 1 || csvcno > tables.numvc)
      stops::stop_as_given(stops::routine{rname}, errmes, "E - vcno out of range", termination::error_class::program);
    return kind::vc;
  }
  // No value is returned after this call, so it must not come back.
  stops::stop_as_given(stops::routine{rname}, errmes, "E-bad csvctp (cs/vc)", termination::error_class::program);
}

// A scalar has 0 arguments, so the product loops of the callers run no times and leave a count of
// 1.
int32_t nargs(kind k, int32_t no) {
  const auto& tables = wnmzcom1::tables;
  return k == kind::cs ? tables.csnind(no) : tables.vcnind(no);
}

int32_t arg_set(kind k, int32_t no, int32_t j) {
  const auto& tables = wnmzcom1::tables;
  if (k == kind::cs) return wnmzcom1::cs_arg_set(no, j);
  // Positions in the joined list are 1-based: with a first entry at 5, argument 3 is at 5 + 3 - 1
  // = 7. The sum is formed in 64 bits so that a large start cannot wrap before the range test.
  const int64_t pos = int64_t{tables.vcstnp(no)} + j - 1;
  if (pos < 1 || pos > tables.vcstn.size()) {
    std::string e;
    stops::stop_as_given(stops::routine{"VC_ARG_SET"}, e, "E-Argument set position outside VCSTN",
                         termination::error_class::program);
  }
  return tables.vcstn(pos);
}

// The current size of a set; a set number outside the table is an internal fault.
int32_t set_size(int32_t setno) {
  const auto& tables = wnmzcom1::tables;
  // The bound is the row count of ssz, not the number of sets in use, so it guards the column
  // access only.
  if (setno < 1 || setno > tables.ssz.size()) {
    std::string e;
    stops::stop_as_given(stops::routine{"SET_SIZE"}, e, "E-Set number out of range", termination::error_class::program);
  }
  return tables.ssz(setno);
}

// a * b; a product that does not fit in 64 bits is an array that cannot exist.
int64_t checked_mul(int64_t a, int64_t b, std::string_view rname, std::string_view desc, std::string& errmes) {
  int64_t r = 0;
  // The builtin reports overflow instead of letting a signed product overflow, which would be
  // undefined behaviour.
  if (__builtin_mul_overflow(a, b, &r)) {
    qd_output::qd_to_out('t', 0, "\\\\n %% The array for ", desc,
                         " has more elements or bytes than a 64-bit integer can count.");
    stops::stop_as_given(stops::routine{rname}, errmes, "E-One array too large", termination::error_class::user);
  }
  return r;
}

// Only the first letter of the status counts, and an empty status reads as a blank, giving false.
// mzcvsiz and setupvcwkst both use this test, so they agree on which variables hold values.
bool holds_values(const std::string& vcstat) {
  const char s = vcstat.empty() ? ' ' : vcstat[0];
  return s == 'c' || s == 'b' || s == 'B';
}

}  // namespace

// The number indexes the name column with no range check here, so it must already be in range. A
// kind word other than "cs" is taken as a variable.
std::string mz_array_description(std::string_view csvctp, int32_t csvcno) {
  const auto& tables = wnmzcom1::tables;
  std::string d =
      fixed_field::rtrim(csvctp) == "cs" ? "Coefficient " + tables.csnam(csvcno) : "Variable " + tables.vcnam(csvcno);
  return std::string(fixed_field::rtrim(fixed_field::fit(d, 80)));
}

void mzcvsizi8(std::string_view csvctp, int32_t csvcno, int64_t& size, std::string& errmes) {
  const char* rname = "MZCVSIZI8";
  const kind k = checked_kind(rname, csvctp, csvcno, errmes);
  const auto& tables = wnmzcom1::tables;
  // Starting from 1 gives a scalar one element, and a set of size 0 makes the whole count 0. Two
  // arguments of sizes 3 and 4 give 12; for a string coefficient of 12 characters per element the
  // count becomes 144.
  int64_t n = 1;
  for (int32_t j = 1; j <= nargs(k, csvcno); ++j) {
    const int32_t s = set_size(arg_set(k, csvcno, j));
    if (s < 0)
      stops::stop_as_given(stops::routine{rname}, errmes, "E-Set size should not be negative",
                           termination::error_class::program);
    n = checked_mul(n, s, rname, mz_array_description(csvctp, csvcno), errmes);
  }
  if (k == kind::cs && tables.cstp(csvcno) == 's')
    n = checked_mul(n, tables.cschlen(csvcno), rname, mz_array_description(csvctp, csvcno), errmes);
  size = n;
}

void mzcvsizbytes(std::string_view csvctp, int32_t csvcno, int64_t& sizebytes, std::string& errmes) {
  int64_t n = 0;
  mzcvsizi8(csvctp, csvcno, n, errmes);
  const auto& tables = wnmzcom1::tables;
  int64_t w = 0;
  if (fixed_field::rtrim(csvctp) == "vc") {
    // The usedoublec setting widens real coefficients only; variables are counted at 4 bytes per
    // element whatever it says.
    w = 4;
  } else {
    switch (tables.cstp(csvcno)) {
      case 'r': w = mzbas1::mzbas1_vars.usedoublec ? 8 : 4; break;
      case 'i': w = 4; break;
      case 's': w = 1; break;  // the count is already in characters
      default: return;         // unknown kind: left unchanged
    }
  }
  sizebytes = checked_mul(n, w, "MZCVSIZBYTES", mz_array_description(csvctp, csvcno), errmes);
}

void mztarsz(int32_t ndim, const std::vector<int32_t>& dimsizes, std::string_view arraydescstring,
             int32_t& totalsize, std::string& errmes) {
  const char* rname = "MZTARSZ";
  const int32_t maxint = model_tables::max_int_constant(rname, errmes);

  // The 32-bit product wraps as the machine's does; the double product does not.
  uint32_t p = 1;
  double x = 1.0;
  bool toolarge = false;
  // The loop stops at the shorter of ndim and the vector's length, so a too large ndim reads
  // nothing past the end.
  for (int32_t i = 0; i < ndim && i < static_cast<int32_t>(dimsizes.size()); ++i) {
    p *= static_cast<uint32_t>(dimsizes[static_cast<size_t>(i)]);
    x *= static_cast<double>(dimsizes[static_cast<size_t>(i)]);
    // The sign bit catches some overflows at once: 50000 by 50000 is 2500000000, negative as a
    // 32-bit integer. Others slip through: 65536 by 65536 wraps p to 0, and only x, at 4294967296,
    // shows the true size. Both tests are therefore needed.
    if (static_cast<int32_t>(p) < 0) {
      toolarge = true;
      break;
    }
  }
  totalsize = static_cast<int32_t>(p);
  if (!toolarge && x > model_tables::size_limit_value(maxint)) toolarge = true;
  if (!toolarge) return;
  totalsize = 0;
  const std::string desc(fixed_field::rtrim(arraydescstring));
  qd_output::qd_to_out('t', 0, "\\\\n %% It seems that the array for ", desc, " has size\\\\n   larger than ",
                       std::to_string(maxint), ". At present QUORLAN does not allow such arrays.");
  std::string st(70, ' ');
  qdmanref::manreftt("qdd9.4.1.1", "[See section 4.1.1 of QDD-9.]", st);
  stops::stop_as_given(stops::routine{rname}, errmes, "E-One array too large", termination::error_class::user);
}

void mzcvsiz(std::string_view csvctp, int32_t csvcno, int32_t& size, std::string& errmes) {
  const char* rname = "MZCVSIZ";
  const kind k = checked_kind(rname, csvctp, csvcno, errmes);
  const auto& tables = wnmzcom1::tables;
  std::vector<int32_t> dims;
  uint32_t p = 1;
  for (int32_t j = 1; j <= nargs(k, csvcno); ++j) {
    const int32_t s = set_size(arg_set(k, csvcno, j));
    if (s < 0)
      stops::stop_as_given(stops::routine{rname}, errmes, "E-Set size should not be negative",
                           termination::error_class::program);
    dims.push_back(s);
    p *= static_cast<uint32_t>(s);
  }
  // This count may have wrapped; the limit test that follows is what makes it reliable. It is made
  // for coefficients and for variables that hold values, while for other variables the count is
  // returned untested.
  size = static_cast<int32_t>(p);
  const std::string desc = mz_array_description(csvctp, csvcno);
  if (k == kind::cs || holds_values(tables.vcstat(csvcno))) {
    int32_t total = 0;
    mztarsz(static_cast<int32_t>(dims.size()), dims, desc, total, errmes);
    // Both products are taken modulo 2^32 over the same sizes, so a difference would mean that the
    // two routines no longer compute the same thing.
    if (total != size)
      stops::stop_as_given(stops::routine{rname}, errmes, "E-SIZE1 problem", termination::error_class::program);
  }
  if (k == kind::cs && tables.cstp(csvcno) == 's') {
    // The character count must fit in 32 bits too: the limit test on the sizes and the
    // characters per element together.
    const int64_t chars = int64_t{size} * tables.cschlen(csvcno);
    // For example, 100000000 elements of 30 characters pass the element test but need 3000000000
    // characters, above 2147483647. The length is then added as one more dimension, so that
    // mztarsz reports the failure in its usual words.
    if (chars > std::numeric_limits<int32_t>::max() || chars < 0) {
      dims.push_back(tables.cschlen(csvcno));
      int32_t total = 0;
      mztarsz(static_cast<int32_t>(dims.size()), dims, desc, total, errmes);
    }
    size = static_cast<int32_t>(chars);
  }
}

void mztarsz2(std::string_view csvctp, int32_t csvcno, std::string& errmes) {
  const char* rname = "MZTARSZ2";
  const kind k = checked_kind(rname, csvctp, csvcno, errmes);
  const auto& tables = wnmzcom1::tables;
  // Variables keep this letter, which agrees with the 4 bytes per element that mzcvsizbytes counts
  // for them. For coefficients the letter follows the same type and usedoublec choice as the byte
  // width there, and the two must change together.
  char letter = 'r';
  if (k == kind::cs) {
    const char tp = tables.cstp(csvcno);
    switch (tp) {
      case 'r': letter = mzbas1::mzbas1_vars.usedoublec ? 'd' : 'r'; break;
      case 'i': letter = 'i'; break;
      case 's': letter = 'c'; break;
      default:
        // Stopping here matters because mzcvsizbytes leaves its result unchanged for an unknown
        // type, and the size would stay at 0 and look acceptable.
        stops::stop_as_given(stops::routine{rname}, errmes, std::string("E-Unexpected CSTP: ") + tp,
                             termination::error_class::program);
    }
  }
  int64_t sizebytes = 0;
  mzcvsizbytes(csvctp, csvcno, sizebytes, errmes);
  bool toobig = false;
  int64_t maxallowed = 0;
  qdtoobigtoa(sizebytes, letter, toobig, maxallowed, errmes);
  if (!toobig) return;
  qd_output::qd_to_out('t', 0, "\\\\n %% The array for ", mz_array_description(csvctp, csvcno), " has size ",
                       std::to_string(sizebytes), " bytes. The current",
                       "\\\\n   compiler does not allow arrays larger than ", std::to_string(maxallowed), " bytes.");
  stops::stop_as_given(stops::routine{rname}, errmes, "E-One array too large", termination::error_class::user);
}

// The size comes from the recorded cssize and not from the present set sizes, so it describes the
// vector as it was created. A cssize of -1, never sized, would give a negative result; mzcsmem
// skips such rows before calling.
int64_t mzcssizebytes(int32_t csno) {
  const auto& tables = wnmzcom1::tables;
  int64_t w = 0;
  switch (tables.cstp(csno)) {
    case 'r': w = mzbas1::mzbas1_vars.usedoublec ? 8 : 4; break;
    case 'i': w = 4; break;
    case 's': w = 1; break;  // cssize of a string coefficient counts characters
    default: return 0;
  }
  std::string errmes(70, ' ');
  return checked_mul(tables.cssize(csno), w, "MZCSSIZEBYTES", mz_array_description("cs", csno), errmes);
}

void mzcsmem(std::string& errmes) {
  qd_callinfo::trace_scope trace("MZCSMEM");
  auto& tables = wnmzcom1::tables;
  // totucmem belongs to the main program's estimate of the updated values: not touched.
  tables.totprecsmemnow = 0;
  tables.totpostcsmemnow = 0;
  for (int32_t c = 1; c <= tables.numcs; ++c) {
    // Both tests are needed: all1kvvec clears the flag when it drops a vector but leaves the old
    // cssize in place.
    if (tables.cssize(c) <= 0 || !tables.csisallocated(c)) continue;
    // The reference picks the running total once, so the overflow check and the update act on the
    // same counter.
    int64_t& total = tables.cspostsim(c) == 'y' ? tables.totpostcsmemnow : tables.totprecsmemnow;
    if (__builtin_add_overflow(total, mzcssizebytes(c), &total)) {
      qd_output::qd_to_out('t', 0, "\\\\n %% The coefficients allocated now hold more bytes than a 64-bit integer can count.");
      stops::stop_as_given(stops::routine{"MZCSMEM"}, errmes, "E-One array too large", termination::error_class::user);
    }
  }
  // The maxima only rise, and they see only the moments of a recount: a peak between two calls is
  // not recorded.
  tables.maxprecsmem = std::max(tables.maxprecsmem, tables.totprecsmemnow);
  tables.maxpostcsmem = std::max(tables.maxpostcsmem, tables.totpostcsmemnow);
}

int64_t mzcsmr(int32_t csno, std::string& errmes) {
  int32_t mmrdr = 0;
  qdbnf1("mmrdr", mmrdr, errmes);
  int64_t n = 0;
  mzcvsizi8("cs", csno, n, errmes);
  // The division rounds up the records needed at mmrdr - 20 values each, and one more is added. If
  // a record held 100 values, 100 elements would need 2 records and 101 would need 3. mmrdr must
  // not be 20.
  return (n - 1) / (mmrdr - 20) + 2;
}

namespace wnmzcom1 {

namespace {

// These limits keep the byte count within 64 unsigned bits: (2^61 - 1) * 8 is 2^64 - 8, and (2^62
// - 1) * 4 is 2^64 - 4. mzcvsizi8 has checked the number of elements only, not the bytes.
constexpr int64_t max_double_elements = (int64_t{1} << 61) - 1;
constexpr int64_t max_other_elements = (int64_t{1} << 62) - 1;

// An unallocated vector here means that csisallocated and the storage disagree, which is reported
// as a failure and not passed over.
template <class V>
void drop_vector(model_tables::column<V>& col, int32_t c, std::string& errmes) {
  auto& v = col(c).vector;
  if (!v.allocated()) model_tables::not_allocated("ALL1KVVEC", errmes);
  v.release();
}

// The element limit is tested first, so a count above it never reaches try_allocate.
template <class V>
void create_vector(model_tables::column<V>& col, int32_t c, int64_t n, int64_t maxn, std::string& errmes) {
  auto& v = col(c).vector;
  if (n > maxn || !v.try_allocate(n)) model_tables::allocation_failed("ALL1KVVEC", errmes);
}

// Rounds toward zero, so 2.9 gives 2 and -2.9 gives -2. Converting a value outside the 32-bit
// range is undefined, so 3e9 is first clamped to 2147483647, and NaN, which a clamp would not
// remove, becomes 0.
int32_t truncated(float x) {
  const double d = std::trunc(static_cast<double>(x));
  if (std::isnan(d)) return 0;
  return static_cast<int32_t>(std::clamp(d, -2147483648.0, 2147483647.0));
}

// Sets every element of the coefficient's real or integer vector to INCFRL.
void initialise(int32_t c) {
  const float v = mzincf.incfrl;
  switch (tables.cstp(c)) {
    case 'r':
      // usedoublec chooses the column here just as it does when a vector is created or dropped. It
      // must not change while a real coefficient is allocated, or the wrong column would be used.
      if (mzbas1::mzbas1_vars.usedoublec) {
        auto& d = tables.kvdoublevectargetarr(c).vector.data();
        std::fill(d.begin(), d.end(), static_cast<double>(v));
      } else {
        auto& d = tables.kvsinglevectargetarr(c).vector.data();
        std::fill(d.begin(), d.end(), v);
      }
      break;
    case 'i': {
      auto& d = tables.kvintvectargetarr(c).vector.data();
      std::fill(d.begin(), d.end(), truncated(v));
      break;
    }
    default:
      break;
  }
}

}  // namespace

void all1kvvec(std::string_view action, bool doalloc, bool doinit, int32_t thiscsno, std::string& errmes) {
  const char* rname = "ALL1KVVEC";
  const int32_t c = thiscsno;
  if (c < 1 || c > tables.numcs)
    stops::stop_as_given(stops::routine{rname}, errmes, "E - csno out of range", termination::error_class::program);
  const char tp = tables.cstp(c);

  if (model_tables::action_is(action, "d")) {
    // Dropping a coefficient that has no vector is not an error; the call simply goes on.
    if (tables.csisallocated(c)) {
      switch (tp) {
        case 'r':
          if (mzbas1::mzbas1_vars.usedoublec)
            drop_vector(tables.kvdoublevectargetarr, c, errmes);
          else
            drop_vector(tables.kvsinglevectargetarr, c, errmes);
          break;
        case 'i':
          drop_vector(tables.kvintvectargetarr, c, errmes);
          break;
        case 's':
          drop_vector(tables.kvcharvectargetarr, c, errmes);
          break;
        default:
          termination::stop(termination::routine{rname}, errmes, termination::error_class::deallocation, -1);
      }
      tables.csisallocated(c) = false;
    }
  } else if (!model_tables::action_is(action, "p")) {
    stops::stop_as_given(stops::routine{rname}, errmes,
                         "E-Unexpected ACTION: " + std::string(fixed_field::rtrim(action)),
                         termination::error_class::program);
  }

  if (!doalloc) {
    if (!tables.csisallocated(c))
      stops::stop_as_given(stops::routine{rname}, errmes, "E-Expect ThisCSNO to be allocated",
                           termination::error_class::program);
    // Both the caller's doinit and the global incflg must be set; otherwise the present values
    // stay.
    if (doinit && mzincf.incflg) initialise(c);
    return;
  }

  // An existing vector is kept with its values, size and strides, even when doinit is set. To fit
  // changed set sizes, a caller passes "d" together with doalloc: the drop clears the flag, and
  // the size is then computed afresh.
  if (tables.csisallocated(c)) return;
  int64_t n = 0;
  mzcvsizi8("cs", c, n, errmes);
  switch (tp) {
    case 'r':
      if (mzbas1::mzbas1_vars.usedoublec)
        create_vector(tables.kvdoublevectargetarr, c, n, max_double_elements, errmes);
      else
        create_vector(tables.kvsinglevectargetarr, c, n, max_other_elements, errmes);
      break;
    case 'i':
      create_vector(tables.kvintvectargetarr, c, n, max_other_elements, errmes);
      break;
    case 's': break;  // string coefficients live in the string pool
    default: model_tables::allocation_failed(rname, errmes);
  }
  // A string coefficient skips this step, so its flag and cssize are not set here, yet its
  // dimensions and strides are still filled in below. For the other types the flag is set only
  // once the vector exists, since a failed creation stops.
  if (tp == 'r' || tp == 'i') {
    if (doinit && mzincf.incflg) initialise(c);
    tables.csisallocated(c) = true;
    tables.cssize(c) = n;
  }

  // Dimensions and strides, the first argument fastest.
  const int32_t nind = std::clamp(tables.csnind(c), 0, 7);
  int64_t mult = 1;
  for (int32_t j = 1; j <= 7; ++j) {
    if (j <= nind) {
      // Each stride is the product of the sizes before it, so csdim(j - 1, c) must already be
      // written when argument j is reached. Sizes 3, 4 and 5 give strides 1, 3 and 12, and the
      // unused arguments get size 1 and stride 12. csarrpos then places component (2, 3, 1) at 2 +
      // 2 * 3 + 0 = 8.
      if (j > 1) mult = checked_mul(mult, tables.csdim(j - 1, c), rname, mz_array_description("cs", c), errmes);
      tables.csdim(j, c) = set_size(cs_arg_set(c, j));
    } else {
      tables.csdim(j, c) = 1;
    }
    tables.csmult(j, c) = mult;
  }
}

void setupvcwkst(std::string& errmes) {
  const char* rname = "SETUPVCWKST";
  // curtop is the number of components placed so far. If the variables have 6 components, no
  // values and 4 components, their starts are 1, 0 and 7, and the closing entry is 11.
  int32_t curtop = 0;
  for (int32_t v = 1; v <= tables.numvc; ++v) {
    if (!holds_values(tables.vcstat(v))) {
      // Real starts begin at 1, so 0 marks a variable with no place in the results vector.
      tables.vcwkst(v) = 0;
      continue;
    }
    tables.vcwkst(v) = curtop + 1;
    int64_t n = 0;
    mzcvsizi8("vc", v, n, errmes);
    // The starts are 32-bit: a results vector they cannot address stops the run.
    if (n > std::numeric_limits<int32_t>::max() - 1 - int64_t{curtop}) {
      qd_output::qd_to_out('t', 0, "\\\\n %% The results vector of the variables would have more than 2147483647",
                           "\\\\n   components, the largest number its starts can hold.");
      stops::stop_as_given(stops::routine{rname}, errmes, "E-One array too large", termination::error_class::user);
    }
    // The test above keeps the new curtop at 2147483646 or less, so neither this cast nor a later
    // curtop + 1 can overflow.
    curtop += static_cast<int32_t>(n);
  }
  // The extra entry needs numvc + 1 rows in vcwkst. It is one more than the total number of
  // components, so it also marks the end of the last variable that holds values.
  tables.vcwkst(tables.numvc + 1) = curtop + 1;
}

}  // namespace wnmzcom1
