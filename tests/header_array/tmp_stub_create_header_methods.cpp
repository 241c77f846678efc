// Temporary stand-in for the two readers of subheader descriptions and data of the
// header builders, until they are merged.
#include <algorithm>

#include "header_array/create_header_methods.h"
#include "header_array/har_data_read.h"
#include "header_array/har_stream.h"
#include "header_array/read_write_error_handler.h"

namespace create_header_methods {

// Looks up the description that replicate_header_from_file stored under subhead, gives it freshly
// allocated storage of the on-file size, then has the reader for the header version fill that
// storage from the unit. The entry must already be in hinfo_dict, because h is dereferenced
// without a check.
void store_data_from_file(int32_t unitnr, header_index_types::header_index* hindex, std::string_view subhead) {
  header_info_types::header_info* h = nullptr;
  m_dict_str_header_info::dict_str_header_info_get(hindex->hinfo_dict, m_str::str(subhead), h);
  const std::vector<int32_t> dims = h->onfile_dim.value_or(std::vector<int32_t>{});
  const int32_t n = data_container_types::product_of_dims(dims);
  data_container_types::data_args a;
  // The arrays allocated below are never deleted here; this flag goes with them to the header
  // data.
  a.should_release = true;
  a.data_dim = dims;
  // A negative product must become 0 before the cast, since -1 as size_t would request an enormous
  // array.
  const size_t un = static_cast<size_t>(std::max(n, 0));
  // At most one span is filled, chosen by the type letter; the trailing () zeroes the numeric
  // arrays.
  switch (h->data_type) {
    case 'c': a.strdat = std::span<m_str::str>(new m_str::str[un], un); break;
    case 'd': a.ddat = std::span<double>(new double[un](), un); break;
    case 'i': a.idat = std::span<int32_t>(new int32_t[un](), un); break;
    case 'l': a.ldat = std::span<logical4>(new logical4[un](), un); break;
    case 'q': a.qdat = std::span<int64_t>(new int64_t[un](), un); break;
    case 'r': a.rdat = std::span<float>(new float[un](), un); break;
    default: break;
  }
  header_info_types::set_header_data(h, false, a);
  if (h->data_type == 'c') h->in_data.c_len = h->onfile_clen;
  // Without a recorded position, reading starts wherever the unit currently stands.
  if (h->data_pos > 0) har_stream::set_pos(unitnr, h->data_pos);
  if (hindex->headerversion == 1) har_data_read::read_data_v1(unitnr, h, hindex->max_rec_len);
  if (hindex->headerversion == 3) har_data_read::read_data_v3(unitnr, h);
  // The n > 0 test keeps an empty header from indexing element 0.
  if (subhead == "HNAM" && n > 0) hindex->header_name = h->in_data.str_dat[0];
  header_info_types::header_info_release(h);
}

// Reads two length-framed records, the first with type, storage, role and sizes, the second with
// 4-character friend names, and files the result under subhead. The data itself is left for
// store_data_from_file.
void replicate_header_from_file(int32_t unitnr, header_index_types::header_index* hindex,
                                std::string_view subhead, int64_t ipos) {
  using read_write_error_handler::check_read;
  har_stream::field_reader fr(unitnr);
  int32_t len = fr.i32();
  std::string filler = fr.chars(8);
  const std::string type = fr.chars(1), transfer = fr.chars(1), storage = fr.chars(4), role = fr.chars(10);
  const int32_t m = fr.i32();
  // The closing length is not read yet, so len stands in for both lengths; the real pair is
  // compared after the sizes.
  check_read("replicate_header_from_file", 67, fr.ios(), len, len, filler);
  std::vector<int32_t> sizes;
  for (int32_t k = 0; k < m && k < 100; ++k) sizes.push_back(fr.i32());
  int32_t len1 = fr.i32();
  check_read("replicate_header_from_file", 70, fr.ios(), len, len1, "");
  len = fr.i32();
  filler = fr.chars(8);
  const int32_t f = fr.i32();
  check_read("replicate_header_from_file", 74, fr.ios(), len, len, filler);
  std::vector<std::string> friends;
  for (int32_t k = 0; k < f && k < 100; ++k) friends.push_back(fr.chars(4));
  len1 = fr.i32();
  check_read("replicate_header_from_file", 77, fr.ios(), len, len1, "");
  header_info_types::header_info* h = nullptr;
  header_info_types::info_args ia;
  ia.data_type = type;
  ia.role = role;
  ia.transfer = transfer;
  if (type == "c" && !sizes.empty()) {
    // For character data the leading size is the string length, not a dimension: sizes {12, 5, 3}
    // give onfile_clen 12 and onfile_dim {5, 3}.
    ia.onfile_clen = sizes[0];
    ia.onfile_dim = std::vector<int32_t>(sizes.begin() + 1, sizes.end());
  } else {
    ia.onfile_dim = sizes;
  }
  header_info_types::set_header_info(h, ia);
  h->issparse = storage == "SPSE";
  h->pos = ipos;
  h->onfile_dtype = "03";
  for (const auto& fn : friends) qd_list_str::list_str_append(h->friends_list, m_str::str(fn));
  // Taken only after the second record's closing length, so it marks where the data begins.
  h->data_pos = har_stream::current_pos(unitnr);
  m_dict_str_header_info::dict_str_header_info_set(hindex->hinfo_dict, m_str::str(subhead), h);
  header_info_types::header_info_release(h);
}

}  // namespace create_header_methods
