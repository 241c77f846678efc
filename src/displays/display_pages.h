// The pages of a display: an array of up to 12 dimensions cut into two-dimensional
// pieces (wrrimt), each piece printed as a labelled table in column blocks with row and
// column totals (wr2dmt), its rows formatted one by one (wr2d1r, row labels wr2drs), and
// the page layout: page breaks with footers, form feeds and page headers, and the
// matrix and column headings at the top of every block and page (chknpg), from
// page-line templates (wrparl).
//
// Page-line templates are lines of 200 characters (trailing blanks insignificant) in
// which "%" followed by a number n stands for parameter n, and the segments "%L(...%L)",
// "%C(...%C)" and "%R(...%R)" are placed left, centred on the line or right-aligned at
// the field end (nesting up to four levels).
//
// Element names come from the set tables of the model (stelst, stadd, stel), set names
// from stnam.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fortran_format.h"
#include "displays/display_driver.h"

namespace display_pages {

// The row labels of a display, each built once by wr2drs and reused by every table of
// the display whose rows are the same set (labels of another set start the list again).
class row_labels {
 public:
  const std::string& label(int32_t rowint, int32_t stn1, int64_t eln1, bool usesei, std::string& errmes);

 private:
  int32_t stn_ = -1;
  int64_t eln_ = -1;
  bool usesei_ = false;
  std::vector<std::string> labels_;  // by the number shown
};

// The control vectors of a table; entry k of the description is index k - 1.
//  pgefmt: page length, page width, page number, page mode (value 1 set: begin on a new
//          page; value 2 set: close the page after), current line, fewest table lines
//          worth starting on a page.
//  cntfmt: content code (1 row and column totals and the matrix total, 2 none, 3 only
//          the row totals and the matrix total, 4 column totals, 5 row totals), number
//          shown for the first row, for the first column, (unused).
//  valfmt: least value width, decimals, (unused), identical-row threshold (0 never
//          collapse), (unused).
struct display_controls {
  std::array<int32_t, 1> outfmt{1};
  std::array<int32_t, 6> pgefmt{};
  std::array<int32_t, 4> cntfmt{1, 1, 1, 1};
  std::array<int32_t, 5> valfmt{};
};

// What went wrong formatting a value (stop_on_row_fault stops with its message).
enum class row_fault { none, width, expect_zero, expect_blank, too_long };
void stop_on_row_fault(row_fault f, std::string& errmes);

// The forms of the values of one table (type dtype, ndec decimals, fields of valwid
// characters), prepared once: append_real and append_int add one value and its blank to
// a line as wr2d1r places them. They touch nothing shared and may run on several threads.
// The constructor stops on an unusable width or type.
class value_format {
 public:
  value_format(char dtype, int32_t ndec, int32_t valwid, std::string& errmes);
  bool same_form(char dtype, int32_t ndec, int32_t valwid) const {
    return dtype == dtype_ && ndec == ndec_ && valwid == valwid_;
  }
  row_fault append_real(std::string& line, double v) const;
  row_fault append_int(std::string& line, int64_t v) const;

 private:
  row_fault format_real(std::string& line, double v) const;

