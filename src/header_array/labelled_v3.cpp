// The labelled 15-dimension reads and writes with and without subset maps, narrowing to 32 bits
// where sizes allow, and the conversion of labelling into the older fixed arrays.
#include "header_array/labelled_v3.h"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/unit_io.h"
#include "core/termination.h"
#include "core/fixed_field.h"
#include "header_array/create_header_methods.h"
#include "header_array/echo_lines.h"
#include "header_array/har_files.h"
#include "header_array/indexing_types.h"
#include "header_array/qd_header_interface.h"
#include "header_array/read_header_methods.h"

namespace {

// Clears the subset maps of read or write arguments: every dimension taken whole.
template <typename Args>
void without_subset_maps(Args& a) {
  // Static, because the arguments refer to these arrays after this function has returned. Their
  // values play no part: with nssmap all zero, process_mapping looks up no subset.
  static const int32_t one_i32[1] = {0};
  static const int64_t one_i64[1] = {0};
  a.nssmap.fill(0);
  a.ssdecn = one_i32;
  a.ssmp = one_i64;
  a.ssmpst = one_i64;
  a.ssios = one_i64;
}

constexpr int32_t max_dims = labelled_v3::max_dims;

// A plain cast without a check. Values must have passed fits_32 first, as getv3hacessd makes sure
// before it builds the walk.
std::vector<int32_t> narrow_all(const std::vector<int64_t>& v) {
  std::vector<int32_t> out(v.size());
  std::transform(v.begin(), v.end(), out.begin(), [](int64_t x) { return static_cast<int32_t>(x); });
  return out;
}

bool fits_32(const std::vector<int64_t>& v) {
  // Accepts -2147483647 to 2147483647; the lowest 32-bit value is left out.
  return std::all_of(v.begin(), v.end(), [](int64_t x) { return x >= -2147483647LL && x < 2147483648LL; });
}

// The caller's array as the memory target of the header's data, by its kind.
void attach(data_container_types::data_args&, std::monostate) {}
// The overload is picked by the kind the variant holds, so one member of the data arguments is set
// per read. A new kind of target needs an overload here and a letter at the matching place of
// echo_types.
void attach(data_container_types::data_args& d, std::span<float> s) { d.rdat = s; }
void attach(data_container_types::data_args& d, std::span<double> s) { d.ddat = s; }
void attach(data_container_types::data_args& d, std::span<int32_t> s) { d.idat = s; }
void attach(data_container_types::data_args& d, std::span<char> s) { d.cdat = s; }

// The type letter of the read's echo line, by the target's kind (reals are "r" in either
// precision).
constexpr std::array<std::string_view, std::variant_size_v<labelled_v3::read_target>> echo_types{
    "", "r", "r", "i", "c"};

}  // namespace

