// The arithmetic error report: the table of error codes, the active indices, the failing operation,
// the statement printed back, and the values of its objects dumped before the stop.
#include "statements/mzier.h"

#include <algorithm>
#include <span>

#include "coefficients/set_labels.h"
#include "coefficients/token_records.h"
#include "command_file/mzbas1.h"
#include "core/core_services.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "header_array/classic_reads.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/coefficient_value_writer.h"
#include "statements/failing_operation.h"
#include "statements/statement_support.h"

namespace {

// Turns an arithmetic error code and the context recorded in aritherror_vars into a terminal
// report that ends in a user-class stop. mzier picks the table row of the code and prints the
// context; it then either dumps the objects of a coefficient's updates, or reads the statement's
// token records, looks for the failing operation, prints the statement and dumps the objects on
// its right side. The records are read under a name built by mzierheader, so that name has to be
// formed first. Object lists hold coefficients as positive and variables as negative numbers, and
// dump_values relies on that sign.
constexpr std::string_view rname = "MZIER";

// One row of the error codes: the description, the value line (up to two values, 1 for
// errorrval1 and 2 for errorrval2, 0 for none), the kind of operation searched for, the
// counter of that kind and the text of the final stop.
struct code_row {
  // Two error codes may share a row: 11 and 21 both select zero raised to the power zero. A row
  // with a single code repeats it.
  std::array<int32_t, 2> codes;
  std::string_view description;
  std::string_view value1_text;
  int value1;
  std::string_view value2_text;
  int value2;
  std::string_view type;
  // A pointer to member, so the row says which counter to read and mzier fetches its current value
  // from aritherror_vars when it needs the operation number.
  int32_t aritherror::aritherror_t::*counter;
  std::string_view final_text;
};

using ctx = aritherror::aritherror_t;
constexpr std::string_view first_when = "\\\\n    This occurred first when:\\\\n";

// The size has to follow the number of rows. With fewer than 13 initialisers the leftover rows
// would hold codes 0 and a null counter, and an ier of 0 would match one of them instead of
// reaching the unexpected-IER stop.
const std::array<code_row, 13>& code_rows() {
  static const std::array<code_row, 13> rows{{
      {{2, 2}, "\\\\n    Division by zero when this is not allowed.", "    numerator=", 1, "", 0, "divz",
       &ctx::errordivno, "E-Division by zero"},
      {{3, 3}, "\\\\n    Division of zero by zero when this is not allowed.", "", 0, "", 0, "divz", &ctx::errordivno,
       "E-Unexpected division of zero by zero"},
      {{4, 4}, "\\\\n    Division of a nonzero by zero when this is not allowed.", "    nonzero numerator=", 1, "", 0,
       "divz", &ctx::errordivno, "E-Unexpected division of nonzero by zero"},
      {{11, 21}, "\\\\n    Zero raised to the power zero.", "", 0, "", 0, "power", &ctx::errorpowerno,
       "E-Zero raised to power zero"},
      {{12, 22}, "\\\\n    Zero raised to a negative power.", "    power = ", 2, "", 0, "power", &ctx::errorpowerno,
       "E-Zero raised to negative power"},
      {{13, 23}, "\\\\n    Negative number raised to the power zero.", "    negative number = ", 1, "", 0, "power",
       &ctx::errorpowerno, "E-Negative number raised to power zero"},
      {{14, 14}, "\\\\n    Negative number raised to non-integer power.", "    negative = ", 1,
       ", non-integer power= ", 2, "power", &ctx::errorpowerno, "E-Negative raised to non-integer power"},
      {{24, 24}, "\\\\n    Integer raised to negative power in an integer expression.", "    integer = ", 1,
       ", negative power = ", 2, "power", &ctx::errorpowerno, "E-integer raised to negative power in int expression"},
      {{31, 31}, "\\\\n    Attempt to take square root of a negative number.",
       "    value of square root argument is ", 1, "", 0, "sqrt", &ctx::errorsqrtno,
       "E-square root of a negative number"},
      {{32, 32}, "\\\\n    Attempt to take LOGE of zero or of a negative number.", "    value of LOGE argument is ", 1,
       "", 0, "loge", &ctx::errorlogeno, "E-loge of zero or of a negative number"},
      {{33, 33}, "\\\\n    Attempt to take LOG10 of zero or of a negative number.", "    value of LOG10 argument is ",
       1, "", 0, "log10", &ctx::errorlog10no, "E-log10 of zero or of a negative number"},
      {{34, 34}, "\\\\n    Attempt to take LOGNORMAL of zero or of a negative number.",
       "    value of LOGNORMAL argument is ", 1, "", 0, "logn", &ctx::errorlognormalno,
       "E-LOGNORMAL of zero or of a negative number"},
      {{35, 35}, "\\\\n    Attempt to take CUMLOGNORMAL of zero or of a negative number.",
       "    value of CUMLOGNORMAL argument is ", 1, "", 0, "clogn", &ctx::errorcumlognormalno,
       "E-CUMLOGNORMAL of zero or of a negative number"},
  }};
  return rows;
}

std::string real_text(float v) { return std::string(m_str::str_from_re(v).view()); }

// The label of the debug line of an operation not found, by kind.
std::string_view counter_label(std::string_view type) {
  // The first column has to use the same spellings as the type column of code_rows, because the
  // lookup compares the two as text.
  static constexpr std::array<std::array<std::string_view, 2>, 7> labels{{{"divz", " [ErrorDivNo="},
                                                                          {"power", " [ErrorPowerNo="},
                                                                          {"sqrt", " [ErrorSqrtNo="},
                                                                          {"loge", " [ErrorLogeNo="},
                                                                          {"log10", " [ErrorLog10No="},
                                                                          {"logn", " [ErrorLogNormalNo="},
                                                                          {"clogn", " [ErrorCumLogNormalNo="}}};
  for (const auto& l : labels)
    if (l[0] == type) return l[1];
  // An unlisted type still gives a closed bracket, since the caller appends the number and "]".
  return " [";
}

// The statement kinds the report knows: the header kind and the processor's kind.
struct kind_row {
  std::string_view kind, header_kind;
};
// header_kind serves twice: it selects the header name in mzierheader and is the statement type
// handed to the search. A "cy" statement with number 12 is therefore read from header FM12 and
// searched as "fm".
constexpr std::array<kind_row, 8> kinds{{{"fm", "fm"},
                                         {"as", "fm"},
                                         {"st", "fm"},
                                         {"cy", "fm"},
                                         {"br", "fm"},
                                         {"ud", "ud"},
                                         {"sm", "sm"},
                                         {"bs", "bs"}}};

void active_indices(const ctx& c, std::string& errmes) {
  // The recorded count is capped at max_active_indices, which bounds the loop over the context
  // arrays below; zero or less prints nothing.
  const int32_t n = std::min(c.numactiveind, aritherror::max_active_indices);
  if (n <= 0) return;
  qd_output::qd_to_out_1('t', 0, n == 1 ? std::string("    (There is 1 active index)")
                                          : "    (There are " + std::to_string(n) + " active indices)");
  const wnmzcom1_t& tables = wnmzcom1::tables;
  // Entries of the context arrays are used from 1, so k is the loop number itself and entry 0 is
  // not read.
  for (int32_t i = 1; i <= n; ++i) {
    const auto k = static_cast<size_t>(i);
    const int32_t set = c.errorindsetno[k], pos = c.errorindval[k];
    // A set number outside 1..numst must not be used to look up the tables. The line then shows
    // the set as its number and the element as its position, so set 0 with position 4 prints as
    // set "0", value "4".
    const bool known = set >= 1 && set <= tables.numst;
    const std::string set_name = known ? std::string(fixed_field::rtrim(tables.stnam(set))) : std::to_string(set);
    std::string element = std::to_string(pos);
    if (known) {
      std::string label(40, ' ');
      int32_t len = 0;
      const std::array<int32_t, 1> arg{pos}, argset{set};
      // Asks for the label of a single position in a single set. The buffer is 40 characters wide,
      // and the returned length is clamped to 0..40 before the label is cut from it.
      set_labels::qdatc2(1, arg, argset, tables.stelst, tables.stadd, tables.stel, ",", false, label, len, errmes);
      element = label.substr(0, static_cast<size_t>(std::clamp<int32_t>(len, 0, 40)));
    }
    qd_output::qd_to_out_1('t', 0,
                           "    index \"" + std::string(fixed_field::rtrim(c.errorindname[k])) + "\" from set \"" +
                               set_name + "\", value \"" + element + "\" (element " + std::to_string(pos) + ")");
  }
}

// The failing operation within the statement: its operands printed, or a note that it
// was not found (a damaged statement is counted as a warning and the report goes on).
void failing_operation_part(const std::vector<std::string>& records, std::string_view processor_kind,
                            const code_row& row, int32_t number, const token_records::object_tables& names,
                            std::string& errmes) {
  const failing_operation f = find_failing_operation(records, processor_kind, row.type, number, names);
  // A non-empty status means the rebuild failed. It is counted as a warning and errmes gets a W-
  // text, so the report can continue; found is still false in that case, and control goes on into
  // the not-found branch below.
  if (!f.status.empty()) {
    termination::qdwrn("in", 1);
    errmes = "W-Fatal error from WNRWOV2. Please notify suppliers of this code.";
    qd_output::qd_to_out_1('t', 0,
                           "\\\\n  %INFORMATION. Suppressing the fatal error from WNRWOV2 so that this error report "
                           "can be completed.\\\\n");
  }
  if (!f.found) {
    qd_output::qd_to_out_1('t', 0, " [Extra info about the error not found in WNRWOV2]");
    // The extra line with the operation number appears only under the debug switch; for the fifth
    // division it reads " [ErrorDivNo=5]".
    if (mzdebg::debg[mzdebg::expression_error_counter])
      qd_output::qd_to_out_1('t', 0, std::string(counter_label(row.type)) + std::to_string(number) + "]");
    return;
  }
  auto show = [&](std::string_view heading, const std::vector<std::string>& operand) {
    qd_output::qd_to_out_1('t', 0, std::string(heading));
    // Each operand is a record list of its own, so it is printed from 1 to its size rather than by
    // its place in the statement. The returned status is not used.
    print_statement(operand, 1, static_cast<int32_t>(operand.size()), names);
  };
  if (row.type == "divz") {
    show("\\\\n    Expression for numerator is:\\\\n", f.left);
    show("\\\\n    Expression for the denominator is:\\\\n", f.right);
  } else if (row.type == "power") {
    show("\\\\n    Expression for value being raised to power is:\\\\n", f.left);
    show("\\\\n    Expression for the power is:\\\\n", f.right);
  } else {
    // For the function types the argument is delivered as the right operand, and the left list is
    // not shown.
    show("\\\\n    Expression for the function argument is:\\\\n", f.right);
  }
}

// The coefficients (positive) and variables (negative) on the right side of a statement:
// coefficients in increasing number, then variables in increasing number.
std::vector<int32_t> right_side_objects(const std::vector<std::string>& records, bool submatrix,
                                        std::string& errmes) {
  const wnmzcom1_t& tables = wnmzcom1::tables;
  const auto n = static_cast<int32_t>(records.size());
  int32_t start = 1;
  // A submatrix statement is scanned from its first record. Other kinds first walk over the left
  // side, so that the object being assigned is not listed unless it also occurs on the right.
  if (!submatrix) {
    int32_t pos = 1;
    for (;;) {
      if (pos > n)
        stops::stop(stops::routine{rname}, errmes, "E-Did not find assignment operator",
                    termination::error_class::program);
      token_records::token tk;
      int32_t next = pos;
      token_records::wnnxpt(0, records, pos, n, next, tk, errmes);
      if (tk.tktp == "op" && fixed_field::rtrim(tk.tkop) == ":=") {
        // next is where the token after := begins: if it is 5, the marking below covers records
        // 5..n.
        start = next;
        break;
      }
      // A token that does not move the position forward would keep this loop running forever, so
      // it ends in the same stop as a missing operator.
      if (next <= pos)
        stops::stop(stops::routine{rname}, errmes, "E-Did not find assignment operator",
                    termination::error_class::program);
      pos = next;
    }
  }
  // One flag per coefficient and per variable, indexed from 1 through a leading pad.
  std::vector<char> cs1(static_cast<size_t>(std::max(tables.numcs, 1)) + 1, 'n');
  // The size is at least 2 even when the table is empty, so the span taken past the pad still has
  // one element.
  std::vector<char> vc1(static_cast<size_t>(std::max(tables.numvc, 1)) + 1, 'n');
  if (start <= n) {
    // A statement naming an object the tables do not have is damaged: nothing is dumped
    // and the report goes on.
    token_records::failing_operation_scope soft;
    try {
      std::string status;
      // This pass and the next mark the same flags, so a coefficient found by both still enters
      // the list once.
      token_records::wntoix(0, records, start, n, "rv", 'y', std::span<char>(cs1).subspan(1), status);
      token_records::wntoix(0, records, start, n, "mp", 'y', std::span<char>(cs1).subspan(1), status);
      if (!submatrix) token_records::wntoix(0, records, start, n, "vv", 'y', std::span<char>(vc1).subspan(1), status);
    } catch (const token_records::expression_failure&) {
      // Flags set before the failure are dropped with this return: the caller gets an empty list,
      // and dump_values then prints nothing.
      return {};
    }
  }
  std::vector<int32_t> list;
  for (int32_t c = 1; c <= tables.numcs; ++c)
    if (cs1[static_cast<size_t>(c)] == 'y') list.push_back(c);
  // Variables are negated to tell them from coefficients: coefficients 2 and 5 with variable 3
  // give the list 2, 5, -3.
  for (int32_t v = 1; v <= tables.numvc; ++v)
    if (vc1[static_cast<size_t>(v)] == 'y') list.push_back(-v);
  return list;
}

// The values of each coefficient and variable of the list, one header each of the
// assertion-failure values file.
void dump_values(const std::vector<int32_t>& list, std::string& errmes) {
  const wnmzcom1_t& tables = wnmzcom1::tables;
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  std::string first, last;
  int32_t headers = 0;
  bool coefficients = false, variables = false, sorry_said = false;
  for (const int32_t e : list) {
    // Zero has no sign to say whether a coefficient or a variable is meant, so it is an internal
    // error.
    if (e == 0)
      stops::stop(stops::routine{rname}, errmes, "E-Unexpected ThisCVNO=0", termination::error_class::program);
    const bool cs = e > 0;
    const std::string name(fixed_field::rtrim(cs ? tables.csnam(e) : tables.vcnam(-e)));
    // The count is tested again for each object, so a list can be written in part. Once the
    // headers have run out the loop still goes on, but the apology is printed once and names just
    // the first object left out.
    if (mzbas1_vars.numheadassertfailwritten <= 9998) {
      const std::string header = next_failure_header();
      (headers == 0 ? first : last) = header;
      ++headers;
      (cs ? coefficients : variables) = true;
      mzwcuvv(cs ? "cs" : "vc", cs ? e : -e, "har", mzbas1_vars.assertfailunit, header,
              fixed_field::fit("Values of " + name, 70), false, true, errmes);
    } else if (!sorry_said) {
      qd_output::qd_to_out('t', 0, " [Sorry unable to write values of \"", name, "\" - have run", " out of headers]");
      sorry_said = true;
    }
  }
  // No header was written, either because the list was empty or because the headers had already
  // run out, so there is no summary to print.
  if (headers == 0) return;
  const std::string word = coefficients && variables ? "Coeff/Variable" : coefficients ? "Coefficient" : "Variable";
  if (headers == 1)
    qd_output::qd_to_out('t', 0, " [Have written ", word, " values to header \"", first, "\"");
  else
    qd_output::qd_to_out('t', 0, " [Have written ", word, " values to headers \"", first, "\" to \"", last, "\"");
  qd_output::qd_to_out('t', 0, "  of file \"", std::string(fixed_field::rtrim(mzbas1_vars.assertfailfilename)), "\".]");
}

// The coefficients and variables of the updates of coefficient csno, each once, in the
// order of the updates' lists.
std::vector<int32_t> update_objects(int32_t csno, std::string& errmes) {
  const wnmzcom1_t& tables = wnmzcom1::tables;
  std::vector<int32_t> list;
  if (tables.numud <= 0) return list;
  // Counts the entries of all matching updates, repeats included. It lets the routine return early
  // when there are none and bounds the length of the finished list.
  int64_t total = 0;
  for (int32_t u = 1; u <= tables.numud; ++u)
    if (tables.udlscn(u) == csno) total += tables.udncvi(u);
  if (total <= 0) return list;
  int64_t k = 0;
  for (int32_t u = 1; u <= tables.numud; ++u) {
    if (tables.udlscn(u) == csno) {
      for (int32_t j = 1; j <= tables.udncvi(u); ++j) {
        // Checks both the declared dimension and the real size of udcvi before the entry is read.
        if (k + j > tables.dimudcvi || k + j > tables.udcvi.size())
          stops::stop(stops::routine{rname}, errmes, "E-UDCVISkip problem", termination::error_class::program);
        const int32_t e = tables.udcvi(k + j);
        // The linear search keeps the order of first occurrence: entries 4, -2, 4 give the list 4,
        // -2.
        if (std::find(list.begin(), list.end(), e) != list.end()) continue;
        if (static_cast<int64_t>(list.size()) >= total)
          stops::stop(stops::routine{rname}, errmes, "E-NumCoefVar problem", termination::error_class::program);
        list.push_back(e);
      }
    }
    // k is the offset of the next update's block in udcvi, so it has to move on for updates of
    // other coefficients too. With counts 2, 3, 1 the third update starts at offset 5 and its
    // entry is udcvi(6).
    k += tables.udncvi(u);
    if (k > tables.dimudcvi)
      stops::stop(stops::routine{rname}, errmes, "E-UDCVISkip problem", termination::error_class::program);
  }
  return list;
}

}  // namespace

