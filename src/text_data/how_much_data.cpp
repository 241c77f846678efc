// The "how much data" statement parsed word by word across lines, its writer, the checks of sizes
// read against those expected, and the slice texts.
#include "text_data/how_much_data.h"

#include <algorithm>
#include <string>

#include "coefficients/argument_lists.h"
#include "coefficients/set_labels.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/prompts.h"
#include "files/terminal_input.h"
#include "header_array/data_type_checks.h"
#include "manref/qdmanref.h"

namespace text_data {

namespace {

using termination::error_class;

// The parser accepts this many sizes in a statement; txphmd2 then applies the lower limit
// max_read_dims to what it reads.
constexpr int32_t max_sizes = 12;
constexpr int32_t max_read_dims = 10;  // dimensions of an array read from a text file
constexpr int32_t max_line = 500;  // significant characters of a statement line
constexpr char quote = '"';

// The comparison's own status goes into a local string and is dropped, so testing a word against
// many keywords leaves the parser's errmes alone.
bool keyword(std::string_view word, std::string_view key) {
  bool same = false;
  std::string local;
  iccheq(word, key, same, local);
  return same;
}

// One parse of txhmdf: the line buffer, the scan position and the parse state.
class hmd_parser {
 public:
  // The fields and errmes are held by reference and must outlive the parser. A null cf means that
  // the coefficient's arguments are not checked.
  hmd_parser(int32_t actun, bool knowtp, const cfchk_sets* cf, hmd_fields& f, std::string& errmes)
      : actun_(actun), knowtp_(knowtp), cf_(cf), f_(f), errmes_(errmes) {}

  // When scan_line returns false, the words of the line ran out before a semicolon, and the
  // statement goes on with the next line. What is still awaited is kept in members, so a statement
  // may break between any two words. The result is left in the fields: isok, and imeof for a file
  // that ended before the first word.
  void run() {
    init();
    for (;;) {
      if (!next_line()) return;
      if (scan_line()) return;
    }
  }

 private:
  enum class outcome { go_on, done, failed };

  // Resets the results but leaves dattp, dftopt and csname as the caller gave them; dattp is an
  // input when the type is known. The text fields are blanked in place, not emptied, because their
  // lengths are the limits that quoted_value checks against.
  void init() {
    f_.lengthstrings = 0;
    f_.dimsz.fill(1);
    f_.numdim = 0;
    f_.argfound = false;
    std::fill(f_.argstring.begin(), f_.argstring.end(), ' ');
    std::fill(f_.header.begin(), f_.header.end(), ' ');
    std::fill(f_.lname.begin(), f_.lname.end(), ' ');
    f_.hdfnd = f_.lnfnd = f_.cffnd = false;
    f_.argok = true;
    f_.narg = 0;
    f_.arg.fill(0);
    for (auto& e : f_.arge) e.assign(12, ' ');
    // Stays true until scan_line finds the first word.
    f_.imeof = true;
    f_.isok = true;
  }

  // Reads and prepares the next line with words; false when the parse ended.
  bool next_line() {
    for (;;) {
      std::string raw;
      const int st = unit_io::read_line(actun_, raw);
      if (st == unit_io::iostat_end) {
        // The end of the file before any word is no failure: isok stays true, and the caller tells
        // this case by imeof and isok both being true. Once a word has been read, the statement is
        // incomplete and the end is an error.
        if (f_.imeof) return false;
        qd_output::qd_to_out('t', 0, "\\\\n  End of file reached unexpectedly while reading data from a text file.");
        tail();
        return false;
      }
      if (st != unit_io::iostat_ok) {
        qd_output::qd_to_out('t', 0, "\\\\n  There was an error reading data from a text file.");
        tail();
        return false;
      }
      line_ = raw.empty() ? std::string(" ") : raw;
      const std::size_t significant = fixed_field::rtrim(line_).size();
      // Each tab becomes one blank, so the positions in the line do not move.
      std::replace(line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(significant), '\t', ' ');
      int32_t kept = 0;
      qdisex(line_, kept, errmes_);
      // From here on only the first len_ characters count as the line. The searches for a closing
      // quote or bracket run over all of line_, and so must compare what they find with len_.
      len_ = kept;
      count_control_characters();
      // A line with nothing to scan is passed over and does not clear imeof.
      if (len_ == 0) continue;
      // A line is read whole: one with more than max_line significant characters is
      // refused, never cut.
      if (fixed_field::len_trim(std::string_view(line_).substr(0, static_cast<std::size_t>(len_))) > max_line) {
        qd_output::qd_to_out('t', 0, "\\\\n ", fixed_field::rtrim(line_),
                             "\\\\n %% Unable to read the file since the \\\\n above line from the file has more than "
                             "500 characters.\\\\n  Please modify the file to break this line into shorter lines.");
        tail();
        return false;
      }
      pos_ = 1;
      return true;
    }
  }

