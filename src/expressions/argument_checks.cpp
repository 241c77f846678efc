// The argument-set checker of the compiler's mode: sets of indices from the index stack or loops,
// narrowing by IN conditions, subset acceptance through mappings, and the stop reports.
#include "expressions/argument_checks.h"

#include <array>
#include <cstdlib>
#include <optional>

#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_output.h"
#include "expressions/expression_renderer.h"
#include "expressions/expression_stacks.h"
#include "model_tables/wnmzcom1.h"
#include "sets/subset_maps.h"

namespace {

constexpr std::string_view rname = "WNRWOV2";
// wnsmis follows no chains of SUBSET statements under this list name.
constexpr std::string_view subset_list_name = "MMLEV declared locally in WNRWOV2";

void say(const std::string& line) { qd_output::qd_to_out_1('t', 0, line); }

// The result is a view and copies nothing, so the vector must outlive it and must not be resized
// while checked_entry reads through it.
template <class T>
std::span<const T> all(const std::vector<T>& v) {
  return std::span<const T>(v);
}

}  // namespace

// The walk's stack top is held by reference, so each push or pop the walk makes shows here at
// once, and the walk must neither move nor end before its checker. The names and errmes are held
// by reference as well. The test igno < 1 comes first because such a group number has no entry in
// igpostsim; the table is consulted only for numbers from 1 up.
argument_checker::argument_checker(int32_t igno, int32_t inskip, const int32_t& localtpinsk,
                                   const token_records::object_tables& names, std::string& errmes)
    : inskip_(inskip), localtpinsk_(localtpinsk), names_(names), errmes_(errmes) {
  const wnmzcom1_t& tables = wnmzcom1::tables;
  ignorepostsimss_ = igno < 1 || token_records::checked_entry(all(tables.igpostsim.data()), tables.numig, igno,
                                                              "Statement group number", rname, errmes_) == "n";
}

// Lowest position of the index among the walk's own entries of the index stack; 0: none.
int32_t argument_checker::index_position(int32_t indexno) {
  const wnstack_t& stacks = wnstack::stacks;
  // With inskip_ 2 and a top of 5 the walk owns positions 3 to 5, so three entries are searched
  // from position 3. A top equal to inskip_ means nothing has been pushed yet, and 0 is returned
  // without a search.
  const int32_t number = localtpinsk_ - inskip_;
  if (number <= 0) return 0;
  bool found = false;
  int32_t pos = 0;
  iarfd(indexno, stacks.mminsk, all(stacks.innisk.data()), inskip_ + 1, number, found, pos, errmes_);
  return found ? pos : 0;
}

// The set the index ranges over now: from the index stack, else from an enclosing loop.
int32_t argument_checker::set_of_index(int32_t indexno, const char* stop) {
  // The stack is asked first because restrict_index writes the narrowed set there, so within a
  // restriction this returns the narrowed set. Only an index without an entry is looked up by name
  // among the loops, and one found in neither place ends in the caller's stop message.
  if (const int32_t pos = index_position(indexno); pos > 0) return wnstack::stacks.stnisk(pos);
  const std::string& name = token_records::checked_entry(names_.innam, names_.numin, indexno, "Index number", rname,
                                                         errmes_);
  bool isloop = false;
  int32_t number = 0, setno = 0;
  wnmzcom1::indexisloopindex(name, kvinc5.mmnin, kvinc5.innam, isloop, number, setno, errmes_);
  if (!isloop) token_records::expression_stop(rname, stop, termination::error_class::program, errmes_);
  return setno;
}

// Both flags of the search matter: ignorepostsimss_ was fixed in the constructor for the whole
// walk, and the list name keeps the search to direct declarations. The array ssdecn and level are
// scratch for wnsmis and start fresh in each call.
bool argument_checker::declared_subset(int32_t small, int32_t big) {
  std::array<int32_t, 200> ssdecn{};
  bool answer = false;
  int32_t level = 0;
  subset_maps::wnsmis(small, big, ignorepostsimss_, wnmzcom1::tables.numss, answer, level, subset_list_name, 0,
                      ssdecn, errmes_);
  return answer;
}

