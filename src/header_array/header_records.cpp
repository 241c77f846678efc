#include <string>

#include "core/qdbas1.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "header_array/header_index_types.h"


namespace header_info_types {

namespace {
std::string join_dims(std::span<const int32_t> dims) {
  std::string out;
  for (size_t k = 0; k < dims.size(); ++k) {
    if (k > 0) out += " x ";
    out += std::to_string(dims[k]);
  }
  return out;
}

void destroy_info(header_info* h) {
  qd_list_str::list_str_destroy(h->friends_list);
  data_container_types::data_container_destroy(h->in_data);
  delete h;
}
}  // namespace

void header_info_init(header_info*& hinfo) {
  header_info_release(hinfo);
  hinfo = new header_info();
  hinfo->friends_list = qd_list_str::create_list_str(4, "FriendsList");
}

void header_info_retain(header_info*& hinfo_source, header_info* hinfo_target) {
  header_info_release(hinfo_source);
  hinfo_source = hinfo_target;
  if (hinfo_target != nullptr) hinfo_target->ref_count += 1;
}

void header_info_release(header_info*& hinfo) {
  if (hinfo == nullptr) return;
  hinfo->ref_count -= 1;
  if (hinfo->ref_count <= 0) destroy_info(hinfo);
  hinfo = nullptr;
}

void header_info_copy(header_info* hinfoin, header_info*& hinfoout) {
  header_info_init(hinfoout);
  hinfoout->data_type = hinfoin->data_type;
  hinfoout->issparse = hinfoin->issparse;
  hinfoout->onfile_storage = hinfoin->onfile_storage;
  hinfoout->onfile_dtype = hinfoin->onfile_dtype;
  hinfoout->role = m_str::str_from_str(hinfoin->role);
  const int32_t n = qd_list_str::list_str_size(hinfoin->friends_list);
  for (int32_t k = 1; k <= n; ++k) {
    qd_list_str::list_str_append(hinfoout->friends_list,
                                 qd_list_str::list_str_get(hinfoin->friends_list, k));
  }
  data_container_types::copy_data_if_possible(hinfoin->in_data, hinfoout->in_data);
}

void set_header_info(header_info*& hinfo, const info_args& a) {
  if (hinfo == nullptr) header_info_init(hinfo);
  if (a.data_type) hinfo->data_type = a.data_type->empty() ? ' ' : a.data_type->front();
  if (a.transfer) hinfo->transfer_type = a.transfer->empty() ? ' ' : a.transfer->front();
  if (a.role) {
    std::string_view r = *a.role;
    while (!r.empty() && r.back() == ' ') r.remove_suffix(1);
    hinfo->role = m_str::str(r);
  }
  if (a.onfile_clen) hinfo->onfile_clen = *a.onfile_clen;
  if (a.onfile_dim) {
    if (hinfo->onfile_dim) {
      termination::error_stop("set_header_info", "onfile_dim already allocated", 15300);
    }
    hinfo->onfile_dim = *a.onfile_dim;
  }
}

namespace {
// Equal products, then the dimensions other than 1 taken in order must agree (the
// comparison ends with a match when memory has no further such dimension).
bool dims_match(const std::vector<int32_t>& onfile, const std::vector<int32_t>& mem) {
  if (data_container_types::product_of_dims(onfile) != data_container_types::product_of_dims(mem)) {
    return false;
  }
  size_t m = 0;
  for (int32_t f : onfile) {
    if (f == 1) continue;
    while (m < mem.size() && mem[m] == 1) ++m;
    if (m >= mem.size()) return true;
    if (mem[m] != f) return false;
    ++m;
  }
  return true;
}
}  // namespace

void set_header_data(header_info* hinfo, bool has_data, const data_container_types::data_args& args) {
  data_container_types::set_data(hinfo->in_data, args);
  const std::vector<int32_t> mem = hinfo->in_data.data_dim.value_or(std::vector<int32_t>{});
  if (hinfo->onfile_dim) {
    if (!dims_match(*hinfo->onfile_dim, mem)) {
      qd_output::qd_to_out_1('t', 0,
                             "   Mismatch between Header dimensions on file and coefficient dimensions.");
      qd_output::qd_to_out_1('t', 0, "   Dimensions on file       : " + join_dims(*hinfo->onfile_dim));
      qd_output::qd_to_out_1('t', 0, "   Dimensions of coefficient: " + join_dims(mem) + "\\\\n");
      termination::error_stop("set_header_data",
                              "Mismatch between on file dimensions and coefficient dimensions", 15500);
    }
  } else {
    hinfo->onfile_dim = mem;
  }
  if (has_data) {
    hinfo->issparse = data_container_types::choose_sparse_storage(
        hinfo->in_data, qdbas1_variables.writesparseha, qdbas1_variables.sparsehamaxfraction);
  }
}

}  // namespace header_info_types

