// The subheader and header records: construction, copies, data set with the dimension check
// against the file, the storage choice before a write, and friend look-ups by role.
#include <string>

#include "core/fixed_field.h"
#include "core/qdbas1.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "header_array/header_index_types.h"


namespace header_info_types {

namespace {
// Joins the extents for the mismatch message in set_header_data: {3, 4} gives "3 x 4", a single
// extent gives just its number, and an empty list gives an empty string.
std::string join_dims(std::span<const int32_t> dims) {
  std::string out;
  for (size_t k = 0; k < dims.size(); ++k) {
    if (k > 0) out += " x ";
    out += std::to_string(dims[k]);
  }
  return out;
}

}  // namespace

// The list exists from construction on, so header_info_copy can append to a new record's friends
// straight away.
header_info::header_info() : friends_list(qd_list_str::create_list_str(4, "FriendsList")) {}

header_info::~header_info() { data_container_types::data_container_destroy(in_data); }

// Builds the copy on a freshly constructed record. Fields not assigned here, such as
// transfer_type, onfile_clen and onfile_dim, keep their constructed values, so a new field that
// copies must carry has to be added here.
std::unique_ptr<header_info> header_info_copy(const header_info& in) {
  auto out = std::make_unique<header_info>();
  out->data_type = in.data_type;
  out->issparse = in.issparse;
  out->storage_at_write = in.storage_at_write;
  out->onfile_storage = in.onfile_storage;
  out->onfile_dtype = in.onfile_dtype;
  out->role = m_str::str_from_str(in.role);
  const int32_t n = qd_list_str::list_str_size(in.friends_list);
  // List places count from 1, so the loop runs to n inclusive; an empty list adds nothing.
  for (int32_t k = 1; k <= n; ++k) {
    qd_list_str::list_str_append(out->friends_list, qd_list_str::list_str_get(in.friends_list, k));
  }
  data_container_types::copy_data_if_possible(in.in_data, out->in_data);
  return out;
}

// Changes just the fields whose argument is present; the others keep their values, so a record can
// be filled over several calls.
void set_header_info(header_info& h, const info_args& a) {
  header_info* hinfo = &h;
  // A one-letter code is kept: the first character of the text, or a blank when the text is given
  // but empty.
  if (a.data_type) hinfo->data_type = a.data_type->empty() ? ' ' : a.data_type->front();
  if (a.transfer) hinfo->transfer_type = a.transfer->empty() ? ' ' : a.transfer->front();
  if (a.role) hinfo->role = m_str::str(fixed_field::rtrim(*a.role));
  if (a.onfile_clen) hinfo->onfile_clen = *a.onfile_clen;
  if (a.onfile_dim) {
    // On-file dimensions may be given once. They can also have been filled by set_header_data, so
    // giving them here after that call stops the run too.
    if (hinfo->onfile_dim) {
      termination::stop(termination::routine{"set_header_info"}, "onfile_dim already allocated", termination::error_class::program);
    }
    hinfo->onfile_dim = *a.onfile_dim;
  }
}

namespace {
// Equal products, then the dimensions other than 1 taken in order must agree (the
// comparison ends with a match when memory has no further such dimension).
bool dims_match(const std::vector<int32_t>& onfile, const std::vector<int32_t>& mem) {
  // The loop below accepts a memory shape that runs out early, so the products must be compared
  // first; otherwise {2, 3} would match {2}. Equal products alone are not enough either: {2, 3}
  // and {3, 2} both give 6 but fail at the first extent.
  if (data_container_types::product_of_dims(onfile) != data_container_types::product_of_dims(mem)) {
    return false;
  }
  size_t m = 0;
  for (int32_t f : onfile) {
    if (f == 1) continue;
    while (m < mem.size() && mem[m] == 1) ++m;
    // With equal products this can still happen when an extent is zero: {0, 5} against {0} gives 0
    // on both sides and runs out of memory dimensions at the 5.
    if (m >= mem.size()) return true;
    if (mem[m] != f) return false;
    ++m;
  }
  return true;
}
}  // namespace

// Stores the data, settles the dimensions against the file's, then decides between full and sparse
// storage. The data goes in first because the dimensions compared are read back from the
// container.
void set_header_data(header_info* hinfo, bool has_data, const data_container_types::data_args& args) {
  data_container_types::set_data(hinfo->in_data, args);
  const std::vector<int32_t> mem = hinfo->in_data.data_dim.value_or(std::vector<int32_t>{});
  if (hinfo->onfile_dim) {
    if (!dims_match(*hinfo->onfile_dim, mem)) {
      qd_output::qd_to_out_1('t', 0,
                             "   Mismatch between Header dimensions on file and coefficient dimensions.");
      qd_output::qd_to_out_1('t', 0, "   Dimensions on file       : " + join_dims(*hinfo->onfile_dim));
      qd_output::qd_to_out_1('t', 0, "   Dimensions of coefficient: " + join_dims(mem) + "\\\\n");
      termination::stop(termination::routine{"set_header_data"},
                        "Mismatch between on file dimensions and coefficient dimensions",
                        termination::error_class::user);
    }
  } else {
    // With no on-file dimensions known, those of the data are adopted, and a later call on this
    // record is checked against them.
    hinfo->onfile_dim = mem;
  }
  if (!has_data) return;
  const char t = hinfo->in_data.thisdata;
  // For these data kinds the choice is put off until choose_storage_for_write, with issparse false
  // in the meantime. The other kinds are settled here at once.
  hinfo->storage_at_write = t == 'r' || t == 'd' || t == 'i' || t == 'q' || t == 'l';
  if (hinfo->storage_at_write) {
    hinfo->issparse = false;
  } else {
    hinfo->issparse = data_container_types::choose_sparse_storage(
        hinfo->in_data, qdbas1_variables.writesparseha, qdbas1_variables.sparsehamaxfraction);
  }
}

// Makes the choice that set_header_data put off. The flag is cleared before choosing, so a second
// call returns a default result even when sparse storage was chosen; a caller that needs the
// gathered values must keep the first result.
data_container_types::gathered_nonzeros choose_storage_for_write(header_info& hinfo) {
  data_container_types::gathered_nonzeros g;
  if (!hinfo.storage_at_write) return g;
  hinfo.storage_at_write = false;
  hinfo.issparse = data_container_types::choose_sparse_storage(
      hinfo.in_data, qdbas1_variables.writesparseha, qdbas1_variables.sparsehamaxfraction, &g);
  return g;
}

}  // namespace header_info_types

