// The set-expression evaluator over the mzbas1 stacks, left to right with parentheses, elements
// compared by name case-blind, and the report of a failed disjoint union or complement.
#include "sets/set_expressions.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "coefficients/token_records.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/set_expression_tables.h"
#include "model_tables/wnmzcom1.h"

namespace set_expressions {

namespace {

using termination::error_class;

// Works out one set expression by shift and reduce over the operand, operator and element stacks
// of the shared mzbas1 record, which each run resets. mzstexp checks the caller's arguments, runs
// an evaluator and hands back the size and position of the one operand left. Inside, run reads
// terms, push_operand stacks sets and singletons, and apply folds the top two operands into the
// lower one's place. A failed "+" or "-" leaves both operands stacked, so report must follow
// directly; it uses mzstexp1 to turn their term ranges back into model text. The result stays on
// the stacks until the next evaluation overwrites it.
constexpr std::string_view rname = "MZSTEXP";
// Room for the printed text of each operand in the failure report; mzstexp1 stops on anything
// longer.
constexpr size_t operand_text_length = 2048;

// The comparison key of an element name: its first 12 characters without trailing
// blanks, in lower case.
std::string key_of(std::string_view name) { return fixed_field::lower(fixed_field::rtrim(name.substr(0, 12))); }

// Terms fall into three groups: 1 and up are set numbers, -1 to -19 are operators and parentheses,
// and the rest (0 or below -19) mark a singleton. A singleton term carries no name itself; the
// name comes from setsingletonarray by counting.
bool is_operator(int32_t t) { return t <= -1 && t >= -19; }

// One evaluation over the mzbas1 stacks.
class evaluator {
 public:
  evaluator(std::string_view caller, int32_t setno, int32_t eltun, bool justdosize, std::string& errmes)
      : caller_(caller), setno_(setno), eltun_(eltun), justdosize_(justdosize), errmes_(errmes) {}

