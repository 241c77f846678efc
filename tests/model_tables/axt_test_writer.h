// A small auxiliary table file for tests: character and integer headers collected by
// name, written with the project's header-array writer and opened as the program opens
// the table file.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../support/stops.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/unit_io.h"
#include "files/file_open.h"
#include "files/units.h"
#include "header_array/create_header_methods.h"
#include "header_array/data_container_types.h"
#include "header_array/har_data_write.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"

namespace kopa_test {

struct axt_test_writer {
  struct texts {
    std::vector<std::string> v;
    int32_t len;
  };
  struct ints {
    std::vector<int32_t> v;
    int32_t rows, cols;
  };
  std::map<std::string, texts> c;
  std::map<std::string, ints> i;

  axt_test_writer& text(const std::string& h, std::vector<std::string> v, int32_t len) {
    i.erase(h);
    c[h] = {std::move(v), len};
    return *this;
  }
  // A one-column integer header (or rows x cols, column-major, when cols is given).
  axt_test_writer& integers(const std::string& h, std::vector<int32_t> v, int32_t cols = 1) {
    c.erase(h);
    const int32_t rows = cols > 0 ? static_cast<int32_t>(v.size()) / cols : 0;
    i[h] = {std::move(v), rows, cols};
    return *this;
  }
  axt_test_writer& drop(const std::string& h) {
    c.erase(h);
    i.erase(h);
    return *this;
  }

  // Writes the file and opens it on a new unit through the general opener.
  int32_t write_and_open(const std::filesystem::path& path) const {
    const std::string name = path.string();
    constexpr int32_t w = 901;
    unit_io::open_options o;
    o.status = "replace";
    o.form = "unformatted";
    o.access = "stream";
    std::string msg;
    EXPECT_EQ(unit_io::open(w, name, o, msg), 0) << msg;
    har_stream::set_pos(w, 1);
    har_files::ensure_har_file_index(w);
    for (const auto& [h, t] : c) {
      std::vector<m_str::str> s;
      for (const auto& x : t.v) s.emplace_back(fixed_field::fit(x, static_cast<size_t>(t.len)));
      data_container_types::data_args a;
      a.strdat = std::span<m_str::str>(s);
      a.data_dim = std::vector<int32_t>{static_cast<int32_t>(s.size())};
      create_header_methods::set_header_data_obj(w, h, 's', std::nullopt, a);
      har_data_write::write_header_to_file(w, h);
    }
    for (const auto& [h, t] : i) {
      std::vector<int32_t> v = t.v;
      data_container_types::data_args a;
      a.idat = std::span<int32_t>(v);
      a.data_dim = std::vector<int32_t>{t.rows, t.cols};
      create_header_methods::set_header_data_obj(w, h, 'i', std::nullopt, a);
      har_data_write::write_header_to_file(w, h);
    }
    unit_io::close(w, false);
    har_files::remove_har_file_index(w);
    int32_t unit = 0;
    std::string e(70, ' ');
    qduni2("new", unit, std::string_view("AXTUN "), e);
    bool ok = false;
    run_captured([&] { opflpn(unit, name, "old", "header", ok, e); });
    EXPECT_TRUE(ok);
    return unit;
  }
};

}  // namespace kopa_test
