// Descriptions of a header's subheader taken from the in-memory index (module
// qd_header_interface), for the classic get routines.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/m_str.h"
#include "core/qd_list.h"
#include "header_array/set_element_info.h"

namespace qd_header_interface {

struct har_meta_type {
  int32_t headerversion = 0;
  m_str::str headername;
  m_str::str longname;
  m_str::str symname;
  char data_type = ' ';
  std::string dtype = "  ";
  std::string storage = "    ";
  std::optional<std::vector<int64_t>> dims;
  int32_t max_str_len_data = 0;
  std::optional<std::vector<m_str::str>> setnames;  // present with a set and element structure
  qd_list_str::list_str stel;
  std::optional<std::vector<char>> argstatus;
  std::optional<std::vector<int32_t>> argpos;
  std::optional<std::vector<int32_t>> startinstel;
  int32_t maxsetlen = 0;
  int32_t maxellen = 0;
};

// The requested items of subheader `subheader` ("DATA" when absent) of `header`.
// lname: a non-empty field keeps its length. dims must come empty.
struct header_info_out {
  std::string* lname = nullptr;
  std::optional<std::vector<int32_t>>* dims = nullptr;
  int32_t* c_len = nullptr;
  char* data_type = nullptr;
  std::string* dtype = nullptr;
  int32_t* version = nullptr;
};
void get_header_info(int32_t unitnr, const m_str::str& header, std::optional<m_str::str> subheader,
                     const header_info_out& out);

void compile_har_meta_data(int32_t unitnr, const m_str::str& header, const m_str::str& subheader, har_meta_type& meta);
void meta_to_basic(const har_meta_type& meta, qdbas1_procedures::tphabasicinfo& basic);
void translate_header_info(int32_t unitnr, const m_str::str& header, std::optional<m_str::str> subheader,
                           qdbas1_procedures::tphabasicinfo* basicinfo,
                           qdbas1_procedures::tphasetandeltinfo* setelinfo);
void destroy_meta(har_meta_type& meta);

// Marks the header on the unit as a version-3 header.
void convert_to_v3(int32_t unitnr, const m_str::str& header);
// Reads from the file the data of every subheader of the header that holds none in memory.
void read_unread_data(int32_t unitnr, const m_str::str& header);
// Enters an independent copy of the header's records in memory into the index of outunit
// (nothing is written); a header already there is the caller's fault (internal error).
void copy_header_structure(const m_str::str& header, int32_t inunit, int32_t outunit);

}  // namespace qd_header_interface
