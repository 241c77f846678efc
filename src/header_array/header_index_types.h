// The record of one header of a header-array file (module header_index_types) and the
// dictionaries of records: a header's subheaders (dict_str_header_info, owned by the
// header) and headers by name (dict_str_header_index); a file's headers are indexed by
// har_files.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/m_str.h"
#include "core/qd_list.h"
#include "header_array/har_dict.h"
#include "header_array/header_info_types.h"

namespace m_dict_str_header_info {
using header_info = header_info_types::header_info;
using dict_str_header_info = har_dict::dict<header_info>;
}  // namespace m_dict_str_header_info

namespace header_index_types {

struct header_index {
  header_index();
  int32_t headerversion = 1;     // 1 old format, 3 version 3
  m_str::str header_name;        // as stored on file (four characters)
  int32_t nsubhead = 0;          // generic subheaders made so far
  qd_list_str::list_str sestructs;
  int64_t pos = -1;              // stream position of the header's first record
  int64_t max_rec_len = 0;       // greatest record length of its records on file
  // False for a header indexed by name, position and version only: its subheaders are
  // read from the file when it is first asked for (har_files).
  bool described = true;
  int64_t data_end = 0;          // where the DATA records end, when the index walk found it
  // Subheader name to record; unordered, 14 buckets.
  m_dict_str_header_info::dict_str_header_info hinfo_dict{14};
};

// A new record with a copy of everything `in` describes.
std::unique_ptr<header_index> header_index_copy(const header_index& in);
// A new subheader under the next generic name ("0001", "0002", ...), owned by the header.
header_info_types::header_info& add_generic_subheader(header_index& hindex, m_str::str& subhead);
// The first of the named subheaders whose role is `role` (case-blind), with its name in
// shead_name; null (and shead_name empty) when none.
header_info_types::header_info* get_header_friend_by_role(const header_index& hindex,
                                                          const qd_list_str::list_str& friends_list,
                                                          std::string_view role, m_str::str& shead_name);

}  // namespace header_index_types

namespace m_dict_str_header_index {
using header_index = header_index_types::header_index;
using dict_str_header_index = har_dict::dict<header_index>;
}  // namespace m_dict_str_header_index
