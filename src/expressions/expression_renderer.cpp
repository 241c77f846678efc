// The renderer that turns token records back into model text: a line builder that breaks at
// column 75 and keeps arguments whole, driven by the token reader.
#include "expressions/expression_renderer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "expressions/aritherror.h"
#include "expressions/expression_stacks.h"
#include "expressions/wnunits.h"

namespace {

using token_records::checked_entry;
using token_records::object_tables;
using token_records::token;
using token_records::token_arguments;

// A line holds text in columns 6 to 75, so 70 characters. Ordinary appending stops a column short
// of that: the last column is filled only by a piece of 70 or more characters placed on a fresh
// line.
constexpr int32_t last_column = 75;
constexpr int32_t first_column = 6;
constexpr int32_t widest_piece = last_column - first_column + 1;  // 70
// An argument longer than 37 characters starts a new line even where it would still fit on the
// current one.
constexpr int32_t argument_break = 37;

// Drops the trailing blanks of a padded name. A name of blanks alone comes back as one blank, and
// an empty input stays empty.
std::string name_of(std::string_view padded) {
  std::string n(fixed_field::rtrim(padded));
  if (n.empty()) n = std::string(padded.substr(0, std::min<size_t>(1, padded.size())));
  return n;
}

std::string two_digits(int32_t v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

// The 12-character buffer leaves room for any 32-bit value, as the longest, -2147483648, takes 11.
std::string signed_text(int32_t v, std::string& errmes) {
  std::string s(12, ' ');
  int32_t len = 0;
  qdistc(v, s, len, errmes);
  return s.substr(0, static_cast<size_t>(len));
}

// One call's line and its output.
class renderer {
 public:
  // The table and status references are kept, not copied, so both objects must outlive the
  // renderer. With a non-null lines, finished lines go into that vector whatever the mode.
  renderer(std::string_view caller, std::string_view mode, int32_t outun, const object_tables& names,
           std::string& errmes, std::vector<std::string>* lines = nullptr)
      : merix_(caller == "merix"), mode_(mode), outun_(outun), n_(names), errmes_(errmes), lines_(lines) {}

  // A piece of an ordinary token.
  void append(const std::string& piece) {
    // The test comes before the text is added. With 60 characters on the line chpos() is 66, so a
    // piece of 9 still joins it (75), while a piece of 10 closes the line and starts the next one.
    if (chpos() + static_cast<int32_t>(piece.size()) > last_column) {
      emit();
      place_on_new_lines(piece);
      return;
    }
    text_ += piece;
  }

  // The piece of one argument of a coefficient, variable or $POS.
  void place_argument(const std::string& piece) {
    const auto len = static_cast<int32_t>(piece.size());
    if (len > argument_break || chpos() + len > last_column) {
      emit();
      place_on_new_lines(piece);
      return;
    }
    text_ += piece;
  }

  // A 70-character piece on a fresh line leaves chpos() at 76; that full line is written here
  // rather than when the next piece arrives.
  void after_arguments() {
    if (chpos() > last_column) emit();
  }

  // chpos() equals first_column exactly when no text is waiting, so nothing is written after a
  // line that was already emitted, and an empty record range gives no output.
  void finish() {
    if (chpos() > first_column) emit(true);
  }

  // Pieces of the operators and of the other tokens.
  void token_piece(int32_t pos, const token& tk, const token_arguments& a) {
    if (tk.tktp == "op") {
      operator_piece(pos, tk, a);
    } else if (tk.tktp == "st") {
      append(set_name(tk.tkint) + " ");
    } else if (tk.tktp == "rc") {
      // A negative length counts as zero, and substr stops at the end of the text if the length is
      // too large.
      append(tk.chr.substr(0, static_cast<size_t>(std::max(tk.lchar, 0))));
    } else if (tk.tktp == "fn") {
      // The clamp keeps at least one character and at most 80 of the name, whatever length the
      // token carries.
      append(name_of(tk.chr.substr(0, static_cast<size_t>(std::clamp<int32_t>(tk.lchar, 1, 80)))));
    } else if (tk.tktp == "rv" || tk.tktp == "vv" || tk.tktp == "$p" || tk.tktp == "ie") {
      term(tk, a);
    } else {
      warn(pos, tk);
    }
  }

 private:
  // The column the next character will take, 6 on an empty line.
  int32_t chpos() const { return first_column + static_cast<int32_t>(text_.size()); }

  // A piece that starts a fresh line; one longer than a line continues on the next ones.
  void place_on_new_lines(const std::string& piece) {
    // The comparison is strict so that the last part, even one of exactly 70 characters, stays in
    // text_ and later pieces can follow it. A piece of 150 characters writes two lines of 70 and
    // leaves 10 waiting.
    size_t at = 0;
    while (piece.size() - at > static_cast<size_t>(widest_piece)) {
      text_ = piece.substr(at, static_cast<size_t>(widest_piece));
      emit();
      at += static_cast<size_t>(widest_piece);
    }
    text_ = piece.substr(at);
  }

  // Writes the waiting text after five blanks and empties it. BOT serves both the terminal and the
  // infun unit. On infun the line gets five more blanks, keeps its trailing ones and is followed
  // by an empty line. The last flag matters in FIL mode alone, where it leaves off the ending that
  // the other lines get.
  void emit(bool last = false) {
    const std::string line = std::string(first_column - 1, ' ') + text_;
    const std::string trimmed(fixed_field::rtrim(line));
    if (lines_ != nullptr) {
      lines_->push_back(trimmed);
      text_.clear();
      return;
    }
    if (mode_ == "TER" || mode_ == "BOT") qd_output::qd_to_out_1('t', 0, " " + trimmed + "\\\\n");
    if (mode_ == "INF" || mode_ == "BOT") {
      unit_io::write_line(wnunits::infun, "     " + line);
      unit_io::write_line(wnunits::infun, "");
    }
    if (mode_ == "FIL") qd_output::qd_to_out_1('f', outun_, last ? trimmed : trimmed + "\\\\n");
    text_.clear();
  }

  std::string set_name(int32_t s) {
    return name_of(checked_entry(n_.stnam, n_.numst, s, "Set number", "WNCNDM2", errmes_));
  }
  std::string index_name(int32_t i) {
    return name_of(checked_entry(n_.innam, n_.numin, i, "Index number", "WNCNDM2", errmes_));
  }
  std::string coefficient_name(int32_t c) {
    return name_of(checked_entry(n_.csnam, n_.numcs, c, "Coefficient number", "WNCNDM2", errmes_));
  }

  // Remembers which construct a condition belongs to: 'a' for ALL, 's' for a sum-like operator,
  // 'e' for IF. The ECOND token pops the entry to choose its closing text, so conditions may nest.
  // Room is requested before the stack top moves.
  void push_mode(char m) {
    wnstack_t& stacks = wnstack::stacks;
    if (stacks.tpmosk + 1 > stacks.mmmosk) wnstack::wnamok("d", stacks.tpmosk + 1, stacks.tpmosk + 1, errmes_);
    stacks.mosk(++stacks.tpmosk) = std::string(1, m);
  }

  // Quantifiers and sums: index and set, with ":" before a condition.
  std::string range(const char* head, const token_arguments& a, bool all) {
    std::string idx = a.tkindn >= 1 ? index_name(a.tkindn) : "*" + two_digits(-a.tkindn);
    std::string p = std::string(head) + idx + "," + set_name(a.tksetn);
    if (all) {
      if (a.tkcond) {
        push_mode('a');
        return p + ":";
      }
      return p + ") ";
    }
    if (a.tkcond) {
      push_mode('s');
      return p + ":";
    }
    return p + ",";
  }

  // Fixed texts are looked up first, then the operators that print nothing, then those that depend
  // on bracket depth, arguments or the mode stack. An operator found in none of these gives a
  // warning and no text.
  void operator_piece(int32_t pos, const token& tk, const token_arguments& a) {
    const std::string op(fixed_field::rtrim(tk.tkop));
    struct fixed_piece {
      std::string_view op, piece;
    };
    // The array size must equal the number of entries. A larger one would add entries with an
    // empty operator, which would match a blank TKOP and hide its warning. An empty piece here
    // means that the operator is known but prints nothing.
    static constexpr std::array<fixed_piece, 37> fixed{{
        {"SM", " * "},  {"*", " * "},   {"R+", " + "},  {"V+", " + "},  {"R-", " - "},   {"V-", " - "},
        {"RN", "-"},    {"VN", "-"},    {"RP", " "},    {":=", " = "},  {"/", " / "},    {"^", "^"},
        {"LE", " LE "}, {"LT", " LT "}, {"GE", " GE "}, {"GT", " GT "}, {"EQ", " EQ "},  {"NE", " NE "},
        {"NOT", " NOT "}, {"AND", " AND "}, {"OR", " OR  "}, {"IN", "IN "}, {"ESUM", ")"}, {"ECE", ")"},
        {"EPROD", ")"}, {"EMAXS", ")"}, {"EMINS", ")"}, {",", " , "}, {";;", " ; "},  {"!!", " ! "},
        {"BEQ", ""},    {"EEQ", ""},    {"BFM", ""},    {"EFM", ""},    {"BUD", ""},     {"EUD", ""},
        {"EBS", ""},
    }};
    static constexpr std::array<std::string_view, 3> silent{"BFARG", "EFARG", "EALL"};
    for (const fixed_piece& f : fixed)
      if (f.op == op) {
        if (!f.piece.empty()) append(std::string(f.piece));
        return;
      }
    if (std::find(silent.begin(), silent.end(), op) != silent.end()) return;
    // Brackets cycle by depth through "{", "[" and "(", and a fourth level uses "{" again.
    if (op == "(") {
      static constexpr std::array<const char*, 3> open{"{", "[", "("};
      append(open[static_cast<size_t>(brtype_ - 1)]);
      brtype_ = brtype_ % 3 + 1;
    } else if (op == ")") {
      // brtype_ already points past the matching opener, so both tables are shifted by one. After
      // "{" it is 2, which selects "}" and steps back to 1; after "(" it has wrapped to 1, which
      // selects ")" and steps back to 3.
      static constexpr std::array<const char*, 3> close{")", "}", "]"};
      static constexpr std::array<int, 3> next{3, 1, 2};
      append(close[static_cast<size_t>(brtype_ - 1)]);
      brtype_ = next[static_cast<size_t>(brtype_ - 1)];
    } else if (op == "ALL") {
      append(range("(ALL,", a, true));
    } else if (op == "RSUM" || op == "VSUM") {
      append(range("SUM(", a, false));
    } else if (op == "RPROD" || op == "MAXS" || op == "MINS") {
      // An index pointer prints as a sum whatever the kind.
      const char* head = a.tkindn < 1 ? "SUM(" : op == "RPROD" ? "PROD(" : op == "MAXS" ? "MAXS(" : "MINS(";
      append(range(head, a, false));
    } else if (op == "BCE") {
      append(" IF(");
      push_mode('e');
    } else if (op == "BCOND") {
      // The condition must have been announced by a quantifier, sum or IF, which pushed its mode.
      // The entry is checked here but stays on the stack for ECOND.
      if (wnstack::stacks.tpmosk < 1)
        token_records::expression_stop("WNCNDM2", "E-Expect TPMOSK > 0", termination::error_class::program, errmes_);
      append(" ");
    } else if (op == "ECOND") {
      wnstack_t& stacks = wnstack::stacks;
      if (stacks.tpmosk < 1)
        token_records::expression_stop("WNCNDM2", "E-MOSK problem", termination::error_class::program, errmes_);
      // Popping uncovers the mode of the enclosing condition. An ALL condition closes its
      // parenthesis; a sum or IF continues with a comma before its body, and its parenthesis comes
      // from a later end token such as ESUM or ECE.
      const char m = stacks.mosk(stacks.tpmosk--)[0];
      if (m == 'a')
        append(" ) ");
      else if (m == 's' || m == 'e')
        append(" , ");
      else
        token_records::expression_stop("WNCNDM2", "E-MOSK problem", termination::error_class::program, errmes_);
    } else {
      warn(pos, tk);
    }
  }

  // A coefficient, variable, $POS or index expression with its arguments.
  void term(const token& tk, const token_arguments& a) {
    std::string piece;
    if (tk.tktp == "rv") {
      piece = tk.tkint >= 1 ? coefficient_name(tk.tkint) : statement_name();
    } else if (tk.tktp == "vv") {
      // The number just past the last variable is reserved for the text "Zero" and has no entry in
      // the name table, so it must be caught before the checked lookup.
      piece = tk.tkint == n_.mmnvc + 1
                  ? "Zero"
                  : name_of(checked_entry(n_.vcnam, n_.mmnvc, tk.tkint, "Variable number", "WNCNDM2", errmes_));
    } else if (tk.tktp == "$p") {
      piece = "$POS";
    }
    if ((tk.tktp == "rv" || tk.tktp == "vv") && a.tkvnie == 0) {
      append(piece);
      return;
    }
    // These two kinds carry exactly one argument. With none, the loop below would place nothing
    // and the token would vanish from the text.
    if ((tk.tktp == "$p" || tk.tktp == "ie") && a.tkvnie != 1)
      token_records::expression_stop("WNCNDM2", "E-Expect 1", termination::error_class::program, errmes_);
    if (tk.tktp != "ie") piece += "(";
    // stmap and mapos hold the mappings of the arguments one after another; skip is where those of
    // the current argument start. If the first argument has two mappings, the second reads from
    // index 2.
    int32_t skip = 0;
    for (int32_t k = 1; k <= a.tkvnie; ++k) {
      const size_t i = static_cast<size_t>(k - 1);
      const int32_t nmap = a.nstmap[i];
      for (int32_t m = 1; m <= nmap; ++m)
        piece += coefficient_name(a.stmap[static_cast<size_t>(skip + m - 1)]) + "(";
      switch (a.isinel[i]) {
        case 'i': piece += index_name(a.ieint[i]); break;
        case 'e': piece += "\"" + element_name(a.elstn[i], a.ieint[i]) + "\""; break;
        case '*': piece += "*" + two_digits(a.ieint[i]); break;
        default:
          token_records::expression_stop("WNCNDM2", "E-Invalid ISINEL value", termination::error_class::user, errmes_);
      }
      if (a.ieos[i] != 0) {
        if (a.isinel[i] == 'e')
          token_records::expression_stop("WNCNDM2", "E-No offset with element", termination::error_class::program,
                                         errmes_);
        piece += signed_text(a.ieos[i], errmes_);
      }
      // Mappings were opened outermost first, so they are closed in reverse and each offset lands
      // behind its own parenthesis. For M1(M2(i)) the offset of M2 is written before that of M1.
      for (int32_t m = nmap; m >= 1; --m) {
        piece += ")";
        const int32_t off = a.mapos[static_cast<size_t>(skip + m - 1)];
        if (off != 0) piece += signed_text(off, errmes_);
      }
      skip += nmap;
      if (k < a.tkvnie)
        piece += ",";
      else if (tk.tktp == "$p")
        piece += " , " + set_name(a.tksetn) + " )";
      else if (tk.tktp == "ie")
        piece += " ";
      else
        piece += ")";
      place_argument(piece);
      piece.clear();
    }
    after_arguments();
  }

  // A coefficient number of 0 or below names the statement being executed.
  std::string statement_name() {
    if (merix_)
      token_records::expression_stop("WNCNDM2", "E-Expecting tkint greater than 0", termination::error_class::program,
                                     errmes_);
    const std::string kind = fixed_field::fit(aritherror::aritherror_vars.currentigtp, 2);
    if (kind == "as") return "Assertion";
    if (kind == "st") return "Data dependent set";
    token_records::expression_stop("WNCNDM2", "E-unexpected currentIGTP with tkint<0",
                                   termination::error_class::program, errmes_);
  }

  // The position counts from 1 within the set: a set starting at 5 with position 3 means element
  // 7. The compiler's mode reads that record from eltun, the other takes entry 6 of the zero-based
  // stel table after checking both the declared count and the real size.
  std::string element_name(int32_t set, int32_t position) {
    const int32_t start = checked_entry(n_.stadd, n_.numst, set, "Set number", "WNCNDM2", errmes_);
    const int64_t at = static_cast<int64_t>(start) + position - 1;
    if (merix_) {
      std::string rec(12, ' ');
      wngtrc(wnunits::eltun, static_cast<int32_t>(at), rec, errmes_);
      return name_of(rec);
    }
    if (at < 1 || at > n_.mmel || static_cast<size_t>(at) > n_.stel.size())
      token_records::expression_stop("WNCNDM2", "E-Unexpected eltpos", termination::error_class::program, errmes_);
    return name_of(n_.stel[static_cast<size_t>(at - 1)]);
  }

  // The token is skipped and rendering goes on. FIL mode prints no message, but the warning is
  // still counted and reported through errmes_.
  void warn(int32_t pos, const token& tk) {
    if (mode_ != "FIL") {
      std::string msg = "\\\\n %%W Record number " + std::to_string(pos) + " ignored. TKTP is '" +
                        std::string(fixed_field::rtrim(tk.tktp)) + "'.";
      if (tk.tktp == "op") msg += "  [TKOP=\"" + std::string(fixed_field::rtrim(tk.tkop)) + "\"]";
      if (mode_ == "TER")
        qd_output::qd_to_out_1('t', 0, msg);
      else
        qd_output::qd_to_out_1('b', wnunits::infun, msg);
    }
    termination::qdwrn("in", 1);
    errmes_ = "W-Unexpected token encountered in WNCNDM2";
  }

  bool merix_;
  std::string mode_;
  int32_t outun_;
  const object_tables& n_;
  std::string& errmes_;
  std::vector<std::string>* lines_;  // collects the lines instead of writing them
  std::string text_;  // the line from column 6 on
  // Which bracket the next "(" token prints: 1 "{", 2 "[", 3 "(". It starts at 1 for each
  // renderer.
  int32_t brtype_ = 1;
};

}  // namespace

namespace {

void render(std::string_view caller, int32_t unit, std::span<const std::string> array, int32_t stpos, int32_t endpos,
            std::string_view mode, int32_t outun, const object_tables& names, std::string& errmes,
            std::vector<std::string>* lines) {
  qd_callinfo::trace_scope trace("WNCNDM2");
  if (caller != "merix" && caller != "mzkv")
    token_records::expression_stop("WNCNDM2", "E-unexpected caller: " + std::string(caller),
                                   termination::error_class::program, errmes);
  wnstack_t& stacks = wnstack::stacks;
  // The mode stack is shared by the whole program, so it is allocated on first use and kept for
  // later calls.
  if (!stacks.mosk.allocated()) wnstack::wnamok("p", 50, 50, errmes);
  const std::string m = fixed_field::fit(mode, 3);
  if (m != "INF" && m != "FIL" && m != "TER" && m != "BOT")
    token_records::expression_stop("WNCNDM2", "E-Invalid MODE value: " + m, termination::error_class::program, errmes);
  if (caller == "mzkv" && m == "FIL")
    token_records::expression_stop("WNCNDM2", "E-Invalid MODE value for merix: " + m, termination::error_class::program,
                                   errmes);
  // Entries left on the shared stack by earlier work must not be taken for conditions of this
  // statement.
  stacks.tpmosk = 0;
  renderer r(caller, m, outun, names, errmes, lines);
  token tk;
  tk.chr.assign(256, ' ');  // the longest text a token holds
  token_arguments args;
  // A token can span several records. wnnxt3 sets nxtpos to the record after the token, and the
  // loop depends on that to advance. The token and argument buffers are reused from one pass to
  // the next.
  for (int32_t pos = stpos; pos <= endpos;) {
    int32_t nxtpos = pos;
    token_records::wnnxt3(caller, unit, array, pos, endpos, nxtpos, tk, args, names, errmes);
    r.token_piece(pos, tk, args);
    pos = nxtpos;
  }
  r.finish();
}

}  // namespace

void wncndm2(std::string_view caller, int32_t unit, std::span<const std::string> array, int32_t stpos,
             int32_t endpos, std::string_view mode, int32_t outun, const object_tables& names,
             std::string& errmes) {
  render(caller, unit, array, stpos, endpos, mode, outun, names, errmes, nullptr);
}

std::vector<std::string> rendered_lines(std::span<const std::string> records, const object_tables& names,
                                        std::string& errmes) {
  std::vector<std::string> lines;
  // TER is passed to satisfy the mode check; the lines themselves go into the vector. A warning
  // about an unexpected token still appears on the terminal.
  render("mzkv", 0, records, 1, static_cast<int32_t>(records.size()), "TER", 0, names, errmes, &lines);
  return lines;
}