void mzierheader(std::string_view actp, int32_t actno1, int32_t actno2, std::string& thisheader, int32_t& len,
                 std::string& errmes) {
  qd_callinfo::trace_scope trace("MZIERHeader");
  // Formats a number into a 32-character buffer and keeps just the reported length, so no padding
  // gets into the header name.
  auto number = [&](int32_t v) {
    std::string t(32, ' ');
    int32_t l = 0;
    qdpitc(v, t, l, errmes);
    return t.substr(0, static_cast<size_t>(std::clamp(l, 0, 32)));
  };
  const std::string t1 = number(actno1);
  std::string name;
  if (actp == "fm") {
    name = "FM" + t1;
  } else if (actp == "sm" || actp == "bs") {
    // Equation and variable numbers both enter the name: "sm" with 3 and 2 gives SME3V2, and "bs"
    // gives BSE3V2. The "fm" and "ud" names leave actno2 out, as in FM12.
    name = (actp == "sm" ? "SME" : "BSE") + t1 + "V" + number(actno2);
  } else if (actp == "ud") {
    name = "UD" + t1;
  } else {
    errmes = fixed_field::fit("E-Unexpected ACTP: " + std::string(actp) + " [Expect fm,sm,bs or ud]",
                              std::max<size_t>(errmes.size(), 70));
    termination::stop(termination::routine{"MZIERHeader"}, errmes, termination::error_class::program);
  }
  // len is the length of the name as built, not the width of thisheader; mzier uses it to cut the
  // header text from its 40-character buffer.
  len = static_cast<int32_t>(name.size());
  fixed_field::assign(thisheader, name);
}