  // Runs the expression; false after a failed "+" or "-" (errortype and element set).
  bool run() {
    // A two-state parser: state 1 wants an operand or "(", state 2 wants an operator, ")" or the
    // end. It must run before report, which relies on first_, skip_ and the stacks it leaves
    // behind.
    auto& mzbas1_vars = mzbas1::mzbas1_vars;
    const auto& tables = wnmzcom1::tables;
    if (setno_ < 1 || setno_ > mzbas1_vars.ntermssetexp.size() || setno_ > mzbas1_vars.numsetsingleton.size() ||
        setno_ > tables.stnam.size())
      stops::stop(stops::routine{rname}, errmes_, "E-Set " + std::to_string(setno_) + " has no expression row",
                  error_class::program);
    // The terms and singletons of all sets lie end to end, so the start of this set's share is the
    // sum of the earlier counts. With 3, 0 and 5 terms in sets 1 to 3, set 3 gets p = 3 and e = 8,
    // that is terms 4 to 8. The sums are 64-bit so that they cannot wrap before the range check.
    int64_t p = 0, q = 0;
    for (int32_t k = 1; k < setno_; ++k) {
      p += mzbas1_vars.ntermssetexp(k);
      q += mzbas1_vars.numsetsingleton(k);
    }
    const int64_t e = p + mzbas1_vars.ntermssetexp(setno_);
    if (p < 0 || q < 0 || e < p || e > mzbas1_vars.setexparray.size())
      stops::stop(stops::routine{rname}, errmes_,
                  "E-Expression of set " + std::to_string(setno_) + " outside the term table", error_class::program);
    first_ = static_cast<int32_t>(p) + 1;
    skip_ = static_cast<int32_t>(q);
    // Only the tops are reset; the arrays keep their capacity and old contents, so a result from
    // an earlier evaluation must be used before this point.
    mzbas1_vars.topsetexpstack = 0;
    mzbas1_vars.topsetexpeltstack = 0;
    mzbas1_vars.topsetexpopstack = 0;
    // 'B' marks the bottom of the operator stack. Meeting it means that no operator is pending,
    // and at the end of the terms that the expression is fully reduced.
    push_operator('B', static_cast<int32_t>(p));
    int32_t nsingleton = 0, state = 1, pos = static_cast<int32_t>(p);
    bool finished = false;
    for (;;) {
      // A placeholder for the end of the terms; the finished flag is tested before the value could
      // be taken for an operator.
      int32_t term = -7;
      if (pos < e) {
        term = mzbas1_vars.setexparray(++pos);
      } else {
        // Ending in state 1 means an operand is still awaited, as with an empty expression or one
        // that ends in an operator.
        if (state != 2)
          stops::stop(stops::routine{rname}, errmes_, "E-Expect STATE=2 at end of expression", error_class::program);
        finished = true;
      }
      std::string singleton;
      const bool is_singleton = !finished && term <= 0 && !is_operator(term);
      if (is_singleton) {
        // Singleton names are stored in the order of their terms, so the n-th singleton of this
        // expression is entry q + n. With 4 singletons in earlier sets, the second one here is
        // entry 6.
        const int64_t spos = q + ++nsingleton;
        if (spos > mzbas1_vars.dimsetsingletonarray || spos > mzbas1_vars.setsingletonarray.size()) {
          qd_output::qd_to_out('t', 0, "SingletonPos=", std::to_string(spos),
                               ", DimSetSingletonArray=", std::to_string(mzbas1_vars.dimsetsingletonarray));
          stops::stop(stops::routine{rname}, errmes_, "E-DimSetSingletonArray problem", error_class::program);
        }
        singleton = mzbas1_vars.setsingletonarray(spos);
      }
      if (state == 1) {
        if (term >= 1 || is_singleton) {
          push_operand(term, is_singleton, singleton, pos);
          state = 2;
        } else if (term == -1) {
          push_operator('(', pos);
        } else {
          stops::stop(stops::routine{rname}, errmes_,
                      std::string("E-Unexpected OP in state 1: ") + mzbas1::mzsetopaschar(term), error_class::program);
        }
        // After an operand the state is 2; after "(" it stays 1, since another operand or "(" must
        // follow.
        continue;
      }
      if (!finished && term >= 0) {
        qd_output::qd_to_out('t', 0, "ThisOpInt=", std::to_string(term));
        stops::stop(stops::routine{rname}, errmes_, "E-Unexpected value in state 2", error_class::program);
      }
      // The same incoming operator is held against the stack until it is pushed or closes a
      // parenthesis. Each pending operator is applied first, which gives the grouping to the left:
      // in A u B i C, reading "i" finds "u" on top, forms A u B, then finds 'B' and pushes "i".
      for (;;) {
        if (mzbas1_vars.topsetexpopstack < 1)
          stops::stop(stops::routine{rname}, errmes_, "E-Expect at least one operator on stack in STATE 2",
                      error_class::program);
        const char top = mzbas1_vars.setexpopstack(mzbas1_vars.topsetexpopstack)[0];
        // At the end the pending operators are applied down to 'B'. A "(" that was never closed
        // reaches apply, which stops on it.
        if (finished) {
          if (top == 'B') return finish();
          if (!apply(top)) return false;
          continue;
        }
        const char c = mzbas1::mzsetopaschar(term);
        // The parentheses adjoin the operand's terms, so its range grows by one at each end. In
        // (A+B)-C the range of A+B is 2 to 4 and becomes 1 to 5, which lets a failure report print
        // the parentheses too. The state stays 2, as the group is now a finished operand.
        if (c == ')' && top == '(') {
          --mzbas1_vars.topsetexpopstack;
          --mzbas1_vars.setexpstposstack(mzbas1_vars.topsetexpstack);
          ++mzbas1_vars.setexpendposstack(mzbas1_vars.topsetexpstack);
          break;
        }
        // Nothing is pending at this level, so the operator waits on the stack for its right-hand
        // operand.
        if (top == 'B' || top == '(') {
          push_operator(c, pos);
          state = 1;
          break;
        }
        if (!apply(top)) return false;
      }
    }
  }