  // Only the count is used: the text that qdrmcc2 hands back is dropped, and the line is parsed
  // unchanged. Finding control characters gives a warning and does not end the parse.
  void count_control_characters() {
    bool anycc = false;
    int32_t fstpos = 0, numcc = 0;
    std::string unused;
    qdrmcc2(std::string_view(line_).substr(0, static_cast<std::size_t>(len_)), "", "", ' ', false, unused, anycc,
            fstpos, numcc, errmes_);
    if (numcc == 0) return;
    qd_output::qd_to_out('t', 0, "\\\\n ?? The \"how much data\" line contains ", std::to_string(numcc),
                         " control characters.\\\\n %%WARNING. Is this really a text file (or perhaps a binary "
                         "file)?\\\\n");
    termination::qdwrn("in", 1);
    fixed_field::put_result(errmes_, "W-Is this really a text file?");
  }

  // The words of the current line; true when the parse ended (accepted or failed).
  bool scan_line() {
    // This view points into line_, so line_ must not be changed while its words are being handled.
    const std::string_view line(line_.data(), static_cast<std::size_t>(len_));
    for (;;) {
      bool found = false;
      int32_t ts = 0, te = 0;
      // The special characters follow the state. Commas matter only before the coefficient; while
      // its name is awaited an opening bracket ends the name, and after the name both brackets are
      // special.
      const std::string_view spch = cfname_ ? "(;)" : cfwait_ ? "(;" : ";,";
      qdgnw2(line, pos_, true, spch, found, ts, te, errmes_);
      if (!found) return false;
      // Positions count from 1 and te is the word's last character. The handlers of quoted values
      // and argument lists move pos_ again, past their closing character.
      pos_ = te + 1;
      f_.imeof = false;
      // A word at positions 3 to 6 is taken from offset 2 with length 4.
      const std::string_view word = line.substr(static_cast<std::size_t>(ts - 1), static_cast<std::size_t>(te - ts + 1));
      if (word == ",") continue;
      const outcome o = handle(word, ts);
      if (o != outcome::go_on) return true;
    }
  }

  // The order of the tests matters. An awaited quoted value or string length comes first, so even
  // a semicolon there is an error and does not end the statement. Integers and keywords come
  // before the coefficient's name, so a word becomes that name only if it is none of them.
  outcome handle(std::string_view word, int32_t ts) {
    if (waiting_ != quoted::none) return quoted_value(word, ts);
    if (strings_open_) return strings_part(word);
    if (word == ";") return end_checks();
    if (keyword(word, "strings") || keyword(word, "string")) return strings_keyword();
    bool isint = false;
    int32_t value = 0;
    qdctip(word, isint, value, errmes_);
    if (isint) return size_word(value);
    if (keyword(word, "real") || keyword(word, "integer")) return type_keyword(keyword(word, "real") ? 'r' : 'i');
    if (keyword(word, "col_order") || keyword(word, "row_order") || keyword(word, "spreadsheet")) {
      if (order_) return error("order found specified twice");
      set_dftopt(keyword(word, "col_order") ? "col" : keyword(word, "row_order") ? "row" : "sso");
      order_ = true;
      return outcome::go_on;
    }
    if (keyword(word, "header") || keyword(word, "longname")) {
      // The value may stand on the next line, since waiting_ outlives the line; txphmd2 writes its
      // long names that way.
      waiting_ = keyword(word, "header") ? quoted::header : quoted::lname;
      return outcome::go_on;
    }
    if (keyword(word, "coefficient")) {
      // Clearing cfname_ makes the next plain word a name again, even after an earlier
      // coefficient.
      cfwait_ = true;
      cfname_ = false;
      return outcome::go_on;
    }
    if (cfwait_) {
      fixed_field::assign(f_.csname, word);
      f_.cffnd = true;
      cfwait_ = false;
      cfname_ = true;
      return outcome::go_on;
    }
    // Unknown words are errors only as long as no coefficient has been named.
    if (!cfname_) return error("encountered unexpected word '" + std::string(word) + "'");
    if (word == "(") return argument_list(ts);
    // Other words after the coefficient's name are passed over, after the check when asked.
    return cf_ ? check_arguments() : outcome::go_on;
  }

  // The argument list against the coefficient's sets (CFCHK).
  outcome check_arguments() {
    // Two results are treated differently. Without the end of the list the parse fails; a bad set
    // name is only reported, and argok then keeps check_sizes from comparing sizes.
    bool syntok = true, fndend = false;
    int32_t endpos = 0;
    argument_lists::clas('w', fixed_field::rtrim(f_.argstring), static_cast<int32_t>(cf_->dsstnm.size()), cf_->dsstnm,
                         true, 15, f_.narg, f_.arg, f_.arge, syntok, f_.argok, fndend, endpos, true, errmes_);
    if (!f_.argok) qd_output::qd_to_out('t', 0, " Error in set names for coefficient information");
    if (!fndend) {
      qd_output::qd_to_out('t', 0, syntok ? " Error in finding closing bracket"
                                           : " Error in syntax for coefficient information");
      tail();
      return outcome::failed;
    }
    // Without sets the coefficient counts as not found, but the parse goes on.
    if (cf_->dsstnm.empty()) {
      qd_output::qd_to_out('t', 0, " No sets defined for coefficients.");
      f_.cffnd = false;
    }
    return outcome::go_on;
  }

