// The record of one header of a header-array file (module header_index_types) and the
// three dictionaries of the in-memory index: a header's subheaders
// (dict_str_header_info), a file's headers (dict_str_header_index, ordered) and the
// registry of files (dict_str_dict_str_header_index).
#pragma once
#include <cstdint>
#include <string_view>

#include "core/m_str.h"
#include "core/qd_list.h"
#include "header_array/har_dict.h"
#include "header_array/header_info_types.h"

namespace header_info_types {
// Value hooks of the dictionaries.
inline void value_retain(header_info*& holder, header_info* rec) { header_info_retain(holder, rec); }
inline void value_release(header_info*& holder) { header_info_release(holder); }
}  // namespace header_info_types

// Named operations of one dictionary type: <name>_init, _retain, _release, _destroy, _set,
// _get, _haskey, _del, _size, _keys, _items, _items_release, _clear, _extend.
#define KOPA_HAR_DICT_NAMED_OPS(NAME, VALUE)                                                   \
  using NAME = har_dict_detail::dict<VALUE>;                                                   \
  using str_##VALUE##_key_val = har_dict_detail::key_val<VALUE>;                               \
  inline void NAME##_init(NAME*& d, std::optional<int32_t> volume = {},                        \
                          std::optional<std::string_view> dname = {},                          \
                          std::optional<bool> ordered = {}) {                                  \
    har_dict_detail::init(d, volume, dname, ordered);                                          \
  }                                                                                            \
  inline void NAME##_retain(NAME*& s, NAME* t) { har_dict_detail::retain(s, t); }              \
  inline void NAME##_release(NAME*& d) { har_dict_detail::release(d); }                        \
  inline void NAME##_destroy(NAME*& d) { har_dict_detail::destroy(d); }                        \
  inline void NAME##_set(NAME* d, const m_str::str& key, VALUE* val,                           \
                         std::optional<int64_t> hash = {}) {                                   \
    har_dict_detail::set(d, key, val, hash);                                                   \
  }                                                                                            \
  inline void NAME##_get(NAME* d, const m_str::str& key, VALUE*& val,                          \
                         std::optional<int64_t> hash = {}) {                                   \
    har_dict_detail::get(d, key, val, hash);                                                   \
  }                                                                                            \
  inline bool NAME##_haskey(NAME* d, const m_str::str& key, std::optional<int64_t> hash = {}) { \
    return har_dict_detail::haskey(d, key, hash);                                              \
  }                                                                                            \
  inline void NAME##_del(NAME* d, const m_str::str& key) { har_dict_detail::del(d, key); }     \
  inline int32_t NAME##_size(const NAME* d) { return har_dict_detail::size(d); }               \
  inline std::vector<m_str::str> NAME##_keys(const NAME* d) { return har_dict_detail::keys(d); } \
  inline std::vector<str_##VALUE##_key_val> NAME##_items(const NAME* d) {                      \
    return har_dict_detail::items(d);                                                          \
  }                                                                                            \
  inline void NAME##_items_release(std::vector<str_##VALUE##_key_val>& p) {                    \
    har_dict_detail::items_release(p);                                                         \
  }                                                                                            \
  inline void NAME##_clear(NAME* d) { har_dict_detail::clear(d); }                             \
  inline void NAME##_extend(NAME* d_in, const NAME* d_add) { har_dict_detail::extend(d_in, d_add); }

namespace m_dict_str_header_info {
using header_info = header_info_types::header_info;
KOPA_HAR_DICT_NAMED_OPS(dict_str_header_info, header_info)
}  // namespace m_dict_str_header_info

namespace header_index_types {

struct header_index {
  int32_t ref_count = 1;
  int32_t headerversion = 1;     // 1 old format, 3 version 3
  m_str::str header_name;        // as stored on file (four characters)
  int32_t nsubhead = 0;          // generic subheaders made so far
  qd_list_str::list_str sestructs;
  int64_t pos = -1;              // stream position of the header's first record
  int64_t max_rec_len = 0;       // greatest record length of its records on file
  m_dict_str_header_info::dict_str_header_info* hinfo_dict = nullptr;
};

void header_index_init(header_index*& hindex);
void header_index_retain(header_index*& hindex_source, header_index* hindex_target);
void header_index_release(header_index*& hindex);
void header_index_copy(header_index* hindexin, header_index*& hindexout);
// A new subheader under the next generic name ("0001", "0002", ...), held by the header's
// dictionary and by hinfo.
void add_generic_subheader(header_index* hindex, header_info_types::header_info*& hinfo,
                           m_str::str& subhead);
// The first of the named subheaders whose role is `role` (case-blind); unset when none.
void get_header_friend_by_role(header_index* hindex, const qd_list_str::list_str& friends_list,
                               std::string_view role, header_info_types::header_info*& friend_,
                               m_str::str& shead_name);

inline void value_retain(header_index*& holder, header_index* rec) { header_index_retain(holder, rec); }
inline void value_release(header_index*& holder) { header_index_release(holder); }

}  // namespace header_index_types

namespace har_dict_detail {
template <typename V>
void value_retain(dict<V>*& holder, dict<V>* rec) { retain(holder, rec); }
template <typename V>
void value_release(dict<V>*& holder) {
  release(holder);
  holder = nullptr;
}
}  // namespace har_dict_detail

namespace m_dict_str_header_index {
using header_index = header_index_types::header_index;
KOPA_HAR_DICT_NAMED_OPS(dict_str_header_index, header_index)
}  // namespace m_dict_str_header_index

namespace m_dict_str_dict_str_header_index {
using dict_str_header_index = m_dict_str_header_index::dict_str_header_index;
KOPA_HAR_DICT_NAMED_OPS(dict_str_dict_str_header_index, dict_str_header_index)
}  // namespace m_dict_str_dict_str_header_index
