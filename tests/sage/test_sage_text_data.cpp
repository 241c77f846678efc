// sage on a text data file (the program sage_txt): the example textdata.cmf reads the data
// from models/sage/data/basedata.txt through the text-data engine and writes its updated
// data as a text data file. Its results are those of the same simulation on the
// header-array data, and the updated text file reads back with the program's text-data
// reader, holds the updated values of the header-array run to the digits a text file
// keeps, and satisfies sage's balance of sales and costs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/fixed_field.h"
#include "core/unit_io.h"
#include "sage_run_fixture.h"
#include "text_data/how_much_data.h"
#include "text_data/text_data.h"

namespace {

namespace fs = std::filesystem;

// One array of a text data file as the program's reader takes it.
struct text_array_read {
  std::string header;
  std::vector<int32_t> sizes;
  char type = ' ';
  std::vector<float> reals;
  std::vector<int32_t> ints;
};

// Every array of the text data file, in file order.
std::vector<text_array_read> read_text_file(const fs::path& file) {
  constexpr int32_t unit = 92;
  std::string iomsg, errmes(70, ' ');
  unit_io::open_options o;
  o.status = "old";
  o.action = "read";
  EXPECT_EQ(unit_io::open(unit, file.string(), o, iomsg), 0) << iomsg;
  std::vector<text_array_read> arrays;
  for (;;) {
    text_data::hmd_fields h;
    text_data::txhmdf(unit, false, false, h, errmes);
    if (h.imeof || !h.isok) break;
    text_array_read a;
    a.header = std::string(fixed_field::rtrim(h.header));
    a.type = h.dattp;
    int64_t n = 1;
    for (int32_t i = 0; i < h.numdim; ++i) {
      a.sizes.push_back(h.dimsz[static_cast<size_t>(i)]);
      n *= h.dimsz[static_cast<size_t>(i)];
    }
    text_data::text_array v;
    if (h.dattp == 'i') {
      a.ints.resize(static_cast<size_t>(n));
      v.array = std::span<int32_t>(a.ints);
    } else {
      a.reals.resize(static_cast<size_t>(n));
      v.array = std::span<float>(a.reals);
    }
    bool doneok = false;
    text_data::rdricvtx(unit, h.dftopt, h.dimsz, h.numdim, v, doneok, errmes);
    EXPECT_TRUE(doneok) << errmes;
    arrays.push_back(std::move(a));
  }
  unit_io::close(unit, false);
  return arrays;
}

class SageTextData : public sage_test::sage_run {
 protected:
  // The example's data, header-array and text, in the folder (unless a test put its own).
  void copy_data() {
    fs::create_directories(dir / "data");
    for (const char* f : {"basedata.har", "basedata.txt"})
      if (!fs::exists(dir / "data" / f)) fs::copy_file(sage_test::models_sage / "data" / f, dir / "data" / f);
  }
  // The example data, with `text` as the folder's text data file.
  void text_data_file(const std::string& text) {
    copy_data();
    std::ofstream(dir / "data" / "basedata.txt") << text;
  }
  static std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::string example_text() { return contents(sage_test::models_sage / "data" / "basedata.txt"); }

  // Runs Command file `name` (from models/sage, with the lines `more` added) by `program` in
  // the folder with the example data.
  e2e::run_result run_example(const std::string& name, const fs::path& program, const std::string& more = "") {
    copy_data();
    std::ofstream(dir / (name + ".cmf")) << contents(sage_test::models_sage / (name + ".cmf")) << more;
    return run({"-cmf", name + ".cmf"}, program);
  }
  e2e::run_result run_text_example(const std::string& more = "") {
    return run_example("textdata", SAGE_TXT_BINARY, more);
  }

  // No intermediate version of the data is left in the folder but the data carried from
  // one subinterval to the next (versions 8 and 9), which stay after use.
  void expect_no_intermediate_files() {
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string x = e.path().extension().string();
      if (x.substr(0, 3) == ".ud") {
        EXPECT_TRUE(x == ".ud8" || x == ".ud9") << e.path();
      }
    }
  }