  // The failure report: both operands printed from their term ranges.
  void report(const std::function<void(std::string&)>& wnsme2, int32_t infun) {
    const auto& mzbas1_vars = mzbas1::mzbas1_vars;
    const auto& tables = wnmzcom1::tables;
    // A failing apply returns before it pops anything, so the two operands are still on top: the
    // left one at l, the right one at r.
    const int32_t r = mzbas1_vars.topsetexpstack, l = r - 1;
    bool lhisset = false, rhisset = false;
    std::string lh(operand_text_length, ' '), rh(operand_text_length, ' ');
    mzstexp1(first_, skip_, mzbas1_vars.setexpstposstack(l), mzbas1_vars.setexpendposstack(l), lhisset, lh, errmes_);
    mzstexp1(first_, skip_, mzbas1_vars.setexpstposstack(r), mzbas1_vars.setexpendposstack(r), rhisset, rh, errmes_);
    const std::string q = "\"";
    const std::string lt(fixed_field::rtrim(lh)), rt(fixed_field::rtrim(rh)), el(fixed_field::rtrim(element_));
    // The wording with set names is used only when both operands are single set numbers; a
    // singleton or a compound on either side selects the wording for expressions.
    const bool sets = lhisset && rhisset;
    // The parser's lines go to its file as well, when it has one.
    const bool both = caller_ == "wn" && infun != 0;
    const char mode = both ? 'b' : 't';
    const int32_t unit = both ? infun : 0;
    if (caller_ == "mz") {
      qd_output::qd_to_out('t', 0,
                           "\\\\n %% Sorry, there was an error while working out the\\\\n     expression for set ", q,
                           fixed_field::rtrim(tables.stnam(setno_)), q, ".");
    } else if (wnsme2) {
      wnsme2(errmes_);
    }
    // errortype_ is padded to 20 characters, so the blanks must go before it is compared.
    const std::string kind(fixed_field::rtrim(errortype_));
    if (kind == "disj union") {
      if (sets)
        qd_output::qd_to_out(mode, unit, " Problem forming disjoint union of sets ", q, lt, q, " and ", q, rt, q,
                             "\\\\n  since element ", q, el, q, " is in both sets.");
      else
        qd_output::qd_to_out(mode, unit, " Problem forming disjoint union of expressions\\\\b  <", lt, "> and\\\\n  <", rt,
                             ">\\\\b  since element ", q, el, q, " is in both sets.");
      qd_output::qd_to_out(mode, unit, " Maybe use operator ", q, "UNION", q, " here instead of ", q, "+", q, "?");
    } else if (kind == "set comp") {
      if (sets)
        qd_output::qd_to_out(mode, unit, " Problem forming complement of set ", q, rt, q, " in ", q, lt, q,
                             "\\\\n  since element ", q, el, q, " is in first set above but not in second.");
      else
        qd_output::qd_to_out(mode, unit, " Problem forming complement of expression <", rt, "> in <", lt,
                             ">\\\\n  since element ", q, el, q, " is in first expression above but not in second.");
      qd_output::qd_to_out(mode, unit, " Maybe use relative complement operator ", q, "\\\\\\", q, " here instead of ", q,
                           "-", q, "?");
    } else {
      stops::stop(stops::routine{rname}, errmes_, "E-Unexpected ErrorType: " + kind, error_class::program);
    }
  }

  const std::string& errortype() const { return errortype_; }

 private:
  using index_t = std::unordered_map<std::string, int32_t>;

  void push_operator(char c, int32_t pos) {
    auto& mzbas1_vars = mzbas1::mzbas1_vars;
    const int32_t top = mzbas1_vars.topsetexpopstack + 1;
    // Growing to twice the needed position keeps reallocations rare as the stack deepens.
    if (top > mzbas1_vars.dimsetexpopstack) mzbas1::mzrasetexpopstack(2 * top, errmes_);
    mzbas1_vars.topsetexpopstack = top;
    mzbas1_vars.setexpopstack.set(top, std::string(1, c));
    mzbas1_vars.setexpoppostack(top) = pos;
  }

  // Writes an element at position k of the element stack, growing it to 2k when k lies
  // beyond its capacity.
  void put(int64_t k, const std::string& name, const std::string& long_name) {
    auto& mzbas1_vars = mzbas1::mzbas1_vars;
    // The doubled size is formed in 64 bits and checked, so a position above 1073741823 stops here
    // even though the position itself would still fit in 32 bits.
    if (k > mzbas1_vars.dimsetexpeltstack) mzbas1::mzrasetexpeltstack(checked(2 * k), errmes_);
    mzbas1_vars.setexpeltstack.set(k, name);
    mzbas1_vars.setexplongeltstack.set(k, long_name);
  }

  // Narrows a 64-bit count for the 32-bit stack positions. Callers must add or double in 64 bits
  // first, or the overflow would happen before this test. This is the evaluator's one stop of user
  // class, since the size comes from the model's sets and not from inconsistent tables.
  int32_t checked(int64_t n) {
    if (n > INT32_MAX)
      stops::stop(stops::routine{rname}, errmes_, "E-Set expression too large for the element stack",
                  error_class::user);
    return static_cast<int32_t>(n);
  }