  char dtype_;
  int32_t ndec_, valwid_;
  fortran_format::edit_descriptor fixed_, general_, zero_, integer_;
  float fmax_ = 0, fmin_ = 0, maxsmallpos_ = 0;
  std::array<std::string, 2> zero_text_;  // the fields of 0 and -0 with their blank
  std::array<row_fault, 2> zero_fault_{};
};

// Page header, page footer and matrix header templates: their sizes are the capacities,
// the counts the lines in use.
struct page_texts {
  std::vector<std::string> phead, pfoot, mhead;
  int32_t nphead = 0, npfoot = 0, nmhead = 0;
};

// A column block of a table: its first and last column, whether it holds only the row
// totals (sloop 1) and whether it is the last block carrying the row totals (lastcl 1).
struct column_block {
  int32_t firstc, lastc, sloop, lastcl;
  bool operator==(const column_block&) const = default;
};

// A row total in the matrix's own type (integers in 64 bits).
struct row_total {
  float r = 0;
  double d = 0;
  int64_t i = 0;
  bool operator==(const row_total& o) const = default;
};

// The totals lines of a column block: kind 0 none, 1 the matrix total, 2 the column
// totals (a heading line, then `line`); `fault` is the first value that failed.
struct totals_text {
  int32_t kind = 0;
  std::string line;
  row_fault fault = row_fault::none;
};

// The room a table's rows are formatted in, kept from table to table of a display. A
// table formatted ahead of its writing (`ahead`) holds every block's rows, its row
// totals and its blocks' totals lines.
struct table_work {
  std::vector<char> text;        // the formatted rows
  std::vector<size_t> offset;    // where each slot's row begins in text
  std::vector<uint16_t> length;  // the length of each slot's row
  std::vector<char> ready;       // whether a slot holds its row
  std::vector<row_fault> faults; // what went wrong formatting each slot's row
  std::vector<char> plain;       // whether a slot's row is a plain line (formatted ahead)
  std::vector<size_t> todo;      // the slots to format
  std::string line;              // a row formatted as it is written
  std::vector<row_total> totals; // the row totals, by row - s1 (when a block shows them)
  std::vector<totals_text> block_totals;  // by block (formatted ahead; entries past the blocks unused)
  bool ahead = false;
};

// What the text of a table depends on besides its values (its key: shape, content,
// forms, where its row labels come from; its column blocks, row labels and value forms),
// learnt from a table of the display: tables of the same layout can be formatted ahead,
// apart from the page control (format_ahead).
struct table_key {
  char dtype = 'r';
  int32_t dim1 = 0, dim2 = 0, s1 = 0, e1 = 0, s2 = 0, e2 = 0, threshold = 0, conten = 0;
  int32_t ndec = 0, valwid = 0, rowoff = 0, stn1 = 0;
  int64_t eln1 = 0;
  bool usesei = false;
  bool operator==(const table_key&) const = default;
};
struct table_layout {
  table_key key;
  std::vector<column_block> blocks;
  std::vector<std::string> labels;  // the row labels, by row - s1
  std::optional<value_format> form;
  bool plain_labels = false;  // no label holds a layout marker or a NUL: every row is a plain line
};

// How a table is built: written on the run's thread (`run`), or on a helper thread apart
// from the run, its whole text kept for the run's thread to write (`apart`) or only its
// lines counted (`count`). A table built apart touches nothing shared: where it would (a
// line that must go through the output routine, a stop, a name looked up in the model's
// tables, the call trace) it throws left_to_run, and the table is built on the run's
// thread when it is written.
enum class table_build { run, apart, count };
struct left_to_run {};

// Lines for the output unit of a table, gathered and written in large pieces: a line for
// a file unit that holds no layout marker and no NUL joins the gathered text (its trailing
// blanks dropped, as the output routine drops them); any other line, and every line for
// the terminal (unit 0), goes through the output routine after what was gathered. The
// owner flushes before anything else writes to the unit and before a stop.
// Given a room, the sink gathers in it and hands it back (emptied, its capacity kept) at
// its end, so that the tables of a display reuse one buffer. A sink of a table built
// apart writes nothing: it adds every line, each ended by a line break, to what its room
// holds and hands it back so; one of a table counted keeps nothing.
class line_sink {
 public:
  explicit line_sink(int32_t unit) : unit_(unit) {}
  line_sink(int32_t unit, std::string& room, table_build build = table_build::run)
      : unit_(unit), room_(&room), build_(build) {
    out_.swap(room);
    if (build_ == table_build::count) out_.clear();
    start_ = out_.size();
  }
  ~line_sink() {
    if (room_ != nullptr) {
      if (build_ != table_build::apart) out_.clear();
      room_->swap(out_);
    }
  }
  table_build build() const { return build_; }
  // Gathered lines are written once they hold this many bytes (a table built apart is
  // left to the run's thread there).
  static constexpr size_t gathered_bytes = size_t{1} << 20;
  line_sink(const line_sink&) = delete;
  line_sink& operator=(const line_sink&) = delete;
  void line(std::string_view text);
  // A line known to be plain (its trailing blanks dropped, no layout marker, no NUL).
  void plain_line(std::string_view text);
  static bool plain(std::string_view text);
  void flush();

