// Subheader descriptions compiled from the header index: set and element labelling (a labelling
// that cannot be right is a stop), header metadata and its translation into the basic record.
#include "header_array/qd_header_interface.h"

#include <algorithm>
#include <limits>

#include "core/termination.h"
#include "core/fixed_field.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_files.h"
#include "header_array/har_record_util.h"
#include "header_array/header_index_types.h"
#include "header_array/read_write_error_handler.h"

namespace qd_header_interface {

namespace {

using header_index_types::header_index;
using header_info_types::header_info;

// The pointer returned is borrowed from the index's dictionary. Each caller tests it for null
// before use: compile_har_meta_data stops when the requested subheader is missing, while the other
// lookups pass over the name.
header_info* subheader_of(header_index* h, const m_str::str& name) { return h->hinfo_dict.get(name.view()); }

using termination::error_class;
using termination::routine;

// The first string a subheader holds (empty when none).
m_str::str first_string(const header_info* hi) {
  if (hi == nullptr || hi->in_data.str_dat == nullptr || hi->in_data.dat_size < 1) return m_str::str("");
  return hi->in_data.str_dat[0];
}

// A view into the subheader's own data, not a copy, so it must not outlive that data; a null
// subheader or one without strings gives an empty view.
std::span<const m_str::str> strings_of(const header_info* hi) {
  if (hi == nullptr || hi->in_data.str_dat == nullptr) return {};
  return {hi->in_data.str_dat, static_cast<std::size_t>(hi->in_data.dat_size)};
}

// Builds one entry per array argument from the strings of a SetElStruc subheader, which come in
// pairs: the set's name, then the name of the subheader that describes it. That subheader's role
// decides the status: 'e' for a single element, 'k' for a set with known names, 'u' for a set
// without them. meta.dims and meta.stel must be set up before the call, since sizes are checked
// against the one and names appended to the other.
void compile_se_info(int32_t unitnr, const m_str::str& header, header_index* h, const header_info* s,
                     har_meta_type& meta) {
  const std::span<const m_str::str> l = strings_of(s);
  // Six strings give three arguments; an unpaired last string is dropped by the division.
  const std::size_t n = l.size() / 2;
  meta.setnames.emplace(n);
  // The blank status and zero positions stay in place for an argument whose describing subheader
  // is missing or has another role.
  meta.argstatus.emplace(n, ' ');
  meta.argpos.emplace(n, 0);
  meta.startinstel.emplace(n, 0);
  meta.maxsetlen = 0;
  meta.maxellen = 0;
  auto& setnames = *meta.setnames;
  auto& st = *meta.argstatus;
  auto& pos = *meta.argpos;
  auto& start = *meta.startinstel;
  for (std::size_t i = 0; i < n; ++i) {
    setnames[i] = l[2 * i];
    meta.maxsetlen = std::max(meta.maxsetlen, setnames[i].length());
    bool shared = false;
    // A set name met before takes over the earlier argument's entries, so its names enter stel
    // once. With sets COM, REG, COM the third argument points at the names stored for the first.
    for (std::size_t j = 0; j < i && !shared; ++j) {
      if (m_str::equals(l[2 * j], l[2 * i])) {
        st[i] = st[j];
        pos[i] = pos[j];
        start[i] = start[j];
        shared = true;
      }
    }
    if (shared) continue;
    header_info* d = subheader_of(h, l[2 * i + 1]);
    if (d == nullptr) continue;
    // A missing size becomes -1, which matches neither a single element nor a count of names, so
    // both checks below stop on it.
    const int64_t dim_i = meta.dims && i < meta.dims->size() ? (*meta.dims)[i] : -1;
    if (d->role.view() == "ElementInd") {
      // Starts count from 1 and are taken before the append: with five names already in stel, this
      // element's name becomes the sixth.
      start[i] = qd_list_str::list_str_size(meta.stel) + 1;
      st[i] = 'e';
      if (dim_i != 1) {
        read_write_error_handler::set_error_info(unitnr, header.view());
        read_write_error_handler::stop_damaged("compile_SE_info", "Element Index with dim /= 1");
      }
      const m_str::str el = first_string(d);
      qd_list_str::list_str_append(meta.stel, el);
      meta.maxellen = std::max(meta.maxellen, el.length());
      // The element's position is held by a separate subheader, the first friend with role
      // ElAddress; without its integer the argument cannot be placed, so the walk stops.
      header_info* addr = nullptr;
      const int32_t nf = qd_list_str::list_str_size(d->friends_list);
      for (int32_t k = 1; k <= nf && addr == nullptr; ++k) {
        header_info* f = subheader_of(h, qd_list_str::list_str_get(d->friends_list, k));
        if (f != nullptr && f->role == "ElAddress") addr = f;
      }
      if (addr == nullptr || addr->in_data.i_dat == nullptr || addr->in_data.dat_size < 1) {
        read_write_error_handler::set_error_info(unitnr, header.view());
        read_write_error_handler::stop_damaged("compile_SE_info", "Element without address");
      }
      pos[i] = addr->in_data.i_dat[0];
    } else if (d->role.view() == "ElementSet") {
      pos[i] = 0;
      // The set's names follow one another from this start: after two names already listed, a set
      // of three takes places 3 to 5.
      start[i] = qd_list_str::list_str_size(meta.stel) + 1;
      st[i] = 'k';
      const std::span<const m_str::str> names = strings_of(d);
      // Index k along this dimension is labelled by the k-th name, so the count of names must
      // equal the size.
      if (static_cast<int64_t>(names.size()) != dim_i) {
        read_write_error_handler::set_error_info(unitnr, header.view());
        read_write_error_handler::stop_damaged("compile_SE_info", "Dim does not match set size");
      }
      for (const auto& nm : names) {
        qd_list_str::list_str_append(meta.stel, nm);
        meta.maxellen = std::max(meta.maxellen, nm.length());
      }
    } else if (d->role.view() == "IntegerSet") {
      pos[i] = 0;
      st[i] = 'u';
      // Zero marks that no names are stored, as real starts begin at 1.
      start[i] = 0;
    }
  }
}

}  // namespace

// Fills just the items whose pointer in `out` is set, so a caller pays for the search of the
// friends only when it asks for lname.
void get_header_info(int32_t unitnr, const m_str::str& header, std::optional<m_str::str> subheader,
                     const header_info_out& out) {
  header_index* h = &har_files::get_header_index(unitnr, header.view(), false);
  header_info* hi = &har_files::get_subheader_info(
      unitnr, header.view(), subheader ? std::optional<std::string_view>(subheader->view()) : std::nullopt);
  if (out.dtype != nullptr) *out.dtype = hi->onfile_dtype;
  if (out.data_type != nullptr) *out.data_type = hi->data_type;
  if (out.dims != nullptr) *out.dims = hi->onfile_dim.value_or(std::vector<int32_t>{});
  if (out.c_len != nullptr) *out.c_len = hi->onfile_clen;
  if (out.lname != nullptr) {
    std::string& ln = *out.lname;
    // Tested before anything is written: a non-empty field is a fixed-width one, blanked first so
    // that a header without a LongName friend gives blanks and not the old text.
    const bool fixed = !ln.empty();
    std::fill(ln.begin(), ln.end(), ' ');
    const int32_t nf = qd_list_str::list_str_size(hi->friends_list);
    for (int32_t k = 1; k <= nf; ++k) {
      header_info* f = subheader_of(h, qd_list_str::list_str_get(hi->friends_list, k));
      if (f != nullptr && f->role.view() == "LongName") {
        const m_str::str t = first_string(f);
        if (fixed) {
          fixed_field::put_result(ln, t.view());
        } else {
          ln.assign(t.view());
        }
      }
    }
  }
  if (out.version != nullptr) *out.version = h->headerversion;
}

// Expects a fresh meta or one passed through destroy_meta: dims and the argument lists are set
// only when the subheader has them, so older values would otherwise remain.
void compile_har_meta_data(int32_t unitnr, const m_str::str& header, const m_str::str& subheader, har_meta_type& meta) {
  header_index* h = &har_files::get_header_index(unitnr, header.view(), false);
  header_info* hi = subheader_of(h, subheader);
  if (hi == nullptr) termination::stop(routine{"compile_meta"}, "Subheader does not exist", error_class::program);
  meta.headerversion = h->headerversion;
  meta.headername = header;
  meta.data_type = hi->data_type;
  meta.dtype = hi->onfile_dtype;
  meta.storage = hi->onfile_storage;
  meta.max_str_len_data = hi->onfile_clen;
  // Must come before the walk over the friends, because compile_se_info checks its labels against
  // these sizes.
  if (hi->onfile_dim) meta.dims.emplace(hi->onfile_dim->begin(), hi->onfile_dim->end());
  meta.longname = m_str::str("");
  meta.symname = m_str::str("");
  meta.maxsetlen = 0;
  meta.maxellen = 0;
  meta.stel = qd_list_str::create_list_str(70, "Stel");
  const int32_t nf = qd_list_str::list_str_size(hi->friends_list);
  for (int32_t k = 1; k <= nf; ++k) {
    header_info* f = subheader_of(h, qd_list_str::list_str_get(hi->friends_list, k));
    if (f != nullptr) {
      const std::string_view role = f->role.view();
      if (role == "LongName") {
        meta.longname = first_string(f);
      } else if (role == "SymName") {
        meta.symname = first_string(f);
      } else if (role == "SetElStruc") {
        compile_se_info(unitnr, header, h, f, meta);
      }
    }
  }
}

void meta_to_basic(const har_meta_type& meta, qdbas1_procedures::tphabasicinfo& b) {
  b.header.assign(40, ' ');
  fixed_field::put_result(b.header, meta.headername.view());
  // Version 1 keeps the type word of the file, such as "RE". Other versions build it from the data
  // letter and the presence of sets: 'r' gives "re" with them and "rl" without.
  if (meta.headerversion == 1) {
    b.datatype = meta.dtype;
  } else {
    b.datatype = std::string(1, meta.data_type) + (meta.setnames ? "e" : "l");
  }
  b.stmeth = meta.storage;
  // Unused dimensions count as 1 and leave the product below unchanged: sizes 3 and 4 give a total
  // of 12.
  b.sizearrayi8.fill(1);
  const std::size_t nd = meta.dims ? meta.dims->size() : 0;
  for (std::size_t k = 0; k < std::min<std::size_t>(nd, qdbas1_procedures::max_setel_args); ++k) {
    b.sizearrayi8[k] = (*meta.dims)[k];
  }
  b.numdims = static_cast<int32_t>(meta.setnames ? meta.setnames->size() : nd);
  // -1 when the product of the sizes does not fit 64 bits (the readers refuse such a header).
  b.totalarraysizei8 = har_record_util::bounded_product(
      std::vector<int64_t>(b.sizearrayi8.begin(), b.sizearrayi8.end()), std::numeric_limits<int64_t>::max());
  b.longname.assign(1024, ' ');
  fixed_field::put_result(b.longname, meta.longname.view());
  b.stringlength = meta.max_str_len_data;
  b.haversioninteger = meta.headerversion;
  b.knownumsetandelt = meta.setnames.has_value();
  b.maxlenseteltname = meta.maxellen;
  // A negative list size is reported as no names.
  b.numseteltherei8 = std::max(qd_list_str::list_str_size(meta.stel), 0);
}

// Either output pointer may be null. Both are filled from one compiled description, whose lists
// are released at the end.
void translate_header_info(int32_t unitnr, const m_str::str& header, std::optional<m_str::str> subheader,
                           qdbas1_procedures::tphabasicinfo* basicinfo,
                           qdbas1_procedures::tphasetandeltinfo* setelinfo) {
  har_meta_type meta;
  compile_har_meta_data(unitnr, header, subheader.value_or(m_str::str("DATA")), meta);
  if (basicinfo != nullptr) meta_to_basic(meta, *basicinfo);
  if (setelinfo != nullptr) {
    auto& s = *setelinfo;
    std::string errmes;
    qdbas1_procedures::inithasetandeltinfo(s, errmes);
    if (meta.symname.length() > 0) fixed_field::put_result(s.csname, meta.symname.view());
    s.coeffdimknown = s.setinfoknown = false;
    if (meta.setnames) {
      s.coeffdimknown = s.setinfoknown = true;
      const std::size_t n = std::min<std::size_t>(meta.setnames->size(), qdbas1_procedures::max_setel_args);
      s.coeffdim = static_cast<int32_t>(meta.setnames->size());
      for (std::size_t i = 0; i < n; ++i) {
        fixed_field::put_result(s.setnames[i], (*meta.setnames)[i].view());
        s.argstatus[i] = (*meta.argstatus)[i];
        s.argelno[i] = (*meta.argpos)[i];
        s.argelad[i] = (*meta.startinstel)[i];
      }
      const int32_t nn = std::max(qd_list_str::list_str_size(meta.stel), 0);
      s.numstringsinstel = nn;
      s.lenstringsinstel = meta.maxellen;
      // Names are laid end to end in equal cells as wide as the longest: three names with a
      // longest of 4 take 12 characters, and the second starts at offset 4. The cells start blank,
      // so shorter names are padded on the right.
      s.totalsizestel = static_cast<int64_t>(nn) * meta.maxellen;
      s.stel = std::vector<char>(static_cast<std::size_t>(s.totalsizestel), ' ');
      for (int32_t k = 1; k <= nn; ++k) {
        const m_str::str nm = qd_list_str::list_str_get(meta.stel, k);
        std::copy_n(nm.view().data(), std::min<int32_t>(nm.length(), meta.maxellen),
                    s.stel->begin() + static_cast<std::ptrdiff_t>(k - 1) * meta.maxellen);
      }
    }
    // Runs last because it works from the names and argument entries filled above.
    qdbas1_procedures::workoutcoeffplusargsasstring(s, s.coeffplusargsasstring, errmes);
  }
  destroy_meta(meta);
}

// Clears the optional lists and stel only; the names, type fields and lengths keep their values.
void destroy_meta(har_meta_type& meta) {
  meta.dims.reset();
  meta.setnames.reset();
  meta.argstatus.reset();
  meta.argpos.reset();
  meta.startinstel.reset();
  qd_list_str::list_str_destroy(meta.stel);
}

// Changes the index in memory, not the file. read_header_data picks its reader by this version, so
// the data of an old-format header must be in memory before the switch.
void convert_to_v3(int32_t unitnr, const m_str::str& header) {
  har_files::get_header_index(unitnr, header.view(), false).headerversion = 3;
}

void read_unread_data(int32_t unitnr, const m_str::str& header) {
  header_index& h = har_files::get_header_index(unitnr, header.view(), false);
  for (const m_str::str& name : h.hinfo_dict.keys()) {
    const header_info* hi = subheader_of(&h, name);
    // An absent data_dim marks a subheader whose values are not loaded; those already in memory
    // are left as they are.
    if (hi != nullptr && !hi->in_data.data_dim) create_header_methods::store_data_from_file(unitnr, &h, name.view());
  }
}

void copy_header_structure(const m_str::str& header, int32_t inunit, int32_t outunit) {
  const header_index& h = har_files::get_header_index(inunit, header.view(), false);
  // Tested before the copy is entered, so a stop here adds nothing to the output unit's index.
  if (har_files::file_has_header(outunit, header.view()))
    termination::stop(routine{"copy_header"}, "Header already on out file", error_class::program);
  har_files::add_header_to_har_file(outunit, header_index_types::header_index_copy(h));
}

}  // namespace qd_header_interface