std::vector<std::string> statement_token_records(int32_t axtun, std::string_view header, std::string& errmes) {
  char found = ' ';
  int32_t numdim = 0, lenstrings = 0;
  std::array<int64_t, 15> dims{};
  int64_t total = 0;
  qdbas1_procedures::tphabasicinfo info;
  // The shape is read before the data, because the number of records is needed to size the buffer
  // for getcvc.
  hahmdv3(axtun, header, true, false, true, 'c', found, numdim, dims, total, info, lenstrings, errmes);
  // Token records have to be a one-dimensional array of 4-character strings, and the count must
  // fit the int32_t it is narrowed to below.
  if (numdim != 1 || lenstrings != 4 || dims[0] < 0 || dims[0] > INT32_MAX)
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected NUMDIM or LenStrings", termination::error_class::program);
  const auto n = static_cast<int32_t>(dims[0]);
  // The read gets a buffer of at least one record even when the count is 0; the resize afterwards
  // brings the result back to the true count, which may be empty.
  std::vector<std::string> records(static_cast<size_t>(std::max(n, 1)), std::string(4, ' '));
  std::string lname(70, ' ');
  getcvc(axtun, header, records, static_cast<int32_t>(records.size()), 1, n, 4, lname, errmes);
  records.resize(static_cast<size_t>(n));
  return records;
}

