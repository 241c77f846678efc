// The expression and function-call stacks with their allocators (one grow protocol for all),
// the precedence table and the writing of tokens onto the stacks.
#include "expressions/expression_stacks.h"

#include <algorithm>
#include <array>

#include "coefficients/token_records.h"
#include "core/fixed_field.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "expressions/compiler_placeholders.h"

namespace wnstack {
// One shared set of stacks serves every routine here. A reset replaces the whole struct, so
// columns, tops and capacities return to their starting values together; a capacity that outlived
// its rows would let a push write past them.
wnstack_t stacks;
}  // namespace wnstack
namespace wnkvsim {
wnkvsim_t fnstacks;
}  // namespace wnkvsim
namespace kvl1 {
kvl1_t flags;
}  // namespace kvl1

namespace {
const state_registry::registrar reg_wnstack{state_registry::rank::expressions, "wnstack",
                                            [] { wnstack::stacks.reset(); }};
const state_registry::registrar reg_wnkvsim{state_registry::rank::expressions, "wnkvsim",
                                            [] { wnkvsim::fnstacks.reset(); }};
const state_registry::registrar reg_kvl1{state_registry::rank::expressions, "kvl1", [] { kvl1::flags.reset(); }};

// The stacks' protocol: 'p' or 'd' only, then the growers' protocol of the model tables.
template <class... C>
void stack_alloc(std::string_view rname, std::string_view action, int32_t desval, int32_t minval,
                 int32_t& capacity, std::string& errmes, C&... cols) {
  // The action is checked before grow is called, so another word stops the run with the columns
  // and the capacity untouched.
  if (!model_tables::action_is(action, "p") && !model_tables::action_is(action, "d"))
    model_tables::unexpected_action(rname, errmes);
  // The capacity goes in by reference and stands for every column in the pack. A column added to a
  // group must therefore be added to its allocator's call too, or its rows would fall short of the
  // shared capacity.
  model_tables::grow(rname, action, desval, minval, capacity, errmes, cols...);
}
}  // namespace

namespace wnstack {
void wnaopk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  stack_alloc("WNAOPK", action, desval, minval, stacks.mmopsk, errmes, stacks.opsk, stacks.oelsk);
}
void wnavtk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  // These four columns are rows of one stack under the top tpvtsk, so a value's type, class, kept
  // record and record count sit at the same index.
  stack_alloc("WNAVTK", action, desval, minval, stacks.mmvtsk, errmes, stacks.vtsk, stacks.ecsk, stacks.eisk,
              stacks.velsk);
}
void wnavek(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  // wnttk also calls this allocator and wnaoek through a function pointer, so the two must keep
  // the same signature, with the wanted size before the least size.
  stack_alloc("WNAVEK", action, desval, minval, stacks.mmvesk, errmes, stacks.vesk);
}
void wnaoek(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  stack_alloc("WNAOEK", action, desval, minval, stacks.mmoesk, errmes, stacks.oesk);
}
void wnamok(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  stack_alloc("WNAMOK", action, desval, minval, stacks.mmmosk, errmes, stacks.mosk);
}
void wnaink(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  // The index stack has a capacity but no top in wnstack_t, so the code that pushes onto it has to
  // keep the depth itself.
  stack_alloc("WNAINK", action, desval, minval, stacks.mminsk, errmes, stacks.innisk, stacks.stnisk);
}
void wnanck(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  stack_alloc("WNANCK", action, desval, minval, stacks.mmncsk, errmes, stacks.ncsk);
}
void wnavnk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  stack_alloc("WNAVNK", action, desval, minval, stacks.mmvnsk, errmes, stacks.vnsk);
}
void wnaxvk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  // The capacity of this group is mxvesk; the similar mmvesk belongs to vesk, and passing it here
  // would tie two unrelated columns together.
  stack_alloc("WNAXVK", action, desval, minval, stacks.mxvesk, errmes, stacks.xvesk);
}
void wnalbk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  stack_alloc("WNALBK", action, desval, minval, stacks.mmlbsk, errmes, stacks.xlbsk, stacks.xlbsklgno);
}
}  // namespace wnstack