  // Size and k-th element of operand set `set` as the caller holds them.
  int32_t operand_size(int32_t set) {
    // The caller decides which table counts: ssz for "mz", stszub for "wn". Zero is a valid size
    // and gives an operand without elements; a negative one stops.
    const auto& tables = wnmzcom1::tables;
    if (set > tables.numst || set > tables.ssz.size() || set > tables.stszub.size())
      stops::stop(stops::routine{rname}, errmes_, "E-Operand set " + std::to_string(set) + " out of range",
                  error_class::program);
    const int32_t n = caller_ == "mz" ? tables.ssz(set) : tables.stszub(set);
    if (n < 0)
      stops::stop(stops::routine{rname}, errmes_, "E-Operand set " + std::to_string(set) + " has no size",
                  error_class::program);
    return n;
  }
  void operand_element(int32_t set, int32_t k, std::string& name, std::string& long_name) {
    const auto& tables = wnmzcom1::tables;
    // Element k sits k - 1 places after the set's first: with stadd 11, element 3 is at 13. For
    // "mz" this is an index into stel and longstel, for "wn" a record number on eltun.
    const int64_t at = int64_t{tables.stadd(set)} + k - 1;
    if (caller_ == "mz") {
      if (tables.stadd(set) < 1 || at > tables.stel.size() || at > tables.longstel.size())
        stops::stop(stops::routine{rname}, errmes_, "E-Elements of set " + std::to_string(set) + " not in place",
                    error_class::program);
      name = tables.stel(at);
      long_name = tables.longstel(at);
      return;
    }
    // One record holds both names: characters 1 to 12 the short name, 13 to 52 the long one.
    std::string rec(52, ' ');
    wngtrc(eltun_, static_cast<int32_t>(at), rec, errmes_);
    name = rec.substr(0, 12);
    long_name = rec.substr(12, 40);
  }

  void push_operand(int32_t term, bool is_singleton, const std::string& singleton, int32_t pos) {
    auto& mzbas1_vars = mzbas1::mzbas1_vars;
    const int32_t top = mzbas1_vars.topsetexpstack + 1;
    if (top > mzbas1_vars.dimsetexpstack) mzbas1::mzrasetexpstack(2 * top, errmes_);
    mzbas1_vars.topsetexpstack = top;
    const int32_t size = is_singleton ? 1 : operand_size(term);
    mzbas1_vars.setexpsizestack(top) = size;
    // Operands lie back to back on the element stack, each starting just above the current top.
    // With A of 3 elements and B of 2, A starts at 1 and B at 4. The start must be taken before
    // the top moves.
    mzbas1_vars.setexpstartstack(top) = mzbas1_vars.topsetexpeltstack + 1;
    mzbas1_vars.setexpstposstack(top) = mzbas1_vars.setexpendposstack(top) = pos;
    // With sizes alone no element is stored, so the element top stays at 0 and later steps may use
    // only the size stack.
    if (justdosize_) return;
    // The whole operand is given room at once, so the loop below can store without testing the
    // capacity each time.
    const int32_t need = checked(int64_t{mzbas1_vars.topsetexpeltstack} + size);
    if (need > mzbas1_vars.dimsetexpeltstack) mzbas1::mzrasetexpeltstack(need, errmes_);
    std::string name, long_name;
    for (int32_t k = 1; k <= size; ++k) {
      if (is_singleton) {
        // A singleton has no separate long name; its own text, fitted to 40 characters, serves as
        // one.
        name = singleton;
        long_name = fixed_field::fit(singleton, 40);
      } else {
        operand_element(term, k, name, long_name);
      }
      mzbas1_vars.setexpeltstack.set(mzbas1_vars.topsetexpeltstack + k, name);
      mzbas1_vars.setexplongeltstack.set(mzbas1_vars.topsetexpeltstack + k, long_name);
    }
    mzbas1_vars.topsetexpeltstack = need;
  }

  // The names start .. start+n-1 of the element stack, by key; a repeated name stops.
  index_t index_of(int32_t start, int32_t n, std::string_view duplicate_text) {
    const auto& mzbas1_vars = mzbas1::mzbas1_vars;
    // Names that differ only in letter case share a key, so "Coal" and "COAL" in one operand count
    // as a repeat. The callers test only whether a key is present; the stored position is not
    // read.
    index_t ix;
    ix.reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
      if (!ix.emplace(key_of(mzbas1_vars.setexpeltstack(start + k)), start + k).second)
        stops::stop(stops::routine{rname}, errmes_, duplicate_text, error_class::program);
    return ix;
  }