namespace header_index_types {

header_index::header_index() : sestructs(qd_list_str::create_list_str(1, "FriendsList")) {}

std::unique_ptr<header_index> header_index_copy(const header_index& in) {
  auto out = std::make_unique<header_index>();
  out->headerversion = in.headerversion;
  out->header_name = m_str::str_from_str(in.header_name);
  out->nsubhead = in.nsubhead;
  const int32_t n = qd_list_str::list_str_size(in.sestructs);
  for (int32_t k = 1; k <= n; ++k) {
    qd_list_str::list_str_append(out->sestructs, qd_list_str::list_str_get(in.sestructs, k));
  }
  // The records themselves are duplicated under the same keys, so changing a header in the copy
  // leaves the source index alone.
  in.hinfo_dict.for_each([&](std::string_view key, const header_info_types::header_info& h) {
    out->hinfo_dict.set(key, header_info_types::header_info_copy(h));
  });
  return out;
}

// Names the new record after the raised counter, so the seventh is "0007", and hands the name back
// through subhead. The index owns the record; the caller gets a reference. header_index_copy
// carries the counter over, so numbering goes on from there in a copy.
header_info_types::header_info& add_generic_subheader(header_index& hindex, m_str::str& subhead) {
  hindex.nsubhead += 1;
  subhead = m_str::str_from_int(hindex.nsubhead, "I4.4");
  return hindex.hinfo_dict.set(subhead.view(), std::make_unique<header_info_types::header_info>());
}

// Tries the friends in list order and returns the first whose role agrees. With no match the
// result is null and shead_name is empty, whatever it held before.
header_info_types::header_info* get_header_friend_by_role(const header_index& hindex,
                                                          const qd_list_str::list_str& friends_list,
                                                          std::string_view role, m_str::str& shead_name) {
  shead_name = m_str::str("");
  const int32_t n = qd_list_str::list_str_size(friends_list);
  for (int32_t k = 1; k <= n; ++k) {
    const m_str::str name = qd_list_str::list_str_get(friends_list, k);
    header_info_types::header_info* work = hindex.hinfo_dict.get(name.view());
    // A friend may be listed without having a record in the index; such a name is passed over.
    if (work != nullptr && m_str::equals_str_char(work->role, role)) {
      shead_name = name;
      return work;
    }
  }
  return nullptr;
}

}  // namespace header_index_types