// The common end of the labelled reads. It checks the request, fetches the labelling, lays out a
// walk over the caller's array, and then registers array and walk with the header before reading.
// The labelling outputs are filled before the sizes and positions are checked.
void getv3hacessd(const getv3_args& a, std::string& lname, int32_t& numdimonfile,
                  qdbas1_procedures::tphasetandeltinfo& thishasetandeltinfo,
                  qdbas1_procedures::tphabasicinfo& thishabasicinfo, std::string& errmes) {
  static constexpr std::string_view rname = "GetV3HACESSD";
  qd_callinfo::trace_scope ts(rname);
  // The steps below count on a target being present: without one nothing would be attached and the
  // target size would be 0.
  if (std::holds_alternative<std::monostate>(a.target)) {
    termination::stop(termination::routine{rname}, "E-Problem with ReadInto logicals", termination::error_class::program);
  }
  if (a.dumpv3data) {
    termination::stop(termination::routine{rname}, "E-Depracted call with dumpv3", termination::error_class::program);
  }
  // Tested before any look-up, so that a wrong header name ends with a message naming the file and
  // the header, as a user error.
  if (!har_files::file_has_header(a.readunit, a.header)) {
    qd_output::qd_to_out('t', 0, "\\\\n %% Reading file \"", fixed_field::rtrim(unit_io::name_of(a.readunit)), "\":");
    qd_output::qd_to_out('t', 0, " There is no header \"", std::string(fixed_field::rtrim(a.header)), "\" on the file.");
    termination::stop(termination::routine{rname}, "E-HEADER NOT FOUND", termination::error_class::user);
  }
  const m_str::str hname(fixed_field::rtrim(a.header));
  std::optional<std::vector<int32_t>> dims;
  qd_header_interface::header_info_out info;
  info.lname = &lname;
  // Only a pointer is handed over, so dims must live until get_header_info has filled it. If it
  // stays unset, the dimension count below is 0.
  info.dims = &dims;
  qd_header_interface::get_header_info(a.readunit, hname, std::nullopt, info);
  qd_header_interface::translate_header_info(a.readunit, hname, std::nullopt, &thishabasicinfo, &thishasetandeltinfo);
  numdimonfile = static_cast<int32_t>(dims.value_or(std::vector<int32_t>{}).size());

  int32_t n = numdimonfile;
  // The walk needs at least the file's dimensions and those up to the last memory extent above 1.
  // A two-dimensional header with memory extents 3, 4, 1, 5 and ones after that gives n = 4; the
  // trailing ones are left out.
  for (int32_t i = max_dims; i >= 1; --i) {
    if (a.dimarray[static_cast<size_t>(i - 1)] > 1) {
      n = std::max(n, i);
      break;
    }
  }
  // The argument arrays end at max_dims, and plan_walk reads n entries of them.
  n = std::min(n, max_dims);
  const bool chars = std::holds_alternative<std::span<char>>(a.target);
  // For strings the characters form an extra first dimension. Reading 8 characters into strings of
  // 12 gives count 8 and extent 12 there, so neighbouring strings lie 12 positions apart and the
  // last 4 characters of each are not visited.
  auto [mapping, offset, counts, extents] =
      indexing_types::plan_walk(a, n, a.hmtoreadarray, chars, a.lenstringstoread);
  const int64_t vec_offset = a.targetstpos;
  data_container_types::data_args d;
  std::visit([&](auto target) { attach(d, target); }, a.target);
  // The size is counted in elements of the target, which for strings means characters, the same
  // unit as the positions of the walk.
  const int64_t target_size = std::visit(
      [](auto target) -> int64_t {
        if constexpr (std::is_same_v<decltype(target), std::monostate>) return 0;
        else return static_cast<int64_t>(target.size());
      },
      a.target);
  // Tested while everything is still 64 bits wide, because the narrowing below would change larger
  // values without notice. The start position counts from 1.
  if (!fits_32(extents) || !fits_32(offset) || !fits_32(counts) || vec_offset < 1 || vec_offset >= 2147483648LL) {
    termination::stop(termination::routine{rname}, "E-Sizes beyond 32 bits", termination::error_class::program);
  }
  // The walk is released when this routine ends, also when the read stops the run.
  indexing_types::indexer_hold walk;
  indexing_types::indexer_init(walk.x, narrow_all(extents), narrow_all(offset), narrow_all(counts),
                               std::span<const indexing_types::mappings>(mapping), std::nullopt,
                               static_cast<int32_t>(vec_offset));
  // The lists can go now, because indexer_init has turned them into steps kept in its own levels.
  mapping.clear();
  const indexing_types::indexer& index = *walk.x;
  // The walk must stay inside the caller's target.
  if (index.nitertot > 0 && (indexing_types::indexer_min_position(index) < 1 ||
                             indexing_types::indexer_max_position(index) > target_size)) {
    // Stopping here, ahead of registration, means that nothing has yet been written to the
    // caller's array when the block does not fit.
    termination::stop(termination::routine{rname}, "E-Selected positions outside the target array", termination::error_class::program);
  }
  d.index = walk.x;
  // Must come before the read: read_header_data is given no more than the unit and the name, so
  // the target and the walk reach it through this registration.
  create_header_methods::register_header_data_obj(a.readunit, hname.view(), std::nullopt, d);
  read_header_methods::read_header_data(a.readunit, hname.view());

  if (a.report) {
    // The letter is found by the variant's index, so echo_types must keep the order of the kinds
    // in read_target.
    const std::string type(echo_types[a.target.index()]);
    rprwhsv3("r", type, n, a.hmtoreadarray, a.lenstringstoread, true, a.header, 78, errmes);
  }
}

