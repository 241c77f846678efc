// Headers whose storage is chosen as they are written: the count and gathering of their
// non-zeros give the same file with any number of threads, and a full disk stops such a
// write as a failed write.
#include <omp.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <gmock/gmock.h>
#include <limits>
#include <string>
#include <vector>

#include "har_fixture.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_data_write.h"
#include "header_array/har_files.h"
#include "header_array/read_header_methods.h"

using testing::HasSubstr;

namespace {

constexpr int32_t out = 60;
constexpr int32_t in = 61;

// OpenMP's thread count for a scope, the one before restored however the scope ends.
struct thread_count {
  explicit thread_count(int n) : before(omp_get_max_threads()) { omp_set_num_threads(n); }
  ~thread_count() { omp_set_num_threads(before); }
  int before;
};

struct array_case {
  const char* name;  // also the header's name
  int32_t n;         // elements, a multiple of 100
  std::function<bool(int32_t)> nonzero;
  bool sparse;  // the storage expected
};

// The values of a case: NaN and varied numbers where non-zero, +0 and -0 elsewhere.
std::vector<float> values_of(const array_case& c) {
  std::vector<float> v(static_cast<size_t>(c.n));
  for (int32_t k = 0; k < c.n; ++k) {
    v[static_cast<size_t>(k)] = !c.nonzero(k)     ? (k % 3 == 0 ? -0.0f : 0.0f)
                                : k % 1009 == 5 ? std::numeric_limits<float>::quiet_NaN()
                                                : 0.25f * static_cast<float>(k % 977) + 1.0f;
  }
  return v;
}

data_container_types::data_args three_dims(std::vector<float>& v) {
  data_container_types::data_args a;
  a.rdat = std::span<float>(v);
  a.data_dim = std::vector<int32_t>{10, 10, static_cast<int32_t>(v.size() / 100)};
  return a;
}

class ThreadedWrites : public HarTest {
 protected:
  // Writes every case's array to a new file `name` with `threads` threads; gives its bytes.
  std::string write_all(const std::string& name, const std::vector<array_case>& cases,
                        std::vector<std::vector<float>>& arrays, int threads) {
    const thread_count tc(threads);
    new_har(out, name);
    for (size_t i = 0; i < cases.size(); ++i) {
      create_header_methods::set_header_data_obj(out, cases[i].name, 'r', std::nullopt, three_dims(arrays[i]));
      har_data_write::write_header_to_file(out, cases[i].name);
      EXPECT_EQ(har_files::get_subheader_info(out, cases[i].name).issparse, cases[i].sparse) << cases[i].name;
    }
    unit_io::close(out, false);
    har_files::remove_har_file_index(out);
    return get(path(name));
  }
};

}  // namespace

// Both sides of the sparse/full choice, on arrays of one count block and of many; sparse
// arrays whose non-zeros are gathered as they are counted, and ones whose non-zeros are too
// many, or look too many early on, to gather (written by a second walk). The files are the
// same with one thread and with four, and read back as written.
TEST_F(ThreadedWrites, TheSameBytesWithOneThreadOrFour) {
  constexpr int32_t dense = 200'000;     // known dense at the first block
  constexpr int32_t large = 1'200'000;  // many count blocks
  constexpr int32_t longer = 2'200'000;  // more, and a rest
  const std::vector<array_case> cases = {
      {"Z0", 6'000, [](int32_t) { return false; }, true},
      {"Z1", large, [](int32_t) { return false; }, true},
      {"N0", 6'000, [](int32_t) { return true; }, false},
      {"N1", dense, [](int32_t) { return true; }, false},
      {"E0", 6'000, [](int32_t k) { return k < 30 || k >= 6'000 - 30; }, true},
      {"E1", large, [](int32_t k) { return k < 300 || k >= large - 300; }, true},
      {"S0", 6'000, [](int32_t k) { return k % 40 == 7; }, true},
      {"S1", large, [](int32_t k) { return k % 40 == 7; }, true},
      {"S2", longer, [](int32_t k) { return k % 40 == 7; }, true},
      {"M1", large, [](int32_t k) { return k % 100 < 45; }, true},
      {"D1", dense, [](int32_t k) { return k % 100 < 65; }, false},
      {"P1", large, [](int32_t k) { return k >= 131'072 && k < 196'608; }, true},
  };
  std::vector<std::vector<float>> arrays;
  for (const array_case& c : cases) arrays.push_back(values_of(c));
  const std::string one = write_all("one.har", cases, arrays, 1);
  const std::string four = write_all("four.har", cases, arrays, 4);
  ASSERT_FALSE(one.empty());
  EXPECT_TRUE(one == four) << "the files differ in size or content";

  open_stream(in, "four.har", false);
  read_header_methods::create_har_file_index(in);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::vector<float> back(arrays[i].size(), 9.0f);
    create_header_methods::register_header_data_obj(in, cases[i].name, std::nullopt, three_dims(back));
    read_header_methods::read_header_data(in, cases[i].name);
    // Bit for bit, but a -0 in sparse storage comes back as the zero it leaves.
    std::vector<float> expected = arrays[i];
    if (cases[i].sparse)
      for (float& x : expected)
        if (x == 0.0f) x = 0.0f;
    EXPECT_EQ(std::memcmp(back.data(), expected.data(), back.size() * sizeof(float)), 0);
  }
}

// A full disk while a gathered sparse array is written (OpenMP set to four threads) stops
// the run as a failed write, naming the file and the system's reason.
TEST_F(ThreadedWrites, AFullDiskStopsAGatheredWriteAsAFailedWrite) {
  const array_case c{"S1", 1'200'000, [](int32_t k) { return k % 40 == 7; }, true};
  std::vector<float> v = values_of(c);
  const thread_count tc(4);
  new_har(out, "full.har");
  unit_io::faults.full_file = "full.har";
  unit_io::faults.disk_room = 40'000;
  create_header_methods::set_header_data_obj(out, c.name, 'r', std::nullopt, three_dims(v));
  const std::string said = expect_stop([&] { har_data_write::write_header_to_file(out, c.name); }, 1);
  unit_io::faults.reset();
  EXPECT_THAT(said, HasSubstr("full.har"));
  EXPECT_THAT(said, HasSubstr("No space left on device"));
}
