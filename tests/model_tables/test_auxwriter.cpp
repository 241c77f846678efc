// The auxiliary-file writer: a synthetic model written and read back through the record
// layer (statement file) and the header-array readers (table file); kopa's description
// with the facts its generated code fixes; the files the build writes for kopa.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <tuple>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/fixed_field.h"
#include "har_read_fixture.h"
#include "auxwriter/aux_model.h"
#include "auxwriter/aux_writer.h"
#include "core/qdrcon.h"
#include "core/unit_io.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/read_header_methods.h"

namespace {

// The statement file is opened and closed within records, while the table unit stays open for the
// many header reads that follow open_table.
constexpr int32_t axs_unit = 61;
constexpr int32_t axt_unit = 62;

// A small model touching every kind of statement the writer knows, one loop included.
auxwriter::model synthetic_model() {
  // Names are turned into numbers as each call is made, so files and sets must be declared before
  // whatever refers to them. Numbers follow the order of declaration from 1: COM, SRC, MAR are
  // sets 1 to 3 and FLOW, TOTAL, SHARE coefficients 1 to 3.
  auxwriter::model_builder b("toy");
  b.get().id.mxi_file = "toy.mxi";
  b.get().id.information_file = "toy.inf";
  b.get().flags[0] = true;   // PGDODS
  // The array counts from 0, so this is the sixteenth flag in the file.
  b.get().flags[15] = true;  // PGDOAS
  // Nine different values, so that a limit written in the wrong place is noticed.
  b.get().limits = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Takes index number 1 ahead of the loop, so that the loop's own index m becomes number 2 and
  // the two cannot be confused in LPIN.
  b.index_name("c");
  // The last argument is the source line. The next statement without one gets the line after it,
  // here 4.
  b.file("INPUT", "old", 3);
  b.file("OUTPUT", "new");
  b.read_set("COM", "Commodities", 10, "INPUT", "COM");
  b.fixed_set("SRC", "Sources", {{"dom", "Domestic"}, {"imp", "Imported"}});
  b.read_set("MAR", "Margins", 5, "INPUT", "MAR");
  b.subset("MAR", "COM");
  b.coefficient("FLOW", "Flows", {"COM", "SRC"}, "GE0");
  // Restrictions are three letters each, so this coefficient has two of them and FLOW one.
  b.coefficient("TOTAL", "Totals", {"COM"}, "GE0LE1");
  b.coefficient("SHARE", "Shares", {"COM", "SRC"});
  b.read("FLOW", "INPUT", "FLOW", 20);
  b.formula("TOTAL", {"FLOW"}, 22);
  // An empty name stands for a constant, which gives a statement without coefficients.
  b.zerodivide("");
  b.formula("SHARE", {"FLOW", "TOTAL"});
  b.loop_begin("byregion", "m", "MAR");
  b.display("SHARE");
  b.loop_end();
  b.assertion("Shares add up", {"SHARE"});
  b.write("SHARE", "OUTPUT", "SHR");
  b.transfer("INPUT", "OUTPUT", "OTHR");
  return b.take();
}

// The base fixture supplies the test directory, the table reader's opening call, and the lname and
// errmes that each header read fills.
class AuxWriter : public kopa_test::har_read_test {
 protected:
  // The statement file's records, in order.
  std::vector<std::string> records(const std::filesystem::path& axs) {
    unit_io::open_options o;
    o.status = "old";
    o.form = "unformatted";
    o.action = "read";
    std::string msg;
    EXPECT_EQ(unit_io::open(axs_unit, axs.string(), o, msg), 0) << msg;
    std::vector<std::string> out;
    std::vector<std::byte> data;
    // Any failing status ends the loop, so a damaged file shows up as too few records; that is why
    // callers check the number of records before indexing.
    while (unit_io::read_record(axs_unit, data) == 0) {
      // The length is passed along because the records hold integers, whose zero bytes would
      // otherwise cut the string short.
      out.emplace_back(reinterpret_cast<const char*>(data.data()), data.size());
    }
    unit_io::close(axs_unit, false);
    return out;
  }
  // Copies the bytes out because the integer need not be aligned within the string. k counts from
  // 0, and nothing checks it against the length, so the tests compare record sizes first where it
  // matters.
  static int32_t int_at(const std::string& record, size_t k) {  // the k-th integer after the 4 lead bytes
    int32_t v = 0;
    std::memcpy(&v, record.data() + 4 + 4 * k, 4);
    return v;
  }

