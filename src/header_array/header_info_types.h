// The record of one subheader of a header-array header (module header_info_types):
// what the file says about the subheader and, in its data container, its data in memory.
// Records are heap records shared by reference counting through the init, retain and
// release routines.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/m_str.h"
#include "core/qd_list.h"
#include "header_array/data_container_types.h"

namespace header_info_types {

struct header_info {
  int32_t ref_count = 1;
  int64_t pos = -1;         // stream position of the subheader on file; -1 when not on file
  int64_t data_pos = -1;    // stream position of its first data record; -1 until found
  char data_type = ' ';     // c d i r l q, v (no data)
  char transfer_type = 't';
  bool issparse = false;
  int32_t onfile_clen = 0;
  std::optional<std::vector<int32_t>> onfile_dim;
  std::string onfile_storage = "    ";  // 4 characters
  std::string onfile_dtype = "  ";      // 2 characters
  qd_list_str::list_str friends_list;
  m_str::str role;
  data_container_types::data_container in_data;
};

void header_info_init(header_info*& hinfo);
// hinfo_source receives a counted reference to hinfo_target's record.
void header_info_retain(header_info*& hinfo_source, header_info* hinfo_target);
void header_info_release(header_info*& hinfo);
void header_info_copy(header_info* hinfoin, header_info*& hinfoout);

struct info_args {
  std::optional<std::string_view> data_type;
  std::optional<std::string_view> role;
  std::optional<std::string_view> transfer;
  std::optional<std::vector<int32_t>> onfile_dim;
  std::optional<int32_t> onfile_clen;
};
void set_header_info(header_info*& hinfo, const info_args& args);
// Attaches data (as data_container_types::set_data), checks the dimensions against those
// on file and, when has_data, decides sparse storage.
void set_header_data(header_info* hinfo, bool has_data, const data_container_types::data_args& args);

}  // namespace header_info_types

