// A lexer and recursive-descent compiler from formula and assertion text to token records, the
// printed form of each statement, and the check that the records render back to the text.
#include "auxwriter/statement_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <set>
#include <stdexcept>

#include "expressions/aritherror.h"
#include "expressions/expression_renderer.h"

namespace auxwriter {

namespace {

// Turns the text of one numbered formula or assertion into token records and proves them by
// printing them back. The text is first cut into lexemes; a recursive-descent parser then walks
// them once, emitting records as it goes and collecting the coefficients it reads, which must
// match the statement's list in the model. The check renders the records through the expression
// renderer and compares the result with the source text after blanks, bracket shapes and letter
// case are evened out. Numbers of formulas, sets, coefficients and indices count from 1
// throughout, and bad input ends in std::invalid_argument.
bool same_word(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// One lexeme of a statement's text: 'n' a name (also $POS), '9' a number, '"' an element
// name, 'p' a punctuation character, 'e' the end.
struct lexeme {
  char kind = 'e';
  std::string text;
  size_t at = 0;  // offset in the text
};

// Cuts the text from left to right, choosing each lexeme's kind by its first character. The kept
// offsets count from 0, while messages add 1. `where` names the statement in errors.
std::vector<lexeme> lex(const std::string& text, const std::string& where) {
  std::vector<lexeme> out;
  size_t i = 0;
  // The dollar sign is not among these, so it can begin a name but not continue one: "A$B" gives
  // the names A and $B.
  auto is_name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      ++i;
    } else if (std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '$') {
      size_t j = i + 1;
      while (j < text.size() && is_name_char(text[j])) ++j;
      out.push_back({'n', text.substr(i, j - i), i});
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.') {
      // Digits and points are gathered without checking their form, and an exponent is not part of
      // the number: "1.5E3" gives the number 1.5 and then the name E3.
      size_t j = i;
      while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) != 0 || text[j] == '.')) ++j;
      out.push_back({'9', text.substr(i, j - i), i});
      i = j;
    } else if (c == '"') {
      const size_t j = text.find('"', i + 1);
      if (j == std::string::npos) throw std::invalid_argument(where + ": an element name is not closed");
      // The quotes are left out of the lexeme's text, so it can be compared directly with a set's
      // element names; blanks inside the quotes stay.
      out.push_back({'"', text.substr(i + 1, j - i - 1), i});
      i = j + 1;
    } else if (std::string_view("()[]{},:=+-*/^").find(c) != std::string_view::npos) {
      out.push_back({'p', std::string(1, c), i});
      ++i;
    } else {
      throw std::invalid_argument(where + ": unexpected character '" + std::string(1, c) + "' at offset " +
                                  std::to_string(i + 1));
    }
  }
  // The closing 'e' lexeme means the list is never empty, which peek and next rely on; its offset
  // lets an error point just past the text.
  out.push_back({'e', "", text.size()});
  return out;
}

// The two strings pair by position: '[' is at 1 in the first, so its partner is ']' at 1 in the
// second. Keep their order in step.
constexpr std::string_view opening = "([{", closing = ")]}";

// Recursive descent over one statement, writing the token records in source order.
class compiler {
 public:
  // Holds references, so the model must outlive the compiler. The initialisers depend on the order
  // in which the fields are declared: the description needs the formula, and the lexer needs both
  // the formula's text and the description.
  compiler(const model& m, int32_t number)
      : m_(m), f_(m.formulas.at(static_cast<size_t>(number - 1))), where_(describe(f_, number)),
        lx_(lex(f_.text, where_)) {}