namespace header_index_types {

using namespace m_dict_str_header_info;

void header_index_init(header_index*& hindex) {
  header_index_release(hindex);
  hindex = new header_index();
  hindex->sestructs = qd_list_str::create_list_str(1, "FriendsList");
  dict_str_header_info_init(hindex->hinfo_dict, 14, "HinfoDict");
}

void header_index_retain(header_index*& hindex_source, header_index* hindex_target) {
  header_index_release(hindex_source);
  hindex_source = hindex_target;
  if (hindex_target != nullptr) hindex_target->ref_count += 1;
}

void header_index_release(header_index*& hindex) {
  if (hindex == nullptr) return;
  hindex->ref_count -= 1;
  if (hindex->ref_count <= 0) {
    dict_str_header_info_release(hindex->hinfo_dict);
    qd_list_str::list_str_destroy(hindex->sestructs);
    delete hindex;
  }
  hindex = nullptr;
}

void header_index_copy(header_index* hindexin, header_index*& hindexout) {
  header_index_init(hindexout);
  hindexout->headerversion = hindexin->headerversion;
  hindexout->header_name = m_str::str_from_str(hindexin->header_name);
  hindexout->nsubhead = hindexin->nsubhead;
  const int32_t n = qd_list_str::list_str_size(hindexin->sestructs);
  for (int32_t k = 1; k <= n; ++k) {
    qd_list_str::list_str_append(hindexout->sestructs, qd_list_str::list_str_get(hindexin->sestructs, k));
  }
  for (const m_str::str& key : dict_str_header_info_keys(hindexin->hinfo_dict)) {
    header_info_types::header_info* src = nullptr;
    header_info_types::header_info* cpy = nullptr;
    dict_str_header_info_get(hindexin->hinfo_dict, key, src);
    header_info_types::header_info_copy(src, cpy);
    dict_str_header_info_set(hindexout->hinfo_dict, key, cpy);
    header_info_types::header_info_release(src);
    header_info_types::header_info_release(cpy);
  }
}

void add_generic_subheader(header_index* hindex, header_info_types::header_info*& hinfo,
                           m_str::str& subhead) {
  header_info_types::header_info_init(hinfo);
  hindex->nsubhead += 1;
  subhead = m_str::str_from_int(hindex->nsubhead, "I4.4");
  dict_str_header_info_set(hindex->hinfo_dict, subhead, hinfo);
}

void get_header_friend_by_role(header_index* hindex, const qd_list_str::list_str& friends_list,
                               std::string_view role, header_info_types::header_info*& friend_,
                               m_str::str& shead_name) {
  header_info_types::header_info_release(friend_);
  shead_name = m_str::str("");
  header_info_types::header_info* work = nullptr;
  const int32_t n = qd_list_str::list_str_size(friends_list);
  for (int32_t k = 1; k <= n; ++k) {
    const m_str::str name = qd_list_str::list_str_get(friends_list, k);
    dict_str_header_info_get(hindex->hinfo_dict, name, work);
    if (work != nullptr && m_str::equals_str_char(work->role, role)) {
      header_info_types::header_info_retain(friend_, work);
      shead_name = name;
      break;
    }
  }
  header_info_types::header_info_release(work);
}

}  // namespace header_index_types
