// The expression processor: the operator handlers (binary, unary, end of construct, function
// call) and the state machine that walks a statement's tokens and reduces by precedence.
#include "expressions/expression_processor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/state_registry.h"
#include "expressions/argument_checks.h"
#include "expressions/expression_stacks.h"
#include "model_tables/wnmzcom1.h"

namespace wnrw {
// Shared by the handlers below: run() sets arefixing at the start of each statement, and the
// binary, unary and end handlers read it to decide whether real operators on variable expressions
// are rewritten as their variable forms. A handler called outside a walk sees the value of the
// last one.
wnrw_t flags;
}  // namespace wnrw

namespace {

const state_registry::registrar reg{state_registry::rank::expressions, "wnrw", [] { wnrw::flags.reset(); }};

using termination::error_class;
using token_records::expression_stop;
using records = std::vector<std::string>;

// Compares whole words, so a padded operator must be trimmed before the call; "* " would not match
// "*".
bool one_of(std::string_view s, std::initializer_list<std::string_view> set) {
  return std::find(set.begin(), set.end(), s) != set.end();
}
// The set is a string of one-letter codes, so has("r01", '0') asks whether '0' is one of three
// types.
bool has(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

void say(const std::string& line) { qd_output::qd_to_out_1('t', 0, line); }

std::string quoted(std::string_view s) { return "\"" + std::string(fixed_field::rtrim(s)) + "\""; }

// The value stack's columns at entry k.
char vt(int32_t k) { return wnstack::stacks.vtsk(k)[0]; }
char ec(int32_t k) { return wnstack::stacks.ecsk(k)[0]; }
// Types: 'r' real, 'i' integer, 'v' expression in the variables, 'l' logical, '0' and '1' known
// constants, 'z' a zero among the variables, 'f' a function call being read. Classes tell how the
// text must be bracketed: 't' stands alone, 's' is a product, 'w' is a sum or something as loose.
// '0' and 'z' own no records on VESK, so their length must be 0.
void set_value(int32_t k, char type, int32_t len, char cls) {
  wnstack::stacks.vtsk(k) = std::string(1, type);
  wnstack::stacks.velsk(k) = len;
  wnstack::stacks.ecsk(k) = std::string(1, cls);
}

records tok(std::string_view tktp, std::string_view text, std::string& errmes) {
  return token_records::encode(tktp, 0, text, errmes);
}

// Records first .. first+n-1 of VESK, OESK or the statement itself.
records vesk_range(int32_t first, int32_t n) {
  // Returns copies, because the callers write the records back to overlapping places of VESK,
  // which may also be reallocated on the way.
  records r;
  for (int32_t i = 0; i < n; ++i) r.push_back(wnstack::stacks.vesk(first + i));
  return r;
}
// The top n records in their stored order; with n equal to the length in OELSK this is the whole
// text of the top operator.
records oesk_top(int32_t n) {
  records r;
  for (int32_t i = wnstack::stacks.tpoesk - n + 1; i <= wnstack::stacks.tpoesk; ++i)
    r.push_back(wnstack::stacks.oesk(i));
  return r;
}
records source_range(const statement_source& src, int32_t first, int32_t n, std::string& errmes) {
  records r;
  for (int32_t i = 0; i < n; ++i) r.push_back(token_records::read_record(src.unit, src.records, first + i, errmes));
  return r;
}

// Writes recs at VESK(at ..), growing VESK first.
void put_vesk(int32_t at, const records& recs, std::string& errmes) {
  // Three records at position 11 need room up to 13. The stack top is not moved here; each caller
  // sets tpvesk itself, since it often rewrites records below the old top.
  const int32_t need = at + static_cast<int32_t>(recs.size()) - 1;
  if (need > wnstack::stacks.mmvesk) wnstack::wnavek("d", 2 * need, need, errmes);
  for (size_t i = 0; i < recs.size(); ++i) wnstack::stacks.vesk(at + static_cast<int32_t>(i)) = recs[i];
}

void append(records& to, const records& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

// ---------------------------------------------------------------- binary operators

void wnrwob(std::string_view op6, bool dzfat, bool& isdvbz, bool useintvt, std::string& errmes) {
  // Replaces the two top values and the top operator by one value. The records of the right
  // operand end at tpvesk and those of the left lie directly below them, so the result is written
  // from the left operand's first record on. The checks come first, then the cases where a known
  // 0, 1 or 'z' makes the text shorter, and last the general text with its brackets. The result
  // takes the left operand's slot p, and pop() then drops the right slot and the operator.
  wnstack_t& stacks = wnstack::stacks;
  isdvbz = false;
  const std::string op(fixed_field::rtrim(op6));
  if (!one_of(op, {"*", "/", ":=", "AND", "EQ", "GE", "GT", "LE", "LT", "NE", "OR", "R+", "R-", "SM", "V+", "V-", "^"}))
    expression_stop("WNRWOB", "E-UNEXPECTED OPERATION [2]:" + op, error_class::program, errmes);
  if (stacks.tpvtsk < 2 || stacks.tpopsk < 1)
    expression_stop("WNRWOB", "E-TOO FEW VALUES ON STACK", error_class::program, errmes);
  const int32_t p = stacks.tpvtsk - 1;
  const char vt1 = vt(p), vt2 = vt(p + 1), ec1 = ec(p), ec2 = ec(p + 1);
  const int32_t lv1 = stacks.velsk(p), lv2 = stacks.velsk(p + 1), lo1 = stacks.oelsk(stacks.tpopsk);
  const bool fixing = wnrw::flags.arefixing;
  constexpr std::string_view rl = "r01", num = "ri01";
  // Integers take part in arithmetic only with useintvt; without it an 'i' fails the type check
  // below. The constants '0' and '1' count as real and as integer alike.
  const bool both_rl = has(rl, vt1) && has(rl, vt2);
  const bool both_num = useintvt && has(num, vt1) && has(num, vt2);

  // Real operators want numbers on both sides, V+ and V- want variable expressions, SM a number on
  // the left and a variable expression on the right. For := the type of the left side decides what
  // the right may be, and the remaining operators, AND and OR, want two logical values.
  bool ok = false;
  if (op == "*")
    ok = both_rl || (fixing && vt1 == 'r' && vt2 == 'v') || both_num;
  else if (one_of(op, {"/", "R+", "R-", "LT", "LE", "GT", "GE", "NE", "EQ", "^"}))
    ok = both_rl || both_num;
  else if (op == "V+" || op == "V-")
    ok = has("vz", vt1) && has("vz", vt2);
  else if (op == "SM")
    ok = has("vz", vt2) && (vt1 == 'r' || (useintvt && vt1 == 'i'));
  else if (op == ":=")
    ok = vt1 == 'r' ? (has(rl, vt2) || (useintvt && vt2 == 'i')) : vt1 == 'v' ? has("rvz", vt2) : true;
  else
    ok = vt1 == 'l' && vt2 == 'l';
  if (!ok) {
    say("LV1=" + std::to_string(lv1) + ", LV2=" + std::to_string(lv2));
    const int32_t first = std::max(stacks.tpvesk - std::max(lv1, 0) - std::max(lv2, 0) + 1, 1);
    for (int32_t k = first; k <= stacks.tpvesk && k <= stacks.mmvesk; ++k)
      say("VESK(" + std::to_string(k) + ")=" + quoted(stacks.vesk(k)));
    say(" WNRWOB. OP=" + quoted(op));
    say(" WNRWOB. VT1=\"" + std::string(1, vt1) + "\", VT2=\"" + std::string(1, vt2) + "\"");
    expression_stop("WNRWOB", "E-Unexpected value types", error_class::program, errmes);
  }
  // A real coefficient times a variable expression, while fixing, is written with "SM".
  const bool to_sm = op == "*" && fixing && vt1 == 'r' && vt2 == 'v';
  if (to_sm) {
    const records sm = tok("op", "SM", errmes);
    // The new records overwrite the old ones in place, and the length stored in OELSK stays as it
    // is, so both operators must take the same number of records.
    if (sm.size() != tok("op", "*", errmes).size())
      expression_stop("WNRWOB", "E-ConvertMultToSM problem", error_class::program, errmes);
    for (size_t i = 0; i < sm.size(); ++i) stacks.oesk(stacks.tpoesk - lo1 + 1 + static_cast<int32_t>(i)) = sm[i];
  }
  if (!has("stw", ec1) || !has("stw", ec2))
    expression_stop("WNRWOB", "E-unexpected expression complexity", error_class::program, errmes);
  // An OR as operand of AND must have come through brackets: wnrwoe keeps the brackets of a
  // logical value and gives it class 't', while a bare OR has class 'w'.
  if (op == "AND" && (ec1 == 'w' || ec2 == 'w'))
    expression_stop("WNRWOB", "E-Unexpected EC for AND", error_class::program, errmes);
  if ((has("z0", vt2) && lv2 != 0) || (has("z0", vt1) && lv1 != 0))
    expression_stop("WNRWOB", "E-length error", error_class::program, errmes);
  // Guards the position arithmetic that follows: the two operands may not claim more records than
  // VESK holds.
  if (lv1 < 0 || lv2 < 0 || stacks.tpvesk - lv1 - lv2 < 0)
    expression_stop("WNRWOB", "E-LV error", error_class::program, errmes);

  const int32_t l0 = stacks.tpvesk - lv1 - lv2 + 1;  // first record of the left operand
  // Called last, after the slot p has received its new type, length and class. It uses lo1, read
  // before anything changed, to drop the operator's records.
  auto pop = [&] {
    stacks.tpoesk -= lo1;
    stacks.tpopsk -= 1;
    stacks.tpvtsk -= 1;
    if (stacks.velsk(stacks.tpvtsk) < 0) expression_stop("WNRWOB", "E-New LV error", error_class::program, errmes);
    // The type rules below treat the operator as "*" and would leave 'r'; the product of a real
    // and a variable expression has to stay an expression in the variables.
    if (to_sm) stacks.vtsk(stacks.tpvtsk) = "v";
  };
  // The right operand's records are the last ones on VESK, so lowering the top removes them and
  // leaves the left text, type and class untouched.
  auto keep_left = [&] {
    stacks.tpvesk -= lv2;
    pop();
  };

  // Shortcuts, the first that applies.
  if (op == "SM" && vt2 == 'z') {
    // The right side owns no records, so only the left ones have to go.
    stacks.tpvesk -= lv1;
    set_value(p, 'z', 0, 't');
    return pop();
  }
  if (op == "*" && vt2 == '0') {
    stacks.tpvesk -= lv1;
    set_value(p, '0', 0, 't');
    return pop();
  }
  if (op == "/" && vt2 == '0') {
    // Returns with values and operator still on the stacks and only the flag set, so the caller
    // must stop reducing. With dzfat the division is an error instead.
    isdvbz = true;
    if (!dzfat) return;
    expression_stop("WNRWOB", "E-Division by zero", error_class::program, errmes);
  }
  if (op == "^" && vt2 == '0') {
    // Zero to the power zero has no value and is the user's error. Any other base gives 1, which
    // unlike '0' is stored as a record, "1.0", in place of the left operand.
    if (vt1 == '0')
      expression_stop("WNRWOB", "E-Zero raised to the power zero is undefined", error_class::user, errmes);
    const records one = tok("rc", "1.0", errmes);
    put_vesk(l0, one, errmes);
    stacks.tpvesk = l0 + static_cast<int32_t>(one.size()) - 1;
    set_value(p, '1', static_cast<int32_t>(one.size()), 't');
    return pop();
  }
  // Comes after the tests on a zero right operand, so 0/0 has already been reported as a division
  // by zero. The left side has no records here; only the right ones are dropped.
  if (vt1 == '0' && (op == "*" || op == "/")) {
    stacks.tpvesk -= lv2;
    set_value(p, '0', 0, 't');
    return pop();
  }
  // The cases x+0, x-0, x*1, x/1 and x^1, their variable forms with 'z', and 1^x: in each the left
  // operand is already the result.
  if ((vt2 == '0' && (op == "R+" || op == "R-")) || (vt2 == '1' && one_of(op, {"*", "/", "^"})) ||
      (vt2 == 'z' && (op == "V+" || op == "V-")) || (op == "^" && vt1 == '1'))
    return keep_left();
  if ((vt1 == '0' && op == "R+") || (vt1 == '1' && op == "*") || (vt1 == 'z' && op == "V+")) {
    // A known 0 or 'z' has no records to remove, but a '1' has. With l0 = 11, lv1 = 1 and lv2 = 3,
    // records 12 to 14 move down to 11 to 13 and the top goes from 14 to 13. Without the move the
    // text of the 1 would remain in front of the result.
    if (vt1 == '1') {
      put_vesk(l0, vesk_range(l0 + lv1, lv2), errmes);
      stacks.tpvesk -= lv1;
    }
    set_value(p, vt2, lv2, ec2);
    return pop();
  }
  if (op == ":=" && (vt2 == '0' || vt2 == 'z')) {
    // An assignment must keep its right side even when that is zero, and a known zero has no
    // records. So the operator and a written "0.0" are added behind the left side, whose type and
    // class stay.
    records add = oesk_top(lo1);
    append(add, tok("rc", "0.0", errmes));
    put_vesk(stacks.tpvesk + 1, add, errmes);
    stacks.tpvesk += static_cast<int32_t>(add.size());
    stacks.velsk(p) = lv1 + static_cast<int32_t>(add.size());
    return pop();
  }

  // The general combination: [(] left [)] operator [(] right [)].
  const bool negation = (op == "V-" && vt1 == 'z') || (op == "R-" && vt1 == '0');
  // Brackets are added only where the text would otherwise change its meaning. For (a+b)*c the
  // left class 'w' asks for them; in a/(b*c) the right class 's' does, while a*b/c needs none on
  // the left. Both sides of ^ get them whatever their class, and minus brackets only a sum on its
  // right.
  bool br1 = false, br2 = false;
  if (op == "SM" || op == "*") {
    br1 = ec1 == 'w';
    br2 = ec2 == 'w';
  } else if (op == "/") {
    br1 = ec1 == 'w';
    br2 = ec2 == 's' || ec2 == 'w';
  } else if (op == "^") {
    br1 = br2 = true;
  } else if (op == "V-" || op == "R-") {
    br2 = ec2 == 'w';
  }
  records text;
  const records lb = tok("op", "(", errmes), rb = tok("op", ")", errmes);
  if (!negation) {
    if (br1) append(text, lb);
    // A zero that survives to this point, as in 0 < x, needs a written "0", since the value itself
    // owns no records.
    append(text, vt1 == '0' ? tok("rc", "0", errmes) : vesk_range(l0, lv1));
    if (br1) append(text, rb);
  }
  // A product on the right turns SM into "*", and a sign in front of a product is written RN and
  // not VN. The unary handler keeps the same rule for VN, so both ways of writing a minus give the
  // same records.
  if (op == "SM" && ec2 == 's')
    append(text, tok("op", "*", errmes));
  else if (negation)
    append(text, tok("op", op == "V-" && ec2 == 's' ? "RN" : op == "V-" ? "VN" : "RN", errmes));
  else
    append(text, oesk_top(lo1));
  if (br2) append(text, lb);
  append(text, vt2 == '0' ? tok("rc", "0", errmes) : vesk_range(l0 + lv1, lv2));
  if (br2) append(text, rb);
  // The text was put together from copies first, because it overwrites the very records it was
  // read from and is usually longer than they were.
  put_vesk(l0, text, errmes);
  stacks.tpvesk = l0 + static_cast<int32_t>(text.size()) - 1;

  // Two integers stay an integer except under "/", so i*i gives 'i' and i/i gives 'r'. Operators
  // not named here, such as V+, := and AND, keep the type of the left operand.
  char type = vt1;
  if (op == "SM" || op == "V-")
    type = 'v';
  else if (one_of(op, {"*", "/", "^", "R+", "R-"}))
    type = (useintvt && vt1 == 'i' && vt2 == 'i' && op != "/") ? 'i' : 'r';
  else if (one_of(op, {"LT", "LE", "GT", "GE", "NE", "EQ"}))
    type = 'l';
  // The loosest class is the default, so the results of R+, V+, OR and ^ are bracketed inside a
  // product. A comparison counts as closed, 't'. For a division the class comes from
  // divisionecskchar, which must be 's' or 'w'.
  char cls = 'w';
  if (op == "SM" || op == "*" || op == "AND") {
    cls = 's';
  } else if (op == "/") {
    cls = stacks.divisionecskchar;
    if (cls != 's' && cls != 'w')
      expression_stop("WNRWOB", "E-Unexpected value for DivisionECSKChar:" + std::string(1, cls), error_class::program,
                      errmes);
  } else if (negation) {
    // A sum has been bracketed by now and its minus counts as closed; a product keeps its class,
    // so -a*b can still be bracketed as a divisor.
    cls = ec2 == 's' ? 's' : 't';
  } else if (one_of(op, {"LT", "LE", "GT", "GE", "NE", "EQ"})) {
    cls = 't';
  }
  set_value(p, type, static_cast<int32_t>(text.size()), cls);
  pop();
}

// ---------------------------------------------------------------- unary operators

void wnrwou(std::string_view op6, bool useintvt, std::string& errmes) {
  // Applies the top operator to the top value, whose records are the last on VESK. The value keeps
  // its slot: only its text, type, length and class may change, and then the operator is popped
  // from OPSK and OESK.
  qd_callinfo::trace_scope trace("WNRWOU");
  wnstack_t& stacks = wnstack::stacks;
  std::string op(fixed_field::rtrim(op6));
  if (!one_of(op, {"RP", "RN", "VP", "VN", "NOT"}))
    expression_stop("WNRWOU", "E-UNEXPECTED OPERATION [2]:" + op, error_class::program, errmes);
  if (stacks.tpvtsk < 1 || stacks.tpopsk < 1)
    expression_stop("WNRWOU", "E-TOO FEW VALUES ON STACK", error_class::program, errmes);
  const int32_t k = stacks.tpvtsk;
  const char incoming = vt(k);
  const char cl = ec(k);
  const int32_t lv = stacks.velsk(k), lo = stacks.oelsk(stacks.tpopsk);
  // While fixing, a sign parsed as real may stand before a variable expression. Such a 'v' is
  // treated as 'r' for the checks, the operator becomes VN, and the true type is put back at the
  // end. A plus met in this way is not converted but stops.
  const bool convert = wnrw::flags.arefixing && (op == "RP" || op == "RN") && has("vz", incoming);
  const char type = convert ? (incoming == 'v' ? 'r' : '0') : incoming;
  if (op == "RP" || op == "RN") {
    if (!(has("r01", type) || (useintvt && type == 'i'))) {
      say("AreFixing is " + std::string(m_str::str_from_bool(wnrw::flags.arefixing).view()));
      say("VT=\"" + std::string(1, type) + "\", OP=" + quoted(op));
      expression_stop("WNRWOU",
                      std::string("E-UNEXPECTED VALUE TYPE FOR REAL OPERATION ") + (useintvt ? "[1]:" : "[2]:") +
                          std::string(1, type),
                      error_class::program, errmes);
    }
  } else if (op == "VP" || op == "VN") {
    if (!has("vz", type))
      expression_stop("WNRWOU", "E-UNEXPECTED VALUE TYPE FOR VECTOR OPERATION:" + std::string(1, type),
                      error_class::program, errmes);
  } else if (type != 'l') {
    expression_stop("WNRWOU", "E-UNEXPECTED VALUE TYPE FOR LOGICAL OPERATION:" + std::string(1, type),
                    error_class::program, errmes);
  }
  if (convert) {
    if (tok("op", "RP", errmes).size() != tok("op", "VP", errmes).size())
      expression_stop("WNRWOU", "E-ConvertROPtoVOP problem [1]", error_class::program, errmes);
    if (tok("op", "RN", errmes).size() != tok("op", "VN", errmes).size())
      expression_stop("WNRWOU", "E-ConvertROPtoVOP problem [2]", error_class::program, errmes);
    if (op != "RN") expression_stop("WNRWOU", "E-Unexpected OP to be converted", error_class::program, errmes);
    const records vn = tok("op", "VN", errmes);
    for (size_t i = 0; i < vn.size(); ++i) stacks.oesk(stacks.tpoesk - lo + 1 + static_cast<int32_t>(i)) = vn[i];
    op = "VN";
  }
  if (!has("stw", cl)) expression_stop("WNRWOU", "E-Unexpected expression complexity", error_class::program, errmes);
  if (has("z0", type) && lv != 0) expression_stop("WNRWOU", "E-length error", error_class::program, errmes);
  // A 'z', a unary plus and a minus before '0' need no text; the value stays as it is and only the
  // operator goes.
  const bool unchanged = type == 'z' || op == "RP" || op == "VP" || (op == "RN" && type == '0');
  if (!unchanged) {
    records prefix, suffix;
    char newcls = cl;
    if (op == "VN" && cl == 's') {
      prefix = tok("op", "RN", errmes);
    } else {
      prefix = oesk_top(lo);
      // The minus of a sum is written as -(a+b) and then counts as closed. Any other operand keeps
      // its class, so the minus of a product is still a product.
      if (cl == 'w' && op != "NOT") {
        append(prefix, tok("op", "(", errmes));
        suffix = tok("op", ")", errmes);
        newcls = 't';
      } else if (op == "NOT" && cl != 't') {
        expression_stop("WNRWOU", "E-NOT only applies to t", error_class::program, errmes);
      }
    }
    const int32_t first = stacks.tpvesk - lv + 1;
    records text = prefix;
    append(text, vesk_range(first, lv));
    append(text, suffix);
    put_vesk(first, text, errmes);
    stacks.tpvesk = first + static_cast<int32_t>(text.size()) - 1;
    // A minus before a '1' has to give 'r': if the type stayed '1', the binary handler would drop
    // the value from a product as a factor of one.
    const char newtype = op == "RN" ? (useintvt && type == 'i' ? 'i' : 'r') : op == "VN" ? 'v' : 'l';
    set_value(k, newtype, static_cast<int32_t>(text.size()), newcls);
  }
  stacks.tpoesk -= lo;
  stacks.tpopsk -= 1;
  if (convert) stacks.vtsk(k) = std::string(1, incoming);
}

// ---------------------------------------------------------------- end of a construct

void wnrwoe(std::string_view topop6, std::string_view tkop6, const statement_source& src, int32_t stpos,
            int32_t nxtpos, int32_t& anxst, bool useintvt, std::string& errmes) {
  // Closes the construct on top of OPSK with the end operator just read. The opening records wait
  // on OESK until now; here they are written before the value on VESK and the closing records from
  // the source behind it, and the whole becomes one closed value. Two cases differ: a condition
  // moves over to its owner, and plain brackets or a sum of zeros add no text.
  wnstack_t& stacks = wnstack::stacks;
  const std::string topop(fixed_field::rtrim(topop6)), tkop(fixed_field::rtrim(tkop6));
  struct pair {
    std::string_view begin, end, types;  // accepted value types; "*" any
  };
  // A backsolve is stored between BEQ and EBS.
  static constexpr std::array<pair, 16> pairs{{
      {"BEQ", "EEQ", "rvz"},   {"BEQ", "EBS", "*"},    {"BUD", "EUD", "r0"},  {"BFM", "EFM", "r0l"},
      {"BBS", "EBS", "*"},     {"RSUM", "ESUM", "r01"}, {"VSUM", "ESUM", "vz"}, {"ALL", "EALL", "01rvzl"},
      {"BCOND", "ECOND", "l"}, {"(", ")", "01lrvz"},   {"BFARG", "EFARG", "r01"}, {"BCE", "ECE", "01rvz"},
      {"BCE", "ESUM", "01rvz"}, {"RPROD", "EPROD", "r"}, {"MAXS", "EMAXS", "r"}, {"MINS", "EMINS", "r"},
  }};
  const pair* pr = nullptr;
  for (const pair& x : pairs)
    if (x.begin == topop && x.end == tkop) pr = &x;
  if (pr == nullptr) expression_stop("WNRWOE", "E-UNEXPECTED OPERATIONS", error_class::program, errmes);
  if (stacks.tpvtsk < 1 || stacks.tpopsk < 1)
    expression_stop("WNRWOE", "E-TOO FEW VALUES", error_class::program, errmes);
  const int32_t k = stacks.tpvtsk;
  char type = vt(k);
  const char cl = ec(k);
  const int32_t lv = stacks.velsk(k), lo = stacks.oelsk(stacks.tpopsk);
  // Number of records in the closing token. A BCE closed by ESUM gets a written ECE instead of the
  // source's token, and that is expected to take one record.
  const int32_t nend = (topop == "BCE" && tkop == "ESUM") ? 1 : nxtpos - stpos;
  const bool integer_ok = useintvt && topop != "VSUM" && topop != "BCOND" && topop != "BUD" && topop != "BEQ" &&
                          topop != "BBS";
  // While fixing, a real sum may turn out to run over a variable expression. Its opening records
  // are changed to VSUM, and the type stays 'v'.
  const bool to_vsum = topop == "RSUM" && type == 'v' && wnrw::flags.arefixing;
  const bool accepted = pr->types == "*" || has(pr->types, type) || (integer_ok && type == 'i') || to_vsum;
  if (!accepted) {
    say("WNRWOE. VT=\"" + std::string(1, type) + "\"");
    say("WNRWOE. TOPOP=" + quoted(topop) + ", TKOP=" + quoted(tkop));
    expression_stop("WNRWOE", "E-UNEXPECTED VALUE TYPE: " + std::string(1, type), error_class::program, errmes);
  }
  if (!has("stw", cl)) expression_stop("WNRWOE", "E-Unexpected expression complexity", error_class::program, errmes);
  if (has("z0", type) && lv != 0) expression_stop("WNRWOE", "E-length mismatch", error_class::program, errmes);
  if (lv < 0 || lo < 0 || lo > stacks.tpoesk || lv > stacks.tpvesk)
    expression_stop("WNRWOE", "E-length mismatch", error_class::program, errmes);
  if (to_vsum) {
    const records vsum = tok("op", "VSUM", errmes);
    // As in the other conversions, the records are replaced in place and OELSK is left alone, so
    // both forms need the same length.
    if (vsum.size() != tok("op", "RSUM", errmes).size())
      expression_stop("WNRWOE", "E-ConvertRSUMToVSUM problem", error_class::program, errmes);
    for (size_t i = 0; i < vsum.size(); ++i) stacks.oesk(stacks.tpoesk - lo + 1 + static_cast<int32_t>(i)) = vsum[i];
  }
  // When the body is an integer, the construct is written in its integer form, for example RSUM as
  // ISUM and BCE as BICE. Only the first of the opening records changes; any behind it, such as a
  // condition moved there at ECOND, stay as they are.
  if (useintvt && type == 'i' &&
      one_of(topop + "/" + tkop, {"RSUM/ESUM", "RPROD/EPROD", "MINS/EMINS", "MAXS/EMAXS", "BCE/ECE"})) {
    token_records::token first;
    int32_t after = 0;
    const records own = oesk_top(lo);
    // Reads the operator back from the copied records, so that the name replaced is the one stored
    // there and not merely the one on OPSK.
    token_records::wnnxpt(0, own, 1, static_cast<int32_t>(own.size()), after, first, errmes);
    static constexpr std::array<std::array<std::string_view, 2>, 5> integer_forms{
        {{"RSUM", "ISUM"}, {"RPROD", "IPROD"}, {"MINS", "IMINS"}, {"MAXS", "IMAXS"}, {"BCE", "BICE"}}};
    const std::string_view was = fixed_field::rtrim(first.tkop);
    auto it = std::find_if(integer_forms.begin(), integer_forms.end(), [&](const auto& f) { return f[0] == was; });
    if (first.tktp != "op" || it == integer_forms.end())
      expression_stop("WNRWOE", "E-Expect RSUM/RPROD etc", error_class::program, errmes);
    const records iform = tok("op", (*it)[1], errmes);
    if (iform.size() != 1) expression_stop("WNRWOE", "E-Expect N2=1 for ISUM etc", error_class::program, errmes);
    stacks.oesk(stacks.tpoesk - lo + 1) = iform[0];
  }

  if (tkop == "ECOND") {
    // The condition travels with the construct that owns it.
    if (stacks.tpopsk < 2 || !one_of(fixed_field::rtrim(stacks.opsk(stacks.tpopsk - 1)),
                                     {"ALL", "VSUM", "RSUM", "RPROD", "MAXS", "MINS", "BCE"}))
      expression_stop("WNRWOE", "E-Unexp OPSK at ECOND", error_class::program, errmes);
    // The condition and its ECOND are put behind the BCOND records on OESK, which are already next
    // to the owner's. The BCOND entry of OPSK is then dropped before OELSK is raised, so that the
    // sum goes to the owner. With 2 owner records, 1 for BCOND, 5 for the condition and 1 for
    // ECOND, the owner's length goes from 2 to 9. Closing the owner later writes all nine at once.
    const int32_t need = stacks.tpoesk + lv + nend;
    if (need > stacks.mmoesk) wnstack::wnaoek("d", 2 * need, need, errmes);
    const records cond = vesk_range(stacks.tpvesk - lv + 1, lv);
    const records end = source_range(src, stpos, nend, errmes);
    for (int32_t i = 0; i < lv; ++i) stacks.oesk(stacks.tpoesk + 1 + i) = cond[static_cast<size_t>(i)];
    for (int32_t i = 0; i < nend; ++i) stacks.oesk(stacks.tpoesk + lv + 1 + i) = end[static_cast<size_t>(i)];
    stacks.tpvesk -= lv;
    stacks.tpopsk -= 1;
    stacks.tpoesk += lv + nend;
    stacks.oelsk(stacks.tpopsk) += lo + lv + nend;
    stacks.tpvtsk -= 1;
    return;
  }

  // A zero in brackets, summed or chosen by a condition is still that zero, so neither opening nor
  // closing is written and the type stays for the shortcuts of the binary handler.
  if (has("z0", type) && one_of(tkop, {")", "ESUM", "ECE"})) {
    stacks.ecsk(k) = "t";
  } else if (tkop == ")" && type != 'l') {
    // The binary handler brackets where precedence needs it.
  } else {
    records text = oesk_top(lo);
    const int32_t first = stacks.tpvesk - lv + 1;
    bool written = false;
    // In the other constructs, such as a function argument or a whole formula, a value must be
    // present as text, so a known zero is written out.
    if (lv == 0 && type == '0') {
      append(text, tok("rc", "0", errmes));
      written = true;
    } else if (lv == 0 && type == '1') {
      append(text, tok("rc", "1", errmes));
    } else {
      append(text, vesk_range(first, lv));
    }
    if (topop == "BCE" && tkop == "ESUM") {
      const records ece = tok("op", "ECE", errmes);
      if (static_cast<int32_t>(ece.size()) != nend) expression_stop("WNRWOE", "LO2 /= N1", error_class::user, errmes);
      append(text, ece);
    } else {
      append(text, source_range(src, stpos, nend, errmes));
    }
    put_vesk(first, text, errmes);
    stacks.tpvesk = first + static_cast<int32_t>(text.size()) - 1;
    // Once it stands inside a construct the value is no longer a literal: the sum of 1 over a set
    // of five elements is 5, so keeping type '1' would let a product lose it.
    if (type == '1' || (type == '0' && written)) type = 'r';
    if ((tkop == "EEQ" || tkop == "EALL") && type == 'z') type = 'v';
    set_value(k, type, static_cast<int32_t>(text.size()), 't');
    // The opening records now stand before the inner expression, so its start moves right. From
    // start 1, an EALL with 2 opening records gives 3 and an EEQ with 1 gives 4.
    if (one_of(tkop, {"EEQ", "EUD", "EALL"})) anxst += lo;
  }
  stacks.tpoesk -= lo;
  stacks.tpopsk -= 1;
  if (to_vsum) stacks.vtsk(k) = "v";
}

// ---------------------------------------------------------------- function calls

void wnrwof(int32_t& state, std::string_view tktp, std::string_view tkop6, std::string_view chr, int32_t lchar,
            bool useintvt, std::string& errmes) {
  // Reads a function call in steps: state 1 takes the name, 6 the "(", 7 the BFARG that opens an
  // argument. The argument itself is then walked as an expression, from state 1 until its EFARG
  // sets state 8, where "," leads back to 7 and ")" to 2. The call is one value on the stack, of
  // type 'f' while it is open, and takes in the text of each argument as that ends.
  qd_callinfo::trace_scope trace("WNRWOF");
  wnstack_t& stacks = wnstack::stacks;
  wnkvsim_t& fnstacks = wnkvsim::fnstacks;
  const std::string tkop(fixed_field::rtrim(tkop6));
  // Appends one token at the end of VESK and returns its number of records, which the caller must
  // add to the length of the call's value.
  auto write = [&](std::string_view tp, std::string_view text) {
    int32_t nrec = 0;
    wnttk(0, stacks.mmvesk, "MMVESK", {}, stacks.tpvesk + 1, tp, 0, text, nrec, errmes);
    stacks.tpvesk += nrec;
    return nrec;
  };
  if (state == 1) {
    if (tktp != "fn") expression_stop("WNRWOF", "E-Expected function", error_class::program, errmes);
    const std::string name(chr.substr(0, static_cast<size_t>(std::clamp<int32_t>(lchar, 0, static_cast<int32_t>(chr.size())))));
    const int32_t nrec = write("fn", name);
    if (stacks.tpvtsk >= stacks.mmvtsk) wnstack::wnavtk("d", 2 * stacks.tpvtsk, stacks.tpvtsk + 1, errmes);
    ++stacks.tpvtsk;
    set_value(stacks.tpvtsk, 'f', nrec, ' ');
    state = 6;
    // Calls can be nested, so each open one has an entry with its name, the merged argument type
    // and the number of arguments. The entry is removed at the call's ")".
    if (fnstacks.tpfskwnrwof >= fnstacks.mmfskwnrwof)
      wnkvsim::wnafskwnrwof("d", 3 * fnstacks.mmfskwnrwof + 3, 3 * fnstacks.mmfskwnrwof + 3, errmes);
    ++fnstacks.tpfskwnrwof;
    fnstacks.fnskwnrwof(fnstacks.tpfskwnrwof) = fixed_field::fit(name, 12);
    fnstacks.fnvtskwnrwof(fnstacks.tpfskwnrwof) = " ";
    fnstacks.fnnaskwnrwof(fnstacks.tpfskwnrwof) = 0;
    return;
  }
  if (state != 6 && state != 7 && state != 8)
    expression_stop("WNRWOF", "E-Unexpected state", error_class::program, errmes);
  if (tktp != "op") {
    say("STATE=" + std::to_string(state) + ", TKTP=" + quoted(tktp));
    expression_stop("WNRWOF", "E-Expected operator", error_class::program, errmes);
  }
  const bool expected = (state == 6 && tkop == "(") || (state == 7 && tkop == "BFARG") ||
                        (state == 8 && (tkop == "," || tkop == ")"));
  if (!expected) {
    say("STATE=" + std::to_string(state) + ", TKOP=" + quoted(tkop));
    expression_stop("WNRWOF", "E-Unexpected operator for this state", error_class::program, errmes);
  }
  if (state == 6) {
    if (stacks.tpvtsk < 1) expression_stop("WNRWOF", "E-Expected TPVTSK at least 1", error_class::program, errmes);
    stacks.velsk(stacks.tpvtsk) += write("op", "(");
    state = 7;
    return;
  }
  if (state == 7) {
    // BFARG goes on the operator stack like an opening bracket: operators inside the argument are
    // reduced down to it and no further, and wnrwoe finds it there at EFARG.
    if (stacks.tpopsk >= stacks.mmopsk) wnstack::wnaopk("d", 2 * stacks.tpopsk, stacks.tpopsk + 1, errmes);
    ++stacks.tpopsk;
    stacks.opsk(stacks.tpopsk) = fixed_field::fit(tkop, 6);
    int32_t nrec = 0;
    wnttk(0, stacks.mmoesk, "MMOESK", {}, stacks.tpoesk + 1, "op", 0, tkop, nrec, errmes);
    stacks.tpoesk += nrec;
    stacks.oelsk(stacks.tpopsk) = nrec;
    state = 1;
    return;
  }
  // State 8: an argument has ended.
  if (stacks.tpvtsk < 2) expression_stop("WNRWOF", "E-Expected TPVTSK at least 2", error_class::program, errmes);
  // The separator goes behind the argument, which is on top of VESK, and then both join the call.
  // With 2 records so far, 3 of the argument and 1 for the comma, the call's length becomes 6. The
  // argument's type is read before its slot is dropped, because the integer rules below need it.
  const int32_t nrec = write("op", tkop);
  const char arg = vt(stacks.tpvtsk);
  const int32_t arglen = stacks.velsk(stacks.tpvtsk);
  --stacks.tpvtsk;
  stacks.velsk(stacks.tpvtsk) += arglen + nrec;
  auto pop_call = [&] {
    if (fnstacks.tpfskwnrwof <= 0) {
      say("\\\\n  tpfskWNRWOF=" + std::to_string(fnstacks.tpfskwnrwof));
      expression_stop("WNRWOF", "E-Expect tpfskWNRWOF>0 at end of a function", error_class::program, errmes);
    }
    --fnstacks.tpfskwnrwof;
  };
  // Without integer types a finished call is real whatever its arguments were, and no name has to
  // change.
  if (!useintvt) {
    if (tkop == ",") {
      state = 7;
      return;
    }
    set_value(stacks.tpvtsk, 'r', stacks.velsk(stacks.tpvtsk), 't');
    state = 2;
    return pop_call();
  }
  // The call's records are the last ones on VESK, so its length gives the place of the function
  // name, which may be replaced below.
  const int32_t callpos = stacks.tpvesk - stacks.velsk(stacks.tpvtsk) + 1;
  token_records::token first;
  int32_t after = 0;
  token_records::wnnxpt(0, stacks.vesk.data(), callpos, stacks.tpvesk, after, first, errmes);
  if (first.tktp != "fn")
    expression_stop("WNRWOF", "E-Expect \"fn\" but found: " + first.tktp, error_class::program, errmes);
  const std::string func = fixed_field::fit(first.chr.substr(0, static_cast<size_t>(std::max(first.lchar, 0))), 12);
  if (fnstacks.tpfskwnrwof < 1) {
    say("\\\\n  tpfskWNRWOF=" + std::to_string(fnstacks.tpfskwnrwof));
    expression_stop("WNRWOF", "E-Expect tpfskWNRWOF>0 at end of a function", error_class::program, errmes);
  }
  bool same = false;
  // The name read back from VESK must match the entry of the innermost open call; otherwise the
  // argument count and type below would belong to another call.
  iccheq(func, fnstacks.fnskwnrwof(fnstacks.tpfskwnrwof), same, errmes);
  if (!same) {
    say("\\\\n   FUNC=" + quoted(func) + ", FUNC2=" + quoted(fnstacks.fnskwnrwof(fnstacks.tpfskwnrwof)) +
        ", tpfskWNRWOF=" + std::to_string(fnstacks.tpfskwnrwof));
    expression_stop("WNRWOF", "E-FUNC and FUNC2 should be the same", error_class::program, errmes);
  }
  const std::string fn(fixed_field::rtrim(func));
  std::string rename;
  if (tkop == ")") {
    char result = 'r';
    if (one_of(fn, {"ROUND", "TRUNC0", "TRUNCB"})) result = 'i';
    // ABS returns the type of its argument, and its integer form has a name of its own.
    if (fn == "ABS") {
      result = arg;
      if (arg == 'i') rename = "IAB";
    }
    set_value(stacks.tpvtsk, result, stacks.velsk(stacks.tpvtsk), 't');
    state = 2;
  } else {
    state = 7;
  }
  if (fn == "MAX" || fn == "MIN") {
    int32_t& count = fnstacks.fnnaskwnrwof(fnstacks.tpfskwnrwof);
    std::string& merged = fnstacks.fnvtskwnrwof(fnstacks.tpfskwnrwof);
    ++count;
    // The result is an integer only while every argument so far was one: integer, real, integer
    // gives 'i', 'r', 'r'. The first argument sets the type alone.
    const char m = count == 1 ? arg : (merged[0] == 'i' && arg == 'i' ? 'i' : 'r');
    merged = std::string(1, m);
    stacks.vtsk(stacks.tpvtsk) = std::string(1, m);
    // The third letter tells the two apart, so MAX becomes IMX and MIN becomes IMN, and only at
    // the end, when the types of all arguments are known.
    if (tkop == ")" && count >= 2 && m == 'i') rename = std::string("IM") + fn[2];
  }
  if (!rename.empty()) {
    const records r = tok("fn", rename, errmes);
    if (r.size() != 1) expression_stop("WNRWOF", "E-Expect NREC=1", error_class::program, errmes);
    stacks.vesk(callpos) = r[0];
  }
  // Last, since the count and the merged type above refer to the entry this removes.
  if (tkop == ")") pop_call();
}

// ---------------------------------------------------------------- the processor

namespace {

// What the search for a failed operation counts. Exactly one of function and op is filled in each
// row, so a kind is counted either at a closing bracket or when an operator is reduced.
struct search_kind {
  std::string_view type;
  std::string_view function;  // counted at the ")" of this function; empty: an operator
  std::string_view op;
};
constexpr std::array<search_kind, 7> search_kinds{{
    {"divz", "", "/"},
    {"power", "", "^"},
    {"log10", "LOG10", ""},
    {"loge", "LOGE", ""},
    {"sqrt", "SQRT", ""},
    {"logn", "LOGNORMAL", ""},
    {"clogn", "CUMLOGNORMAL", ""},
}};

// The walk over one statement. run() reads a token and hands it to the routine for the current
// state: -1 the opening operator, 0 the ALL quantifiers, 1 an operand, 2 an operator, 6 to 8 a
// function call, 16 the BCOND of a condition, 26 and 27 the IN and the set of an "index IN set"
// condition. Operands go to VESK and operators to OPSK and OESK until the handlers above combine
// them, so that at the end one value is left, the rebuilt statement.
class walk {
 public:
  walk(const processor_request& req, processor_result& res, std::string& errmes)
      : q_(req), r_(res), errmes_(errmes), s_(wnstack::stacks), args_(100) {
    args_.dname = "DSTMAP local to WNRWOV";
    tk_.chr.assign(256, ' ');
  }

  void run();

 private:
  std::string op() const { return std::string(fixed_field::rtrim(tk_.tkop)); }

  // The new slot must exist before wnpsop is called, which is given the range of the token's
  // records in the source.
  void push_operator() {
    if (s_.tpopsk >= s_.mmopsk) wnstack::wnaopk("d", 2 * s_.tpopsk, s_.tpopsk + 1, errmes_);
    ++s_.tpopsk;
    s_.opsk(s_.tpopsk) = tk_.tkop;
    wnpsop(q_.source.unit, q_.source.records, stpos_, nxtpos_, errmes_);
  }
  // One letter for each open construct: 's' a sum, 'p' a product, 'x' and 'n' a maximum and a
  // minimum, 'e' a BCE, 'E' a BCE whose condition is "index IN set", 'a' an ALL with a condition.
  // A 'c' above one of them means that its condition is being read.
  void push_mode(char m) {
    if (s_.tpmosk >= s_.mmmosk) wnstack::wnamok("d", 2 * s_.tpmosk, s_.tpmosk + 1, errmes_);
    s_.mosk(++s_.tpmosk) = std::string(1, m);
  }
  char top_mode() const { return s_.tpmosk >= 1 ? s_.mosk(s_.tpmosk)[0] : ' '; }
  void append_token() {
    const int32_t n = nxtpos_ - stpos_;
    put_vesk(s_.tpvesk + 1, source_range(q_.source, stpos_, n, errmes_), errmes_);
    s_.tpvesk += n;
  }
  void push_value(char type, int32_t len, char cls) {
    if (s_.tpvtsk >= s_.mmvtsk) wnstack::wnavtk("d", 2 * s_.tpvtsk, s_.tpvtsk + 1, errmes_);
    ++s_.tpvtsk;
    set_value(s_.tpvtsk, type, len, cls);
  }
  // Moves the walk's top of the index stack too, which the argument checker sees through its
  // reference.
  void push_index(int32_t pos) {
    if (pos > s_.mminsk) wnstack::wnaink("d", 2 * pos, pos, errmes_);
    s_.innisk(pos) = args_.tkindn;
    s_.stnisk(pos) = args_.tksetn;
    localtpinsk_ = pos;
  }

  void begin_state();
  void quantifier_state();
  void operand_state();
  void operator_state();
  void reduce(const std::string& incoming);
  bool end_check();
  // Marks where the failed operation's operands lie: they are the last len1 + len2 records up to
  // errorexpend, first the left, then the right. A function has no left part.
  bool found(int32_t len1, int32_t len2) {
    r_.errorfound = true;
    r_.errorexpend = s_.tpvesk;
    r_.lenerrorexp1 = len1;
    r_.lenerrorexp2 = len2;
    return true;
  }

  const processor_request& q_;
  processor_result& r_;
  std::string& errmes_;
  wnstack_t& s_;
  token_records::token tk_;
  token_records::token_arguments args_;
  const search_kind* search_ = nullptr;
  int32_t counted_ = 0;
  // pstate_ is the state in which the previous token was read, which lets a rule ask what came
  // directly before.
  int32_t state_ = -1, pstate_ = -1, stpos_ = 0, nxtpos_ = 0;
  // leqexp_ is the length of the expression without its quantifiers and outer operators; nvsum_
  // counts the VSUMs now open and neall_ the EALLs met.
  int32_t neall_ = 0, nvsum_ = 0, leqexp_ = 0, localtpinsk_ = 0;
  bool leqexp_set_ = false, lhsnxt_ = false, assnxt_ = false, done_ = false, constant_ = false;
  bool eq_ = false, bs_ = false, fm_ = false, ud_ = false, sm_ = false;
  int32_t iinsstart_ = 0;    // first record of an index-IN-set term
  int32_t iinsindexno_ = 0;  // its index
  bool check_ = false;       // the argument-set checks
  // Holds a reference to localtpinsk_ of this same object, so a walk must not be copied or moved
  // once it is filled. Empty unless check_ is set.
  std::optional<argument_checker> checks_;
};

// Checks the request, empties the stacks and feeds tokens to the states until the end operator, a
// search hit or a division by a known zero. In the last two cases it returns with the stacks half
// reduced, which leaves the operands in place for the report.
void walk::run() {
  const bool merix = q_.caller == "merix";
  if (!merix && q_.caller != "mzkv")
    expression_stop("WNRWOV2", "E-unexpected caller: " + q_.caller, error_class::program, errmes_);
  if (!merix && q_.checkargsareasexpected)
    expression_stop("WNRWOV2", "E-Expect IsMERIX true when CheckForNewMFActions is true", error_class::program,
                    errmes_);
  check_ = q_.checkargsareasexpected;
  if (q_.checkfixaction == "check")
    wnrw::flags.arefixing = false;
  else if (q_.checkfixaction == "fix")
    wnrw::flags.arefixing = true;
  else
    expression_stop("WNRWOV2", "E-Unexpected CheckFixACTION:" + q_.checkfixaction, error_class::program, errmes_);
  r_ = processor_result{};
  if (q_.findaritherrorexp) {
    for (const search_kind& k : search_kinds)
      if (k.type == q_.aritherrortype) search_ = &k;
    if (search_ == nullptr)
      expression_stop("WNRWOV2", "E-Unexpected ArithErrorType: " + q_.aritherrortype, error_class::program, errmes_);
  }
  // The stacks are created when absent and otherwise start empty, so that a second
  // statement in the same run is rebuilt as the first.
  if (!s_.opsk.allocated()) wnstack::wnaopk("p", 10000, 10000, errmes_);
  if (!s_.vtsk.allocated()) wnstack::wnavtk("p", 10000, 10000, errmes_);
  if (!s_.mosk.allocated()) wnstack::wnamok("p", 10000, 10000, errmes_);
  if (!s_.innisk.allocated()) wnstack::wnaink("p", 10000, 10000, errmes_);
  if (!s_.oesk.allocated()) wnstack::wnaoek("p", 10000, 10000, errmes_);
  if (!s_.vesk.allocated()) wnstack::wnavek("p", 10000, 10000, errmes_);
  wnkvsim_t& fnstacks = wnkvsim::fnstacks;
  if (!fnstacks.fnsk.allocated()) wnkvsim::wnafsk("p", 10000, 10000, errmes_);
  // Entries left by a walk that ended early must go, or the test for open calls at the end of the
  // next statement would fail.
  fnstacks.tpfsk = 0;
  fnstacks.tpfskwnrwof = 0;
  if (!fnstacks.fnnaskwnrwof.allocated()) wnkvsim::wnafskwnrwof("p", 100, 100, errmes_);
  s_.tpncsk = 0;
  // The first inskip entries belong to the caller, so the walk's own start behind them.
  localtpinsk_ = q_.inskip;
  if (check_) {
    // The restriction stack is used only by the checks.
    if (!s_.ncsk.allocated()) wnstack::wnanck("p", 100, 100, errmes_);
    checks_.emplace(q_.igno, q_.inskip, localtpinsk_, q_.names, errmes_);
  }
  eq_ = q_.igtype == "eq" && merix;
  fm_ = q_.igtype == "fm";
  ud_ = q_.igtype == "ud";
  bs_ = q_.igtype == "bs" && !merix;
  sm_ = q_.igtype == "sm" && !merix;
  if (merix && !eq_ && !fm_ && !ud_)
    expression_stop("WNRWOV2", "E-Unexpected type:" + q_.igtype, error_class::program, errmes_);
  // Records up to veskip are kept, and the rebuilt statement begins at veskip + 1. The other
  // stacks start from zero.
  s_.tpvesk = q_.veskip;
  s_.tpvtsk = s_.tpopsk = s_.tpoesk = s_.tpmosk = 0;
  nxtpos_ = q_.rdst;
  const std::string caller = merix ? "merix" : "mzkv";
  while (!done_) {
    const int32_t reading = state_;
    stpos_ = nxtpos_;
    token_records::wnnxt3(caller, q_.source.unit, q_.source.records, stpos_, q_.rdend, nxtpos_, tk_, args_, q_.names,
                          errmes_);
    // Without integer types a constant is walked as a real coefficient. constant_ remembers what
    // it was, so that no coefficient number is looked up for it.
    constant_ = tk_.tktp == "rc";
    if (constant_ && !q_.useintvt) tk_.tktp = "rv";
    switch (state_) {
      case -1: begin_state(); break;
      case 0: quantifier_state(); break;
      case 1: operand_state(); break;
      case 2: operator_state(); break;
      case 6:
      case 7:
      case 8: {
        // Each closing bracket takes one name off FNSK, whether or not it is the function sought,
        // so that names stay matched to nested calls. In SQRT(LOGE(x)) the LOGE is therefore
        // counted first. The argument is still a value of its own here, and its length is what
        // gets reported.
        if (search_ != nullptr && state_ == 8 && tk_.tktp == "op" && op() == ")") {
          if (fnstacks.tpfsk < 1) expression_stop("WNRWOV2", "E-Expect TPFSK>=1", error_class::program, errmes_);
          const std::string fn(fixed_field::rtrim(fnstacks.fnsk(fnstacks.tpfsk)));
          --fnstacks.tpfsk;
          if (!search_->function.empty() && fn == search_->function && ++counted_ == q_.errorno) {
            found(0, s_.velsk(s_.tpvtsk));
            return;
          }
        }
        wnrwof(state_, tk_.tktp, tk_.tkop, tk_.chr, tk_.lchar, q_.useintvt, errmes_);
        break;
      }
      case 16:
        if (op() != "BCOND") expression_stop("WNRWOV2", "E-Expected BCOND", error_class::program, errmes_);
        push_operator();
        // Goes above the letter of the construct that owns the condition; ECOND looks at both.
        push_mode('c');
        state_ = 1;
        break;
      case 26:
        if (tk_.tktp != "op" || op() != "IN")
          expression_stop("WNRWOV2", "E-Expected IN", error_class::program, errmes_);
        append_token();
        if (s_.tpmosk < 2) expression_stop("WNRWOV2", "E-Unexpected TPMOSK", error_class::program, errmes_);
        // The top is the 'c' of the condition, so the owner is one below it. Only a BCE may have
        // this form, and the capital letter tells ECE to undo the restriction.
        if (s_.mosk(s_.tpmosk - 1) != "e")
          expression_stop("WNRWOV2", "E-Expect e on MOSK", error_class::program, errmes_);
        s_.mosk(s_.tpmosk - 1) = "E";
        state_ = 27;
        break;
      case 27:
        if (tk_.tktp != "st") expression_stop("WNRWOV2", "E-Expected set", error_class::program, errmes_);
        append_token();
        // The three tokens index, IN and set count as one logical value; they were appended one
        // after another since iinsstart_, so the distance in the source is also their length on
        // VESK.
        push_value('l', nxtpos_ - iinsstart_, 's');
        // From here on the body of the BCE is checked against the narrowed set.
        if (check_) checks_->restrict_index(iinsindexno_, tk_.tkint);
        state_ = 2;
        break;
      default:
        expression_stop("WNRWOV2", "E-Unexpected state", error_class::program, errmes_);
    }
    pstate_ = reading;  // the state in which the token before the next one was read
    if (r_.isdvbz || r_.errorfound) return;
  }
}

// The kind of statement decides which opening operator must come first. It is pushed and closed at
// the end like any other construct, and the inner expression is taken to start right behind veskip
// until closing operators move it.
void walk::begin_state() {
  if (tk_.tktp != "op") expression_stop("WNRWOV2", "E-BEQ operator expected", error_class::user, errmes_);
  const std::string_view begin = (eq_ || bs_ || sm_) ? "BEQ" : ud_ ? "BUD" : fm_ ? "BFM" : "";
  if (begin.empty() || op() != begin)
    expression_stop("WNRWOV2", "E-Begin operator expected. TKOP=" + tk_.tkop, error_class::program, errmes_);
  push_operator();
  neall_ = nvsum_ = 0;
  r_.nquant = 0;
  r_.anxst = q_.veskip + 1;
  state_ = 0;
}

void walk::quantifier_state() {
  if (tk_.tktp == "op" && op() == "ALL") {
    push_operator();
    // Quantifiers take consecutive places behind the caller's entries: with inskip 2 the first
    // index goes to 3 and the second to 4.
    const int32_t pos = q_.inskip + r_.nquant + 1;
    if (s_.mminsk < pos) wnstack::wnaink("d", 2 * pos, pos, errmes_);
    ++r_.nquant;
    push_index(pos);
    if (args_.tkcond) {
      if (!fm_ && !ud_)
        expression_stop("WNRWOV2", "E-ALL condition not allowed in eq/bs", error_class::program, errmes_);
      // The ALL's letter waits below the 'c' until ECOND, which removes both and returns to this
      // state for a further quantifier. An ALL without a condition pushes no letter.
      push_mode('a');
      state_ = 16;
    }
    return;
  }
  // The first token that is not an ALL has been read already; setting the position back lets the
  // operand state see it.
  nxtpos_ = stpos_;  // read again as the first operand
  state_ = 1;
  lhsnxt_ = bs_ || fm_ || ud_;
}

// Takes one operand or something that opens one. Opening operators leave the state at 1, or go to
// 16 when a condition follows; a value leads to 2, a function name goes to wnrwof, and an index is
// allowed only as the start of an "index IN set" condition.
void walk::operand_state() {
  if (lhsnxt_) {
    if ((fm_ || ud_) && tk_.tktp != "rv")
      expression_stop("WNRWOV2", "E-Expected LHS of update/formula", error_class::program, errmes_);
    if (bs_ && tk_.tktp != "vv")
      expression_stop("WNRWOV2", "E-Expected LHS of backsolve", error_class::program, errmes_);
  }
  const std::string& tp = tk_.tktp;
  if (tp == "op") {
    const std::string o = op();
    if (!one_of(o, {"(", "BCE", "MAXS", "MINS", "NOT", "RN", "RP", "RPROD", "RSUM", "VN", "VP", "VSUM"}))
      expression_stop("WNRWOV2", "E-Invalid operator for state 1: " + tk_.tkop, error_class::user, errmes_);
    push_operator();
    static constexpr std::array<std::array<std::string_view, 2>, 6> letters{
        {{"BCE", "e"}, {"MAXS", "x"}, {"MINS", "n"}, {"RPROD", "p"}, {"RSUM", "s"}, {"VSUM", "s"}}};
    for (const auto& l : letters)
      if (l[0] == o) {
        push_mode(l[1][0]);
        if (args_.tkcond) state_ = 16;
      }
    if (o == "VSUM") {
      ++nvsum_;
      const int32_t inpos = r_.nquant + q_.inskip + nvsum_;
      // The index of a VSUM may not already be in use by a quantifier or an enclosing VSUM, since
      // a lookup by index number would then find the outer entry. The places from inskip + 1 up to
      // the one before its own are compared.
      for (int32_t p = q_.inskip + 1; p <= inpos - 1 && p <= s_.mminsk; ++p)
        if (s_.innisk(p) == args_.tkindn) {
          say("\\\\n INSKIP=" + std::to_string(q_.inskip) + ", TKINDN=" + std::to_string(args_.tkindn));
          say("TKSETN=" + std::to_string(args_.tksetn) + ", NVSUM=" + std::to_string(nvsum_));
          say("NQUANT=" + std::to_string(r_.nquant) + ", POS=" + std::to_string(p));
          say("INPOS=" + std::to_string(inpos));
          for (int32_t i = 1; i <= inpos - 1 && i <= s_.mminsk; ++i) {
            const int32_t set = s_.stnisk(i);
            const bool named = set >= 1 && set <= q_.names.numst && static_cast<size_t>(set) <= q_.names.stnam.size();
            say("INNISK(" + std::to_string(i) + ")=" + std::to_string(s_.innisk(i)));
            say("STNISK(" + std::to_string(i) + ")=" + std::to_string(set) + " " +
                quoted(named ? q_.names.stnam[static_cast<size_t>(set - 1)] : ""));
          }
          expression_stop("WNRWOV2", "E-VSUM Index TKINDN is already on index stack", error_class::program, errmes_);
        }
    }
    // Sums, products, maxima and minima put their index on the stack for the checks.
    if (o == "VSUM" || (check_ && one_of(o, {"RSUM", "RPROD", "MAXS", "MINS"}))) push_index(localtpinsk_ + 1);
    return;
  }
  if (tp == "rv" || tp == "vv" || tp == "rc" || tp == "$p") {
    char type = 'r';
    if (tp == "rv" && lhsnxt_ && !constant_ && tk_.tkint <= 0) {
      // The left side of an assertion names the statement, not a coefficient: its
      // value is the logical condition that must hold.
      type = 'l';
    } else if (tp == "rv") {
      if (q_.useintvt && tk_.tkint >= 1 && static_cast<size_t>(tk_.tkint) <= q_.cstp.size() &&
          fixed_field::fit(q_.cstp[static_cast<size_t>(tk_.tkint - 1)], 1) == "i")
        type = 'i';
    } else if (tp == "$p") {
      type = q_.useintvt ? 'i' : 'r';
    } else if (tp == "rc") {
      // A constant is an integer when it has no decimal point: "3" gives 'i', "3.0" gives 'r'.
      // With useintvt unset it was retyped as a coefficient and does not come here.
      type = tk_.chr.substr(0, static_cast<size_t>(std::max(tk_.lchar, 0))).find('.') == std::string::npos ? 'i' : 'r';
    } else {
      const size_t v = static_cast<size_t>(tk_.tkint);
      // A variable without an entry in vkeep counts as kept.
      const char keep = (tk_.tkint >= 1 && v <= q_.vkeep.size()) ? q_.vkeep[v - 1] : 'k';
      if (keep == 'k') {
        // In an equation or submatrix the variable stays an unknown of the system; in other
        // statements it is read as a plain real value.
        type = (eq_ || sm_) ? 'v' : 'r';
      } else if (keep == 'o') {
        // An omitted variable is a known zero: of the variables in an equation or
        // submatrix, a real one elsewhere.
        type = (eq_ || sm_) ? 'z' : '0';
      } else {
        expression_stop("WNRWOV2", "E-unexpected keep character:" + std::string(1, keep), error_class::program,
                        errmes_);
      }
    }
    if (check_) {
      // The records are needed only for the printout if a check fails; the checks themselves work
      // from args_.
      const records token = source_range(q_.source, stpos_, nxtpos_ - stpos_, errmes_);
      if (tp == "$p")
        checks_->check_pos(args_, token);
      else if (tp == "rv" && !constant_ && tk_.tkint >= 1)
        checks_->check_term(false, tk_.tkint, args_, token);
      else if (tp == "vv" && tk_.tkint >= 1 && tk_.tkint <= q_.names.numvc)
        checks_->check_term(true, tk_.tkint, args_, token);
    }
    // A known zero puts nothing on VESK. This is how omitted variables vanish from the text: the
    // handlers above see the type and drop the products and sums around it.
    if (type == 'z' || type == '0') {
      push_value(type, 0, 't');
    } else {
      push_value(type, nxtpos_ - stpos_, 't');
      append_token();
    }
    // The left side has been read, so the next operator must be the assignment.
    if (lhsnxt_ && (bs_ || fm_ || ud_)) {
      lhsnxt_ = false;
      assnxt_ = true;
    }
    state_ = 2;
    return;
  }
  if (tp == "fn") {
    const std::string name = tk_.chr.substr(0, static_cast<size_t>(std::clamp<int32_t>(tk_.lchar, 0, 256)));
    wnkvsim_t& fnstacks = wnkvsim::fnstacks;
    // The names are kept only for a search, and run() takes them off at the closing brackets.
    if (search_ != nullptr) {
      if (fnstacks.tpfsk >= fnstacks.mmfsk) wnkvsim::wnafsk("d", 2 * fnstacks.tpfsk + 2, fnstacks.tpfsk + 1, errmes_);
      fnstacks.fnsk(++fnstacks.tpfsk) = fixed_field::fit(name, 12);
    }
    if (name == "RAS_MATRIX") {
      // Such a statement is kept as it stands.
      const int32_t n = q_.rdend - q_.rdst + 1;
      // Replaces whatever was rebuilt so far by all source records from rdst to rdend, both
      // included, and ends the walk without any closing operator.
      put_vesk(q_.veskip + 1, source_range(q_.source, q_.rdst, n, errmes_), errmes_);
      s_.tpvesk = q_.veskip + n;
      r_.anxend = s_.tpvesk;
      if (search_ == nullptr && !r_.isdvbz && fnstacks.tpfskwnrwof != 0) {
        say("\\\\n  tpfskWNRWOF=" + std::to_string(fnstacks.tpfskwnrwof));
        expression_stop("WNRWOV2", "E-Expect tpfskWNRWOF=0 at end of WNRWOV2", error_class::program, errmes_);
      }
      done_ = true;
      return;
    }
    wnrwof(state_, tk_.tktp, tk_.tkop, tk_.chr, tk_.lchar, q_.useintvt, errmes_);
    return;
  }
  if (tp == "ie") {
    // The index has to follow BCOND directly, and the condition must belong to a BCE, whose 'e'
    // lies below the 'c'.
    if (pstate_ != 16 || s_.tpmosk < 2 || s_.mosk(s_.tpmosk - 1) != "e")
      expression_stop("WNRWOV2", "E-IE not allowed here", error_class::program, errmes_);
    iinsstart_ = stpos_;
    append_token();
    if (args_.isinel[0] != 'i') expression_stop("WNRWOV2", "E-Expect index here", error_class::program, errmes_);
    iinsindexno_ = args_.ieint[0];
    state_ = 26;
    return;
  }
  expression_stop("WNRWOV2", "E-Invalid token type", error_class::user, errmes_);
}

// Applies the operators on the stack that bind at least as tightly as the incoming one;
// stops early at a search hit or a division by a known zero.
void walk::reduce(const std::string& incoming) {
  // A smaller number from wnprec means tighter binding. Equal numbers reduce as well, so in a - b
  // - c the first minus is applied when the second arrives, and the result is (a - b) - c. An
  // opening operator has a larger number than what is read inside it, which ends the loop there.
  const int32_t inprec = wnprec(incoming, errmes_);
  for (;;) {
    if (s_.tpopsk < 1) expression_stop("WNRWOV2", "E- No operators in stack", error_class::user, errmes_);
    const std::string topop(fixed_field::rtrim(s_.opsk(s_.tpopsk)));
    if (inprec < wnprec(topop, errmes_)) return;
    if (one_of(topop, {"*", "/", ":=", "AND", "EQ", "GE", "GT", "LE", "LT", "NE", "OR", "R+", "R-", "SM", "V+",
                       "V-", "^"})) {
      // Counted before the handler runs, while both operands still have their separate lengths.
      // After a hit the operation is not applied.
      if (search_ != nullptr && search_->op == topop && s_.tpvtsk >= 2 && ++counted_ == q_.errorno) {
        found(s_.velsk(s_.tpvtsk - 1), s_.velsk(s_.tpvtsk));
        return;
      }
      wnrwob(topop, q_.dzfat, r_.isdvbz, q_.useintvt, errmes_);
      if (r_.isdvbz) return;
    } else if (one_of(topop, {"NOT", "RN", "RP", "VN", "VP"})) {
      wnrwou(topop, q_.useintvt, errmes_);
    } else {
      say("\\\\n [TOPOP=" + quoted(topop) + "]");
      expression_stop("WNRWOV2", "E-Invalid use of an operation", error_class::user, errmes_);
    }
  }
}

// Reduces what the new operator allows and then acts on it: a closing operator is matched with the
// opener now on top, and any other is pushed and waits for its right operand in state 1.
void walk::operator_state() {
  if (tk_.tktp != "op") expression_stop("WNRWOV2", "E-Expected OP in state 2", error_class::program, errmes_);
  const std::string o = op();
  // "index IN set" must be the whole condition; nothing may be joined to it, since the restriction
  // is already in force.
  if (pstate_ == 27 && o != "ECOND") expression_stop("WNRWOV2", "E-Expect ECOND", error_class::program, errmes_);
  if ((bs_ || fm_ || ud_) && assnxt_) {
    if (o != ":=") expression_stop("WNRWOV2", "E-Expected :=", error_class::program, errmes_);
    assnxt_ = false;
  }
  reduce(o);
  if (r_.isdvbz || r_.errorfound) return;
  // Read only after reduce, when the operators inside the construct are gone and its opener is on
  // top.
  const std::string topop(fixed_field::rtrim(s_.opsk(s_.tpopsk)));
  auto close = [&] { wnrwoe(topop, o, q_.source, stpos_, nxtpos_, r_.anxst, q_.useintvt, errmes_); };
  auto pop_mode = [&](std::string_view allowed) {
    if (s_.tpmosk < 1 || !has(allowed, top_mode()))
      expression_stop("WNRWOV2", "E-Expect s/e/p/x/n on MOSK", error_class::program, errmes_);
    --s_.tpmosk;
  };
  state_ = 2;
  if (o == ")") {
    close();
  } else if (o == "EALL") {
    // The first EALL belongs to the innermost quantifier, so at this moment VESK holds just the
    // expression. Later closings add records around it, and the length would be too large.
    if (neall_ == 0) {
      leqexp_ = s_.tpvesk - q_.veskip;
      leqexp_set_ = true;
    }
    ++neall_;
    close();
  } else if (one_of(o, {"EBS", "EEQ", "EFM", "EUD"})) {
    // Without quantifiers the length is taken here, again before close() writes the outer
    // operators.
    if (!leqexp_set_) leqexp_ = s_.tpvesk - q_.veskip;
    close();
    end_check();
  } else if (o == "ECE") {
    close();
    // Must be read before the letter is popped. The restriction ends after the body has been
    // closed and so covers all of it.
    const bool restricted = top_mode() == 'E';
    pop_mode("eE");
    if (restricted && check_) checks_->undo_restriction();
  } else if (o == "ECOND") {
    close();
    if (s_.tpmosk < 2) expression_stop("WNRWOV2", "E-TPMOSK too small at ECOND", error_class::program, errmes_);
    const char below = s_.mosk(s_.tpmosk - 1)[0];
    // For an ALL both letters go and another quantifier may follow. For the other constructs only
    // the 'c' goes; the owner's letter stays for its closing operator, and the body is read next.
    if (top_mode() == 'c' && below == 'a') {
      s_.tpmosk -= 2;
      state_ = 0;
    } else if (top_mode() == 'c' && has("Eenpsx", below)) {
      s_.tpmosk -= 1;
      state_ = 1;
    } else {
      expression_stop("WNRWOV2", "E-Expect 'c' and 's/a/e' on MOSK", error_class::program, errmes_);
    }
  } else if (o == "EFARG") {
    close();
    // The call goes on in wnrwof, which expects "," or ")".
    state_ = 8;
  } else if (o == "EMAXS" || o == "EMINS" || o == "EPROD") {
    close();
    pop_mode(o == "EMAXS" ? "x" : o == "EMINS" ? "n" : "p");
    // These indices were pushed only for the checks, so the top moves back only then.
    if (check_) --localtpinsk_;
  } else if (o == "ESUM") {
    if (topop == "VSUM") --nvsum_;
    if (check_ || topop == "VSUM") --localtpinsk_;
    close();
    // A conditional expression may be closed by ESUM as well.
    pop_mode(topop == "BCE" ? "eE" : "s");
  } else {
    push_operator();
    state_ = 1;
  }
}

// At the end a single value must be left, with no operator open, one EALL for each ALL, and the
// last record read. A mismatch prints the counts and stops before any result is used.
bool walk::end_check() {
  if (s_.tpopsk != 0 || r_.nquant != neall_ || nxtpos_ != q_.rdend + 1 || s_.tpvtsk != 1) {
    say("TPOPSK=" + std::to_string(s_.tpopsk) + ", TPVTSK=" + std::to_string(s_.tpvtsk));
    say("NEALL=" + std::to_string(neall_) + ", NQUANT=" + std::to_string(r_.nquant));
    say("NXTPOS=" + std::to_string(nxtpos_) + ", RDEND=" + std::to_string(q_.rdend));
    expression_stop("WNRWOV2", "E-problem at EEQ", error_class::program, errmes_);
  }
  // With the start at 4 and a length of 6 the expression ends at 9. The start is final only now,
  // because the closing of the outer operator has just moved it.
  r_.anxend = r_.anxst + leqexp_ - 1;
  const wnkvsim_t& fnstacks = wnkvsim::fnstacks;
  // Every call opened must have been closed. A search is exempt from this test.
  if (search_ == nullptr && !r_.isdvbz && fnstacks.tpfskwnrwof != 0) {
    say("\\\\n  tpfskWNRWOF=" + std::to_string(fnstacks.tpfskwnrwof));
    expression_stop("WNRWOV2", "E-Expect tpfskWNRWOF=0 at end of WNRWOV2", error_class::program, errmes_);
  }
  done_ = true;
  return true;
}

}  // namespace

void wnrwov2(const processor_request& request, processor_result& res, std::string& errmes) {
  // The walk reads a copy of the records, so that the rebuilt statement can never
  // overwrite records not yet read (nor follow VESK when it grows).
  processor_request req = request;
  std::vector<std::string> copy;
  if (req.source.unit == 0) {
    // Records behind rdend are not copied, and a negative or too large rdend is cut to what
    // exists. Positions keep their numbers, since the copy starts at the first record.
    const size_t n = std::min(req.source.records.size(), static_cast<size_t>(std::max(req.rdend, 0)));
    copy.assign(req.source.records.begin(), req.source.records.begin() + static_cast<std::ptrdiff_t>(n));
    req.source.records = copy;
  }
  walk w(req, res, errmes);
  // A normal run lets a failure stop the program. A search runs while an error is already being
  // reported, so there a failure is caught and the result keeps what was found so far.
  if (!req.findaritherrorexp) {
    w.run();
    return;
  }
  token_records::failing_operation_scope soft;
  try {
    w.run();
  } catch (const token_records::expression_failure&) {
    // errmes holds the status; the report takes it from here.
  }
}

// Runs the walk on one stored statement only for its argument checks and the mapping functions
// they register; the rebuilt text stays on VESK behind veskip and the result is dropped.
void wnrwovc(int32_t igno, int32_t rdunit, int32_t rdst, int32_t rdend, int32_t veskip, int32_t inskip,
             std::string& errmes) {
  const wnmzcom1_t& tables = wnmzcom1::tables;
  processor_request q;
  q.caller = "merix";
  q.igno = igno;
  q.igtype = std::string(
      fixed_field::rtrim(token_records::checked_entry(std::span<const std::string>(tables.igtp.data()), tables.numig,
                                                      igno, "Statement group number", "WNRWOVC", errmes)));
  q.checkargsareasexpected = true;
  q.source.unit = rdunit;
  // The source may be VESK itself, the same stack the walk writes to; this works because wnrwov2
  // reads from its own copy.
  if (rdunit == 0) q.source.records = wnstack::stacks.vesk.data();
  q.rdst = rdst;
  q.rdend = rdend;
  // All variables are marked as kept, so none is replaced by a zero and no term vanishes before
  // its arguments are checked.
  const std::vector<char> vkeep(static_cast<size_t>(std::max(tables.mmnvc, 0)), 'k');
  q.vkeep = vkeep;
  // A division by a known zero stops at once, so the flag in the discarded result need not be
  // looked at.
  q.dzfat = true;
  q.veskip = veskip;
  q.inskip = inskip;
  q.names = token_records::model_object_tables();
  processor_result discarded;
  wnrwov2(q, discarded, errmes);
}