  // Applies operator c to the two topmost operands; false after a failure.
  bool apply(char c) {
    // The result replaces operand 1 at s1, and the stack tops change only at the very end. Each
    // failure returns before that, which report needs to find both operands.
    auto& mzbas1_vars = mzbas1::mzbas1_vars;
    if (mzbas1_vars.topsetexpstack < 2)
      stops::stop(stops::routine{rname}, errmes_, "E-Expect 2 sets on set expression stack", error_class::program);
    const int32_t o2 = mzbas1_vars.topsetexpstack, o1 = o2 - 1;
    const int32_t s1 = mzbas1_vars.setexpstartstack(o1), n1 = mzbas1_vars.setexpsizestack(o1);
    const int32_t s2 = mzbas1_vars.setexpstartstack(o2), n2 = mzbas1_vars.setexpsizestack(o2);
    int32_t size = 0;
    // The operands are copied before the operation because it overwrites their places on the
    // element stack; cross_check later recomputes the result from these copies.
    const bool check = !justdosize_ && mzdebg::debg[mzdebg::check_set_operations];
    const std::vector<element> first = check ? elements(s1, n1) : std::vector<element>{};
    const std::vector<element> second = check ? elements(s2, n2) : std::vector<element>{};
    if (check && c == '-') {
      // The subset test by plain search comes first.
      for (const auto& e : second)
        if (!linear_has(first, e.first)) return fail("set comp", e.first);
    }
    // Sizes alone settle just "+" and "-", taking the operands as disjoint or as nested: sizes 5
    // and 2 give 7 and 3. The size of a union, intersection or relative complement depends on
    // which elements are shared, so those operators stop here.
    if (justdosize_) {
      if (c == '+') size = checked(int64_t{n1} + n2);
      else if (c == '-') size = n1 - n2;
      else
        stops::stop(stops::routine{rname}, errmes_, std::string("E-When JustDoSize is true, do not expect ") + c,
                    error_class::program);
    } else {
      switch (c) {
        case 'u':
        case '+': {
          const index_t ix = index_of(s1, n1, "E-Found duplicate elements when putting set1 into hash table");
          // The union is built in place, with B's new elements written from the end of A onward.
          // This needs B to start right there: the write position then never passes the element
          // being read. With a, b, c at 1 to 3 and b, d at 4 to 5, b is skipped, d moves from 5 to
          // 4 and the size is 4.
          if (s1 + n1 != s2)
            stops::stop(stops::routine{rname}, errmes_, "E-Union elt start Set2 problem", error_class::program);
          int32_t next = s1 + n1;
          for (int32_t k = 0; k < n2; ++k) {
            const std::string name(mzbas1_vars.setexpeltstack(s2 + k));
            if (ix.count(key_of(name))) {
              if (c == '+') return fail("disj union", name);
              continue;
            }
            const std::string long_name(mzbas1_vars.setexplongeltstack(s2 + k));
            put(next++, name, long_name);
          }
          size = next - s1;
          break;
        }
        case 'i': {
          // The second operand is indexed and the first one filtered, so the result keeps A's
          // order.
          const index_t ix = index_of(s2, n2, "E-Found duplicate elements when putting set2 into hash table");
          size = keep_from_first(s1, n1, [&](const std::string& key) { return ix.count(key) > 0; });
          break;
        }
        case '-':
        case '\\': {
          // The subset test for "-" finishes before any element is moved, so a failure leaves both
          // operands as they were. After it, "-" and "\" are the same filter.
          if (c == '-') {
            const index_t ix = index_of(s1, n1, "E-Found duplicate elements when putting set1 into hash table");
            for (int32_t k = 0; k < n2; ++k)
              if (!ix.count(key_of(mzbas1_vars.setexpeltstack(s2 + k))))
                return fail("set comp", std::string(mzbas1_vars.setexpeltstack(s2 + k)));
          }
          // At most n1 elements can survive, so room for all of them above the top is made
          // beforehand and put need not double the stack.
          const int32_t need = checked(int64_t{mzbas1_vars.topsetexpeltstack} + n1);
          if (need > mzbas1_vars.dimsetexpeltstack) mzbas1::mzrasetexpeltstack(need, errmes_);
          const index_t ix = index_of(s2, n2, "E-Found duplicate elements in set after complement operator");
          size = keep_from_first(s1, n1, [&](const std::string& key) { return ix.count(key) == 0; });
          break;
        }
        default:
          stops::stop(stops::routine{rname}, errmes_, std::string("E-Unexpected operator in state 2: ") + c,
                      error_class::program);
      }
    }
    if (check && !cross_check(c, s1, size, first, second)) return false;
    mzbas1_vars.setexpsizestack(o1) = size;
    // The joined operand runs from the first term of operand 1 to the last term of operand 2: A at
    // 1 and B at 3 give the range 1 to 3.
    mzbas1_vars.setexpendposstack(o1) = mzbas1_vars.setexpendposstack(o2);
    mzbas1_vars.topsetexpstack = o1;
    // Lowering the top drops operand 2 and any working copies. The next operand then starts
    // directly after this result, as the union's adjacency test demands. An empty result puts the
    // top at s1 - 1, so the next operand starts at s1 again.
    if (!justdosize_) mzbas1_vars.topsetexpeltstack = s1 + size - 1;
    --mzbas1_vars.topsetexpopstack;
    return true;
  }