  // The sizes against the sets of the checked argument list (CFCHK).
  outcome check_sizes() {
    // The counts must agree first, because the loop below pairs argument j with size j.
    if (f_.narg != f_.numdim) {
      qd_output::qd_to_out('t', 0, "Error. Found ", std::to_string(f_.narg), " arguments and ",
                           std::to_string(f_.numdim),
                           " dimensions. Number of dimensions and of arguments should be the same.");
      tail();
      return outcome::failed;
    }
    // With unknown set names there is nothing to compare with, so the statement is accepted as it
    // stands.
    if (!f_.argok) return outcome::done;
    for (int32_t j = 1; j <= f_.numdim; ++j) {
      const int32_t a = f_.arg[static_cast<size_t>(j - 1)], size = f_.dimsz[static_cast<size_t>(j - 1)];
      const std::string said =
          "\\\\n %% Argument number " + std::to_string(j) + ". Size given as " + std::to_string(size) + " but";
      // A positive entry is a set's number, counted from 1. With size 4 given and entry 2, the run
      // stops unless the second set has 4 elements. Zero, or a number beyond the sets, is not
      // compared.
      if (a > 0 && static_cast<size_t>(a) <= cf_->dssetsize.size() &&
          size != cf_->dssetsize[static_cast<size_t>(a - 1)]) {
        qd_output::qd_to_out('t', 0, said);
        qd_output::qd_to_out('t', 0, "  set for this argument \"",
                             fixed_field::rtrim(cf_->dsstnm[static_cast<size_t>(a - 1)]), "\" has different size ",
                             std::to_string(cf_->dssetsize[static_cast<size_t>(a - 1)]), ".");
        stops::stop_as_given(stops::routine{"TXHMDF2"}, errmes_, "E-Dimension and set size mismatch",
                             error_class::user);
      }
      // A negative entry marks a single element, which takes up just one position of the array.
      if (a < 0 && size != 1) {
        qd_output::qd_to_out('t', 0, said, "\\\\n    this argument is shown as an element (so size 1).");
        stops::stop_as_given(stops::routine{"TXHMDF2"}, errmes_, "E-set size mismatch for element argument",
                             error_class::user);
      }
    }
    return outcome::done;
  }

  // Takes the value straight from line_ and not word by word, so it may hold blanks, commas and
  // semicolons. Both quotes must be on the same line. For header "ABCD" at the start of a line, ts
  // is 8, open 7 and close 12; the value has 12 - 7 - 1 = 4 characters and the scan goes on at
  // position 14.
  outcome quoted_value(std::string_view word, int32_t ts) {
    if (word.empty() || word[0] != quote) return error(std::string("was expecting ") + quote);
    const std::size_t open = static_cast<std::size_t>(ts - 1);
    const std::size_t close = line_.find(quote, open + 1);
    if (open + 1 >= static_cast<std::size_t>(len_) || close == std::string::npos ||
        close >= static_cast<std::size_t>(len_))
      return error(std::string("was expecting closing ") + quote);
    // An empty value is refused, which is why the writer puts at least one blank between its
    // quotes.
    if (close == open + 1) return error(std::string("did not expect two adjacent ") + quote);
    const std::string_view value = std::string_view(line_).substr(open + 1, close - open - 1);
    if (waiting_ == quoted::header) {
      // Trailing blanks count towards a header's length, while a long name is measured without
      // them.
      if (value.size() > f_.header.size())
        return error("found header name with more than " + std::to_string(f_.header.size()) + " characters");
      fixed_field::assign(f_.header, value);
      f_.hdfnd = true;
      header_value_ = true;
    } else {
      if (std::max<std::size_t>(1, fixed_field::rtrim(value).size()) > f_.lname.size())
        return error("found a long name with more than " + std::to_string(f_.lname.size()) + " characters");
      fixed_field::assign(f_.lname, value);
      f_.lnfnd = true;
      lname_value_ = true;
    }
    waiting_ = quoted::none;
    pos_ = static_cast<int32_t>(close) + 2;
    return outcome::go_on;
  }

  // Handles the two words after "strings", which are "length" and then an integer. The state stays
  // open until the integer is read, also across lines.
  outcome strings_part(std::string_view word) {
    if (!length_read_) {
      if (!keyword(word, "length")) return error("expecting 'length'");
      length_read_ = true;
      return outcome::go_on;
    }
    bool isint = false;
    int32_t value = 0;
    qdctip(word, isint, value, errmes_);
    if (!isint) return error("expecting integer to indicate length of each string");
    f_.lengthstrings = value;
    strings_open_ = false;
    return outcome::go_on;
  }

  // The sizes must come before this word. The type is settled before the sizes are tested, so that
  // an error can show the format for strings alone.
  outcome strings_keyword() {
    if (type_) return error("Type already specified in character case");
    if (!type_accepted('c')) return outcome::failed;
    if (f_.numdim == 0) return error("no sizes were specified");
    type_ = true;
    strings_open_ = true;
    length_read_ = false;
    return outcome::go_on;
  }

  // Sizes come before the type, the order, the header and the long name. The twelfth size is
  // accepted and the thirteenth refused.
  outcome size_word(int32_t value) {
    if (type_ || order_ || header_value_ || lname_value_)
      return error("found an integer after one of order, type etc was specified");
    if (f_.numdim + 1 > max_sizes) return error("found more than " + std::to_string(max_sizes) + " sizes");
    // Entries beyond numdim keep the 1 that init gave them.
    f_.dimsz[static_cast<std::size_t>(f_.numdim++)] = value;
    return outcome::go_on;
  }