  // Compiles the whole statement. For example "(ALL,i,COM) X(i) = Y(i)+1" gives BFM, ALL with i
  // and COM, X with i, ":=", Y with i, R+, the constant 1, EALL and EFM. It consumes the lexemes,
  // so it serves for one run.
  std::vector<std::string> run() {
    emit("op", 0, "BFM");
    std::vector<int32_t> quantified;
    while (is_open(peek()) && peek(1).kind == 'n' && same_word(peek(1).text, "ALL")) {
      const std::string close = open_bracket();
      next();
      expect(",");
      quantified.push_back(range("ALL"));
      expect(close);
    }
    if (f_.lhs > 0) {
      const lexeme& lhs = next();
      const int32_t c = coefficient(lhs.text);
      // An unknown name gives 0, which cannot equal a positive left side, so this one test catches
      // both a wrong name and a missing one.
      if (c != f_.lhs) fail(lhs, "the left side is not " + m_.coefficients[static_cast<size_t>(f_.lhs - 1)].name);
      // Calling term directly, not through primary, keeps the left side out of the coefficients
      // read.
      term(c);
      expect("=");
      emit("op", 0, ":=");
      logical();
    } else {
      // An assertion has no coefficient on its left, so a negative number stands in its place:
      // with two quantifiers it is -2, followed by the two indices in source order; with none it
      // is 0.
      emit("rv", -static_cast<int32_t>(quantified.size()), "");
      for (int32_t i : quantified) emit("in", i, "");
      emit("op", 0, ":=");
      logical();
    }
    // The grammar stops at the first lexeme it cannot use, so text left over, such as a stray
    // closing bracket, shows up here.
    if (peek().kind != 'e') fail(peek(), "unexpected '" + peek().text + "'");
    for (size_t q = 0; q < quantified.size(); ++q) emit("op", 0, "EALL");
    emit("op", 0, "EFM");
    // Must come last, because the set of coefficients read is complete only after the whole
    // statement has been parsed.
    check_coefficient_list();
    return records_;
  }

 private:
  static std::string describe(const formula_t& f, int32_t number) {
    return (f.lhs > 0 ? "formula " : "assertion ") + std::to_string(number);
  }

  // Looking past the end gives the 'e' lexeme again, so callers may look ahead without checking
  // the length.
  const lexeme& peek(size_t ahead = 0) const { return lx_[std::min(k_ + ahead, lx_.size() - 1)]; }
  // Returns the current lexeme and steps on, but stays on the end lexeme once there. The reference
  // stays valid because the list is not changed after construction.
  const lexeme& next() {
    const lexeme& l = peek();
    if (k_ + 1 < lx_.size()) ++k_;
    return l;
  }
  static bool is_open(const lexeme& l) { return l.kind == 'p' && opening.find(l.text[0]) != std::string_view::npos; }
  bool accept(std::string_view p) {
    if (peek().kind == 'p' && peek().text == p) {
      next();
      return true;
    }
    return false;
  }
  bool accept_word(std::string_view w) {
    if (peek().kind == 'n' && same_word(peek().text, w)) {
      next();
      return true;
    }
    return false;
  }
  // Consumes the lexeme when it matches; otherwise the error points at the lexeme found instead.
  void expect(std::string_view p) {
    if (!accept(p)) fail(peek(), "expected '" + std::string(p) + "'");
  }
  // An opening bracket of any kind; returns the closing one it needs.
  std::string open_bracket() {
    if (!is_open(peek())) fail(peek(), "expected a bracket");
    return std::string(1, closing[opening.find(next().text[0])]);
  }

  [[noreturn]] void fail(const lexeme& at, const std::string& what) const {
    throw std::invalid_argument(where_ + " (\"" + f_.text + "\"), at offset " + std::to_string(at.at + 1) + ": " + what);
  }

  // One token may encode to several records, which are appended in order. A message starting with
  // 'E' stops the compilation; other messages are passed over.
  void emit(std::string_view tktp, int32_t tkint, std::string_view text) {
    std::string errmes;
    for (std::string& r : token_records::encode(tktp, tkint, text, errmes)) records_.push_back(std::move(r));
    if (!errmes.empty() && errmes[0] == 'E') throw std::invalid_argument(where_ + ": " + errmes);
  }

  // Index names must match exactly, case included, unlike the names of sets and coefficients.
  int32_t index_number(const lexeme& l) const {
    for (size_t i = 0; i < m_.index_names.size(); ++i)
      if (l.kind == 'n' && m_.index_names[i] == l.text) return static_cast<int32_t>(i + 1);
    fail(l, "'" + l.text + "' is not an index name of the model");
  }
  int32_t set_number(const lexeme& l) const {
    for (size_t i = 0; i < m_.sets.size(); ++i)
      if (l.kind == 'n' && same_word(m_.sets[i].name, l.text)) return static_cast<int32_t>(i + 1);
    fail(l, "'" + l.text + "' is not a set of the model");
  }
  // Returns 0 for an unknown name instead of failing, since primary may still find that it is a
  // function.
  int32_t coefficient(const std::string& name) const {
    for (size_t i = 0; i < m_.coefficients.size(); ++i)
      if (same_word(m_.coefficients[i].name, name)) return static_cast<int32_t>(i + 1);
    return 0;
  }

