#include "core/qdbas1.h"
#include "har_fixture.h"

#include "files/closing.h"
#include "files/file_open.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/header_info_types.h"
#include "header_array/read_write_error_handler.h"

void HarTest::open_stream(int32_t unit, const std::string& name, bool fresh) {
  unit_io::open_options o;
  o.status = fresh ? "replace" : "old";
  o.form = "unformatted";
  o.access = "stream";
  std::string msg;
  ASSERT_EQ(unit_io::open(unit, path(name), o, msg), 0) << msg;
  har_stream::set_pos(unit, 1);
}

void HarTest::new_har(int32_t unit, const std::string& name) {
  open_stream(unit, name, true);
  har_files::ensure_har_file_index(unit);
}