  // The elements of operand 1 that pass `keep`, in order: built above the element stack's
  // top, then moved down to start at s1. Returns their number.
  template <class Keep>
  int32_t keep_from_first(int32_t s1, int32_t n1, Keep keep) {
    auto& mzbas1_vars = mzbas1::mzbas1_vars;
    // The top itself is not moved here; the area above it is only working space until apply sets
    // the new top. With operand 1 at 1 to 3, operand 2 at 4 to 5 and two survivors, these go to 6
    // and 7 and then down to 1 and 2.
    const int64_t base = mzbas1_vars.topsetexpeltstack;
    int64_t k = base;
    for (int32_t j = 0; j < n1; ++j) {
      // The names are held in strings of their own, so growth of the stack inside put cannot
      // disturb them.
      const std::string name(mzbas1_vars.setexpeltstack(s1 + j));
      if (!keep(key_of(name))) continue;
      const std::string long_name(mzbas1_vars.setexplongeltstack(s1 + j));
      put(++k, name, long_name);
    }
    const auto size = static_cast<int32_t>(k - base);
    // The survivors number at most n1, so the move stays within operand 1's old place and cannot
    // run into the source area above the top.
    for (int32_t j = 0; j < size; ++j) {
      mzbas1_vars.setexpeltstack.set(s1 + j, mzbas1_vars.setexpeltstack(base + 1 + j));
      mzbas1_vars.setexplongeltstack.set(s1 + j, mzbas1_vars.setexplongeltstack(base + 1 + j));
    }
    return size;
  }