  static double relative(double a, double b) { return std::abs(a - b) / std::max(std::abs(b), 1e-30); }
};

// The largest gap between sales and costs of a commodity, relative to its costs, of the
// arrays VINT, VFAC, VFIN of 3 commodities, 2 factors and 2 users.
double imbalance(const std::vector<float>& vint, const std::vector<float>& vfac, const std::vector<float>& vfin) {
  double worst = 0.0;
  for (size_t c = 0; c < 3; ++c) {
    double sales = 0.0, costs = 0.0;
    for (size_t j = 0; j < 3; ++j) sales += vint[c + 3 * j];
    for (size_t u = 0; u < 2; ++u) sales += vfin[c + 3 * u];
    for (size_t i = 0; i < 3; ++i) costs += vint[i + 3 * c];
    for (size_t f = 0; f < 2; ++f) costs += vfac[f + 2 * c];
    worst = std::max(worst, std::abs(sales - costs) / costs);
  }
  return worst;
}

TEST_F(SageTextData, ResultsAndUpdatedDataAreThoseOfTheHeaderArrayRun) {
  const e2e::run_result t = run_text_example();
  ASSERT_EQ(t.exit_code, 0) << t.out << t.err;
  EXPECT_NE(t.out.find(" (The program has completed without error.)"), std::string::npos) << t.out;
  EXPECT_EQ(t.out.find("not part of this program yet"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find(" +++>  Beginning subinterval number 2."), std::string::npos) << t.out;
  const e2e::run_result h = run_example("subintervals", SAGE_BINARY);
  ASSERT_EQ(h.exit_code, 0) << h.out << h.err;

  // The text data hold the example's values exactly (whole numbers and tax powers of few
  // digits), so the two simulations compute the same results.
  constexpr int32_t results = 37;
  const std::vector<float> cums_text = sage_test::reals(dir / "textdata.sl4", "CUMS", results),
                           cums_har = sage_test::reals(dir / "subintervals.sl4", "CUMS", results);
  for (size_t i = 0; i < cums_har.size(); ++i) EXPECT_EQ(cums_text[i], cums_har[i]) << i;

  // The updated text file: the four arrays of the original in their order, each the
  // updated values of the header-array run to the 8 significant digits of the text layout.
  const std::vector<text_array_read> updated = read_text_file(dir / "textdata.upd");
  ASSERT_EQ(updated.size(), 4u);
  const struct {
    const char* header;
    std::vector<int32_t> sizes;
  } expected[] = {{"VINT", {3, 3}}, {"VFAC", {2, 3}}, {"VFIN", {3, 2}}, {"PTAX", {3}}};
  double largest = 0.0;
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(updated[k].header, expected[k].header);
    EXPECT_EQ(updated[k].sizes, expected[k].sizes) << expected[k].header;
    EXPECT_EQ(updated[k].type, 'r');
    const int32_t rows = expected[k].sizes[0], columns = expected[k].sizes.size() > 1 ? expected[k].sizes[1] : 1;
    const std::vector<float> har = sage_test::reals(dir / "subintervals.upd", expected[k].header, rows, columns);
    ASSERT_EQ(updated[k].reals.size(), har.size());
    for (size_t i = 0; i < har.size(); ++i) largest = std::max(largest, relative(updated[k].reals[i], har[i]));
  }
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.3e", largest);
  RecordProperty("text_digits_error", shown);
  // 8 significant digits round a value by at most 5e-8 of it, and reading it back by at
  // most half a single-precision step (6e-8).
  EXPECT_LT(largest, 1.2e-7);
  EXPECT_LT(imbalance(updated[0].reals, updated[1].reals, updated[2].reals), 1e-5);

  // The intermediate versions of the text data (extra data) are gone with the run, but for
  // the data carried between subintervals.
  expect_no_intermediate_files();
}

