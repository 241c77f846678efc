// Header-array files on units of a test: opened for reading (indexed, echo off) or made
// anew for writing, and closed with their index removed.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/qdrcon.h"
#include "core/unit_io.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/read_header_methods.h"

namespace kopa_test {

inline void close_har(int32_t unit) {
  if (!unit_io::is_open(unit)) return;
  unit_io::close(unit, false);
  har_files::remove_har_file_index(unit);
}

// Opens p on unit (closing what stood there): an existing file to read, whose headers are
// indexed and whose read echo is off, or with `write` a new file (replacing an old one).
inline void open_har(int32_t unit, const std::filesystem::path& p, bool write = false) {
  close_har(unit);
  unit_io::open_options o;
  o.status = write ? "replace" : "old";
  o.form = "unformatted";
  o.access = "stream";
  std::string msg;
  ASSERT_EQ(unit_io::open(unit, p.string(), o, msg), 0) << msg;
  har_stream::set_pos(unit, 1);
  if (write) {
    har_files::ensure_har_file_index(unit);
    return;
  }
  read_header_methods::create_har_file_index(unit);
  std::string e;
  qdseha("off", e);
}

}  // namespace kopa_test