// Takes its arguments by value, so clearing the flag does not touch the caller's copy. The
// clearing keeps a set flag from reaching the stop in getv3hacessd.
void getv3hacess(getv3_args a, std::string& lname, int32_t& numdimonfile,
                 qdbas1_procedures::tphasetandeltinfo& thishasetandeltinfo,
                 qdbas1_procedures::tphabasicinfo& thishabasicinfo, std::string& errmes) {
  qd_callinfo::trace_scope ts("GetV3HACESS");
  a.dumpv3data = false;
  getv3hacessd(a, lname, numdimonfile, thishasetandeltinfo, thishabasicinfo, errmes);
}

// The read for plain blocks: with the maps cleared, the block is described by starts and counts
// alone. Subset maps set by the caller have no effect here.
void getv3hace(getv3_args a, std::string& lname, int32_t& numdimonfile,
               qdbas1_procedures::tphasetandeltinfo& thishasetandeltinfo,
               qdbas1_procedures::tphabasicinfo& thishabasicinfo, std::string& errmes) {
  qd_callinfo::trace_scope ts("GetV3HACE");
  without_subset_maps(a);
  getv3hacess(a, lname, numdimonfile, thishasetandeltinfo, thishabasicinfo, errmes);
}

namespace {
// The arguments the plain character and double reads share.
getv3_args whole_read_args(int32_t readunit, std::string_view header, const labelled_v3::dim_array& dimarray,
                           const labelled_v3::dim_array& stposarray, const labelled_v3::dim_array& hmtoreadarray,
                           bool report) {
  // Leaves the target and its start to the caller. The subset maps need no setting, since these
  // reads go through getv3hace, which clears them.
  getv3_args a;
  a.readunit = readunit;
  a.header = header;
  a.dimarray = dimarray;
  a.stposarray = stposarray;
  a.hmtoreadarray = hmtoreadarray;
  a.report = report;
  return a;
}
// Reads without handing back the labelling.
void read_without_labels(const getv3_args& a, std::string& lname, std::string& errmes) {
  // The lower routines fill the labelling in any case; it lands in these locals and is dropped on
  // return.
  int32_t numdim = 0;
  qdbas1_procedures::tphasetandeltinfo setel;
  qdbas1_procedures::tphabasicinfo basic;
  getv3hace(a, lname, numdim, setel, basic, errmes);
}
}  // namespace

void getv3cvc(int32_t readunit, std::string_view header, const labelled_v3::dim_array& dimarray,
              int64_t sizechararray, int64_t chararrstpos, int32_t lenstringsinmemory, int32_t charstpos,
              int32_t lenstringstoread, const labelled_v3::dim_array& stposarray,
              const labelled_v3::dim_array& hmtoreadarray, bool report, std::string& lname, std::string& errmes,
              std::span<char> chararr) {
  qd_callinfo::trace_scope ts("GETV3CVC");
  getv3_args a = whole_read_args(readunit, header, dimarray, stposarray, hmtoreadarray, report);
  // The room in characters, formed in 64 bits; a negative count or length counts as zero.
  const int64_t chars = std::max<int64_t>(0, sizechararray) * std::max(lenstringsinmemory, 0);
  // The smaller of the declared room and the real span is used. Ten strings of 12 declare 120
  // characters, but a span of 100 limits the target to 100, and getv3hacessd then checks the walk
  // against that.
  a.target = chararr.first(static_cast<size_t>(std::min<int64_t>(chars, static_cast<int64_t>(chararr.size()))));
  a.targetstpos = chararrstpos;
  a.lenstringsinmemory = lenstringsinmemory;
  a.charstpos = charstpos;
  a.lenstringstoread = lenstringstoread;
  read_without_labels(a, lname, errmes);
}

void getv3dvc(int32_t readunit, std::string_view header, const labelled_v3::dim_array& dimarray,
              std::span<double> doublearr, int64_t doublearrstpos, const labelled_v3::dim_array& stposarray,
              const labelled_v3::dim_array& hmtoreadarray, bool report, std::string& lname, std::string& errmes) {
  qd_callinfo::trace_scope ts("GETV3DVC");
  getv3_args a = whole_read_args(readunit, header, dimarray, stposarray, hmtoreadarray, report);
  // The whole span is the target, and the start position within it counts from 1, so 1 means its
  // first element.
  a.target = doublearr;
  a.targetstpos = doublearrstpos;
  read_without_labels(a, lname, errmes);
}