  // The index and set of a quantifier or sum, and its condition when one follows ":":
  // the operator, the index, the set, BCOND condition ECOND. Returns the index.
  int32_t range(std::string_view op) {
    // The index and set are both parsed before the operator is emitted, so the records put the
    // operator first. In "SUM(j,COM: X(j) GT 0, Y(j))" this method handles everything up to the
    // second comma and leaves that comma to the caller.
    const int32_t index = index_number(next());
    expect(",");
    const int32_t set = set_number(next());
    emit("op", 0, op);
    emit("in", index, "");
    emit("st", set, "");
    if (accept(":")) {
      emit("op", 0, "BCOND");
      logical();
      emit("op", 0, "ECOND");
    }
    return index;
  }

  // One level of left-associative binary operators: the source word or sign and its token.
  struct binary_op {
    std::string_view source, token;
  };
  // Parses an operand, then an operator and another operand for as long as one of `ops` follows.
  // Records come out in source order without any mark of grouping, so "a+b*c" becomes a, R+, b, *,
  // c; the nesting of levels decides what is accepted, not the order of the records.
  void chain(void (compiler::*operand)(), std::initializer_list<binary_op> ops) {
    (this->*operand)();
    for (;;) {
      // The test itself consumes the operator. The search stops at the first hit, so at most one
      // lexeme is taken per round.
      const auto hit = std::find_if(ops.begin(), ops.end(), [&](const binary_op& o) {
        return std::isalpha(static_cast<unsigned char>(o.source[0])) != 0 ? accept_word(o.source) : accept(o.source);
      });
      if (hit == ops.end()) return;
      emit("op", 0, hit->token);
      (this->*operand)();
    }
  }

  // condition: OR of ANDs of (NOT) comparisons; also any arithmetic expression.
  void logical() { chain(&compiler::conjunction, {{"OR", "OR"}}); }
  void conjunction() { chain(&compiler::negation, {{"AND", "AND"}}); }
  // NOT covers the whole comparison after it, so "NOT a GT b" negates "a GT b". A comparison takes
  // one relation at most: in "a LT b LT c" the second LT is left over and reported as unexpected.
  void negation() {
    if (accept_word("NOT")) {
      emit("op", 0, "NOT");
      negation();
      return;
    }
    arithmetic();
    static constexpr std::array<std::string_view, 6> relations{"LE", "LT", "GE", "GT", "EQ", "NE"};
    for (std::string_view r : relations)
      if (accept_word(r)) {
        emit("op", 0, r);
        arithmetic();
        return;
      }
  }
  void arithmetic() { chain(&compiler::product, {{"+", "R+"}, {"-", "R-"}}); }
  void product() { chain(&compiler::signed_factor, {{"*", "*"}, {"/", "/"}}); }
  // A sign is taken before the power, so "-a^2" is parsed as the negative of a^2 and emits RN, a,
  // ^, 2. The exponent is again a signed factor, which admits "a^-b" and "a^b^c". Signs have
  // tokens of their own: "a--b" gives a, R-, RN, b.
  void signed_factor() {
    if (accept("-")) {
      emit("op", 0, "RN");
      signed_factor();
    } else if (accept("+")) {
      emit("op", 0, "RP");
      signed_factor();
    } else {
      primary();
      if (accept("^")) {
        emit("op", 0, "^");
        signed_factor();
      }
    }
  }