// The cheap tests run first and the subset search last. Order of the arguments matters for that
// search: actual is the smaller set and expected the larger. A set number outside the tables skips
// the intertemporal test, since in_range guards all three columns read there.
bool argument_checker::accepts(int32_t actual, int32_t expected) {
  if (actual == expected) return true;
  const wnmzcom1_t& tables = wnmzcom1::tables;
  auto in_range = [&](int32_t s) {
    return s >= 1 && s <= tables.numst && s <= tables.sttp.size() && s <= tables.stelst.size() &&
           s <= tables.stistm.size();
  };
  // Intertemporal sets of intertemporal elements with the same stem hold the same names.
  if (in_range(actual) && in_range(expected) && tables.sttp(actual) == "i" && tables.sttp(expected) == "i" &&
      tables.stelst(actual) == "i" && tables.stelst(expected) == "i" &&
      tables.stistm(actual) == tables.stistm(expected))
    return true;
  return declared_subset(actual, expected);
}

// The codomain is the set a mapping delivers and the domain the set it takes; the callers compare
// the one of an inner mapping with the other of the next.
int32_t argument_checker::mapping_set(int32_t mapping, bool codomain) {
  const wnmzcom1_t& tables = wnmzcom1::tables;
  return token_records::checked_entry(all(codomain ? tables.csmpcd.data() : tables.csmpdm.data()), tables.numcs,
                                      mapping, "Mapping number", rname, errmes_);
}

// A number outside the name table gives an empty pair of quotes, so a report about a bad set
// number still gets printed.
std::string argument_checker::quoted_set(int32_t setno) {
  const bool known = setno >= 1 && setno <= names_.numst && static_cast<size_t>(setno) <= names_.stnam.size();
  return "\"" + std::string(known ? fixed_field::rtrim(names_.stnam[static_cast<size_t>(setno - 1)]) : "") + "\"";
}

std::string argument_checker::set_line(int32_t actual, int32_t expected) {
  return "ActualSetNo=" + std::to_string(actual) + " " + quoted_set(actual) + ", ExpectedSetNo=" +
         std::to_string(expected) + " " + quoted_set(expected);
}

// Entries are printed flat: odd positions hold an index number, the even position after each holds
// the set that index had before its restriction.
void argument_checker::ncsk_listing() {
  const wnstack_t& stacks = wnstack::stacks;
  for (int32_t i = 1; i <= stacks.tpncsk; ++i) say("NCSK(" + std::to_string(i) + ")=" + std::to_string(stacks.ncsk(i)));
}

// The term as model text; the compiler's tables may hold no element names, and a term the
// renderer cannot print is shown as its records, so that the stop that follows is the
// check's own.
void argument_checker::print_token(const char* heading, std::span<const std::string> token) {
  say(heading);
  token_records::failing_operation_scope soft;
  try {
    wncndm2("mzkv", 0, token, 1, static_cast<int32_t>(token.size()), "TER", 0, names_, errmes_);
  } catch (const token_records::expression_failure&) {
    // Two records A and B are printed as [A][B], blanks included, which shows the exact padding of
    // each record.
    std::string records;
    for (const std::string& r : token) records += "[" + r + "]";
    say(" " + records);
  }
}

// The set the index ranged over before its outermost open restriction; none when no
// restriction of it is open.
std::optional<int32_t> argument_checker::first_set_of(int32_t indexno) {
  const wnstack_t& stacks = wnstack::stacks;
  // Pairs are scanned from the bottom, so the oldest one wins. With 5, 20, 7, 30, 5, 21 on the
  // stack, index 5 gives 20 and not 21.
  for (int32_t j = 2; j <= stacks.tpncsk; j += 2)
    if (stacks.ncsk(j - 1) == indexno) return stacks.ncsk(j);
  return std::nullopt;
}

// A mapping function from set `from` to set `to` that the generated program ('t') or the
// interpreter ('g') needs: registered, or, while code is generated, marked as used here.
void argument_checker::need(char letter, int32_t from, int32_t to, int32_t n) {
  const std::string neededfor(1, letter);
  // Outside code generation the pair is entered in the table and the work ends here. With
  // doingcode set the table is only searched and marked, so a pair it lacks leads to the stop
  // below.
  if (!wnkvsim::fnstacks.doingcode) {
    table::wnaddmf(neededfor, from, to, errmes_);
    return;
  }
  // A function for the generated program matters only when mzprog is set, and one for the
  // interpreter only when vantre is set; otherwise a missing entry is no error.
  if ((letter == 't' && !kvl1::flags.mzprog) || (letter == 'g' && !kvl1::flags.vantre)) return;
  bool found = false;
  int32_t mf = 0;
  wnmzcom1::findmfnumber(from, to, neededfor, found, mf, errmes_);
  if (found) {
    wnmzcom1::tables.mfneededhere(mf) = "y";
    return;
  }
  if (n == 2)
    say("IINS_FirstSetNo=" + std::to_string(from) + " " + quoted_set(from) + ", ThisSetNo=" + std::to_string(to) +
        " " + quoted_set(to));
  // The number in brackets tells which call failed: 1 and 2 come from check_term, 3 and 4 from
  // restrict_index.
  token_records::expression_stop(rname, "E-Did not find matching mf action [" + std::to_string(n) + "]",
                                 termination::error_class::program, errmes_);
}