namespace wnkvsim {
void wnafskwnrwof(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  stack_alloc("WNAFSKWNRWOF", action, desval, minval, fnstacks.mmfskwnrwof, errmes, fnstacks.fnskwnrwof,
              fnstacks.fnnaskwnrwof, fnstacks.fnvtskwnrwof);
}
void wnafsk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  stack_alloc("WNAFSK", action, desval, minval, fnstacks.mmfsk, errmes, fnstacks.fnsk);
}
void wnafxk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  stack_alloc("WNAFXK", action, desval, minval, fnstacks.mmfxsk, errmes, fnstacks.fnvtsk, fnstacks.fnrssk,
              fnstacks.fnlnsk);
}
void wnagsk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  stack_alloc("WNAGSK", action, desval, minval, fnstacks.mmkvsk, errmes, fnstacks.kvvtsk, fnstacks.kvrssk,
              fnstacks.kvlnsk);
}
void wnagop(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  stack_alloc("WNAGOP", action, desval, minval, fnstacks.mmkvop, errmes, fnstacks.kvop);
}
void wnagin(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  stack_alloc("WNAGIN", action, desval, minval, fnstacks.mmkvin, errmes, fnstacks.kvint);
}
void wnagrc(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  stack_alloc("WNAGRC", action, desval, minval, fnstacks.mmkvrc, errmes, fnstacks.kvrc);
}
void wnagic(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  stack_alloc("WNAGIC", action, desval, minval, fnstacks.mmkvic, errmes, fnstacks.kvic);
}
}  // namespace wnkvsim

namespace {
// Only the order of the values matters. "*" at 40 is below "R+" at 70, so a product is applied
// before the sum around it; comparisons (72) come before NOT (74), AND (76) and OR (78).
struct precedence {
  std::string_view op;
  int32_t value;
};
// EBS closes a backsolve as EEQ closes an equation.
constexpr std::array<precedence, 51> precedences{{
    {"^", 5},      {"RN", 10},    {"VN", 10},    {"RP", 20},    {"VP", 20},    {"*", 40},
    {"/", 40},     {"SM", 40},    {"R-", 60},    {"V-", 60},    {"R+", 70},    {"V+", 70},
    {"-+", 70},    {"++", 70},    {"LT", 72},    {"LE", 72},    {"EQ", 72},    {"NE", 72},
    {"GT", 72},    {"GE", 72},    {"NOT", 74},   {"AND", 76},   {"OR", 78},    {"ECE", 80},
    {"ESUM", 80},  {"EMAXS", 80}, {"EMINS", 80}, {"EPROD", 82}, {"RPROD", 88}, {"BCE", 90},
    {"RSUM", 90},  {"VSUM", 90},  {"VSU(", 90},  {"MAXS", 90},  {"MINS", 90},  {")", 100},
    {"(", 102},    {"ECOND", 105}, {"BCOND", 106}, {"EFARG", 111}, {"BFARG", 112}, {":=", 113},
    {"EALL", 120}, {"ALL", 130},  {"EEQ", 140},  {"EFM", 140},  {"EUD", 140},  {"EBS", 140},
    {"BEQ", 150},  {"BFM", 150},  {"BUD", 150},
}};
}  // namespace

int32_t wnprec(std::string_view op, std::string& errmes) {
  const std::string six = fixed_field::fit(op, 6);
  const std::string_view text = std::string_view(six).substr(0, six.find(' '));
  // This return comes before the table search, so the 70 for these two operators is taken from
  // here and not from their table rows.
  if (text == "-+" || text == "++") return 70;
  // A blank in front means an empty or shifted operator, and no blank at all means that all six
  // places are filled. An operator thus has one to five characters, as "EMAXS" does.
  if (six[0] == ' ' || six.find(' ') == std::string::npos) {
    token_records::expression_stop("WNPREC", "E-Length error for '" + six + "'", termination::error_class::program,
                                   errmes);
  }
  for (const precedence& p : precedences)
    if (p.op == text) return p.value;
  // Nothing is returned after this call: the function relies on expression_stop not coming back.
  token_records::expression_stop("WNPREC", "E-Unknown operator: " + six, termination::error_class::program, errmes);
}

void wnpsop(int32_t rdunit, std::span<const std::string> rdarr, int32_t stpos, int32_t nxtpos,
            std::string& errmes) {
  wnstack_t& stacks = wnstack::stacks;
  // nxtpos is the first record not copied: 5 and 8 give three records, 5 to 7. When nxtpos is not
  // beyond stpos the count is 0, nothing is copied, and the operator on top still gets a count of
  // 0.
  const int32_t n = std::max(nxtpos - stpos, 0);
  // Room is made before the loop writes. With 10 records stacked and 3 to add, at least 13 rows
  // are required and 26 are asked for, which spares growing at every push.
  if (stacks.tpoesk + n > stacks.mmoesk) wnstack::wnaoek("d", 2 * (stacks.tpoesk + n), stacks.tpoesk + n, errmes);
  for (int32_t i = 1; i <= n; ++i)
    stacks.oesk(stacks.tpoesk + i) = token_records::read_record(rdunit, rdarr, stpos + i - 1, errmes);
  stacks.tpoesk += n;
  // The count is set, not added to, so the operator must already be on its stack and a second call
  // for it would replace the first count. With no operator pending, the records stay on OESK
  // without an owner.
  if (stacks.tpopsk >= 1 && stacks.tpopsk <= stacks.mmopsk) stacks.oelsk(stacks.tpopsk) = n;
}

