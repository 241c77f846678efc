// The date, release and compiler checks of the auxiliary table file and the identity
// report, on header-array files written in a temporary folder.
#include <filesystem>
#include <gmock/gmock.h>
#include <vector>

#include "../support/temp_dir.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/unit_io.h"
#include "files/build_identity.h"
#include "files/file_open.h"
#include "files/units.h"
#include "header_array/create_header_methods.h"
#include "header_array/data_container_types.h"
#include "header_array/har_data_write.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/header_array_hooks.h"
#include "main_program_fixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

using kopa_test::expect_captured_stop;
using kopa_test::run_captured;

// Writes a small auxiliary table file with chosen header values, reopens it through the program's
// own open routine and runs mzcaxd, mzcgrn or mzipnv on its unit. A table_file with default values
// passes the date, release and compiler checks; a failing case changes one value, in the file or
// in the dates passed beside it, so that the stop can be tied to that value. Output is captured
// and matched against the expected lines and status texts.
constexpr std::string_view date = "at 01:06:01 on 31-DEC-2019";

// Values for the headers of one file. The with_ methods change a copy, so with_release(110001) on
// a default object differs from the defaults in the release alone.
struct table_file {
  table_file with_90cd(std::string c) const { auto t = *this; t.ch90 = std::move(c); return t; }
  table_file with_release(int32_t r) const { auto t = *this; t.release = r; return t; }
  table_file with_compiler(std::string c) const { auto t = *this; t.compiler = std::move(c); return t; }
  table_file with_names(std::string m, std::string s) const {
    auto t = *this;
    t.mxi = std::move(m);
    t.sti = std::move(s);
    return t;
  }
  std::string dtxt = std::string(date);
  std::string ch90 = "y";
  int32_t release = release_integer;
  std::string compiler = "GF64  ";
  std::string mxi = "C:\\models\\kopa.mxi";
  std::string sti;
};

class AuxiliaryChecks : public MainProgramTest {
 protected:
  void SetUp() override {
    MainProgramTest::SetUp();
    header_array_register_hooks();
    std::string e;
    qdscmp(e);
    dir = kopa_test::make_test_dir("model_program");
  }
  void TearDown() override {
    MainProgramTest::TearDown();
    kopa_test::remove_test_dir(dir);
  }

  // Writes one character header, its texts brought to len characters. The arguments hold only a
  // span over s, so the header has to be written before s goes out of scope.
  static void put_strings(int32_t unit, const char* name, std::vector<std::string> texts, int32_t len) {
    std::vector<m_str::str> s;
    for (auto& t : texts) s.emplace_back(fixed_field::fit(t, static_cast<size_t>(len)));
    data_container_types::data_args a;
    a.strdat = std::span<m_str::str>(s);
    a.data_dim = std::vector<int32_t>{static_cast<int32_t>(s.size())};
    create_header_methods::set_header_data_obj(unit, name, 's', std::nullopt, a);
    har_data_write::write_header_to_file(unit, name);
  }

  // Writes the table file and opens it as the program does; returns its unit.
  int32_t open_table(const table_file& t) {
    const std::string name = (dir / "kopa.axt").string();
    constexpr int32_t w = 900;
    unit_io::open_options o;
    o.status = "replace";
    o.form = "unformatted";
    o.access = "stream";
    std::string msg;
    EXPECT_EQ(unit_io::open(w, name, o, msg), 0) << msg;
    har_stream::set_pos(w, 1);
    har_files::ensure_har_file_index(w);
    put_strings(w, "DTXT", {t.dtxt}, 40);
    put_strings(w, "90CD", {t.ch90}, 1);
    put_strings(w, "XXCP", {t.compiler}, 6);
    // Both names go in one header, MXI first; an empty STI name is stored as blanks, so the header
    // has two entries either way.
    put_strings(w, "TSFN", {t.mxi, t.sti.empty() ? std::string(" ") : t.sti}, 256);
    // The release is the second of two integers, stored as 2 by 1. The vector must outlive the
    // write because a.idat only refers to it.
    std::vector<int32_t> pr{1, t.release};
    data_container_types::data_args a;
    a.idat = std::span<int32_t>(pr);
    a.data_dim = std::vector<int32_t>{2, 1};
    create_header_methods::set_header_data_obj(w, "XXPR", 'i', std::nullopt, a);
    har_data_write::write_header_to_file(w, "XXPR");
    // The writing unit is closed and its index dropped before the same file is opened on a new
    // unit, so that reading starts from the finished file.
    unit_io::close(w, false);
    har_files::remove_har_file_index(w);
    int32_t unit = 0;
    std::string e;
    qduni2("new", unit, std::string_view("AXTUN "), e);
    bool ok = false;
    run_captured([&] { opflpn(unit, name, "old", "header", ok, e); });
    EXPECT_TRUE(ok);
    return unit;
  }

  std::filesystem::path dir;
};