  // The order of the cases matters: SUM and IF count as keywords only before a bracket, and a
  // coefficient of the model is tried before a function of the same name.
  void primary() {
    const lexeme& l = peek();
    if (l.kind == '9') {
      emit("rc", 0, next().text);
    } else if (is_open(l)) {
      const std::string close = open_bracket();
      // Round brackets are recorded whatever shape the source used, which is why the comparison in
      // check_render_back evens out bracket shapes.
      emit("op", 0, "(");
      logical();
      expect(close);
      emit("op", 0, ")");
    } else if (l.kind == 'n' && same_word(l.text, "SUM") && is_open(peek(1))) {
      next();
      const std::string close = open_bracket();
      range("RSUM");
      expect(",");
      logical();
      expect(close);
      emit("op", 0, "ESUM");
    } else if (l.kind == 'n' && same_word(l.text, "IF") && is_open(peek(1))) {
      next();
      const std::string close = open_bracket();
      emit("op", 0, "BCE");
      emit("op", 0, "BCOND");
      logical();
      emit("op", 0, "ECOND");
      expect(",");
      logical();
      expect(close);
      emit("op", 0, "ECE");
    } else if (l.kind == 'n' && same_word(l.text, "$POS")) {
      next();
      const std::string close = open_bracket();
      const int32_t index = index_number(next());
      expect(",");
      const int32_t set = set_number(next());
      expect(close);
      emit("$p", 0, "");
      emit("in", index, "");
      emit("st", set, "");
    } else if (l.kind == 'n') {
      const int32_t c = coefficient(l.text);
      if (c > 0) {
        next();
        term(c);
        // Every coefficient met in an expression passes here, including those in the conditions of
        // quantifiers and sums, so all of them must be on the statement's list.
        read_.insert(c);
        return;
      }
      // A function call: each argument between BFARG and EFARG.
      static constexpr std::array<std::string_view, 12> functions{
          "ABS",  "MAX",    "MIN",    "ROUND",     "TRUNC0",       "TRUNCB",
          "SQRT", "LOGE",   "LOG10",  "LOGNORMAL", "CUMLOGNORMAL", "RAS_MATRIX"};
      std::string name = l.text;
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
      if (!is_open(peek(1)) || std::find(functions.begin(), functions.end(), name) == functions.end())
        fail(l, "'" + l.text + "' is not a coefficient of the model");
      next();
      const std::string close = open_bracket();
      emit("fn", 0, name);
      emit("op", 0, "(");
      // The first pass needs no comma, so at least one argument is parsed; "MAX()" fails because
      // primary meets the closing bracket.
      for (bool first = true; first || accept(","); first = false) {
        if (!first) emit("op", 0, ",");
        emit("op", 0, "BFARG");
        logical();
        emit("op", 0, "EFARG");
      }
      expect(close);
      emit("op", 0, ")");
    } else {
      fail(l, l.kind == 'e' ? "the statement ends too early" : "unexpected '" + l.text + "'");
    }
  }

  // A coefficient and its arguments: index names, or element names of the argument's set.
  void term(int32_t c) {
    const coefficient_t& co = m_.coefficients[static_cast<size_t>(c - 1)];
    emit("rv", c, "");
    // A coefficient without arguments takes no bracket; one written after it is left to the
    // caller, which rejects it.
    if (co.args.empty()) return;
    const std::string close = open_bracket();
    for (size_t k = 0; k < co.args.size(); ++k) {
      if (k > 0) expect(",");
      const lexeme& a = next();
      if (a.kind == '"') {
        const set_t& set = m_.sets[static_cast<size_t>(co.args[k] - 1)];
        const auto it = std::find_if(set.elements.begin(), set.elements.end(),
                                     [&](const auto& e) { return e.first == a.text; });
        if (it == set.elements.end()) fail(a, "\"" + a.text + "\" is not a fixed element of set " + set.name);
        // The element is recorded by its position from 1, which has meaning only within a set, so
        // the set's record follows. With elements dom and imp, "imp" gives 2.
        emit("el", static_cast<int32_t>(it - set.elements.begin()) + 1, "");
        emit("st", co.args[k], "");
      } else {
        emit("in", index_number(a), "");
      }
    }
    expect(close);
  }

  // The coefficients of the statement's list: the left side (or the assertion's code) and
  // the coefficients read on the right side.
  void check_coefficient_list() const {
    // The number is recovered from the formula's place in the model's vector, so f_ must refer to
    // an element of that vector and not to a copy.
    const int32_t number = static_cast<int32_t>(&f_ - m_.formulas.data()) + 1;
    const auto st = std::find_if(m_.statements.begin(), m_.statements.end(),
                                 [&](const statement_t& s) { return s.kind == "fm" && s.tbn == number; });
    if (st == m_.statements.end() || st->csr.empty()) throw std::invalid_argument(where_ + ": no statement");
    // The first entry is skipped as the left side or the assertion's code. A formula that also
    // reads its own left side therefore needs that coefficient again among the later entries.
    const std::set<int32_t> listed(st->csr.begin() + 1, st->csr.end());
    if (listed != read_) throw std::invalid_argument(where_ + ": the coefficients read differ from its list");
  }

  const model& m_;
  const formula_t& f_;
  std::string where_;
  std::vector<lexeme> lx_;
  size_t k_ = 0;
  std::set<int32_t> read_;
  std::vector<std::string> records_;
};