// For the in-memory targets handled here the work takes two passes of wnttk0: the first, with its
// flag true, yields the record count for the room check, and the second writes at stpos.
void wnttk(int32_t unit, int32_t& dim, std::string_view dname, std::span<std::string> array, int32_t stpos,
           std::string_view tktp, int32_t tkint, std::string_view tkchar, int32_t& nrec, std::string& errmes) {
  using token_records::wnttk0;
  // A direct-access unit needs no room check, so dim is neither read nor changed.
  if (unit != 0) {
    wnttk0(unit, dname, array, stpos, tktp, tkint, tkchar, nrec, false, errmes);
    return;
  }
  const std::string name(fixed_field::rtrim(dname));
  // Ties a target name to its column and the allocator of that column, so both stacks share the
  // steps below.
  struct target {
    std::string_view dname;
    model_tables::text_column* column;
    void (*grow)(std::string_view, int32_t, int32_t, std::string&);
  };
  wnstack_t& stacks = wnstack::stacks;
  const std::array<target, 2> targets{
      {{"MMVESK", &stacks.vesk, &wnstack::wnavek}, {"MMOESK", &stacks.oesk, &wnstack::wnaoek}}};
  int32_t nrec0 = 0;
  if (name == "MMREC") {
    wnttk0(0, dname, array, 1, tktp, tkint, tkchar, nrec0, true, errmes);
    // The last record lands at stpos + nrec0 - 1. From position 9, three records end at 11: a dim
    // of 11 is enough, 10 is not. The array belongs to the caller and can't be grown here.
    if (dim < stpos + nrec0 - 1) {
      unit_io::terminal_write_line(" WNTTK. STPOS=" + std::to_string(stpos) + ", NREC0=" + std::to_string(nrec0) +
                                   ", DNAME=MMREC");
      unit_io::terminal_write_line(" But DIM=" + std::to_string(dim));
      // The buffer holds the records of one extra statement: a statement too long for it is
      // the user's to shorten.
      unit_io::terminal_write_line(" %% This statement needs more than the " + std::to_string(dim) +
                                   " token records the parser keeps for one statement.");
      errmes = "E-Not enough room in REC [declared in MZPE3T?]";
      termination::stop(termination::routine{"WNTTK"}, errmes, termination::error_class::user);
    }
    // The span is cut to dim so that writing stays within the declared size. A negative dim is
    // raised to 0 before the cast, which would otherwise turn it into a huge length.
    wnttk0(0, dname, array.subspan(0, std::min(array.size(), static_cast<size_t>(std::max(dim, 0)))), stpos, tktp,
           tkint, tkchar, nrec, false, errmes);
    return;
  }
  for (const target& t : targets) {
    if (t.dname != name) continue;
    wnttk0(0, dname, std::span<std::string>(t.column->data()), 1, tktp, tkint, tkchar, nrec0, true, errmes);
    const int32_t need = stpos + nrec0 - 1;
    // Both the caller's dim and the column's real size are tested, since either may lag behind.
    // For two records from position 21, need is 22 and 44 rows are asked for.
    if (static_cast<int64_t>(dim) < need || t.column->size() < need) {
      t.grow("d", 2 * need, need, errmes);
      dim = static_cast<int32_t>(t.column->size());
    }
    // The span is built anew because growing may have moved the column's storage, leaving the one
    // from the first pass dangling.
    wnttk0(0, dname, std::span<std::string>(t.column->data()), stpos, tktp, tkint, tkchar, nrec, false, errmes);
    // Room was made for nrec0 records, so a different count from the writing pass means the two
    // passes disagree and the run stops.
    if (nrec != nrec0) {
      token_records::expression_stop("WNTTK", "E-NREC problem", termination::error_class::program, errmes);
    }
    return;
  }
  // Reached only with unit 0 and a name that is neither MMREC nor one of the two targets.
  wnttk9(unit, dim, dname, array, stpos, tktp, tkint, tkchar, nrec, errmes);
}