TEST_F(AuxiliaryChecks, SameRunOfMerixPasses) {
  const int32_t unit = open_table({});
  // The question marks show that mzcaxd fills the whole field: the 26 characters of the date must
  // be followed by 14 blanks.
  std::string datext(40, '?');
  auto r = run_captured([&] { mzcaxd("mz", date, datext, unit, date, errmes); });
  EXPECT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(r.out.rfind(" [This MZ-program was created by MERIX at 01:06:01 on 31-DEC-2019.]\n", 0), 0u) << r.out;
  EXPECT_THAT(r.out, Not(HasSubstr("%%"))) << r.out;
  EXPECT_EQ(datext, fixed_field::fit(date, 40));
  r = run_captured([&] { mzcgrn(unit, errmes); });
  EXPECT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(r.out, "");
}

TEST_F(AuxiliaryChecks, DateProblems) {
  struct tc {
    table_file t;
    std::string datexs, datepg, shown, status;
  };
  const std::string other = "at 01:06:02 on 31-DEC-2019";
  // The first two cases pass one date that is a second later, once for the AXS file and once for
  // the program; the last two keep the dates equal and set 90CD to n or x.
  const tc cases[] = {
      {{}, other, std::string(date), "AXS file was created " + other + " while\n  AXT was created " + std::string(date),
       "(E-AX date problem)"},
      {{}, std::string(date), other, "Program was created " + other + " while\n  AXS,AXT files were created",
       "(E-PG date problem)"},
      {table_file{}.with_90cd("n"), std::string(date), std::string(date), "Fortran 77", "mix-up)"},
      {table_file{}.with_90cd("x"), std::string(date), std::string(date), "[This MZ-program", "(E-Unexpected CH90CD)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const int32_t unit = open_table(c.t);
    std::string datext(40, ' ');
    const auto r = expect_captured_stop([&] { mzcaxd("mz", c.datexs, datext, unit, c.datepg, errmes); });
    // The creation line comes first, even when the check then fails.
    EXPECT_EQ(r.out.find(" [This MZ-program was created by MERIX " + c.datepg + ".]"), 0u) << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.shown)) << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.status)) << r.out;
    // The next case writes kopa.axt anew in the same folder, so units still open on it are closed
    // first.
    unit_io::close_all();
  }
}

TEST_F(AuxiliaryChecks, ReleaseAndCompilerMustMatchThisBuild) {
  int32_t unit = open_table(table_file{}.with_release(110001));
  auto r = expect_captured_stop([&] { mzcgrn(unit, errmes); });
  EXPECT_THAT(r.out, HasSubstr("  [Merix Release number=110001, MZ-program Library Release number=120004.]"))
      << r.out;
  EXPECT_THAT(r.out, HasSubstr("(E-MERIX and libraries from different QUORLAN releases)"));
  unit_io::close_all();
  // This file has the default release again, so only the compiler differs from the file that
  // passes.
  unit = open_table(table_file{}.with_compiler("IF64  "));
  r = expect_captured_stop([&] { mzcgrn(unit, errmes); });
  EXPECT_THAT(r.out, HasSubstr("built with IF64,")) << r.out;
  EXPECT_THAT(r.out, HasSubstr("(E-MERIX and EXE built with different compilers)"));
}

TEST_F(AuxiliaryChecks, IdentityReport) {
  struct tc {
    std::string mxi, sti, line, text;
  };
  // This name has 39 characters. With the 20 before it and a comma it takes 60 of the 70 in text;
  // the 24-character STI name and the closing bracket would need 85, while the 5-character short
  // form ends at 66.
  const std::string longmxi = "kopa" + std::string(31, 'm') + ".mxi";  // leaves no room for the STI name
  const tc cases[] = {
      {"/models/kopa.mxi", "", " [No MERIX STI file used when MERIX was run.]\n", "<kopa 31-DEC-2019> [kopa.mxi]"},
      {"/models/kopa.mxi", "/home/u/kopa.sti", " [MERIX STI file used here is \"/home/u/kopa.sti\".]\n",
       "<kopa 31-DEC-2019> [kopa.mxi,kopa.sti]"},
      {"/models/" + longmxi, "/home/u/" + std::string(20, 's') + ".sti", " MZIPNV: index #4\n",
       "<kopa 31-DEC-2019> [" + longmxi + ",<sti>]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const int32_t unit = open_table(table_file{}.with_names(c.mxi, c.sti));
    std::string text(70, ' ');
    const auto r = run_captured(
        [&] { mzipnv("mz", "<kopa 31-DEC-2019 (a MERIX-generated program)>", unit, text, errmes); });
    EXPECT_FALSE(r.stopped) << r.out;
    EXPECT_THAT(r.out, HasSubstr(" [MERIX file used here is \"" + c.mxi + "\".]\n")) << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.line)) << r.out;
    EXPECT_EQ(text, fixed_field::fit(c.text, 70));
    unit_io::close_all();
  }
}

}  // namespace
