// Test support of the header-array area: a fresh run, temporary files, observed stops.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <type_traits>
#include <utility>
#include <string>
#include <variant>
#include <vector>

#include "core/qdbas1.h"
#include "../core/core_helpers_support.h"
#include "header_array/har_stream.h"
#include "header_array/read_write_error_handler.h"
#include "header_array/har_files.h"
#include "header_array/header_info_types.h"

namespace har_test {

using core_test::captured;
using core_test::expect_stop;

class har_fixture : public core_test::fresh_run {
 protected:
  void SetUp() override {
    core_test::fresh_run::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("kopa_har_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    core_test::fresh_run::TearDown();  // closes the units before their files go
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Opens the file for stream access on the unit (new file when `fresh`).
  void open_stream(int32_t unit, const std::string& name, bool fresh) {
    unit_io::open_options o;
    o.status = fresh ? "replace" : "old";
    o.form = "unformatted";
    o.access = "stream";
    std::string msg;
    ASSERT_EQ(unit_io::open(unit, path(name), o, msg), 0) << msg;
    har_stream::set_pos(unit, 1);
  }
  void write_file(const std::string& name, const std::vector<std::byte>& bytes) {
    std::ofstream f(path(name), std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::byte> read_file(const std::string& name) {
    std::ifstream f(path(name), std::ios::binary);
    std::vector<char> c((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::byte> out(c.size());
    for (size_t k = 0; k < c.size(); ++k) out[k] = static_cast<std::byte>(c[k]);
    return out;
  }

  std::filesystem::path dir_;
};

// Runs f, which must stop the run; gives the stop and what was written to standard
// output until then.
inline std::pair<run_stop, std::string> stop_and_output(const std::function<void()>& f) {
  unit_io::terminal_flush();
  testing::internal::CaptureStdout();
  try {
    f();
  } catch (const run_stop& st) {
    unit_io::terminal_flush();
    return {st, testing::internal::GetCapturedStdout()};
  }
  unit_io::terminal_flush();
  std::string out = testing::internal::GetCapturedStdout();
  ADD_FAILURE() << "expected the run to stop; output:\n" << out;
  return {run_stop(-1, ""), out};
}

// Framed record bytes: L, payload, L.
inline std::vector<std::byte> framed(const har_stream::record_builder& b) {
  har_stream::record_builder f;
  f.i32(static_cast<int32_t>(b.size())).bytes(b.payload()).i32(static_cast<int32_t>(b.size()));
  return f.payload();
}
inline void append(std::vector<std::byte>& to, const std::vector<std::byte>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The payload lengths of the framed records of a file, in order; a record whose two
// length fields differ ends the list with -1.
inline std::vector<int32_t> record_lengths(const std::vector<std::byte>& bytes, size_t from = 0) {
  std::vector<int32_t> out;
  size_t at = from;
  while (at + 8 <= bytes.size()) {
    const int32_t len = har_stream::get_i32(bytes, at);
    if (len < 0 || at + 8 + static_cast<size_t>(len) > bytes.size() ||
        har_stream::get_i32(bytes, at + 4 + static_cast<size_t>(len)) != len) {
      out.push_back(-1);
      break;
    }
    out.push_back(len);
    at += 8 + static_cast<size_t>(len);
  }
  return out;
}
// The payload of record k (0-based) of a file.
inline std::vector<std::byte> record_payload(const std::vector<std::byte>& bytes, size_t k) {
  size_t at = 0;
  for (size_t i = 0; i < k; ++i) at += 8 + static_cast<size_t>(har_stream::get_i32(bytes, at));
  const size_t len = static_cast<size_t>(har_stream::get_i32(bytes, at));
  return std::vector<std::byte>(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                bytes.begin() + static_cast<std::ptrdiff_t>(at + 4 + len));
}

// The array v, of the given shape, in a data container whose storage has been chosen by
// the count that gathers the non-zeros (sparse storage allowed, the usual threshold).
template <typename M>
struct chosen_storage {
  chosen_storage(std::vector<M>& v, std::vector<int32_t> dims) {
    data_container_types::data_args a;
    if constexpr (std::is_same_v<M, float>) a.rdat = std::span<float>(v);
    if constexpr (std::is_same_v<M, double>) a.ddat = std::span<double>(v);
    if constexpr (std::is_same_v<M, int32_t>) a.idat = std::span<int32_t>(v);
    if constexpr (std::is_same_v<M, int64_t>) a.qdat = std::span<int64_t>(v);
    a.data_dim = std::move(dims);
    data_container_types::set_data(dc, a);
    sparse = data_container_types::choose_sparse_storage(dc, true, 0.4f, &gathered);
  }
  // The gathered entries' room is kept for the next count, as the writer keeps it.
  ~chosen_storage() {
    data_container_types::keep_gathered_room(gathered);
    data_container_types::data_container_destroy(dc);
  }
  chosen_storage(const chosen_storage&) = delete;
  chosen_storage& operator=(const chosen_storage&) = delete;
  // The gathered non-zeros, or null.
  const data_container_types::nonzero_entries<M>* entries() const {
    return std::get_if<data_container_types::nonzero_entries<M>>(&gathered);
  }
  data_container_types::data_container dc;
  data_container_types::gathered_nonzeros gathered;
  bool sparse = false;
};

}  // namespace har_test
