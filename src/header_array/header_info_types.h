// The record of one subheader of a header-array header (module header_info_types):
// what the file says about the subheader and, in its data container, its data in memory.
// A header's subheader dictionary owns its records.
#pragma once
#include <cstdint>
#include <memory>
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
  header_info();
  header_info(const header_info&) = delete;
  header_info& operator=(const header_info&) = delete;
  ~header_info();

  int64_t pos = -1;         // stream position of the subheader on file; -1 when not on file
  int64_t data_pos = -1;    // stream position of its first data record; -1 until found
  char data_type = ' ';     // c d i r l q, v (no data)
  char transfer_type = 't';
  bool issparse = false;
  // Numeric data set for writing: their storage is chosen when they are written, from the
  // values they hold then (choose_storage_for_write).
  bool storage_at_write = false;
  int32_t onfile_clen = 0;
  std::optional<std::vector<int32_t>> onfile_dim;
  std::string onfile_storage = "    ";  // 4 characters
  std::string onfile_dtype = "  ";      // 2 characters
  qd_list_str::list_str friends_list;
  m_str::str role;
  data_container_types::data_container in_data;
};

// A new record with what `in` says about its subheader and a copy of its data.
std::unique_ptr<header_info> header_info_copy(const header_info& in);

struct info_args {
  std::optional<std::string_view> data_type;
  std::optional<std::string_view> role;
  std::optional<std::string_view> transfer;
  std::optional<std::vector<int32_t>> onfile_dim;
  std::optional<int32_t> onfile_clen;
};
void set_header_info(header_info& hinfo, const info_args& args);
// Attaches data (as data_container_types::set_data), checks the dimensions against those
// on file and, when has_data, decides sparse storage: at once for character data, at the
// write for numbers (their count then also gathers what a sparse write needs, in one walk).
void set_header_data(header_info* hinfo, bool has_data, const data_container_types::data_args& args);
// Chooses the storage of data whose choice waits for the write (issparse, and nnon_zero
// when sparse) by the run's sparse settings; gives the non-zeros when they were gathered.
// Data whose storage is known already are left as they are.
data_container_types::gathered_nonzeros choose_storage_for_write(header_info& hinfo);

}  // namespace header_info_types