// Only an index with an entry of the walk's own can be narrowed; the index of an enclosing loop
// has no position and leads to the stop. Each call must be matched by one undo_restriction, in
// reverse order.
void argument_checker::restrict_index(int32_t indexno, int32_t setno) {
  wnstack_t& stacks = wnstack::stacks;
  const int32_t pos = index_position(indexno);
  if (pos == 0)
    token_records::expression_stop(rname, "E-Did not find index on stack [2]", termination::error_class::program,
                                   errmes_);
  stacks.tpncsk += 2;
  if (stacks.tpncsk > stacks.mmncsk) wnstack::wnanck("d", 2 * stacks.tpncsk, 2 * stacks.tpncsk, errmes_);
  // The old set has to be read before the entry is overwritten below, because the pair on NCSK is
  // the only place it is kept.
  const int32_t origset = stacks.stnisk(pos);
  stacks.ncsk(stacks.tpncsk - 1) = indexno;
  stacks.ncsk(stacks.tpncsk) = origset;
  stacks.stnisk(pos) = setno;
  // If an index goes from set 10 to 11 and then to 12, the second call asks for 't' from 11 to 12
  // but for 'g' from 10 to 12. The pair is pushed first, so first_set_of finds this index even
  // when it is restricted for the first time.
  need('t', origset, setno, 3);
  const std::optional<int32_t> first = first_set_of(indexno);
  if (!first) {
    say("\\\\n IINS_IndexNo=" + std::to_string(indexno));
    ncsk_listing();
    token_records::expression_stop(rname, "E-Did not find IINS_FirstSetNo [2]", termination::error_class::program,
                                   errmes_);
  }
  need('g', *first, setno, 4);
}

// Takes the newest pair off NCSK and puts its set back. The index must still be on the walk's
// stack, so this has to run before the entry of that index is dropped. An empty NCSK gives
// position 0 and so the same stop.
void argument_checker::undo_restriction() {
  wnstack_t& stacks = wnstack::stacks;
  const int32_t pos = stacks.tpncsk >= 2 ? index_position(stacks.ncsk(stacks.tpncsk - 1)) : 0;
  if (pos == 0)
    token_records::expression_stop(rname, "E-Did not find index on stack [1]", termination::error_class::program,
                                   errmes_);
  stacks.stnisk(pos) = stacks.ncsk(stacks.tpncsk);
  stacks.tpncsk -= 2;
}

// Terms with another number of arguments, with an element as argument or without a positive set
// number are left unchecked. The index's current set is followed through the mappings to the set
// of the term.
void argument_checker::check_pos(const token_records::token_arguments& args, std::span<const std::string> token) {
  if (args.tkvnie != 1 || args.isinel[0] != 'i' || args.tksetn <= 0) return;
  const int32_t own = set_of_index(args.ieint[0], "E-Did not find index on index stack [$p]");
  const int32_t n = args.nstmap[0];
  // With two mappings, step 3 compares the index's set with the domain of the second, step 2 the
  // codomain of the second with the domain of the first, and step 1 the codomain of the first with
  // tksetn. Without mappings only step 1 runs, on the index's own set.
  for (int32_t kst = n + 1; kst >= 1; --kst) {
    const int32_t expected = kst == 1 ? args.tksetn : mapping_set(args.stmap[static_cast<size_t>(kst - 2)], false);
    const int32_t actual = kst == n + 1 ? own : mapping_set(args.stmap[static_cast<size_t>(kst - 1)], true);
    if (accepts(actual, expected)) continue;
    print_token("\\\\n Processing expression:", token);
    say(set_line(actual, expected));
    say("NSTMAP(1)=" + std::to_string(n) + ", KSTMAP=" + std::to_string(kst));
    const std::string& index =
        token_records::checked_entry(names_.innam, names_.numin, args.ieint[0], "Index number", rname, errmes_);
    say(" %% Index \"" + std::string(fixed_field::rtrim(index)) +
        "\"  in $POS is not ranging over a subset of set " + quoted_set(args.tksetn));
    token_records::expression_stop(rname, "E-$POS index not in expected set", termination::error_class::program,
                                   errmes_);
  }
}