// Blanks dropped, every bracket written round, letters in upper case (the language is
// case-blind).
std::string normalised(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) != 0) continue;
    if (c == '[' || c == '{') c = '(';
    if (c == ']' || c == '}') c = ')';
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// The text the runtime prints for the statement: an assertion's quantifiers are followed
// by the statement's own name with the quantified indices, and "=".
std::string printed_form(const model& m, const formula_t& f) {
  if (f.lhs > 0) return f.text;
  const std::vector<lexeme> lx = lex(f.text, "assertion");
  size_t k = 0, end = 0;
  std::vector<std::string> indices;
  // Each quantifier begins with four lexemes, the bracket, ALL, a comma and the index, hence the
  // look ahead by 3.
  while (k + 3 < lx.size() && lx[k].kind == 'p' && opening.find(lx[k].text[0]) != std::string_view::npos &&
         same_word(lx[k + 1].text, "ALL")) {
    indices.push_back(lx[k + 3].text);
    // Depth is counted because a quantifier's condition may hold brackets of its own. Working on
    // lexemes keeps brackets inside quoted names from being counted.
    int depth = 0;
    for (; k < lx.size(); ++k) {
      if (lx[k].kind == 'p' && opening.find(lx[k].text[0]) != std::string_view::npos) ++depth;
      if (lx[k].kind == 'p' && closing.find(lx[k].text[0]) != std::string_view::npos && --depth == 0) break;
    }
    end = lx[k].at + 1;
    ++k;
  }
  (void)m;
  std::string name = "Assertion";
  if (!indices.empty()) {
    name += "(";
    for (size_t i = 0; i < indices.size(); ++i) name += (i > 0 ? "," : "") + indices[i];
    name += ")";
  }
  return f.text.substr(0, end) + " " + name + " = " + f.text.substr(end);
}

}  // namespace

std::vector<std::string> statement_records(const model& m, int32_t number) {
  // Checked before the compiler is built, whose own lookup would throw std::out_of_range instead.
  if (number < 1 || static_cast<size_t>(number) > m.formulas.size())
    throw std::invalid_argument("no formula " + std::to_string(number));
  return compiler(m, number).run();
}

token_records::object_names names_of(const model& m) {
  token_records::object_names n;
  for (const coefficient_t& c : m.coefficients) {
    n.csnam.push_back(c.name);
    n.csnind.push_back(static_cast<int32_t>(c.args.size()));
  }
  for (const set_t& s : m.sets) {
    n.stnam.push_back(s.name);
    n.stelst.push_back(s.fixed ? "k" : "r");
    n.stszub.push_back(s.size_bound);
    // The start of the set's elements in the joined list, counted from 1, so it must be taken
    // before they are appended. Fixed sets of 2 and 3 elements at the front start at 1 and 3; a
    // set that is not fixed gets 0.
    n.stadd.push_back(s.fixed ? static_cast<int32_t>(n.stel.size()) + 1 : 0);
    for (const auto& e : s.elements) n.stel.push_back(e.first);
  }
  n.innam = m.index_names;
  return n;
}

std::vector<std::string> check_render_back(const model& m, int32_t number, const std::vector<std::string>& records) {
  const formula_t& f = m.formulas.at(static_cast<size_t>(number - 1));
  const token_records::object_names names = names_of(m);
  // The runtime names an assertion's statement from the kind of the statement being run.
  std::string& kind = aritherror::aritherror_vars.currentigtp;
  const std::string kept = kind;
  kind = f.lhs > 0 ? "fm" : "as";
  std::string errmes;
  std::vector<std::string> lines;
  {
    token_records::failing_operation_scope soft;
    try {
      lines = rendered_lines(records, names.tables(), errmes);
    } catch (const token_records::expression_failure& e) {
      kind = kept;
      throw std::invalid_argument("statement " + std::to_string(number) + " cannot be printed: " + e.message);
    }
  }
  kind = kept;
  std::string printed;
  for (const std::string& l : lines) {
    // Offset 5 is column 6. A longer line or an earlier start is refused before the wording is
    // compared, since that comparison ignores blanks.
    if (l.size() > 75 || l.find_first_not_of(' ') < 5)
      throw std::invalid_argument("statement " + std::to_string(number) + " is printed outside columns 6 to 75");
    // Lines are joined without a separator; their indentation disappears in normalised, so where
    // the renderer breaks a line does not matter.
    printed += l;
  }
  if (normalised(printed) != normalised(printed_form(m, f)))
    throw std::invalid_argument("statement " + std::to_string(number) + " is printed back as \"" + printed +
                                "\", not as its text \"" + f.text + "\"");
  return lines;
}

std::string statement_header(int32_t number) { return "FM" + std::to_string(number); }

}  // namespace auxwriter