void allocstelv3(const qdbas1_procedures::tphabasicinfo& thishabasicinfo,
                 qdbas1_procedures::tphasetandeltinfo& thishasetandeltinfo, std::string& /*errmes*/) {
  qd_callinfo::trace_scope ts("AllocSTELV3");
  // The length is widened first so that the product is formed in 64 bits: 12 characters for 100
  // names need 1200.
  const int64_t n = static_cast<int64_t>(thishabasicinfo.maxlenseteltname) * thishabasicinfo.numseteltherei8;
  auto& stel = thishasetandeltinfo.stel;
  // A buffer that is already large enough is kept with its contents, and totalsizestel then stays
  // as it was.
  if (stel && static_cast<int64_t>(stel->size()) >= n) return;
  stel.emplace(static_cast<size_t>(std::max<int64_t>(n, 0)), ' ');
  thishasetandeltinfo.totalsizestel = n;
}

// Copies the labelling into older arrays whose sizes and positions are 32 bits wide, which is why
// both size tests come first. The single values are filled before the room of the arrays is
// tested, so they are already set if that test stops the run.
void convhaseteltinfotooldbits(const qdbas1_procedures::tphabasicinfo& thishabasicinfo,
                               const qdbas1_procedures::tphasetandeltinfo& s, int32_t mmargold, old_labelling& out,
                               bool convertstel, int32_t mmel, std::string_view /*dname2*/, std::string& errmes) {
  static constexpr std::string_view rname = "ConvHASetEltInfoToOldBits";
  qd_callinfo::trace_scope ts(rname);
  if (qdbas1_procedures::hasizebiggerthani4(thishabasicinfo, errmes)) {
    termination::stop(termination::routine{rname}, "E-HA size larger than MaxIntI4", termination::error_class::program);
  }
  if (qdbas1_procedures::haeltsizebiggerthani4(s, errmes)) {
    termination::stop(termination::routine{rname}, "E-HA STEL size larger than MaxIntI4", termination::error_class::program);
  }
  out.acdmkn = s.coeffdimknown;
  out.acdim = s.coeffdim;
  fixed_field::put_result(out.csname, s.csname);
  out.stknow = s.setinfoknown;
  // The per-argument arrays take at most the record's 15 arguments and their own room.
  const int32_t m = std::min<int32_t>(mmargold, max_dims);
  auto room = [&](auto& span) { return static_cast<int32_t>(span.size()) >= m; };
  if (m > 0 && !(room(out.rdstnm) && room(out.stno) && room(out.rdelst) && room(out.elno) && room(out.rdelad))) {
    termination::stop(termination::routine{rname}, "E-Older labelling arrays too small", termination::error_class::program);
  }
  for (int32_t i = 1; i <= m; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    fixed_field::put_result(out.rdstnm[k], s.setnames[k]);
    out.rdelst[k] = s.argstatus[k];
    qdi8toi4(s.argelno[k], out.elno[k], errmes);
    // Set names are stored by argument, so argument i simply refers to name i, even when two
    // arguments share a set.
    out.stno[k] = i;
    qdi8toi4(s.argelad[k], out.rdelad[k], errmes);
  }
  if (convertstel) {
    int32_t nnames = 0;
    qdi8toi4(std::max<int64_t>(s.numstringsinstel, 0), nnames, errmes);
    const int32_t len = std::max(s.lenstringsinstel, 0);
    for (int32_t j = 1; j <= nnames; ++j) {
      // Too many names stop the run instead of being cut off. The names before the one that does
      // not fit have been stored by then.
      if (j > mmel || static_cast<size_t>(j) > out.stel.size()) {
        termination::stop(termination::routine{"ConvToOld"}, "BadSize", termination::error_class::program);
      }
      // Starts as 40 blanks, so shorter names are padded, longer ones are cut, and without a stel
      // buffer the name stays blank.
      std::string name(40, ' ');
      if (s.stel) {
        const size_t from = static_cast<size_t>(j - 1) * static_cast<size_t>(len);
        // Takes what is left of the buffer when it ends inside a name. With length 12 and 30
        // characters stored, the third name starts at 24 and gets 6. The inner minimum keeps the
        // unsigned subtraction from wrapping when a name would start past the end.
        const size_t take = std::min<size_t>({static_cast<size_t>(len), 40, s.stel->size() - std::min(from, s.stel->size())});
        name.replace(0, take, s.stel->data() + from, take);
      }
      fixed_field::put_result(out.stel[static_cast<size_t>(j - 1)], name);
    }
  }
  if (mmargold >= 1) {
    // Unlike the arrays tested above, a short argeltnamearray is no error; it is filled as far as
    // it goes.
    for (int32_t i = 1; i <= m && static_cast<size_t>(i) <= out.argeltnamearray.size(); ++i) {
      fixed_field::put_result(out.argeltnamearray[static_cast<size_t>(i - 1)], s.argeltnames[static_cast<size_t>(i - 1)]);
    }
  }
}

