/*
 * The helpers open stream files and pass real vectors through the header-array code: an object is
 * set up under a name, then written or read by that name. The unit must be open and indexed first,
 * which new_har does for a new file.
 */
#include "core/qdbas1.h"
#include "har_fixture.h"

#include "files/closing.h"
#include "files/file_open.h"
#include "header_array/classic_writes.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_data_write.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/header_info_types.h"
#include "header_array/read_header_methods.h"
#include "header_array/read_write_error_handler.h"

void HarTest::open_stream(int32_t unit, const std::string& name, bool fresh) {
  unit_io::open_options o;
  o.status = fresh ? "replace" : "old";
  o.form = "unformatted";
  o.access = "stream";
  std::string msg;
  // A failed assertion leaves this helper only; the caller carries on.
  ASSERT_EQ(unit_io::open(unit, path(name), o, msg), 0) << msg;
  har_stream::set_pos(unit, 1);
}

void HarTest::new_har(int32_t unit, const std::string& name) {
  open_stream(unit, name, true);
  har_files::ensure_har_file_index(unit);
}

void HarTest::write_reals(int32_t unit, const char* name, std::vector<float>& v) {
  data_container_types::data_args a;
  // The span refers to the caller's vector, which must stay alive until the header is written.
  a.rdat = std::span<float>(v);
  a.data_dim = std::vector<int32_t>{static_cast<int32_t>(v.size())};
  create_header_methods::set_header_data_obj(unit, name, 'r', std::nullopt, a);
  har_data_write::write_header_to_file(unit, name);
}

std::vector<float> HarTest::read_reals(int32_t unit, const char* name, int32_t n) {
  std::vector<float> got(static_cast<size_t>(n), 0.0f);
  data_container_types::data_args a;
  a.rdat = std::span<float>(got);
  a.data_dim = std::vector<int32_t>{n};
  // Registering got as the destination must come first, because the read then fills it by header
  // name.
  create_header_methods::register_header_data_obj(unit, name, std::nullopt, a);
  read_header_methods::read_header_data(unit, name);
  return got;
}
