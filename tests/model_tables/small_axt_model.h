// The table file of a small model for tests: statements st rd fm rd, two sets, one
// subset, two files, two reads, a transfer, three writes and a display.
#pragma once
#include <string>
#include <vector>

#include "axt_test_writer.h"

namespace kopa_test {

// Two sets, one subset, two files, statements st rd fm rd; reads, a transfer, three
// writes (one plain, two tables) and a display.
inline axt_test_writer small_model() {
  // Headers gather in two maps keyed by name, one for text and one for integers, so the order of
  // the calls below does not set the order in the file: write_and_open writes the text headers
  // first, then the integer ones, each group sorted by name. Regrouping the calls therefore
  // changes nothing in the file, while using a name twice keeps just the later entry.
  axt_test_writer w;
  // Several lists run on from one row to the next, so their counts and entries must change
  // together. NCSR {2, 1, 3, 2} adds up to 8, the length of CSRI, and CNIN {1, 2} splits CSTN into
  // {1} and {1, 2}. IGTN numbers a statement within its kind: the second "rd" has 2. Headers given
  // 7 columns are stored column by column, so the 14 values of RDAG make 2 rows, and its start 1,
  // 1, 0, 2 reads as row one 1, 0 and row two 1, 2. A length that 7 does not divide would have its
  // row count rounded down.
  w.text("DTXT", {"at 01:06:01 on 31-DEC-2019"}, 40)
      .text("IGTP", {"st", "rd", "fm", "rd"}, 2)
      .integers("IGLN", {3, 5, 7, 9})
      .integers("IGCN", {1, 1, 1, 1})
      .integers("NCSR", {2, 1, 3, 2})
      .integers("CSRI", {2, -1, 1, 2, -100, 1, 2, 1})
      .text("IGPS", {"n", "n", "n", "y"}, 1)
      .integers("IGTN", {1, 1, 1, 2})
      .text("FMHR", {"n"}, 1)
      .integers("FSLM", {2})
      .integers("FMLM", {31, 32})
      .text("FMIN", {"y"}, 1)
      .integers("FMLC", {2})
      .text("FMTP", {"u"}, 1)
      .text("FMRA", {"n"}, 1)
      .integers("NMLP", {0})
      .integers("LPIG", std::vector<int32_t>{})
      .integers("LPIN", std::vector<int32_t>{})
      .integers("LPSN", std::vector<int32_t>{})
      .integers("LPMI", std::vector<int32_t>{})
      .text("LPBE", {}, 1)
      .text("LPNM", {}, 32)
      .integers("LPLV", std::vector<int32_t>{})
      .text("INNM", {"c"}, 12)
      // Coefficients.
      .text("CSNM", {"SALES", "SHARE"}, 12)
      .integers("CNIN", {1, 2})
      .integers("CSTN", {1, 1, 2})
      .text("CSOW", {"y", "n"}, 1)
      .text("CSSM", {"n", "y"}, 1)
      .text("CSTP", {"r", "r"}, 1)
      .text("CSAS", {"a", "s"}, 1)
      .text("CSVT", {"v", "u"}, 1)
      .integers("CSCL", {0, 0})
      .text("CSNU", {"n", "n"}, 1)
      .integers("CSMD", {0, 0})
      .integers("CSMC", {0, 0})
      .text("CSIU", {"n", "n"}, 1)
      .integers("CSDI", {0, 1})
      .text("CSLB", {"Sales by commodity", "Shares"}, 80)
      .integers("CSRP", {1, 0})
      .integers("TPCR", {1})
      .text("CSRT", {"g"}, 1)
      .integers("NUCS", {0})
      .text("CSPI", {"n", "n"}, 1)
      .text("CSMT", {"  ", "  "}, 2)
      // Sets.
      .text("STNM", {"COM", "REG"}, 12)
      .integers("SZUB", {3, 2})
      .integers("ELAD", {1, 4})
      .text("STLB", {"Commodities", "Regions"}, 80)
      .text("STEH", {"    ", "    "}, 4)
      .integers("STEF", {0, 0})
      .text("ELST", {"f", "f"}, 1)
      .text("STTP", {"n", "n"}, 1)
      .integers("STIS", {0, 0})
      .integers("STIE", {0, 0})
      .integers("STSI", {0, 0})
      .integers("STEI", {0, 0})
      .text("STTM", {"", ""}, 6)
      .integers("STZC", {0, 0})
      .text("STZS", {"f", "f"}, 1)
      .text("STPS", {"n", "y"}, 1)
      // Subsets.
      .integers("SSLS", {2})
      .integers("SSBS", {1})
      .integers("SSEF", {0})
      .text("SSEH", {"    "}, 4)
      .text("SSPS", {"n"}, 1)
      .text("SSTP", {"n"}, 1)
      // Logical files.
      .text("FLSM", {"y", "N"}, 1)
      .text("FLTP", {"old", "new"}, 3)
      .text("FLST", {"u", "u"}, 1)
      .text("FLFM", {"h", "h"}, 1)
      .text("FLLN", {"basedata", "output"}, 20)
      .text("FLAN", {"", ""}, 40)
      .text("FLTO", {"   ", "   "}, 3)
      .text("FLSP", {"n", "n"}, 1)
      .text("FLUS", {"n", "n", "y"}, 1)
      // Reads.
      .integers("RDFN", {1, 1})
      .integers("RDAG", {1, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 7)
      .integers("RDEI", std::vector<int32_t>(14, 0), 7)
      .text("RDIN", {"n", "n"}, 1)
      .text("RDHD", {"SALE", "SHAR"}, 4)
      .text("RDTP", {"c", "c"}, 1)
      .text("RDLN", {"", ""}, 70)
      .text("RDIH", {"n", "n"}, 1)
      // Transfer.
      .integers("TRF1", {1})
      .integers("TRF2", {2})
      .text("TRHD", {"XTRA"}, 4)
      .text("TRIH", {"n"}, 1)
      // Writes.
      .integers("WRFN", {2, 2, -1})
      .text("WRHD", {"SALE", "TAB1", "    "}, 4)
      .text("WRVL", {"c", "c", "c"}, 1)
      .text("WRLN", {"", "", ""}, 70)
      .text("WRLB", {"", "", ""}, 80)
      .integers("WRAG", std::vector<int32_t>(21, 0), 7)
      .integers("WREI", std::vector<int32_t>(21, 0), 7)
      .integers("WRCN", {1, 2, 2})
      .text("WRTB", {"n", "S", "L"}, 1)
      .integers("WRTN", {4, 2, 5})
      .integers("WRCV", {1, 2, 2, 1, 1, 2, 2})
      .text("WRVR", {"n", "y", "n"}, 1)
      .text("WRTP", {"c", "c", "c"}, 1)
      .text("WRMT", {" ", " ", " "}, 1)
      // Display.
      .text("DSLB", {"Shares"}, 80)
      .integers("DSAG", {1, 2, 0, 0, 0, 0, 0}, 7)
      .integers("DSEI", std::vector<int32_t>(7, 0), 7)
      .integers("DSCN", {2})
      // Complementarities (none).
      .integers("CPIN", std::vector<int32_t>(11, 0), 1)
      .text("CPCH", {""}, 63);
  // Nothing is on disk yet: the caller gets its own writer by value and can adjust it before
  // write_and_open. Calling text or integers with an existing name replaces that header, even when
  // its kind changes, because each call first erases the name from the other map; drop removes it
  // from both. Changes made for one test do not reach another, since each call builds a new
  // writer.
  return w;
}

}  // namespace kopa_test