// The copy settings are fixed here on a private copy of the arguments, so whatever the caller put
// in these three fields is overridden.
void putv3haessnc(putheaders::putv3haess_args a, std::string& errmes) {
  qd_callinfo::trace_scope ts("PUTV3HAESSNC");
  a.copyto.reset();
  a.copystyle = "gaps";
  a.outarraydims.fill(1);
  putheaders::putv3haess(a, errmes);
}

// Drops the subset maps from its own copy of the arguments and writes through putv3haessnc, which
// then sets the copy fields as well.
void putv3haenossnc(putheaders::putv3haess_args a, std::string& errmes) {
  qd_callinfo::trace_scope ts("PUTV3HAENOSSNC");
  without_subset_maps(a);
  putv3haessnc(a, errmes);
}

// Reads a block that starts at 1 in each dimension and, when readse is set, converts the labelling
// into the older arrays. The labelling record is handed back as well, with any earlier stel
// content discarded at the start.
void grdivce(int32_t readunit, std::string_view header, const grdivce_targets& t,
             const std::array<int32_t, labelled_v3::max_dims>& expsizearray, bool report, std::string& lname,
             qdbas1_procedures::tphabasicinfo& thishabasicinfo,
             qdbas1_procedures::tphasetandeltinfo& thishasetandeltinfo, bool readse, old_labelling& old, int32_t mmel,
             std::string_view /*dname2*/, std::string& errmes) {
  thishasetandeltinfo.stel.reset();
  if (std::holds_alternative<std::monostate>(t.vector)) {
    termination::stop(termination::routine{"GRDIVCE"}, "E-Expect exactly one of ReadIntoSingle/Double/IntVec to be true", termination::error_class::program);
  }
  getv3_args a;
  a.readunit = readunit;
  a.header = header;
  for (size_t k = 0; k < static_cast<size_t>(max_dims); ++k) {
    a.dimarray[k] = expsizearray[k];
    // Counts equal extents, so the walked levels are all contiguous and the target is filled as
    // one run from vectorstartpos.
    a.hmtoreadarray[k] = expsizearray[k];
    a.stposarray[k] = 1;
  }
  // Moves the vector into the wider set of kinds that the common read accepts. The empty case has
  // been stopped above.
  a.target = std::visit([](auto vector) { return labelled_v3::read_target(vector); }, t.vector);
  a.targetstpos = t.vectorstartpos;
  a.report = report;
  a.readse = readse;
  thishasetandeltinfo.stel.emplace(static_cast<size_t>(std::max(mmel, 0)), ' ');
  int32_t numdim = 0;
  getv3hace(a, lname, numdim, thishasetandeltinfo, thishabasicinfo, errmes);
  if (readse) {
    // Asks for all 15 arguments, so the five per-argument arrays in old need room for 15 entries
    // each, however few dimensions the header has.
    convhaseteltinfotooldbits(thishabasicinfo, thishasetandeltinfo, max_dims, old, true, mmel, "MMEL", errmes);
  }
}

void grdvc(int32_t readunit, std::string_view header, const grdivce_targets& t,
           const std::array<int32_t, labelled_v3::max_dims>& expsizearray, bool report, std::string& lname,
           std::string& errmes) {
  qd_callinfo::trace_scope ts("GRDVC");
  // An integer vector is no target of this read.
  grdivce_targets st = t;
  // An integer vector is replaced by the empty kind, so that grdivce stops on it. The change is
  // made on a copy, leaving the caller's targets alone.
  if (std::holds_alternative<std::span<int32_t>>(st.vector)) st.vector = std::monostate{};
  qdbas1_procedures::tphabasicinfo basic;
  qdbas1_procedures::tphasetandeltinfo setel;
  old_labelling unused;
  // With readse false, no conversion takes place and the old labelling passed here is never
  // filled, so an empty one will do.
  grdivce(readunit, header, st, expsizearray, report, lname, basic, setel, false, unused, 0, "MMEL", errmes);
  setel.stel.reset();
}