 private:
  int32_t unit_;
  std::string* room_ = nullptr;
  table_build build_ = table_build::run;
  std::string out_;
  size_t start_ = 0;  // where this table's lines begin in out_
};

// One column-heading template: line 1 is `prefix`, `slots` column-number slots (each
// lsp blanks, the number right-aligned in 4, rsp blanks; blank without a number) and
// `suffix`; line 2 is `line2`.
struct column_heading {
  std::string prefix;
  int32_t slots = 0;
  std::string suffix;
  std::string line2;
  bool operator==(const column_heading&) const = default;
};

// The column-heading templates of a table (its column blocks, the block of fewer columns
// left, the row totals) and what they were made from: the tables of a display repeat them.
struct heading_templates {
  int32_t maxnc = -1, ncleft = -1, valwid = -1, lsp = -1;
  column_heading fclnt, fcln2, fclt;
};

// The column-heading lines last built in a display and what they were built from: the
// tables of a display repeat their headings.
struct heading_cache {
  column_heading from;
  int32_t lsp = -1, rsp = -1, firstc = 0, lastc = 0, coloff = 0;
  bool numbered = false;
  std::string line1, line2;
};

// Output unit and the flow of one display through its tables.
struct display_flow {
  int32_t lout = 0;                     // output unit, 0 the terminal
  std::string result = std::string(70, ' ');  // status of the table writer
  bool intflg = false;                  // pause between pages (terminal)
  char intres = 'c';                    // last pause answer: 'f' ends the display
  bool fpfm = true;                     // the matrix header not yet printed in this display
  int32_t nemhst = 0;                   // leading matrix-header lines printed only once
  bool usesei = true;                   // label rows and columns by element names
  row_labels labels;                    // the row labels built so far
  table_work work;                      // kept for the next table
  std::optional<value_format> form;     // the forms of the last table's values
  heading_cache headings;               // the last column headings
  heading_templates templates;          // the last tables' heading templates
  std::optional<table_layout> layout;   // the layout of the last table
  std::string gathered;                 // the room of the tables' line sinks
  // The element-name headings built, each with what it was built from (the row and column
  // sets and elements, the column offset, first and last column, value width, whether the
  // block holds only the row totals).
  std::vector<std::pair<std::array<int64_t, 9>, std::string>> chheads;
  char ffch = '\f';                     // the form feed, as the last table written found it
  table_build build = table_build::run;  // how the tables of this flow are built
  size_t written_apart = 0;             // the tables written as their pages were built apart
  // The room of a table's row labels (by row - s1) and column blocks, kept for the next.
  std::vector<const std::string*> label_room;
  std::vector<column_block> block_room;
};

// The page state of one table, shared between the matrix writer and the page control.
struct page_state {
  int32_t luout = 0;
  int32_t row = 0, s1 = 0, e1 = 0;  // row about to be written, first and last row
  int32_t chkpft = 0;               // 1: a page is open whose footer is not written
  int32_t pgelen = 0, pgewid = 0, minlin = 0, pgenum = 0;
  char ffch = '\f';
  page_texts* texts = nullptr;
  int32_t conten = 1, lastcl = 0, rowoff = 0, coloff = 0, firstc = 1, lastc = 1, ncleft = 0;
  int32_t lsp = 0, rsp = 0;         // blanks left and right of a column number
  // The column-heading templates: the blocks of columns, the block of the columns left,
  // the row totals (none: no heading).
  const column_heading *fclnt = nullptr, *fcln2 = nullptr, *fclt = nullptr;
  int32_t sloop = 0;                // 1: the block holds only the row totals
  int32_t newpge = 0;               // 0 decide, 1 begin a new page, 2 close the page
  int32_t curlin = 0;
  bool intflg = false;
  char intres = 'c';
  bool lfpfm = true;
  int32_t nemhst = 0;
  std::string_view chhead = " ";    // element-name heading of the block
  line_sink* sink = nullptr;        // where the page lines go (none: the output routine)
  table_build build = table_build::run;
  heading_cache* headings = nullptr;  // the display's last column headings (none: built each time)
};

// Whether the page control before the row p.row writes anything (a page break or the
// block heading); when not, chknpg only clears p.intres.
bool chknpg_writes(const page_state& p);

// Writes template lines parlin(stlin .. numlin) (1-based) to luout, each one line of
// width linlen with the parameters pars.
void wrparl(int32_t luout, std::span<const std::string> parlin, int32_t stlin, int32_t numlin,
            std::span<const std::string> pars, int32_t linlen, std::string& errmes);

// Page control before one row.
// Returns its status in errmes.
void chknpg(page_state& p, std::string& errmes);

// One answer line from the terminal or the Stored-input file; its first character.
// Returns its status in errmes.
void qdpaus(char& ans, std::string& errmes);

// One table line: the row label and nval values of the type dtype ('r' rval, 'd' dval,
// 'i' ival), each in a field of valwid characters and a blank.
void wr2d1r(char dtype, int32_t lout, int32_t ndec, int32_t valwid, std::string_view rowst, std::span<const float> rval,
            std::span<const int64_t> ival, std::span<const double> dval, int32_t nval, std::string& errmes);

// The 17-character row label of the row shown as number rowint.
void wr2drs(std::string& rowst, int32_t rowint, int32_t stn1, int64_t eln1, bool usesei, std::string& errmes);

// One matrix: rows s1 .. s1+n1-1 and columns s2 .. s2+n2-1 of the array of dtype, stored
// by columns with dim1 rows and dim2 columns. stn1, stn2: set numbers of the row and
// column sides (0 none); eln1, eln2: their fixed elements (0 none).
struct matrix_piece {
  char dtype = 'r';
  std::span<const float> rarray;
  std::span<const int32_t> iarray;
  std::span<const double> doublearray;
  int32_t dim1 = 1, dim2 = 1;
  int32_t n1 = 0, n2 = 0, s1 = 1, s2 = 1;
  int32_t stn1 = 0, stn2 = 0;
  int64_t eln1 = 0, eln2 = 0;
};
void wr2dmt(const matrix_piece& m, display_controls& c, page_texts& t, display_flow& f, std::string& errmes);

// The text of the table m of layout l formatted into w (every block's rows, its row
// totals and totals lines), for wr2dmt to write when w is its flow's work and l its
// layout. Touches nothing shared and throws nothing: a failure leaves w.ahead false, and
// the table is then formatted as it is written.
void format_ahead(const table_layout& l, const matrix_piece& m, table_work& w) noexcept;
// The most bytes of the rows of a table of layout l (their line breaks aside).
size_t rows_text_bound(const table_layout& l);


// The array a (its sets smallsetnoarray, its elements eltnoarray) as a sequence of
// two-dimensional tables; with d1drow an array with one effective dimension as one row.
void wrrimt(const display_driver::display_array& a, display_controls& c, page_texts& t, display_flow& f,
            int32_t lenstringsinstel, bool d1drow, std::string& errmes);

}  // namespace display_pages