  void open_table(const std::filesystem::path& axt) { open_har(axt_unit, axt); }
  // The buffer has at least one row and one column even when none are expected, while the reader
  // is told the true numbers. The filler -77 exposes entries the reader left alone, and the final
  // resize gives an empty result for zero rows or columns.
  std::vector<int32_t> ints(const char* header, int32_t rows, int32_t cols = 1) {
    std::vector<int32_t> v(static_cast<size_t>(std::max(rows, 1) * std::max(cols, 1)), -77);
    getimc(axt_unit, header, v, std::max(rows, 1), std::max(cols, 1), rows, cols, lname, errmes);
    v.resize(static_cast<size_t>(rows * cols));
    return v;
  }
  // The text counterpart of ints, with question marks as the filler for elements that were not
  // read.
  std::vector<std::string> chars(const char* header, int32_t n, int32_t width) {
    std::vector<std::string> v(static_cast<size_t>(std::max(n, 1)), std::string(static_cast<size_t>(width), '?'));
    getcvc(axt_unit, header, v, std::max(n, 1), 1, n, width, lname, errmes);
    v.resize(static_cast<size_t>(n));
    return v;
  }
  // Joins a column of single characters into one string, so that a whole column can be compared at
  // once.
  std::string letters(const char* header, int32_t n) {
    std::string s;
    for (const auto& c : chars(header, n, 1)) s += c;
    return s;
  }
};


// The vectors count from 0 but the numbers stored in them from 1: m.statements[12] is statement
// 13, and loop entries refer to statements 14 and 16.
TEST_F(AuxWriter, BuilderNumbersStatementsAndKeepsTheirCoefficientLists) {
  const auto m = synthetic_model();
  ASSERT_EQ(m.statements.size(), 19u);
  std::string kinds;
  for (const auto& s : m.statements) kinds += s.kind + " ";
  EXPECT_EQ(kinds, "fl fl st st st ss cs cs cs rd fm zd fm lp ds lp fm wr tr ");
  EXPECT_EQ(m.statements[0].line, 3);
  EXPECT_EQ(m.statements[1].line, 4);   // the previous line plus one
  EXPECT_EQ(m.statements[10].line, 22);
  // SHARE is coefficient 3, computed from FLOW, 1, and TOTAL, 2.
  EXPECT_EQ(m.statements[12].csr, (std::vector<int32_t>{3, 1, 2}));  // left side, then the right side
  // An assertion has no left side, and -100 takes its place at the head of the list.
  EXPECT_EQ(m.statements[16].csr, (std::vector<int32_t>{-100, 3}));  // an assertion
  EXPECT_TRUE(m.statements[11].csr.empty());                         // ZERODIVIDE by a constant
  ASSERT_EQ(m.loops.size(), 2u);
  // The begin and end entries of a loop name each other's statements, so either one leads to its
  // partner.
  EXPECT_EQ(m.loops[0].ig, 14);
  EXPECT_EQ(m.loops[0].matching, 16);
  EXPECT_EQ(m.loops[1].ig, 16);
  EXPECT_EQ(m.loops[1].matching, 14);
  EXPECT_EQ(m.index_names, (std::vector<std::string>{"c", "m"}));
  // One for the read, two and three for the formulas, one for the display, two for the assertion
  // and one for the write make 10.
  EXPECT_EQ(auxwriter::total_csr(m), 10);
  // FLOW and SHARE have two arguments each and TOTAL one.
  EXPECT_EQ(auxwriter::total_arguments(m), 5);
  // A coefficient counts as computed once a formula has it on the left; FLOW is only read.
  EXPECT_TRUE(m.coefficients[1].computed);
  EXPECT_FALSE(m.coefficients[0].computed);
}

// The valid declarations come first so that each refused call has a single thing wrong with it.
// The same builder is used throughout, and a refused call must leave it fit for the next.
TEST_F(AuxWriter, BuilderRefusesInconsistentRequests) {
  auxwriter::model_builder b;
  b.file("IN", "old");
  b.file("OUT", "new");
  b.read_set("COM", "", 4, "IN", "COM");
  b.coefficient("X", "", {"COM"});
  EXPECT_THROW(b.coefficient("Y", "", {"NOSET"}), std::invalid_argument);
  EXPECT_THROW(b.read("X", "OUT", "XX"), std::invalid_argument);   // reading a new file
  EXPECT_THROW(b.write("X", "IN", "XX"), std::invalid_argument);   // writing an old file
  // A header name has at most four characters.
  EXPECT_THROW(b.read("X", "IN", "TOOLONG"), std::invalid_argument);
  EXPECT_THROW(b.formula("X", {}, 1), std::invalid_argument);      // a line before the previous one
  EXPECT_THROW(b.loop_end(), std::invalid_argument);
  // The name has 13 characters, one over the limit.
  EXPECT_THROW(b.coefficient("ANAMEOVER12CH", "", {}), std::invalid_argument);
  // This loop is itself valid; only the missing end makes take refuse the model.
  b.loop_begin("l", "c", "COM");
  EXPECT_THROW(b.take(), std::invalid_argument);  // a loop left open
}

// Records are checked by position. Those with data begin with four blanks, so a record of n
// integers has 4 + 4n bytes: 8 for the version, 20 for four integers, 40 for the nine limits.
TEST_F(AuxWriter, StatementFileHoldsTheMarkedGroupsThenOneRecordPerStatement) {
  const auto m = synthetic_model();
  auxwriter::write_aux_files(m, dir / "toy");
  const auto r = records(dir / "toy.axs");
  ASSERT_EQ(r.size(), 17u + 19u);  // 4 markers + 12 group records + BCBC, then 19 statements
  EXPECT_EQ(r[0], "XSVN");
  EXPECT_EQ(r[1].size(), 8u);
  EXPECT_EQ(int_at(r[1], 0), 62);
  EXPECT_EQ(r[2], "BENF");
  EXPECT_EQ(r[3].size(), 20u);
  EXPECT_EQ(int_at(r[4], 0), 19);  // NUMIG
  EXPECT_EQ(int_at(r[4], 1), 10);  // TCSRIG
  EXPECT_EQ(int_at(r[5], 0), 2);   // NUMIN
  EXPECT_EQ(int_at(r[6], 0), 3);   // NUMFM: two formulas and an assertion
  EXPECT_EQ(r[7].size(), 12u);
  EXPECT_EQ(r[8], "KVEN");
  ASSERT_EQ(r[9].size(), 40u);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(int_at(r[9], static_cast<size_t>(k)), k + 1);
  EXPECT_EQ(r[10], "BPNF");
  ASSERT_EQ(r[11].size(), 4u + 17u * 4u);
  EXPECT_EQ(int_at(r[11], 0), 1);
  EXPECT_EQ(int_at(r[11], 1), 0);
  // The sixteenth flag, set in the model together with the first.
  EXPECT_EQ(int_at(r[11], 15), 1);
  ASSERT_EQ(r[12].size(), 4u + 15u * 4u);
  // NUMCS NUMVC NUMEQ NUMFL NUMST NUMSS NUMRD NUMWR NUMDS NVCSTN NEQSTN NCSSTN NUMAS NUMTR NUMCP
  const std::vector<int32_t> counts{3, 0, 0, 2, 3, 1, 1, 1, 1, 0, 0, 5, 1, 1, 0};
  // The expected counts follow from the model, for example 5 for NCSSTN, the arguments of the
  // three coefficients together. The message counts from 1, as the list above does.
  for (size_t k = 0; k < counts.size(); ++k) EXPECT_EQ(int_at(r[12], k), counts[k]) << "count " << k + 1;
  EXPECT_EQ(r[13].size(), 24u);
  EXPECT_EQ(r[14], "    " + fixed_field::fit("toy.inf", 512));
  // The model sets no date, so this is the builder's own fixed one and the output does not depend
  // on the clock.
  EXPECT_EQ(r[15], "    " + fixed_field::fit("at 01:06:01 on 31-DEC-2019", 40));
  EXPECT_EQ(r[16], "BCBC");
  for (size_t g = 0; g < m.statements.size(); ++g) {
    const std::string& s = r[17 + g];
    ASSERT_EQ(s.size(), 11u);
    EXPECT_EQ(s.substr(0, 6), "    " + m.statements[g].kind);
    // The number starts at byte 6, after four blanks and two letters. int_at skips four bytes
    // itself, so cutting off two brings it there.
    EXPECT_EQ(int_at(s.substr(2), 0), static_cast<int32_t>(g + 1));  // the number after kind
    // g counts from 0, so 13 and 15 are statements 14 and 16, the begin and end of the loop.
    EXPECT_EQ(s[10], g == 13 ? 'b' : g == 15 ? 'e' : ' ');
  }
}

// Most columns have one entry per item of a family. Lists of varying length are joined into one
// column, with a count or a start per item to find its part again.
TEST_F(AuxWriter, TableFileHoldsTheColumnsOfEveryFamily) {
  const auto m = synthetic_model();
  auxwriter::write_aux_files(m, dir / "toy");
  open_table(dir / "toy.axt");
  EXPECT_EQ(chars("DTXT", 1, 40)[0], fixed_field::fit("at 01:06:01 on 31-DEC-2019", 40));
  // The file version, then the release number.
  EXPECT_EQ(ints("XXPR", 2), (std::vector<int32_t>{62, 120004}));
  EXPECT_EQ(chars("XXCR", 2, 70)[0], fixed_field::fit("MERIX", 70));
  EXPECT_EQ(chars("XXCD", 1, 70)[0], fixed_field::fit("at 01:06:01 on 31-DEC-2019", 70));
  EXPECT_EQ(chars("XXCP", 1, 6)[0], "GF64  ");
  EXPECT_EQ(letters("90CD", 1), "y");
  EXPECT_EQ(chars("TSFN", 2, 256)[0], fixed_field::fit("toy.mxi", 256));
  EXPECT_EQ(ints("COPR", 1)[0], 4);
  EXPECT_EQ(ints("PGCN", 13)[10], 0);  // no updates
  EXPECT_EQ(ints("NOMF", 1)[0], 0);
  EXPECT_EQ(ints("MXDP", 1)[0], 7);
  // Statement groups.
  const auto igtp = chars("IGTP", 19, 2);
  EXPECT_EQ(igtp[9], "rd");
  EXPECT_EQ(igtp[16], "fm");
  EXPECT_EQ(igtp[18], "tr");
  // How many entries of CSRI belong to each statement, adding up to its length of 10. Statement 10
  // takes the first, 11 the next two and 13 the three after that, which are 3, 1, 2.
  EXPECT_EQ(ints("NCSR", 19), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 3, 0, 1, 0, 2, 1, 0}));
  EXPECT_EQ(ints("CSRI", 10), (std::vector<int32_t>{1, 2, 1, 3, 1, 2, 3, -100, 3, 3}));
  // The number of each statement within its own kind. The assertion is of kind fm and therefore
  // continues the formulas as number 3.
  EXPECT_EQ(ints("IGTN", 19), (std::vector<int32_t>{1, 2, 1, 2, 3, 1, 1, 2, 3, 1, 1, 1, 2, 1, 1, 2, 3, 1, 1}));
  EXPECT_EQ(ints("IGLN", 19)[2], 5);
  EXPECT_EQ(ints("IGLN", 19)[10], 22);
  EXPECT_EQ(letters("IGPS", 19), std::string(19, 'n'));
  // Formulas and loops.
  EXPECT_EQ(ints("FMLC", 3), (std::vector<int32_t>{2, 3, 0}));
  EXPECT_EQ(ints("FSLM", 3), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_TRUE(ints("FMLM", 0).empty());
  EXPECT_EQ(letters("FMTP", 3), "uuu");
  EXPECT_EQ(ints("NMLP", 1)[0], 2);
  EXPECT_EQ(ints("LPIG", 2), (std::vector<int32_t>{14, 16}));
  // Each entry holds the statement at the other end of the loop, the reverse of LPIG.
  EXPECT_EQ(ints("LPMI", 2), (std::vector<int32_t>{16, 14}));
  // The set and index are repeated on the end entry as well: MAR is set 3 and m is index name 2.
  EXPECT_EQ(ints("LPSN", 2), (std::vector<int32_t>{3, 3}));
  EXPECT_EQ(ints("LPIN", 2), (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(letters("LPBE", 2), "be");
  EXPECT_EQ(chars("LPNM", 2, 32)[1], fixed_field::fit("byregion", 32));
  EXPECT_EQ(chars("INNM", 2, 12)[1], fixed_field::fit("m", 12));
  // Coefficients, with their range restrictions.
  EXPECT_EQ(chars("CSNM", 3, 12)[2], fixed_field::fit("SHARE", 12));
  EXPECT_EQ(ints("CNIN", 3), (std::vector<int32_t>{2, 1, 2}));
  // The argument sets one after another: 1, 2 for FLOW, 1 for TOTAL and 1, 2 for SHARE. CNIN gives
  // the lengths to divide them by.
  EXPECT_EQ(ints("CSTN", 5), (std::vector<int32_t>{1, 2, 1, 1, 2}));
  EXPECT_EQ(letters("CSOW", 3), "nnn");
  EXPECT_EQ(ints("TPCR", 1)[0], 9);
  EXPECT_EQ(letters("CSRT", 9), "GE0GE0LE1");
  // Where a coefficient's restrictions begin in the joined letters. FLOW starts at 1; TOTAL starts
  // at 4, after the three letters of GE0, and its entry is negative, with two restrictions instead
  // of one; SHARE has none and gets 0.
  EXPECT_EQ(ints("CSRP", 3), (std::vector<int32_t>{1, -4, 0}));
  // 0 for FLOW, which is read, and 1 for the two that formulas fill.
  EXPECT_EQ(ints("CSDI", 3), (std::vector<int32_t>{0, 1, 1}));
  EXPECT_EQ(chars("CSMT", 3, 2)[0], "  ");
  // Sets, their fixed elements and the subset.
  EXPECT_EQ(ints("SZUB", 3), (std::vector<int32_t>{10, 2, 5}));
  // The start of a set's fixed elements in STEL. Only SRC has them, from 1; sets read from a file
  // have 0.
  EXPECT_EQ(ints("ELAD", 3), (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(letters("ELST", 3), "rfr");
  EXPECT_EQ(letters("STZS", 3), "efe");
  // The number of the file each set is read from, 0 for the fixed one.
  EXPECT_EQ(ints("STEF", 3), (std::vector<int32_t>{1, 0, 1}));
  EXPECT_EQ(chars("STEH", 3, 4)[2], "MAR ");
  EXPECT_EQ(chars("STEL", 2, 12)[1], fixed_field::fit("imp", 12));
  EXPECT_EQ(chars("LSTL", 2, 40)[0], fixed_field::fit("Domestic", 40));
  // The smaller set comes first: MAR, set 3, lies within COM, set 1.
  EXPECT_EQ(ints("SSLS", 1)[0], 3);
  EXPECT_EQ(ints("SSBS", 1)[0], 1);
  EXPECT_EQ(letters("SSTP", 1), "e");
  // Files, reads, transfers, writes, displays.
  EXPECT_EQ(chars("FLLN", 2, 20)[1], fixed_field::fit("OUTPUT", 20));
  EXPECT_EQ(chars("FLTP", 2, 3)[0], "old");
  EXPECT_EQ(letters("FLSM", 2), "yy");
  // The column has three letters although the model has two files.
  EXPECT_EQ(letters("FLUS", 3), "nnn");
  EXPECT_EQ(ints("RDFN", 1)[0], 1);
  EXPECT_EQ(chars("RDHD", 1, 4)[0], "FLOW");
  // The argument sets fill the row from the left, and zeros pad it to seven columns.
  EXPECT_EQ(ints("RDAG", 1, 7), (std::vector<int32_t>{1, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ints("TRF1", 1)[0], 1);
  EXPECT_EQ(ints("TRF2", 1)[0], 2);
  EXPECT_EQ(chars("TRHD", 1, 4)[0], "OTHR");
  EXPECT_EQ(ints("WRCN", 1)[0], 3);
  EXPECT_EQ(ints("WRFN", 1)[0], 2);
  EXPECT_EQ(letters("WRTB", 1), "n");
  EXPECT_EQ(letters("WRVR", 1), "n");
  EXPECT_TRUE(ints("WRCV", 0).empty());
  EXPECT_EQ(ints("DSCN", 1)[0], 3);
  EXPECT_EQ(ints("DSAG", 1, 7), (std::vector<int32_t>{1, 2, 0, 0, 0, 0, 0}));
  // Eleven rows but no columns, so the header exists without data.
  EXPECT_TRUE(ints("CPIN", 11, 0).empty());
  EXPECT_TRUE(chars("CPCH", 0, 63).empty());
  EXPECT_EQ(errmes, "");
  // Here the header is left out altogether, unlike the families above that are written with zero
  // entries.
  EXPECT_FALSE(har_files::file_has_header(axt_unit, "NTSE"));  // no set expressions
}

// ---------------------------------------------------------------------------------------
// kopa

// KOPA_TEST_DATA is <source>/tests/model_tables/data.
const std::filesystem::path kopa_description =
    std::filesystem::path(KOPA_TEST_DATA).parent_path().parent_path().parent_path() / "models" / "kopa" / "kopa.json";

// Pins down numbers that other code depends on, so a change to the description that shifts a
// statement, set or formula fails here.
TEST_F(AuxWriter, KopaDescriptionKeepsTheFactsOfItsGeneratedCode) {
  const auto m = auxwriter::load_model(kopa_description);
  ASSERT_EQ(m.statements.size(), 235u);
  ASSERT_EQ(m.coefficients.size(), 40u);
  ASSERT_EQ(m.formulas.size(), 84u);
  EXPECT_EQ(m.assertions, 7);
  EXPECT_EQ(m.sets.size(), 15u);
  EXPECT_EQ(m.subsets.size(), 10u);
  EXPECT_EQ(m.id.version, 62);
  EXPECT_EQ(m.id.date, "at 01:06:01 on 31-DEC-2019");
  EXPECT_EQ(m.id.release, 120004);
  EXPECT_EQ(m.id.compiler, "GF64");
  EXPECT_EQ(m.id.precision, 4);
  // Statement kinds in the runs the generated sequence routines hand out.
  auto kind = [&](int ig) { return m.statements[static_cast<size_t>(ig - 1)].kind; };
  // kind takes a statement number from 1, as the lists do, and the number is printed when a check
  // fails.
  for (int ig : {5, 12, 14, 16, 17, 20, 21, 114, 131}) EXPECT_EQ(kind(ig), "st") << ig;
  for (int ig : {13, 15, 18, 19, 22, 23, 24, 115, 132, 133}) EXPECT_EQ(kind(ig), "ss") << ig;
  for (int ig : {102, 109, 119, 126, 139, 159, 200}) EXPECT_EQ(kind(ig), "zd") << ig;
  for (int ig : {181, 182}) EXPECT_EQ(kind(ig), "tr") << ig;
  int rwd = 0, quiet = 0;
  for (const auto& s : m.statements) {
    // Each comparison gives true or false, which adds 1 or 0 to the count.
    rwd += s.kind == "rd" || s.kind == "wr" || s.kind == "ds";
    quiet += s.kind == "cs" || s.kind == "fl";
  }
  EXPECT_EQ(rwd, 70);
  EXPECT_EQ(quiet, 47);
  // Formulas: statement, MXI line, number and left side.
  struct row {
    int ig, line, formula, lhs;
  };
  for (const row& r : {row{26, 37, 1, 1}, row{75, 119, 15, 20}, row{98, 155, 20, 26}, row{158, 326, 52, 0},
                       row{201, 390, 60, 0}, row{234, 474, 84, 30}}) {
    const auto& s = m.statements[static_cast<size_t>(r.ig - 1)];
    EXPECT_EQ(s.kind, "fm") << r.ig;
    EXPECT_EQ(s.line, r.line) << r.ig;
    // tbn is the number within the statement's own family, and the next check uses it to find the
    // formula.
    EXPECT_EQ(s.tbn, r.formula) << r.ig;
    EXPECT_EQ(m.formulas[static_cast<size_t>(r.formula - 1)].lhs, r.lhs) << r.ig;
  }
  EXPECT_EQ(m.formulas[59].label, "Check TRADMAR = 0 where TRADE=0");
  // Index 101 is statement 102, the first of the zd statements listed above.
  EXPECT_EQ(m.statements[101].csr, (std::vector<int32_t>{1}));  // ZERODIVIDE by DEFREGSHR
  EXPECT_TRUE(m.statements[138].csr.empty());                    // ZERODIVIDE by 0
  // Coefficient arguments and the subset pairs the formulas rely on.
  EXPECT_TRUE(m.coefficients[0].args.empty());
  // Arguments are set numbers in the order of the coefficient's dimensions, here five for
  // coefficient 13.
  EXPECT_EQ(m.coefficients[12].args, (std::vector<int32_t>{1, 10, 2, 6, 5}));
  EXPECT_EQ(m.coefficients[8].args, (std::vector<int32_t>{3, 12, 5}));
  EXPECT_EQ(m.coefficients[39].name, "V1PTX");
  EXPECT_TRUE(m.sets[9].fixed);
  EXPECT_EQ(m.sets[9].size_bound, 2);
  EXPECT_TRUE(m.sets[11].fixed);
  EXPECT_EQ(m.sets[11].size_bound, 4);
  for (const auto& [ss, small, big] : std::vector<std::tuple<int, int32_t, int32_t>>{
           {1, 2, 1}, {3, 3, 11}, {5, 13, 5}, {6, 13, 6}, {7, 13, 7}, {8, 14, 1}, {9, 15, 2}}) {
    // Each triple has the subset's number, its smaller set and its bigger set, all counted from 1.
    EXPECT_EQ(m.subsets[static_cast<size_t>(ss - 1)].small, small) << ss;
    EXPECT_EQ(m.subsets[static_cast<size_t>(ss - 1)].big, big) << ss;
  }
}

TEST_F(AuxWriter, BadDescriptionsAreRefused) {
  std::ifstream in(kopa_description);
  const auto good = nlohmann::json::parse(in);
  // The unchanged description has to load first; otherwise the refusals below would say nothing
  // about the changes.
  EXPECT_NO_THROW(auxwriter::model_from_json(good));
  using change = void (*)(nlohmann::json&);
  // Each entry spoils one thing in a copy of the good description. The indexes count from 0, so
  // statements[4] is statement 5. One case drops the last statement and declares a file that no
  // statement accounts for. The lambdas capture nothing, which lets them be stored as plain
  // function pointers.
  const std::vector<change> changes{
      [](nlohmann::json& j) { j["statements"][4]["ig"] = 6; },               // a statement out of place
      [](nlohmann::json& j) { j["statements"][4]["set"] = "MAR"; },          // not the next set declared
      [](nlohmann::json& j) { j["statements"][29]["file"] = "NOFILE"; },     // unknown file
      [](nlohmann::json& j) { j["statements"][25]["line"] = 2; },            // MXI line going back
      [](nlohmann::json& j) { j["statements"][25]["kind"] = "backsolve"; },  // unknown kind
      [](nlohmann::json& j) { j["coefficients"][1]["arguments"][0] = "X"; }, // unknown set
      [](nlohmann::json& j) { j["statements"][29]["header"] = "TOOLONG"; },  // header over 4 characters
      [](nlohmann::json& j) { j["statements"].erase(234); j["files"].push_back({{"name", "EXTRA"}, {"origin", "new"}}); },
      [](nlohmann::json& j) { j["identity"].erase("date"); },                // a required entry missing
  };
  for (size_t k = 0; k < changes.size(); ++k) {
    // A new copy each time keeps one change from hiding the next.
    nlohmann::json j = good;
    changes[k](j);
    // Any exception will do, since a missing entry may be refused by the JSON library and a wrong
    // one by the builder.
    EXPECT_ANY_THROW(auxwriter::model_from_json(j)) << "case " << k;
  }
}

// The build writes kopa's files beside the program; they are the description's files.
TEST_F(AuxWriter, BuildWritesKopasFilesFromItsDescription) {
  // The files are looked for in the directory of the built program, under the stem kopa.
  const auto built = std::filesystem::path(KOPA_BINARY).parent_path() / "kopa";
  ASSERT_TRUE(std::filesystem::exists(built.string() + ".axs"));
  ASSERT_TRUE(std::filesystem::exists(built.string() + ".axt"));
  auxwriter::write_aux_files(auxwriter::load_model(kopa_description), dir / "kopa");
  // The files are compared byte for byte. That works because the date comes from the description
  // and not from the clock; files left from before a change to the description will not match.
  EXPECT_EQ(kopa_test::read_file(built.string() + ".axs"), kopa_test::read_file((dir / "kopa.axs").string()));
  EXPECT_EQ(kopa_test::read_file(built.string() + ".axt"), kopa_test::read_file((dir / "kopa.axt").string()));
  const auto r = records(dir / "kopa.axs");
  // The same 17 leading records as in the small model, then one per statement.
  ASSERT_EQ(r.size(), 17u + 235u);
  EXPECT_EQ(int_at(r[4], 0), 235);
  EXPECT_EQ(int_at(r[12], 0), 40);  // NUMCS
  // Index 12 is the thirteenth count, the seven assertions.
  EXPECT_EQ(int_at(r[12], 12), 7);  // NUMAS
  open_table(dir / "kopa.axt");
  EXPECT_EQ(chars("TSFN", 2, 256)[0], fixed_field::fit("kopa.mxi", 256));
  // The two fixed sets have 2 and 4 elements, so the sixth is the last of all.
  EXPECT_EQ(chars("STEL", 6, 12)[5], fixed_field::fit("ProdTax", 12));
  // Set 12 begins at 3, after the two elements of set 10.
  EXPECT_EQ(ints("ELAD", 15)[11], 3);
  EXPECT_EQ(ints("NMLP", 1)[0], 0);
  EXPECT_TRUE(ints("LPIG", 0).empty());
  EXPECT_EQ(letters("FLUS", 8), "nnnnnnnn");
  EXPECT_EQ(ints("TPCR", 1)[0], 33);
  // The file number of each of the 13 reads, in statement order.
  EXPECT_EQ(ints("RDFN", 13), (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 3, 3, 1}));
  EXPECT_EQ(errmes, "");
}

}  // namespace