void mzier(int32_t ier, int32_t axtun, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  const ctx& aritherror_vars = aritherror::aritherror_vars;
  const std::string ca(fixed_field::rtrim(aritherror_vars.currentaction));
  const std::string ca2(fixed_field::rtrim(aritherror_vars.currentaction2));

  if (ier == 1)
    stops::stop(stops::routine{rname}, errmes, "E-Do not expect IER=1 here", termination::error_class::program);
  // The code also selects the form of the report: -120 is the update form, -99 and above the full
  // form, and anything else below -99 the short form. For example, -100 prints just the short
  // heading, while 14 prints the full report.
  const bool update_mode = ier == -120;
  const bool full_report = ier >= -99;
  if (update_mode) {
    qd_output::qd_to_out('t', 0, "\\\\n   This occurred while completing ", ca, ".");
  } else if (!full_report) {
    qd_output::qd_to_out('t', 0, "\\\\n   This occurred doing ", ca, ",\\\\n    ", ca2, ".");
  } else {
    qd_output::qd_to_out_1('t', 0, "\\\\n    Arithmetic error report\\\\n    -----------------------");
    qd_output::qd_to_out('t', 0, "\\\\n %% Error doing ", ca, ",\\\\n    ", ca2, ".");
  }

  // Description and values.
  const code_row* row = nullptr;
  // There is no break, so the last matching row wins. That is harmless while every code stands in
  // one row only; a new row that repeats a code would replace the earlier one.
  for (const code_row& r : code_rows())
    if (r.codes[0] == ier || r.codes[1] == ier) row = &r;
  std::string final_text = "E-Arithmetic error";
  if (row != nullptr) {
    qd_output::qd_to_out('t', 0, row->description, first_when);
    // value1 and value2 say which recorded value to print, not its place in the line: codes 12 and
    // 22 print errorrval2 first. The second value is looked at only when there is a first one.
    if (row->value1 != 0) {
      auto value = [&](int which) {
        return real_text(which == 1 ? aritherror_vars.errorrval1 : aritherror_vars.errorrval2);
      };
      std::string line = std::string(row->value1_text) + value(row->value1);
      if (row->value2 != 0) line += std::string(row->value2_text) + value(row->value2);
      qd_output::qd_to_out_1('t', 0, line);
    }
    // Codes -100 and -120 have no row and keep the general text; any other code without a row
    // stops just below as unexpected.
    final_text = row->final_text;
  } else if (ier != -100 && ier != -120) {
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected IER=" + std::to_string(ier),
                termination::error_class::program);
  }
  // A caller that hands in a failure already has its stop under way: the report ends here
  // and the caller passes the failure on.
  if (!errmes.empty() && errmes[0] == 'E') return;

  if (full_report) active_indices(aritherror_vars, errmes);

  // In this mode axtun carries the number of the coefficient being updated. In the other modes the
  // same argument is the unit from which the statement's records are read.
  if (update_mode) dump_values(update_objects(axtun, errmes), errmes);
  if (!update_mode) {
    // The statement's token records.
    const std::string kind = fixed_field::fit(aritherror_vars.currentigtp, 2);
    // The recorded type is fitted to two characters first, so that it can equal the two-letter
    // kinds of the table.
    const auto k = std::find_if(kinds.begin(), kinds.end(), [&](const kind_row& r) { return r.kind == kind; });
    if (k == kinds.end())
      stops::stop(stops::routine{rname}, errmes, "E-Unexpected currentIGTP:" + kind, termination::error_class::program);
    std::string header(40, ' ');
    int32_t len = 0;
    mzierheader(k->header_kind, aritherror_vars.currentactno1, aritherror_vars.currentactno2, header, len, errmes);
    const std::vector<std::string> records =
        statement_token_records(axtun, header.substr(0, static_cast<size_t>(len)), errmes);
    // The search and both printing steps share these name tables. The search itself runs only in a
    // full report with a known code and is left out for "sm" statements.
    const token_records::object_tables names = token_records::model_object_tables();
    if (full_report && row != nullptr && k->header_kind != "sm")
      failing_operation_part(records, k->header_kind, *row, aritherror_vars.*(row->counter), names, errmes);
    qd_output::qd_to_out_1('t', 0, "\\\\n    Expression being evaluated is:\\\\n");
    print_statement(records, 1, static_cast<int32_t>(records.size()), names);
    // This comes after the statement has been printed, so a missing assignment operator, which
    // stops the run, still leaves the statement on the terminal.
    dump_values(right_side_objects(records, k->header_kind == "sm", errmes), errmes);
    qd_output::qd_to_out('t', 0, "\\\\n    This occurred doing ", ca, ",\\\\n    ", ca2, ".");
  }

  // The manual reference is an optional service: when none is installed, the report goes on
  // without it.
  if (core_services.manreftt) core_services.manreftt("qdd9.7.4", "[See section 7.4 of QDD-9.]", errmes);
  qd_output::qd_to_out_1('t', 0,
                         "\\\\n    If you have a log file search for \"Arithmetic error report\" "
                         "to locate the\\\\n    start of the report.");
  qd_output::qd_to_out_1('t', 0,
                         "\\\\n    End of arithmetic error report\\\\n    ------------------------------");
  // Replaces any W- status left by the search, so the run ends with the text of the arithmetic
  // error. The field keeps its width when that is more than 70 characters and is 70 otherwise.
  errmes = fixed_field::fit(final_text, std::max<size_t>(errmes.size(), 70));
  // The arithmetic error itself is a user-class stop, while the inconsistencies detected above
  // stop with class program.
  termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
}