  // Debug option 258: the operation again by plain search, compared with the result at
  // s1 .. s1+size-1.
  using element = std::pair<std::string, std::string>;
  std::vector<element> elements(int32_t start, int32_t n) const {
    const auto& mzbas1_vars = mzbas1::mzbas1_vars;
    std::vector<element> v;
    for (int32_t k = 0; k < n; ++k)
      v.emplace_back(mzbas1_vars.setexpeltstack(start + k), mzbas1_vars.setexplongeltstack(start + k));
    return v;
  }
  static bool linear_has(const std::vector<element>& v, const std::string& name) {
    // Uses the same key as the hash index, so the two methods agree on what counts as an equal
    // name and differ only in how they search.
    const std::string key = key_of(name);
    return std::any_of(v.begin(), v.end(), [&](const element& e) { return key_of(e.first) == key; });
  }
  bool cross_check(char c, int32_t s1, int32_t size, const std::vector<element>& first,
                   const std::vector<element>& second) {
    // Compares the size first, then each short and long name by position, so a result in the wrong
    // order is caught as well as a wrong selection. The search time grows with the product of the
    // operand sizes.
    const auto& mzbas1_vars = mzbas1::mzbas1_vars;
    std::vector<element> expected;
    if (c == 'u' || c == '+') {
      expected = first;
      for (const auto& e : second) {
        if (!linear_has(first, e.first)) expected.push_back(e);
        else if (c == '+') return fail("disj union", e.first);
      }
    } else {
      for (const auto& e : first)
        if (linear_has(second, e.first) == (c == 'i')) expected.push_back(e);
    }
    struct texts {
      std::string size, name, long_name, tag;
    };
    const texts t = c == 'u' || c == '+'
                        ? texts{"E-CheckSetSize problem for union", "E-Check Elt2 problem, union",
                                "E-Check Long Elt2 problem, union", "2"}
                        : c == 'i' ? texts{"E-CheckSetSize problem for intersect", "E-Check Elt1 problem, intersect",
                                           "E-Check Long Elt1 problem, intersect", "1"}
                                   : texts{"E-CheckSetSize problem", "E-Check elt problem", "E-Check long elt problem", ""};
    // The sizes must agree before the loop below, which uses one index for both the expected list
    // and the stack.
    if (static_cast<int32_t>(expected.size()) != size) {
      qd_output::qd_to_out('t', 0, "NewSetSize=", std::to_string(size), ", CheckSetSize=", std::to_string(expected.size()));
      stops::stop(stops::routine{rname}, errmes_, t.size, error_class::program);
    }
    const std::string q = "\"";
    for (int32_t k = 0; k < size; ++k) {
      const auto& [name, long_name] = expected[static_cast<size_t>(k)];
      const std::string elno = t.tag.empty() ? "" : ", ELNO" + t.tag + "=" + std::to_string(k + 1);
      if (mzbas1_vars.setexpeltstack(s1 + k) != fixed_field::fit(name, 12)) {
        qd_output::qd_to_out('t', 0, "ThisElt", t.tag, "=", q, fixed_field::rtrim(mzbas1_vars.setexpeltstack(s1 + k)),
                             q, ", CheckElt", t.tag, "=", q, fixed_field::rtrim(name), q, elno);
        stops::stop(stops::routine{rname}, errmes_, t.name, error_class::program);
      }
      if (mzbas1_vars.setexplongeltstack(s1 + k) != fixed_field::fit(long_name, 40)) {
        qd_output::qd_to_out('t', 0, "ThisLongElt", t.tag, "=", q,
                             fixed_field::rtrim(mzbas1_vars.setexplongeltstack(s1 + k)), q, ", CheckLongElt", t.tag,
                             "=", q, fixed_field::rtrim(long_name), q, elno);
        stops::stop(stops::routine{rname}, errmes_, t.long_name, error_class::program);
      }
    }
    return true;
  }

  bool fail(std::string_view kind, const std::string& element) {
    // Nothing is printed or popped here; the kind and the element wait for report. The constant
    // false lets callers leave with a single return statement.
    errortype_ = fixed_field::fit(kind, 20);
    element_ = element;
    return false;
  }

  bool finish() {
    const auto& mzbas1_vars = mzbas1::mzbas1_vars;
    // A complete reduction leaves one operand, the result, and the 'B' marker; anything else means
    // that terms and operators did not match up.
    if (mzbas1_vars.topsetexpstack != 1 || mzbas1_vars.topsetexpopstack != 1) {
      qd_output::qd_to_out('t', 0, "TopSetExpStack=", std::to_string(mzbas1_vars.topsetexpstack),
                           ", TopSetExpOpStack=", std::to_string(mzbas1_vars.topsetexpopstack));
      stops::stop(stops::routine{rname}, errmes_, "E-Expect TopSetExpStack=1 and TopSetExpOpStack=1",
                  error_class::program);
    }
    return true;
  }

