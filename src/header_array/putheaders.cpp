// The put of a coefficient block as one labelled header or its copy into a caller's array,
// and the seven-dimension real writes.
#include "header_array/putheaders.h"

#include <algorithm>
#include <array>
#include <optional>
#include <variant>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/termination.h"
#include "header_array/create_header_methods.h"
#include "header_array/echo_lines.h"
#include "header_array/har_data_write.h"
#include "header_array/har_data_write_v3.h"
#include "header_array/indexing_types.h"

namespace putheaders {

namespace {

// The start table of a write holds 14 entries (the characters of a string take one).
constexpr int32_t max_walk_dims = 14;

// The type letter of each source kind; none has none.
constexpr std::array<char, std::variant_size_v<source_array>> source_types{' ', 'r', 'd', 'i', 'c'};

// The caller's values as the data record holds them; a write only reads them.
template <class T>
std::span<T> writable(std::span<const T> values) {
  return std::span<T>(const_cast<T*>(values.data()), values.size());
}

// No range check is made here, so sizes, offsets and counts must already fit in 32 bits before
// they reach a walk or a label.
int32_t narrow(int64_t v) { return static_cast<int32_t>(v); }

std::vector<int32_t> narrow_all(std::span<const int64_t> v) {
  std::vector<int32_t> out(v.size());
  std::transform(v.begin(), v.end(), out.begin(), narrow);
  return out;
}

// The element type of the target is fixed at compile time while the source letter is known only at
// run time, hence the constexpr outer choice and the plain inner one. The last branch of each
// group takes whatever is left, so copy_mode must have stopped every unsupported pair beforehand;
// from_values gives an empty span for a letter that does not match the source.
template <typename Dst>
void copy_block(const putv3haess_args& a, char in_type, std::span<Dst> out, int64_t stpos) {
  using namespace har_data_write_i_r;
  using namespace har_data_write_i_d;
  using namespace har_data_write_i_i;
  using namespace har_data_write_r_r;
  using namespace har_data_write_r_d;
  using namespace har_data_write_d_r;
  using namespace har_data_write_d_d;
  // These views cover all 15 entries of each argument array; numdims tells the copier how many of
  // them count.
  const std::span<const int64_t> n(a.hmtowritearray), d(a.dimarray), s(a.stposarray), o(a.outarraydims);
  const std::span<const int32_t> m(a.nssmap);
  const int64_t size = static_cast<int64_t>(out.size());
  // One call shape for every copier; only the copier and the source array differ.
  const auto copy = [&](auto copier, const auto& in) {
    copier(a.numdims, a.copystyle, m, a.ssdecn, a.ssmp, a.ssmpst, a.ssios, n, d, s, in, o, size, stpos, out);
  };
  if constexpr (std::is_same_v<Dst, float>) {
    if (in_type == 'r') {
      copy(copy_header_r_r, a.from_values<float>());
    } else if (in_type == 'd') {
      copy(copy_header_d_r, a.from_values<double>());
    } else {
      copy(copy_header_i_r, a.from_values<int32_t>());
    }
  } else if constexpr (std::is_same_v<Dst, double>) {
    if (in_type == 'r') {
      copy(copy_header_r_d, a.from_values<float>());
    } else if (in_type == 'd') {
      copy(copy_header_d_d, a.from_values<double>());
    } else {
      copy(copy_header_i_d, a.from_values<int32_t>());
    }
  } else {
    copy(copy_header_i_i, a.from_values<int32_t>());
  }
}

// The refused pairs are tested before the visit, because copy_block has no branch for them:
// characters stop for any target, reals and doubles stop only when the target is an integer array.
// No file and no header object is touched on this path.
void copy_mode(const putv3haess_args& a, char in_type, const copy_target& target) {
  const bool out_int = std::holds_alternative<std::span<int32_t>>(target.array);
  if (in_type == 'c') {
    termination::stop(termination::routine{"putheaders"}, "String copy NYI", termination::error_class::program);
  }
  if (out_int && in_type == 'r') {
    termination::stop(termination::routine{"PUTV3HAESS"}, "no real to int or char", termination::error_class::program);
  }
  if (out_int && in_type == 'd') {
    termination::stop(termination::routine{"PUTV3HAESS"}, "no double to int or char", termination::error_class::program);
  }
  std::visit([&](auto out) { copy_block(a, in_type, out, target.startpos); }, target.array);
}

// Makes the friend `subhead` of "DATA".
void befriend(int32_t unitnr, std::string_view header, const m_str::str& subhead) {
  create_header_methods::add_header_friend(unitnr, header, m_str::str("DATA"), subhead);
}

// The order of work matters. Arguments are checked first, then the walk over the block is planned,
// the data is registered under the header, the long name and labels are attached as friends, and
// only then does write_header_to_file put it all out.
void write_mode(const putv3haess_args& a, char in_type, std::string& errmes) {
  char out_type = in_type;
  // Only doubles can change type on the way to the file. A source 'd' becomes 'r' when single
  // precision is asked for or when the version 3 choice is 'n'; a source 'i' stays 'i' under the
  // same settings.
  if (a.writeassingle && in_type == 'd') out_type = 'r';
  const char v3choice = a.v3choice.value_or(create_header_methods::run_v3_choice());
  if (in_type == 'd' && v3choice == 'n') out_type = 'r';

  const bool chars = in_type == 'c';
  const int32_t nd = std::max(a.numdims, 0);
  // Strings use one more dimension for their characters. With 13 dimensions of strings the walk
  // has 14 and passes; with 14 it would need 15 and stops, although the argument arrays have room
  // for 15 entries.
  const int32_t numdimsuse = chars ? nd + 1 : nd;
  if (numdimsuse > max_walk_dims) {
    termination::stop(termination::routine{"PUTV3HAESS"}, "E-Too many dimensions for a header write", termination::error_class::program);
  }
  // Writing fewer characters than are held is allowed, zero included; writing more would run past
  // the end of each string in memory.
  if (chars && (a.lenstringstowrite < 0 || a.lenstringstowrite > a.lenstringsinmemory)) {
    termination::stop(termination::routine{"PUTV3HAESS"},
               "E-Strings of length " + std::to_string(a.lenstringstowrite) + " written but only " +
                   std::to_string(a.lenstringsinmemory) + " characters held", termination::error_class::program);
  }
  // An array without arguments is written with one dimension of size 1.
  const bool scalar_as_one = nd == 1 && a.hsei != nullptr && a.hsei->coeffdim == 0;
  // The labels must describe as many dimensions as are written, with one exception: a coefficient
  // of dimension 0 may come as a block of dimension 1. So nd 1 with coeffdim 0 passes, while nd 2
  // with coeffdim 0 stops. Nothing is compared when coeffdimknown is false.
  if (a.writse && a.hsei != nullptr && a.hsei->coeffdimknown && a.hsei->coeffdim != nd && !scalar_as_one) {
    termination::stop(termination::routine{"PUTV3HAESS"},
               "E-The coefficient has " + std::to_string(nd) + " dimensions but its labels describe " +
                   std::to_string(a.hsei->coeffdim), termination::error_class::program);
  }
  auto [mapping, offset, counts, extents] =
      indexing_types::plan_walk(a, nd, a.hmtowritearray, chars, a.lenstringstowrite);
  const std::vector<int32_t> dims32 = narrow_all(extents), off32 = narrow_all(offset), todo32 = narrow_all(counts);
  indexing_types::indexer* index = nullptr;
  indexing_types::indexer_init(index, dims32, off32, todo32, std::span<const indexing_types::mappings>(mapping));
  // Released however the write ends: a stop on the way unwinds through here.
  const struct release_on_exit {
    // A reference to the pointer, so the destructor releases whatever index holds when the scope
    // ends.
    indexing_types::indexer*& p;
    ~release_on_exit() { indexing_types::indexer_release(p); }
  } release{index};
  mapping.clear();

  data_container_types::data_args d;
  // Exactly one of the data members is set, chosen by the type in memory. The default case can
  // only be 'c', since putv3haess stops before this point when there is no source.
  switch (in_type) {
    case 'r': d.rdat = writable(a.from_values<float>()); break;
    case 'd': d.ddat = writable(a.from_values<double>()); break;
    case 'i': d.idat = writable(a.from_values<int32_t>()); break;
    default: d.cdat = writable(a.from_values<char>()); break;
  }
  // The registered data refers to this indexer and to the caller's own values, so both must stay
  // alive until write_header_to_file has returned.
  d.index = index;
  // The letter passed is the type in the file, not the one in memory: a double source stored as
  // single goes in as ddat together with 'r'.
  create_header_methods::set_header_data_obj(a.unitnr, a.header, out_type, "DATA", d, v3choice);

  // One subhead variable serves every friend. Each set_header call overwrites it, so befriend must
  // follow at once, before the next call replaces the name.
  m_str::str subhead;
  create_header_methods::set_header_lname_via_hname(a.unitnr, a.header, a.lname, subhead, v3choice);
  befriend(a.unitnr, a.header, subhead);
  if (a.writse && a.hsei != nullptr) {
    const qdbas1_procedures::tphasetandeltinfo& h = *a.hsei;
    create_header_methods::set_header_sname_via_hname(a.unitnr, a.header, h.csname, subhead, v3choice);
    befriend(a.unitnr, a.header, subhead);
    // The clamp keeps the slices within the 15 entries of the block arrays. For a coefficient
    // without arguments the count is 0, and the label lists below are all empty even though the
    // data has one dimension.
    const size_t c = static_cast<size_t>(std::clamp(h.coeffdim, 0, max_dims));
    const std::vector<std::string> setnames(h.setnames.begin(), h.setnames.begin() + static_cast<std::ptrdiff_t>(c));
    const std::vector<int32_t> elad = narrow_all(std::span<const int64_t>(h.argelad.data(), c));
    // The labels carry the sizes of the block being written, not those of the whole source array.
    const std::vector<int32_t> adims = narrow_all(std::span<const int64_t>(a.hmtowritearray.data(), c));
    const std::vector<int32_t> elno = narrow_all(std::span<const int64_t>(h.argelno.data(), c));
    const std::string_view elements =
        h.stel ? std::string_view(h.stel->data(), h.stel->size()) : std::string_view();
    create_header_methods::set_header_setel_info_via_hname(a.unitnr, a.header, setnames,
                                                           std::span<const char>(h.argstatus.data(), c), elements,
                                                           h.lenstringsinstel, elad, adims, elno, subhead);
    befriend(a.unitnr, a.header, subhead);
  }
  har_data_write::write_header_to_file(a.unitnr, a.header);
  // The echo shows the type that went into the file and leaves out the character dimension,
  // because it takes nd and the string length separately.
  if (a.report) {
    rprwhsv3("w", std::string(1, out_type), nd, a.hmtowritearray, a.lenstringstowrite, true, a.header, 78,
             errmes);
  }
}

}  // namespace

void putv3haess(const putv3haess_args& a, std::string& errmes) {
  qd_callinfo::trace_scope ts("PUTV3HAESS");
  // The variant's index picks the letter, so source_types must keep the order of the alternatives
  // in source_array: int32_t values have index 3 and give 'i'.
  const char in_type = source_types[a.from.index()];
  if (in_type == ' ') {
    // The letters of the sources given, left-adjusted in four characters: none.
    termination::stop(termination::routine{"determine_in_out_types"}, "Multiple From arguments:     ",
                      termination::error_class::program);
  }
  // A copy target takes precedence: when one is given nothing is written, and errmes is left as it
  // was. In write mode errmes is handed only to the echo.
  if (a.copyto) {
    copy_mode(a, in_type, *a.copyto);
  } else {
    write_mode(a, in_type, errmes);
  }
}

namespace {

// A walk over the first seven dimensions of a block, without maps.
indexing_types::indexer* walk7(std::span<const int64_t> dimarr, std::span<const int64_t> stposarray,
                               std::span<const int64_t> hmtowritearray) {
  // Taking the first seven entries of a shorter span is undefined, so seven must have accepted the
  // three arrays. The caller owns the returned indexer and has to release it.
  const std::vector<int32_t> d = narrow_all(dimarr.first(7)), s = narrow_all(stposarray.first(7)),
                             n = narrow_all(hmtowritearray.first(7));
  indexing_types::indexer* index = nullptr;
  indexing_types::indexer_init(index, d, s, n);
  return index;
}

void register_reals(int32_t unitnr, std::string_view header, std::span<const float> arr,
                    indexing_types::indexer* index) {
  data_container_types::data_args d;
  d.rdat = writable(arr);
  d.index = index;
  create_header_methods::set_header_data_obj(unitnr, header, 'r', "DATA", d);
}

// Gives true or stops, so code after a call can rely on seven entries in each span.
bool seven(std::span<const int64_t> a, std::span<const int64_t> b, std::span<const int64_t> c) {
  if (a.size() >= 7 && b.size() >= 7 && c.size() >= 7) return true;
  termination::stop(termination::routine{"PUT7R"}, "E-Expect seven dimensions", termination::error_class::program);
}

}  // namespace

void put7r(int32_t unitnr, std::string_view header, std::span<const float> arr, std::span<const int64_t> dimarr,
           std::span<const int64_t> stposarray, std::span<const int64_t> hmtowritearray, std::string_view /*lname*/,
           bool report, std::string& errmes) {
  if (!seven(dimarr, stposarray, hmtowritearray)) return;
  indexing_types::indexer* index = walk7(dimarr, stposarray, hmtowritearray);
  register_reals(unitnr, header, arr, index);
  har_data_write::write_header_to_file(unitnr, header);
  // Released only after the write, since the registered data still points to this indexer while
  // the file is being filled.
  indexing_types::indexer_release(index);
  if (report) rprwhsv3("w", "r", 7, hmtowritearray, 12, true, header, 78, errmes);
}

void put7re(int32_t unitnr, std::string_view header, std::span<const float> arr, std::span<const int64_t> dimarr,
            std::span<const int64_t> stposarray, std::span<const int64_t> hmtowritearray, bool writse,
            bool /*acdmkn*/, int32_t acdim, std::string_view csname, bool stknow, int32_t /*ddset*/,
            std::span<const std::string> stname, std::span<const char> stelst, std::span<const int32_t> elno,
            std::span<const int32_t> elad, int32_t mmel, std::span<const std::string> stel, std::string_view lname,
            bool report, std::string& errmes) {
  // Without known sets the header goes out as plain data: put7r attaches no coefficient name,
  // labels or long name.
  if (!stknow) {
    put7r(unitnr, header, arr, dimarr, stposarray, hmtowritearray, lname, report, errmes);
    return;
  }
  if (!seven(dimarr, stposarray, hmtowritearray)) return;
  indexing_types::indexer* index = walk7(dimarr, stposarray, hmtowritearray);
  register_reals(unitnr, header, arr, index);
  m_str::str subhead;
  create_header_methods::set_header_sname_via_hname(unitnr, header, csname, subhead);
  befriend(unitnr, header, subhead);
  if (writse) {
    // stname, stelst and dimarr must each hold at least acdim entries, because first does not
    // check. A negative acdim counts as 0.
    const size_t c = static_cast<size_t>(std::max(acdim, 0));
    // The element names are joined into one string and told apart only by position, so they must
    // all have the length of the first. Three names of 12 characters give 36, with the second
    // starting at offset 12. The loop ends at the smaller of mmel and the number of names
    // supplied.
    const int32_t len = stel.empty() ? 0 : static_cast<int32_t>(stel[0].size());
    std::string flat_stel;
    for (int32_t j = 0; j < mmel && static_cast<size_t>(j) < stel.size(); ++j) flat_stel += stel[static_cast<size_t>(j)];
    const std::vector<int32_t> adims = narrow_all(dimarr.first(c));
    create_header_methods::set_header_setel_info_via_hname(unitnr, header, stname.first(c), stelst.first(c), flat_stel,
                                                           len, elad, adims, elno, subhead);
    befriend(unitnr, header, subhead);
  }
  create_header_methods::set_header_lname_via_hname(unitnr, header, lname, subhead);
  befriend(unitnr, header, subhead);
  har_data_write::write_header_to_file(unitnr, header);
  indexing_types::indexer_release(index);
  if (report) rprwhsv3("w", "r", 7, hmtowritearray, 12, true, header, 78, errmes);
}

}  // namespace putheaders