  outcome type_keyword(char tp) {
    // The flag is also set by "strings", so a numeric type after it is refused too.
    if (type_) return error("type was specified twice");
    if (!type_accepted(tp)) return outcome::failed;
    type_ = true;
    return outcome::go_on;
  }

  // With a known type the keyword must agree with it; otherwise it sets the type.
  bool type_accepted(char tp) {
    if (!knowtp_) {
      f_.dattp = tp;
      return true;
    }
    bool dtok = false;
    qdcdt(f_.dattp, tp, dtok, errmes_);
    if (!dtok) tail();
    return dtok;
  }

  // The list is cut from line_ up to the first closing bracket, which must be on the same line.
  outcome argument_list(int32_t ts) {
    const std::size_t open = static_cast<std::size_t>(ts - 1);
    const std::size_t close = line_.find(')', open + 1);
    if (open + 1 >= static_cast<std::size_t>(len_) || close == std::string::npos ||
        close >= static_cast<std::size_t>(len_)) {
      qd_output::qd_to_out('t', 0, " Expecting closing )");
      tail();
      return outcome::failed;
    }
    if (close == open + 1) {
      qd_output::qd_to_out('t', 0, " Did not expect adjacent brackets ()");
      tail();
      return outcome::failed;
    }
    // Both brackets are kept in the text, and it is passed with them to the argument check.
    fixed_field::assign(f_.argstring, std::string_view(line_).substr(open, close - open + 1));
    f_.argfound = true;
    pos_ = static_cast<int32_t>(close) + 2;
    qd_output::qd_to_out('t', 0, "\\\\n Coefficient = ", fixed_field::rtrim(f_.csname), " ",
                         fixed_field::rtrim(f_.argstring), ". ");
    return cf_ ? check_arguments() : outcome::go_on;
  }

  // A semicolon fills in what was left out: the statement "3 4 ;" means real data in row order. A
  // known type must agree with that default as well. The sizes have no default.
  outcome end_checks() {
    if (!type_ && !type_accepted('r')) return outcome::failed;
    if (!order_) set_dftopt("row");
    if (f_.numdim == 0) return error("no sizes were specified");
    if (cfwait_) return error("no coefficient name was specified");
    // Sizes are compared with sets only if an argument list was found; a coefficient name alone is
    // not enough.
    if (cf_ && f_.argfound) return check_sizes();
    return outcome::done;
  }

  // An empty dftopt is a field of no characters: the caller gets no order, so one who wants it
  // must pass a string wide enough for the three letters.
  void set_dftopt(std::string_view code) {
    if (!f_.dftopt.empty()) fixed_field::assign(f_.dftopt, code);
  }

  outcome error(const std::string& text) {
    // A type that is already settled selects which format is shown; with neither kind settled,
    // both are.
    const bool chars = f_.dattp == 'c';
    const bool numbers = f_.dattp == 'r' || f_.dattp == 'i';
    if (!chars) {
      qd_output::qd_to_out('t', 0,
                           " For real or integer data, the expected format is\\\\n   <sizes>  <type>  <order>  <header>  "
                           "<longname> ; ");
      qd_output::qd_to_out('t', 0,
                           "        <type> is either 'real' or 'integer', and\\\\n        <order> is either 'row_order', "
                           "'col_order' or 'spreadsheet'.");
    }
    if (!numbers) {
      qd_output::qd_to_out('t', 0,
                           " For character string data, the expected format is\\\\n   <n1>  strings length <n2>  "
                           "<header> <longname> ; \\\\n       where <n1> and <n2> are positive integers specifying "
                           "respectively");
      qd_output::qd_to_out('t', 0, "     the number of strings and the length of each string.");
    }
    qd_output::qd_to_out('t', 0,
                         "  <header> and <longname> are optional.\\\\n They take the form HEADER \"....\" and LONGNAME "
                         "\".....\" respectively.");
    qd_output::qd_to_out('t', 0, " In all cases a semicolon ';' is required at the end.");
    qd_output::qd_to_out('t', 0, " The documentation has syntax details and examples.");
    std::string local;
    qdmanref::manreftt("qdd4.6", "See chapter 6 of QUORLAN document QDD-4.", local);
    qd_output::qd_to_out('t', 0,
                         "\\\\n  When reading \"amount of data\" information from a text file,\\\\n  ",
                         fixed_field::rtrim(std::string_view(text).substr(0, std::min<std::size_t>(text.size(), 128))),
                         ".");
    tail();
    return outcome::failed;
  }

  // The common tail of every failure: the line with its place in the file, then the
  // failed result; in batch the run stops.
  void tail() {
    // The failed values are set before the recovery test, so a caller that gets control back finds
    // them in place.
    qd_output::qd_to_out('t', 0, "Line: ", fixed_field::rtrim(line_), " \\\\n");
    qd_output::qd_to_out('t', 0, " (In ", where_in_file(actun_), ".)");
    f_.isok = false;
    // A type given by the caller is kept; otherwise 'x' shows that none was read.
    if (!knowtp_) f_.dattp = 'x';
    set_dftopt("xxx");
    bool isrec = false;
    qdrec(isrec, errmes_);
    if (isrec) return;
    stops::stop_as_given(stops::routine{"TXHMDF2"}, errmes_, "E-Unexpected input in non-recovery mode",
                         error_class::user);
  }

