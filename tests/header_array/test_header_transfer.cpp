// The raw copy of one header from a file to another: records of any length, and a read
// error in the middle of the header stops the run.
#include <filesystem>
#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "har_fixture.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_data_write.h"
#include "header_array/har_files.h"
#include "header_array/read_header_methods.h"

using testing::HasSubstr;

namespace {

constexpr int32_t src = 62;
constexpr int32_t dst = 63;

class Transfer : public HarTest {
 protected:
  // src.har with SMAL (4 reals) and BIGR (300,000 reals: a record of more than 1 MB).
  void make_source() {
    new_har(src, "src.har");
    small = {1, 2, 3, 4};
    big.resize(300000);
    for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<float>(k % 1000) + 0.5f;
    describe("SMAL", small);
    describe("BIGR", big);
    unit_io::close(src, false);
    har_files::remove_har_file_index(src);
  }
  void describe(const char* name, std::vector<float>& v) { write_reals(src, name, v); }
  void open_both() {
    open_stream(src, "src.har", false);
    read_header_methods::create_har_file_index(src);
    new_har(dst, "dst.har");
  }
  std::vector<float> small, big;
};

TEST_F(Transfer, LongRecordsAreCopiedWhole) {
  make_source();
  const std::string before = get(path("src.har"));
  ASSERT_GT(before.size(), 1200000u);
  open_both();
  read_header_methods::transfer_header("SMAL", src, dst);
  read_header_methods::transfer_header("BIGR", src, dst);
  unit_io::close(dst, false);
  har_files::remove_har_file_index(dst);
  // Both headers were the whole source: the copy holds the same bytes.
  EXPECT_TRUE(get(path("dst.har")) == before);

  open_stream(dst, "dst.har", false);
  read_header_methods::create_har_file_index(dst);
  std::vector<float> back(big.size(), 0.0f);
  data_container_types::data_args b;
  b.rdat = std::span<float>(back);
  b.data_dim = std::vector<int32_t>{static_cast<int32_t>(back.size())};
  create_header_methods::register_header_data_obj(dst, "BIGR", {}, b);
  read_header_methods::read_header_data(dst, "BIGR");
  EXPECT_EQ(back, big);
}

TEST_F(Transfer, ReadErrorInTheMiddleStops) {
  make_source();
  open_both();
  // The file loses its last 1000 bytes after indexing: the big header's data record is cut.
  const auto size = std::filesystem::file_size(path("src.har"));
  std::filesystem::resize_file(path("src.har"), size - 1000);
  const std::string out = expect_stop([&] { read_header_methods::transfer_header("BIGR", src, dst); });
  EXPECT_THAT(out, HasSubstr("transfer_header")) << out;
  // The small header before it still copies.
  EXPECT_NO_THROW(read_header_methods::transfer_header("SMAL", src, dst));
}

}  // namespace