  // Views and references are kept, not copies, so the caller's text and errmes must outlive the
  // evaluator; mzstexp uses it only within its own call.
  std::string_view caller_;
  int32_t setno_, eltun_;
  bool justdosize_;
  std::string& errmes_;
  // Where this expression's terms begin and how many singletons come before them; run sets both,
  // and report passes them to mzstexp1.
  int32_t first_ = 1, skip_ = 0;
  std::string errortype_ = std::string(20, ' ');
  std::string element_;
};

}  // namespace

outcome mzstexp(std::string_view caller, int32_t setno, int32_t eltun, bool doelements, bool justdosize,
                int32_t infun, const std::function<void(std::string&)>& wnsme2, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  outcome out;
  if (caller == "wn") {
    if (eltun == 0)
      stops::stop(stops::routine{rname}, errmes, "E-Expect ELTUN nonzero for WNSST", error_class::program);
  } else if (caller == "mz") {
    if (eltun != 0) stops::stop(stops::routine{rname}, errmes, "E-Expect ELTUN zero for MZST", error_class::program);
  } else {
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected CALLER: " + std::string(caller), error_class::program);
  }
  // With both flags false the elements are still worked out in full, which is how a size is found
  // for "u", "i" and "\"; they are just not handed over.
  if (doelements && justdosize)
    stops::stop(stops::routine{rname}, errmes, "E-Do not allow both JustDoSize and DoElements true",
                error_class::program);
  evaluator ev(caller, setno, eltun, justdosize, errmes);
  // For "wn" the outcome returns with doneok false and setsize 0 after the report; for "mz" the
  // run stops once the report has been printed.
  if (!ev.run()) {
    out.errortype = ev.errortype();
    ev.report(wnsme2, infun);
    if (caller == "mz") {
      const bool disjoint = fixed_field::rtrim(out.errortype) == "disj union";
      stops::stop(stops::routine{rname}, errmes, disjoint ? "E-Sets not disjoint" : "E-Error forming set complement",
                  error_class::user);
    }
    return out;
  }
  const auto& mzbas1_vars = mzbas1::mzbas1_vars;
  out.setsize = mzbas1_vars.setexpsizestack(1);
  if (doelements) {
    // The result is operand 1, which was pushed on an empty element stack, so this is 1.
    out.neweltstart = mzbas1_vars.setexpstartstack(1);
    if (caller == "wn") {
      const auto& tables = wnmzcom1::tables;
      // Records are written only after the whole evaluation, when the operands have all been read
      // from the same unit. With stadd 21 and 3 elements, records 21 to 23 are filled, each with
      // 12 + 40 characters.
      for (int32_t k = 0; k < out.setsize; ++k)
        wnptrc(eltun, tables.stadd(setno) + k,
               fixed_field::fit(mzbas1_vars.setexpeltstack(out.neweltstart + k), 12) +
                   fixed_field::fit(mzbas1_vars.setexplongeltstack(out.neweltstart + k), 40),
               errmes);
    }
  }
  out.doneok = true;
  return out;
}

void mzstexp1(int32_t wholeexpressionstartpos, int32_t setsingletonarrayskipthisexp, int32_t startpos,
              int32_t endpos, bool& isset, std::string& thisexpression, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZSTEXP1");
  const auto& mzbas1_vars = mzbas1::mzbas1_vars;
  const auto& tables = wnmzcom1::tables;
  isset = false;
  // The string's length on entry is the room, so the caller must size it beforehand, as report
  // does with blanks.
  const size_t room = thisexpression.size();
  std::string text;
  int64_t c = setsingletonarrayskipthisexp;
  // Singletons before the range must be counted to find the right names. In "a" u B u "c",
  // printing term 5 alone first counts term 1, so "c" is taken from entry skip + 2.
  for (int32_t p = wholeexpressionstartpos; p < startpos; ++p)
    if (mzbas1_vars.setexparray(p) <= 0 && !is_operator(mzbas1_vars.setexparray(p))) ++c;
  for (int32_t p = startpos; p <= endpos; ++p) {
    const int32_t term = mzbas1_vars.setexparray(p);
    if (term >= 1) {
      if (startpos == endpos) isset = true;
      // A set number beyond the name table prints as "?" and a blank name as one blank, so a
      // report can still be completed.
      const std::string_view name = term <= tables.stnam.size() ? fixed_field::rtrim(tables.stnam(term)) : "?";
      text += name.empty() ? std::string_view(" ") : name;
    } else if (is_operator(term)) {
      text += mzbas1::mzsetopaschar(term);
    } else {
      ++c;
      // A position past the end of the singleton array gives an empty name, printed as one blank
      // between the quotes.
      const std::string_view name =
          c <= mzbas1_vars.setsingletonarray.size() ? fixed_field::rtrim(mzbas1_vars.setsingletonarray(c)) : "";
      text += "\"" + std::string(name.empty() ? std::string_view(" ") : name) + "\"";
    }
  }
  // The fitted text is stored before the length test, so the string is already filled when too
  // long a text stops the run.
  thisexpression = fixed_field::fit(text, room);
  if (text.size() > room) {
    qd_output::qd_to_out('t', 0, "ExpLen=", std::to_string(text.size()), ", LenOutputString=", std::to_string(room));
    stops::stop(stops::routine{"MZSTEXP1"}, errmes, "E-ThisExpression not long enough", error_class::program);
  }
}

}  // namespace set_expressions