// The intermediate versions of the text data are those of the extra data, named from the
// updated name: the three calculations' and the second subinterval's are tested at
// start-up, and none is left.
TEST_F(SageTextData, IntermediateVersionsAreTheExtraData) {
  const e2e::run_result t = run_text_example("debug options = 174 ;\n");
  ASSERT_EQ(t.exit_code, 0) << t.out << t.err;
  for (const char* v : {"5", "6", "7", "8"})
    EXPECT_NE(t.out.find(std::string(" Will be using extra temp update file\n    textdata.ud") + v), std::string::npos)
        << v << "\n" << t.out;
  EXPECT_EQ(t.out.find("textdata.ud9"), std::string::npos) << t.out;
  EXPECT_EQ(t.out.find("Associated with logical file"), std::string::npos) << t.out;
  expect_no_intermediate_files();
}

// A run from the Equations and SLC files of a run on the text data reads no data file; its
// updated text data file holds the same arrays with the same values as the first run's.
TEST_F(SageTextData, RunFromAnEarlierRunWritesTheSameUpdatedTextFile) {
  copy_data();
  const auto command_file = [&](const std::string& name, const std::string& files) {
    std::ofstream(dir / (name + ".cmf")) << "log file = yes ;\nauxiliary files = sage_txt ;\n" << files
                                         << "updated file BASEDATA = " << name << ".upd ;\n"
                                         << "solution file = " << name << " ;\nmethod = euler ;\nsteps = 2 4 6 ;\n"
                                         << "verbal description = sage test ;\n"
                                         << "exogenous xbar a t cpi ;\nrest endogenous ;\n"
                                         << "shock xbar(\"fac1\") = 10 ;\nshock a(\"com2\") = 5 ;\n"
                                         << "shock t(\"com3\") = -5 ;\n";
  };
  command_file("first", "file SETDATA = data/basedata.har ;\nfile BASEDATA = data/basedata.txt ;\n"
                        "file SUMMARY = first_summary.har ;\nequations file = first ;\n");
  const e2e::run_result first = run({"-cmf", "first.cmf"}, SAGE_TXT_BINARY);
  ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
  fs::remove_all(dir / "data");  // the second run reads no data file
  command_file("second", "use equations file first ;\nuse slc file first ;\n");
  const e2e::run_result second = run({"-cmf", "second.cmf"}, SAGE_TXT_BINARY);
  ASSERT_EQ(second.exit_code, 0) << second.out << second.err;
  EXPECT_NE(second.out.find(" (The program has completed without error.)"), std::string::npos) << second.out;
  const std::vector<text_array_read> a = read_text_file(dir / "first.upd"), b = read_text_file(dir / "second.upd");
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(b.size(), a.size());
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(b[k].sizes, a[k].sizes) << k;
    EXPECT_EQ(b[k].reals, a[k].reals) << k;
  }
}

