// The description of a header as text, and the check that every header of an indexed
// file is described on first use as a full read of its records describes it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/qd_list.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/header_index_types.h"
#include "header_array/read_header_methods.h"

namespace har_test {

// What a header's description says, subheader by subheader in listing order.
inline std::string description_of(const header_index_types::header_index& h) {
  std::string d = std::string(h.header_name.view()) + " v" + std::to_string(h.headerversion) + " pos " +
                  std::to_string(h.pos) + " max " + std::to_string(h.max_rec_len) + " n " +
                  std::to_string(h.nsubhead) + " sets " + std::to_string(qd_list_str::list_str_size(h.sestructs));
  h.hinfo_dict.for_each([&](std::string_view key, const header_info_types::header_info& hi) {
    d += " | " + std::string(key) + " " + hi.data_type + " " + std::string(hi.role.view()) + " " +
         std::to_string(hi.pos) + " " + std::to_string(hi.data_pos) + " " + hi.onfile_storage + " " +
         hi.onfile_dtype + " " + std::to_string(hi.onfile_clen) + " friends " +
         std::to_string(qd_list_str::list_str_size(hi.friends_list)) + " dims";
    for (int32_t v : hi.onfile_dim.value_or(std::vector<int32_t>{})) d += " " + std::to_string(v);
    if (hi.in_data.str_dat != nullptr && hi.in_data.dat_size > 0) {
      d += " '" + std::string(hi.in_data.str_dat[0].view()) + "'";
    }
  });
  return d;
}

// Compares every header of the unit's index, described on first use, with the header
// read whole from its position; gives the number of headers.
inline size_t expect_described_as_full_walk(int32_t unit) {
  std::vector<m_str::str> names;
  har_files::get_headers_on_file(unit, names);
  for (const m_str::str& name : names) {
    SCOPED_TRACE(std::string(name.view()));
    const header_index_types::header_index& indexed = har_files::get_header_index(unit, name.view(), false);
    header_index_types::header_index full;
    har_stream::set_pos(unit, indexed.pos);
    bool at_end = false;
    read_header_methods::parse_next_header(unit, &full, at_end);
    EXPECT_EQ(description_of(indexed), description_of(full));
  }
  return names.size();
}

}  // namespace har_test
