// Damaged auxiliary table files through the real binary: a number of kopa.axt that names
// or sizes something it cannot (a set, coefficient, file or statement group the model does
// not have, a file type no file has) is refused while the tables are loaded, as the user's
// error naming the file and the header, before the statement passes could act on it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "../support/har_bytes.h"
#include "run_kopa.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;
using namespace har_bytes;

// In the table file each header is a name record, a main record and one data record; an
// integer header's values begin at byte 32 of its data record (after the filler, the
// records to come and the slice of six numbers), a character header's strings at byte 16.
constexpr size_t first_integer = 32;
constexpr size_t first_string = 16;

// Overwrites integer `index` (0-based, column after column) of an integer header.
void put_integer(std::string& axt, std::string_view header, size_t index, int32_t value) {
  ASSERT_TRUE(patch_record(axt, header, 2, first_integer + 4 * index, i32(value))) << header;
}
// Overwrites the characters at `offset` of the strings of a character header.
void put_text(std::string& axt, std::string_view header, size_t offset, const std::string& text) {
  ASSERT_TRUE(patch_record(axt, header, 2, first_string + offset, text)) << header;
}

}  // namespace

// kopa's sound table file with one number or letter made wrong per row (kopa has 15 sets, 10 subsets,
// 40 coefficients, 7 logical files, 13 reads, 2 transfers, 46 writes, 11 displays); each
// run stops at loading with exit code 1, naming kopa.axt and the header, never as an
// internal error.
TEST(KopaDamagedAuxTables, EachWrongReferenceStopsAtLoadingNamingFileAndHeader) {
  struct row {
    const char* what;
    const char* header;
    const char* message;
    std::function<void(std::string&)> damage;
  };
  const std::vector<row> rows = {
      {"first coefficient used by the statements is -16777205", "CSRI", "(E-Coefficient number out of range)",
       [](std::string& f) { put_integer(f, "CSRI", 0, -16777205); }},
      // Statement 5 is kopa's first SET statement.
      {"statement 5 is SET number 16", "IGTN", "(E-Statement number out of range)",
       [](std::string& f) { put_integer(f, "IGTN", 4, 16); }},
      {"argument set of coefficient 2 is set 16", "CSTN", "(E-Set number out of range)",
       [](std::string& f) { put_integer(f, "CSTN", 0, 16); }},
      {"left-hand coefficient of formula 1 is 41", "FMLC", "(E-Coefficient number out of range)",
       [](std::string& f) { put_integer(f, "FMLC", 0, 41); }},
      {"element file of set 1 is file 8", "STEF", "(E-Logical file number out of range)",
       [](std::string& f) { put_integer(f, "STEF", 0, 8); }},
      {"small set of subset 1 is set 0", "SSLS", "(E-Set number out of range)",
       [](std::string& f) { put_integer(f, "SSLS", 0, 0); }},
      {"big set of subset 2 is set 99", "SSBS", "(E-Set number out of range)",
       [](std::string& f) { put_integer(f, "SSBS", 1, 99); }},
      {"file type of file 1 is \"olx\"", "FLTP", "(E-Unexpected FLTYP)",
       [](std::string& f) { put_text(f, "FLTP", 0, "olx"); }},
      {"file of read 1 is file 0", "RDFN", "(E-Logical file number out of range)",
       [](std::string& f) { put_integer(f, "RDFN", 0, 0); }},
      {"first argument of read 1 is set 16", "RDAG", "(E-Set number out of range)",
       [](std::string& f) { put_integer(f, "RDAG", 0, 16); }},
      {"target file of transfer 1 is file 8", "TRF2", "(E-Logical file number out of range)",
       [](std::string& f) { put_integer(f, "TRF2", 0, 8); }},
      {"file of write 1 is file -2", "WRFN", "(E-Logical file number out of range)",
       [](std::string& f) { put_integer(f, "WRFN", 0, -2); }},
      // Write 2's first argument is set 3: a negative set for it is no set.
      {"set of the first argument of write 2 is -1", "WREI", "(E-Set number out of range)",
       [](std::string& f) { put_integer(f, "WREI", 1, -1); }},
      {"table kind of write 1 is 'x'", "WRTB", "(E-Unexpected wrTableType: x)",
       [](std::string& f) { put_text(f, "WRTB", 0, "x"); }},
      {"coefficient of write 1 is 0", "WRCN", "(E-Coefficient number out of range)",
       [](std::string& f) { put_integer(f, "WRCN", 0, 0); }},
      {"coefficient of display 2 is 41", "DSCN", "(E-Coefficient number out of range)",
       [](std::string& f) { put_integer(f, "DSCN", 1, 41); }},
      {"no header TSFN", "TSFN", "(E-Did not find TSFN on file)",
       [](std::string& f) { ASSERT_TRUE(patch_record(f, "TSFN", 0, 0, "TSFX")); }},
  };
  const std::string sound = e2e::slurp(fs::path(KOPA_BINARY).parent_path() / "kopa.axt");
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    e2e::scratch_dir d("damaged_axt");
    e2e::lay_out_example(d.path);
    const fs::path program = e2e::place_program(d.path);
    fs::copy_file(fs::path(KOPA_BINARY).parent_path() / "kopa.axs", d.path / "kopa.axs");
    std::string axt = sound;
    c.damage(axt);
    e2e::put(d.path / "kopa.axt", axt);
    const e2e::run_result r = e2e::run_example(d.path, program);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_THAT(r.out, HasSubstr(e2e::read_error_at(d.path / "kopa.axt", c.header))) << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.message)) << r.out;
    EXPECT_THAT(r.out, Not(HasSubstr("internal program error"))) << r.out;
    // Refused while the tables are loaded: by their reader, or, for the compiler's own
    // record, by the report of the program's identity that reads it.
    const std::string routine = std::string(c.header) == "TSFN" ? "MZIPVN" : "MZRXT1";
    EXPECT_THAT(r.out, HasSubstr("(ERROR RETURN FROM ROUTINE:" + routine + ")")) << r.out;
  }
}