  // Which quoted value the next word must open.
  enum class quoted { none, header, lname };

  int32_t actun_;
  bool knowtp_;
  const cfchk_sets* cf_;
  hmd_fields& f_;
  std::string& errmes_;
  std::string line_;
  // Number of characters of line_ to be scanned.
  int32_t len_ = 0;
  // Position, counted from 1, where the search for the next word begins.
  int32_t pos_ = 1;
  // The last two are set when the value has been read, not at its keyword. They serve only to
  // refuse sizes that come too late.
  bool type_ = false, order_ = false, header_value_ = false, lname_value_ = false;
  quoted waiting_ = quoted::none;
  // The first is true from "strings" until its integer is read, the second once "length" has been
  // seen.
  bool strings_open_ = false, length_read_ = false;
  // These are never both true: the first holds from "coefficient" to its name, the second from the
  // name on.
  bool cfwait_ = false, cfname_ = false;
};

// The length is held at zero or more before it is used to cut the text, and the conversion's own
// status is dropped.
std::string size_text(int32_t n, std::span<const int32_t> sizes) {
  std::string chr(64, ' ');
  int32_t l = 0;
  std::string local;
  set_labels::qdcxsz3(n, sizes, chr, l, local);
  return chr.substr(0, static_cast<std::size_t>(std::max(l, 0)));
}

// Gives two answers. A perfect match has equal sizes at each position, with 1 for positions the
// file does not give. Failing that, szok asks only that the sizes above 1 agree in order: 3 x 1 x
// 4 expected and 3 x 4 found is acceptable but not perfect, while 4 x 3 is neither.
template <class Int>
void compare_sizes(std::string_view rname, const std::array<Int, 15>& rqsz, int32_t fldim,
                   const std::array<Int, 15>& flsz, std::string_view dataslicestring, bool& szok, bool& perfm) {
  qd_callinfo::trace_scope trace(rname);
  perfm = true;
  for (int32_t i = 0; i < 15; ++i)
    if (i < fldim ? flsz[static_cast<std::size_t>(i)] != rqsz[static_cast<std::size_t>(i)]
                  : rqsz[static_cast<std::size_t>(i)] != 1)
      perfm = false;
  szok = perfm;
  if (perfm) return;
  std::vector<int32_t> expected, found;
  for (int32_t i = 0; i < 15; ++i)
    if (rqsz[static_cast<std::size_t>(i)] > 1) expected.push_back(static_cast<int32_t>(rqsz[static_cast<std::size_t>(i)]));
  for (int32_t i = 0; i < fldim; ++i)
    if (flsz[static_cast<std::size_t>(i)] > 1) found.push_back(static_cast<int32_t>(flsz[static_cast<std::size_t>(i)]));
  szok = expected == found;
  if (szok) return;
  // The message shows the file's sizes in full, ones included, but the expected sizes without
  // their ones.
  std::vector<int32_t> file(static_cast<std::size_t>(std::max(fldim, 0)));
  for (int32_t i = 0; i < fldim; ++i) file[static_cast<std::size_t>(i)] = static_cast<int32_t>(flsz[static_cast<std::size_t>(i)]);
  const std::string what(fixed_field::rtrim(dataslicestring));
  qd_output::qd_to_out('t', 0, "\\\\n Expecting ", what, " of size ",
                       size_text(static_cast<int32_t>(expected.size()), expected), " but found");
  qd_output::qd_to_out('t', 0, "     ", what, " of size ", size_text(fldim, file), " on the file.");
}

// Writes one entry for each argument: starts 2, -1, 5 with sizes 3, 1, 1 give "(2-4, %1, 5)" and
// the length 12.
template <class Int>
void slice_text(std::string_view rname, std::string_view sizename, int32_t acdim, std::span<const Int> start,
                std::span<const Int> size, std::string& char_, int32_t& lchar, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  if (acdim < 1)
    stops::stop_as_given(stops::routine{rname}, errmes, "E-Expected ACDIM at least 1", error_class::program);
  std::string text = "(";
  int32_t placeholders = 0;
  for (int32_t i = 0; i < acdim; ++i) {
    const Int s = start[static_cast<std::size_t>(i)], n = size[static_cast<std::size_t>(i)];
    if (i > 0) text += ", ";
    // A negative start is tested before the size, so the size of such an argument is not looked
    // at. The placeholders are numbered among themselves and not by argument.
    if (s < 0) {
      text += "%" + std::to_string(++placeholders);
    } else if (n < 0) {
      stops::stop_as_given(stops::routine{rname}, errmes, "E-Unexpected " + std::string(sizename) + " value",
                           error_class::program);
    } else if (n == 1) {
      text += std::to_string(s);
    } else if (n == 0) {
      text += "0";
    } else {
      // The end is inclusive, hence the subtraction: start 2 with size 3 ends at 4.
      text += std::to_string(s) + "-" + std::to_string(s + n - 1);
    }
  }
  text += ")";
  // The string's length on entry is the room available. The caller must size it beforehand, since
  // a longer text stops the run and is not cut.
  if (text.size() > char_.size())
    stops::stop_as_given(stops::routine{rname}, errmes, "E-CHAR not long enough", error_class::user);
  fixed_field::assign(char_, text);
  lchar = static_cast<int32_t>(text.size());
}

}  // namespace

// The plain entry has no sets to check against, so asking for the check here is a program error.
void txhmdf(int32_t actun, bool knowtp, bool cfchk, hmd_fields& f, std::string& errmes) {
  qd_callinfo::trace_scope trace("TXHMDF");
  if (cfchk)
    stops::stop_as_given(stops::routine{"TXHMDF"}, errmes, "E-Expect to call TXHMDF2 directly when CFCHK is true",
                         error_class::program);
  txhmdf2(actun, knowtp, nullptr, f, errmes);
}

void txhmdf2(int32_t actun, bool knowtp, const cfchk_sets* cfchk, hmd_fields& f, std::string& errmes) {
  qd_callinfo::trace_scope trace("TXHMDF2");
  // Unit 0 is the terminal, and this parser reads from files only.
  if (actun == 0) stops::stop_as_given(stops::routine{"TXHMDF2"}, errmes, "E-Unexpected ACTUN", error_class::program);
  hmd_parser(actun, knowtp, cfchk, f, errmes).run();
}

// With fixdim the arguments stay in place; without it those of size 1 are squeezed out, and rqmap
// tells where each shown one came from. Sizes 3, 1, 4 give rqdim 3 with map 1, 2, 3 and so on in
// the first case, and sizes 3, 4 with map 1, 3 in the second.
void shown_sizes(bool fixdim, const sizes15& orsz, sizes15& rqsz, int32_t& rqdim, sizes15& rqmap) {
  // Zero counts as significant, so an empty array keeps its 0 among the shown sizes.
  const auto significant = [](int32_t s) { return s == 0 || s > 1; };
  rqsz.fill(1);
  rqmap.fill(0);
  rqdim = 0;
  if (fixdim) {
    for (int32_t i = 0; i < 15; ++i) {
      rqmap[static_cast<std::size_t>(i)] = i + 1;
      rqsz[static_cast<std::size_t>(i)] = orsz[static_cast<std::size_t>(i)];
      // The last significant position wins, so ones in between are kept and those at the end are
      // dropped.
      if (significant(orsz[static_cast<std::size_t>(i)])) rqdim = i + 1;
    }
  } else {
    for (int32_t i = 0; i < 15; ++i) {
      if (!significant(orsz[static_cast<std::size_t>(i)])) continue;
      rqsz[static_cast<std::size_t>(rqdim)] = orsz[static_cast<std::size_t>(i)];
      rqmap[static_cast<std::size_t>(rqdim++)] = i + 1;
    }
  }
  // An array with all sizes 1 is still shown with one dimension.
  rqdim = std::max(rqdim, 1);
}

// Reads or writes the statement, with the request serving as both input and result. When reading
// from a file, the parsed values replace the order, string length and sizes in it; when writing,
// they are inputs.
void txphmd2(int32_t actun, hmd_request& r, std::string& errmes) {
  qd_callinfo::trace_scope trace("TXPHMD2");
  r.doneok = true;
  const std::string_view acttp = fixed_field::rtrim(r.acttp);
  if (acttp == "r") {
    r.isrd = true;
    r.iswr = false;
    // Cleared for reading because the file supplies it; a writer must have set it.
    r.lengthstringsonfile = 0;
  } else if (acttp == "w") {
    r.isrd = false;
    r.iswr = true;
  } else {
    stops::stop_as_given(stops::routine{"TXPHMD2"}, errmes, "E-Unexpected ACTTP", error_class::program);
  }
  r.isterm = actun == 0;
  if (r.rqdtp != 'r' && r.rqdtp != 'i' && r.rqdtp != 'c')
    stops::stop_as_given(stops::routine{"TXPHMD2"}, errmes, "E-Unexpected RQDTP", error_class::program);
  // Only a read from a file can do without known sizes, since the file then gives them.
  if (r.knowsz) {
    shown_sizes(r.fixdim, r.orsz, r.rqsz, r.rqdim, r.rqmap);
  } else if (r.iswr || r.isterm) {
    stops::stop_as_given(stops::routine{"TXPHMD2"}, errmes, "E-Unexpected KNOWSZ", error_class::program);
  }
  // At the terminal there is no statement to parse: the expected size is shown and doneok stays
  // true.
  if (r.isrd && r.isterm) {
    qd_output::qd_to_out('t', 0, "\\\\n Expecting input of an array of size ",
                         size_text(r.rqdim, std::span<const int32_t>(r.rqsz)));
    return;
  }
  if (r.isrd) {
    hmd_fields f;
    f.dattp = r.rqdtp;
    // Three characters make room for the order code, because the parser leaves an empty field
    // alone.
    f.dftopt = fixed_field::fit(r.dftopt, 3);
    txhmdf(actun, true, false, f, errmes);
    // These two together mean that the file ended before any word of a statement.
    if (f.imeof && f.isok) {
      qd_output::qd_to_out('t', 0, "\\\\n There is no \"how much data\" information on the file.");
      r.doneok = false;
      return;
    }
    if (!f.isok) {
      r.doneok = false;
      return;
    }
    if (f.numdim > max_read_dims) {
      // A statement may give 12 sizes, but no array of more than 10 arguments is read.
      qd_output::qd_to_out('t', 0, "\\\\n %% The \"how much data\" line gives ", std::to_string(f.numdim),
                           " sizes, but at most ", std::to_string(max_read_dims),
                           " dimensions can be read from a text file.");
      qd_output::qd_to_out('t', 0, " (In ", where_in_file(actun), ".)");
      stops::stop_as_given(stops::routine{"TXPHMD2"}, errmes, "E-Too many dimensions on the \"how much data\" line",
                           error_class::user);
    }
    r.dftopt = fixed_field::rtrim_copy(f.dftopt);
    r.lengthstringsonfile = f.lengthstrings;
    // The sizes as shown on the file.
    r.rqsz = f.dimsz;
    r.rqdim = f.numdim;
    // The file's arguments map to themselves, and the unused places get 0.
    for (int32_t i = 0; i < 15; ++i) r.rqmap[static_cast<std::size_t>(i)] = i < f.numdim ? i + 1 : 0;
    r.perfm = false;
    if (r.knowsz) {
      bool szok = false;
      // The file's sizes need only agree apart from ones for doneok to stay true, so the caller
      // must look at perfm to learn whether they match position by position.
      qdchmd(r.orsz, f.numdim, f.dimsz, szok, r.perfm, errmes);
      if (!szok) r.doneok = false;
    }
    return;
  }
  // Write.
  const auto comment = [&](std::string_view text) { qd_output::qd_to_out('u', actun, "\\\\n", fixed_field::rtrim(text)); };
  if (r.wras)
    comment(" ! Showing this as an array of size " + size_text(r.rqdim, std::span<const int32_t>(r.rqsz)));
  // These are the counts of values per line that qdoardie uses with labels and without them.
  const std::string n = r.usesei && r.rqdtp == 'r' ? "4" : "5";
  const std::string_view dftopt = fixed_field::rtrim(r.dftopt);
  // Strings and arrays of one dimension have no order worth explaining.
  if (r.rqdtp != 'c' && r.rqdim > 1) {
    if (dftopt == "col")
      comment(r.solnfl ? " ! Solutions in rows, each column is a different component (max of " + n + "/line),"
                       : " ! (Entries are written one \"column\" at a time - maximum of " + n + " per line.)");
    else if (dftopt == "row")
      comment(r.solnfl ? " ! Solutions in columns (max of " + n + "/line) - each row is a different component"
                       : " ! (Entries are written one \"row\" at a time - maximum of " + n + " per line.)");
    else if (dftopt == "sso" && r.solnfl)
      comment(" ! Solutions in columns - each row is a different component");
    else if (dftopt == "sho")
      comment(" ! (A maximum of " + n + " entries are written per line.)");
  }
  const bool spreadsheet = dftopt == "sso" || dftopt == "sse";
  // For "sse" only remarks are written, and with set and element labels the one about matrices is
  // left out as well.
  if (dftopt == "sse" && r.usesei) return;
  if (spreadsheet && r.rqdim > 2 && !r.solnfl) {
    int64_t m = 1;
    // Sizes 3, 4, 2, 5 give 2 * 5 = 10 matrices of size 3 x 4.
    for (int32_t i = 2; i < r.rqdim; ++i) m *= r.rqsz[static_cast<std::size_t>(i)];
    std::string text = "! (The next array is shown as " + std::to_string(m) + " matrices - each of size " +
                       size_text(2, std::span<const int32_t>(r.rqsz).first(2)) + ".)";
    comment(text.substr(0, std::min<std::size_t>(text.size(), 128)));
  }
  if (dftopt == "sse") return;
  const char sep = spreadsheet ? r.datsep : ' ';
  std::string line = " ";
  // The separator follows each size, the last one included. A 3 x 4 real array in row order gives
  // " 3 4  real row_order;".
  for (int32_t i = 0; i < r.rqdim; ++i) line += std::to_string(r.rqsz[static_cast<std::size_t>(i)]) + sep;
  line += ' ';
  line += r.rqdtp == 'r'   ? "real "
          : r.rqdtp == 'i' ? "integer "
                           : "strings length " + std::to_string(r.lengthstringsonfile) + " ";
  if (dftopt == "col") {
    // The order is left out for one dimension; the parser then assumes row order.
    if (r.rqdim > 1) line += "col_order";
  } else if (dftopt == "row") {
    if (r.rqdim > 1) line += "row_order";
  } else if (dftopt == "sso") {
    line += "spreadsheet";
  } else {
    stops::stop_as_given(stops::routine{"TXPHMD2"}, errmes, "E-Unexpected DFTOPT", error_class::program);
  }
  if (!r.wrhdln) {
    qd_output::qd_to_out('u', actun, "\\\\n");
    line += ";";
  } else {
    // An empty or blank text becomes one blank, since the parser refuses two adjacent quotes.
    const auto at_least_one = [](std::string_view s) {
      return std::string(s.empty() ? std::string_view(" ") : fixed_field::rtrim(s).empty() ? s.substr(0, 1)
                                                                                             : fixed_field::rtrim(s));
    };
    // The statement is split after "longname", and its value opens the next line.
    line = fixed_field::rtrim_copy(line) + " header " + quote + at_least_one(r.wrhead) + quote + " longname";
    qd_output::qd_to_out('u', actun, "\\\\n", fixed_field::rtrim(line));
    line = std::string(" ") + quote + at_least_one(r.wrlnm) + quote + " ;";
  }
  if (r.rqdtp == 'c')
    qd_output::qd_to_out('u', actun, fixed_field::rtrim(line));
  else
    qd_output::qd_to_out('u', actun, fixed_field::rtrim(line), "\\\\n");
}

// Works without string lengths: txphmd2 sees 0, and the caller's value is put back afterwards, so
// a length read from the file is not passed on.
void txphmd(int32_t actun, hmd_request& r, std::string& errmes) {
  qd_callinfo::trace_scope trace("TXPHMD");
  const int32_t given = r.lengthstringsonfile;
  r.lengthstringsonfile = 0;
  txphmd2(actun, r, errmes);
  r.lengthstringsonfile = given;
}

// The question is asked only for more than one dimension. Otherwise the answer is "col" without
// asking.
void txortr(int32_t rqdim, std::string& dftopt, std::string& errmes) {
  qd_callinfo::trace_scope trace("TXORTR");
  std::string code = "col";
  if (rqdim > 1) {
    qd_output::qd_to_out('t', 0,
                         "\\\\n Are you going to input the data in row order [R]   (the default)                       "
                         "or in column order     [c] ?");
    std::string choice(1, ' ');
    ansck(choice, "rc ", errmes);
    // Anything but c or C means row order, so a blank answer takes the default.
    code = (choice[0] == 'c' || choice[0] == 'C') ? "col" : "row";
  }
  // An empty dftopt stays empty; a short one is widened to hold the three letters.
  if (!dftopt.empty()) dftopt = fixed_field::fit(code, std::max<std::size_t>(dftopt.size(), 3));
}

void qdchmd(const sizes15& rqsz, int32_t fldim, const sizes15& flsz, bool& szok, bool& perfm, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDCHMD");
  qdchmd2(rqsz, fldim, flsz, "data", szok, perfm, errmes);
}

// The last argument is unnamed because a mismatch is reported through szok and the terminal
// messages, not through errmes.
void qdchmd2(const sizes15& rqsz, int32_t fldim, const sizes15& flsz, std::string_view dataslicestring, bool& szok,
             bool& perfm, std::string&) {
  compare_sizes("QDCHMD2", rqsz, fldim, flsz, dataslicestring, szok, perfm);
}

void qdchmdi8(const sizes15i8& rqsz, int32_t fldim, sizes15i8& flsz, bool& szok, bool& perfm, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDCHMDI8");
  qdchmd2i8(rqsz, fldim, flsz, "data", szok, perfm, errmes);
}

void qdchmd2i8(const sizes15i8& rqsz, int32_t fldim, sizes15i8& flsz, std::string_view dataslicestring, bool& szok,
               bool& perfm, std::string&) {
  // Changes the caller's array: with fldim 2, entries 3 to 15 become 1. The comparison does not
  // look at those entries, so this matters only to the caller.
  for (int32_t i = std::max(fldim, 0); i < 15; ++i) flsz[static_cast<std::size_t>(i)] = 1;
  compare_sizes("QDCHMD2", rqsz, fldim, flsz, dataslicestring, szok, perfm);
}

// The caller must pass char_ already at its full length, as the body reader does with 110 blanks.
void qdcpsz2(int32_t acdim, std::span<const int32_t> startposarray, std::span<const int32_t> sizearray,
             std::string& char_, int32_t& lchar, std::string& errmes) {
  slice_text("QDCPSZ2", "SizeArray", acdim, startposarray, sizearray, char_, lchar, errmes);
}

void qdcpsz3(int32_t acdim, std::span<const int64_t> startposarray, std::span<const int64_t> sizearray,
             std::string& char_, int32_t& lchar, std::string& errmes) {
  slice_text("QDCPSZ3", "SizeArray", acdim, startposarray, sizearray, char_, lchar, errmes);
}

// The arrays hold seven entries, so a larger acdim has to stop here, before slice_text indexes
// them.
void qdcpsz(int32_t acdim, const std::array<int32_t, 7>& starts, const std::array<int32_t, 7>& sizes,
            std::string& char_, int32_t& lchar, std::string& errmes) {
  if (acdim > 7)
    stops::stop_as_given(stops::routine{"QDCPSZ"}, errmes, "E-Cannot handle ACDIM>7. Use QDCPSZ2 instead?",
                         error_class::program);
  slice_text("QDCPSZ", "N", acdim, std::span<const int32_t>(starts), std::span<const int32_t>(sizes), char_, lchar,
             errmes);
}

}  // namespace text_data