// Walks the arguments from left to right and each argument's mappings from the innermost outwards,
// as check_pos does for its single one. An index starts from its current set, an element from the
// set given in elstn, and any other kind stops.
void argument_checker::check_term(bool variable, int32_t number, const token_records::token_arguments& args,
                                  std::span<const std::string> token) {
  const wnmzcom1_t& tables = wnmzcom1::tables;
  const wnstack_t& stacks = wnstack::stacks;
  const std::string& name =
      variable ? token_records::checked_entry(names_.vcnam, names_.numvc, number, "Variable number", rname, errmes_)
               : token_records::checked_entry(names_.csnam, names_.numcs, number, "Coefficient number", rname, errmes_);
  // Expected set of argument k: the term's own argument-set list.
  auto expected_set = [&](int32_t k) {
    const auto& first = variable ? tables.vcstnp.data() : tables.csstnp.data();
    const auto& list = variable ? tables.vcstn.data() : tables.csstn.data();
    // The first table gives where the term's sets begin in the common list. If that is 7, argument
    // 2 has its set at 7 + 2 - 1 = 8.
    const int32_t at = token_records::checked_entry(all(first), variable ? tables.numvc : tables.numcs, number,
                                                    "Term number", rname, errmes_);
    return token_records::checked_entry(all(list), static_cast<int32_t>(list.size()), at + k - 1,
                                        "Argument set position", rname, errmes_);
  };
  // The mappings of all arguments lie in one list, and skip counts those of the arguments already
  // done. With counts 2 and 1, the second argument starts with skip 2, so its m(1) is stmap[2].
  int32_t skip = 0;
  for (int32_t karg = 1; karg <= args.tkvnie; ++karg) {
    const size_t a = static_cast<size_t>(karg - 1);
    int32_t own = 0;
    if (args.isinel[a] == 'i')
      own = set_of_index(args.ieint[a], "E-Did not find index on stack [3]");
    else if (args.isinel[a] == 'e')
      own = args.elstn[a];
    else
      token_records::expression_stop(rname, "E-Unexpected ISINEL: " + std::string(1, args.isinel[a]),
                                     termination::error_class::program, errmes_);
    const int32_t n = args.nstmap[a];
    // The mapping applied first is the last one written: m(n), then m(n-1), ... m(1).
    auto m = [&](int32_t p) { return args.stmap[static_cast<size_t>(skip + p - 1)]; };
    for (int32_t kst = n + 1; kst >= 1; --kst) {
      const int32_t expected = kst == 1 ? expected_set(karg) : mapping_set(m(kst - 1), false);
      const int32_t actual = kst == n + 1 ? own : mapping_set(m(kst), true);
      if (accepts(actual, expected)) continue;
      // Inside "index IN set": the set an index had before a restriction may do.
      bool passed = false;
      // Goes from the newest pair to the oldest and ends at the first set declared in the expected
      // one. Steps of two keep j on the even entries, which hold the sets.
      for (int32_t j = stacks.tpncsk; j >= 2 && !passed; j -= 2) {
        const int32_t thisset = stacks.ncsk(j);
        if (!declared_subset(thisset, expected)) continue;
        passed = true;
        need('t', actual, thisset, 1);
        const std::optional<int32_t> first = first_set_of(args.ieint[a]);
        if (!first) {
          say("\\\\n IEINT(KARG)=" + std::to_string(args.ieint[a]));
          ncsk_listing();
          token_records::expression_stop(rname, "E-Did not find IINS_FirstSetNo [1]", termination::error_class::program,
                                         errmes_);
        }
        need('g', *first, thisset, 2);
      }
      // Only this step of the chain is settled; the remaining mappings of the argument are still
      // checked.
      if (passed) continue;
      print_token("\\\\n Expression processing is:", token);
      say(" %% Argument number " + std::to_string(karg) + " of \"" + std::string(fixed_field::rtrim(name)) +
          "\" not in expected set **");
      say(set_line(actual, expected));
      token_records::expression_stop(rname, "E-Argument not in expected set", termination::error_class::program,
                                     errmes_);
    }
    // A negative count makes the loop above run zero times, yet its entries are still passed over,
    // so the next argument reads its own mappings.
    skip += std::abs(n);
  }
}
