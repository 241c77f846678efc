// Files written by our writers, checked by an independent reader of the layout
// (tools/check_har_layout.py, standard library only), so that the writers are not the only
// judge of what they write. Every record kind and both storages appear.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/python_tool.h"
#include "har_fixture.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_data_write.h"
#include "header_array/har_files.h"

namespace {

using kopa_test::run_python;

std::string checker() { return kopa_test::har_layout_checker(); }

template <typename T>
data_container_types::data_args with(std::vector<T>& v, std::vector<int32_t> dims) {
  data_container_types::data_args a;
  if constexpr (std::is_same_v<T, float>) a.rdat = std::span<float>(v);
  if constexpr (std::is_same_v<T, double>) a.ddat = std::span<double>(v);
  if constexpr (std::is_same_v<T, int32_t>) a.idat = std::span<int32_t>(v);
  if constexpr (std::is_same_v<T, m_str::str>) a.strdat = std::span<m_str::str>(v);
  a.data_dim = std::move(dims);
  return a;
}

class LayoutCheck : public HarTest {
 protected:
  void write(int32_t unit, const char* name, char type, data_container_types::data_args a,
             const char* lname = nullptr) {
    create_header_methods::set_header_data_obj(unit, name, type, std::nullopt, a);
    if (lname != nullptr) {
      m_str::str sub;
      create_header_methods::set_header_lname_via_hname(unit, name, lname, sub);
      create_header_methods::add_header_friend(unit, name, m_str::str("DATA"), sub);
    }
    har_data_write::write_header_to_file(unit, name);
  }
  // One file of every record kind the writers make with the given version choice.
  void write_fixture(int32_t unit, const std::string& file, char v3choice) {
    qdbas1_variables.writehav3char = v3choice;
    new_har(unit, file);
    std::vector<float> m(5000);
    for (std::size_t k = 0; k < m.size(); ++k) m[k] = static_cast<float>(k) + 0.5f;
    write(unit, "RMAT", 'r', with(m, {100, 50}), "A real matrix");
    std::vector<int32_t> im{1, 2, 3, 4, 5, 6};
    write(unit, "IMAT", 'i', with(im, {2, 3}));
    std::vector<int32_t> i3(8);
    for (int k = 0; k < 8; ++k) i3[static_cast<std::size_t>(k)] = k * 10;
    write(unit, "INT3", 'i', with(i3, {2, 2, 2}));
    // Under a long name the same integers go as version 3, type i.
    write(unit, "INTEGERS3", 'i', with(i3, {2, 2, 2}));
    std::vector<float> sp(10 * 1000, 0.0f);
    for (std::size_t k = 0; k < sp.size(); k += 97) sp[k] = static_cast<float>(k);
    write(unit, "SPRS", 'r', with(sp, {10, 10, 100}));
    std::vector<float> full3(10 * 1000, 1.25f);
    write(unit, "FUL3", 'r', with(full3, {10, 1000, 1}));
    std::vector<double> d{1.5, -2.25, 0.0, 4.0};
    write(unit, "DBL", 'd', with(d, {2, 2}));
    std::vector<m_str::str> s{m_str::str("alpha"), m_str::str(""), m_str::str("gamma12")};
    write(unit, "STRS", 's', with(s, {3}), "");
    std::vector<float> empty;
    write(unit, "NONE", 'r', with(empty, {0, 4, 2}));
    std::vector<float> lv{1.0f, 0.0f, 3.0f};
    write(unit, "LONGER_NAME", 'r', with(lv, {3}), "Long-named header");
    unit_io::close(unit, false);
    har_files::remove_har_file_index(unit);
  }
};

}  // namespace

TEST_F(LayoutCheck, WrittenFilesPassTheIndependentCheck) {
  write_fixture(70, "v1.har", 'y');
  write_fixture(71, "v3.har", 'a');
  ASSERT_TRUE(std::filesystem::exists(checker())) << checker();
  EXPECT_EQ(run_python({checker(), path("v1.har"), path("v3.har")}), 0);
  // The check is not blind: a damaged records-to-come count fails it.
  std::string b = get(path("v1.har"));
  const std::size_t at = b.find("    2RFULL");
  ASSERT_NE(at, std::string::npos);
  b[at + 84 + 8 + 8 + 4] = 7;  // records to come of the first block
  put(path("bad.har"), b);
  EXPECT_EQ(run_python({checker(), path("bad.har")}), 1);
  if (const char* keep = std::getenv("KOPA_KEEP_HAR_FIXTURES")) {
    for (const char* f : {"v1.har", "v3.har"}) {
      std::filesystem::copy_file(path(f), std::filesystem::path(keep) / f,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
}