// Arrays of the original that no READ takes, or that hold a coefficient without updated
// values, are copied as they stand, after the updated ones and in their place.
TEST_F(SageTextData, ArraysWithoutUpdatedValuesAreCopied) {
  text_data_file(example_text() + "\n! Arrays no READ of the model takes.\n"
                 " 2 integer header \"XTRA\" ;\n  7  -9\n"
                 " 2 2 real col_order header \"XTR2\" longname \"Not read\" ;\n  0.125  2.5\n  1.0E+10  -3.0\n");
  const e2e::run_result t = run_text_example();
  ASSERT_EQ(t.exit_code, 0) << t.out << t.err;
  const std::vector<text_array_read> updated = read_text_file(dir / "textdata.upd");
  ASSERT_EQ(updated.size(), 6u);
  EXPECT_EQ(updated[4].header, "XTRA");
  EXPECT_EQ(updated[4].type, 'i');
  EXPECT_EQ(updated[4].ints, (std::vector<int32_t>{7, -9}));
  EXPECT_EQ(updated[5].header, "XTR2");
  EXPECT_EQ(updated[5].sizes, (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(updated[5].reals, (std::vector<float>{0.125f, 2.5f, 1.0e10f, -3.0f}));
  // In the original's layout, with its header and long name.
  const std::string written = contents(dir / "textdata.upd");
  EXPECT_NE(written.find(" 2 2  real col_order header \"XTR2\" longname"), std::string::npos) << written;
  const std::vector<text_array_read> original = read_text_file(dir / "data" / "basedata.txt");
  ASSERT_EQ(original.size(), 6u);
  EXPECT_NE(updated[0].reals, original[0].reals);
}

// An array that holds a whole updated coefficient in other dimensions (a size of 1 added)
// takes its updated values in its own shape.
TEST_F(SageTextData, UpdatedValuesKeepTheShapeOfTheOriginalArray) {
  const std::string text = example_text();
  text_data_file(text.substr(0, text.find(" 3  real header \"PTAX\"")) + " 1 3 real header \"PTAX\" ;\n 1.15 1.2 1.0\n");
  const e2e::run_result t = run_text_example();
  ASSERT_EQ(t.exit_code, 0) << t.out << t.err;
  const std::vector<text_array_read> updated = read_text_file(dir / "textdata.upd");
  ASSERT_EQ(updated.size(), 4u);
  EXPECT_EQ(updated[3].sizes, (std::vector<int32_t>{1, 3}));
  ASSERT_EQ(updated[3].reals.size(), 3u);
  EXPECT_EQ(updated[3].reals[0], 1.15f);
  EXPECT_EQ(updated[3].reals[1], 1.2f);
  EXPECT_LT(updated[3].reals[2], 1.0f);  // the lower tax on commodity 3
}

// A text data file that ends before the arrays the READs take stops the run with the
// reader's message; the updated file stays as the start of the run made it, empty.
TEST_F(SageTextData, ShortTextDataFileStops) {
  const std::string text = example_text();
  text_data_file(text.substr(0, text.find(" 3 2  real")));
  const e2e::run_result t = run_text_example();
  EXPECT_EQ(t.exit_code, 1) << t.out;
  EXPECT_NE(t.out.find(" Reading VFIN(COM,FIN)\n \n  There is no \"how much data\" information on the file."),
            std::string::npos)
      << t.out;
  EXPECT_EQ(fs::file_size(dir / "textdata.upd"), 0u);
}

// An array in the spreadsheet layout with a value that cannot be read: the reader says
// so, and the READ stops with its own text; the updated file stays empty.
TEST_F(SageTextData, UnreadableSpreadsheetValueStopsTheRead) {
  const std::string text = example_text();
  const size_t from = text.find(" 3 3  real row_order header \"VINT\""), to = text.find(" ! (Entries", from);
  text_data_file(text.substr(0, from) + " 3 3 real spreadsheet header \"VINT\" ;\n 6,1,3\n 7,x,1\n 1,7,6\n\n" +
                 text.substr(to));
  const e2e::run_result t = run_text_example();
  EXPECT_EQ(t.exit_code, 1) << t.out;
  const size_t at = t.out.find(" Reading VINT(COM,COM)");
  ASSERT_NE(at, std::string::npos) << t.out;
  EXPECT_NE(t.out.find("\n \n   There was an error reading data from a text file.\n", at), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("E-Error from RWRI[C]TXSS", at), std::string::npos) << t.out;
  EXPECT_EQ(t.out.find(" (In ", at), std::string::npos) << t.out;
  EXPECT_EQ(fs::file_size(dir / "textdata.upd"), 0u);
}

// The example's text data file is what sagedata writes beside the header-array file.
TEST_F(SageTextData, ExampleTextFileIsTheGeneratorsOutput) {
  const e2e::run_result r = e2e::run_program(SAGEDATA_BINARY, dir,
                                             {"--commodities", "3", "--factors", "2", "--users", "2", "--seed", "1",
                                              "data/basedata.har", "data/basedata.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const char* f : {"basedata.har", "basedata.txt"})
    EXPECT_EQ(contents(dir / "data" / f), contents(sage_test::models_sage / "data" / f)) << f;
}

}  // namespace
