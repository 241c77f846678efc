// The argument look-ups of READ, WRITE and DISPLAY statements from the statement tables,
// with the slot-count and range checks on every look-up.
#include "coefficients/argument_lookups.h"

#include <span>

#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "model_tables/wnmzcom1.h"

namespace kvinc5_routines {

namespace {

using termination::error_class;

// Turns the arguments of a statement, or of a coefficient or variable, into set numbers, element
// positions or sizes, all read from wnmzcom1::tables, which must be filled first.
// getrwdseteltargno works in two passes: it decodes the statement's codes, then restates single
// elements in the coefficient's own argument sets. getfullargsetno and getsizesarray need no
// statement and share list_of, which checks the number before it is used as an index. Inconsistent
// input ends in a program-error stop.
constexpr int32_t statement_slots = 7;
constexpr int32_t argument_entries = 15;

// Argument count and the position before the first argument set in csstn (vcstn) of a
// coefficient or variable, with the range check of the look-ups by number.
struct argument_list {
  int32_t nind = 0;
  // One less than the first position, so that set(i) counts from 1: a list starting at 8 gives
  // stnsk 7, and set(1) reads entry 8.
  int32_t stnsk = 0;
  bool variable = false;
  int32_t set(int32_t i) const {
    const auto& tables = wnmzcom1::tables;
    return variable ? tables.vcstn(stnsk + i) : tables.csstn(stnsk + i);
  }
};

argument_list list_of(std::string_view rname, std::string_view csvctp, int32_t csvcno, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (csvctp == "cs") {
    if (csvcno < 1 || csvcno > tables.numcs)
      stops::stop(stops::routine{rname}, errmes, "E-CSVCNO out of range (cs)", error_class::program);
    return {tables.csnind(csvcno), tables.csstnp(csvcno) - 1, false};
  }
  if (csvctp == "vc") {
    if (csvcno < 1 || csvcno > tables.numvc)
      stops::stop(stops::routine{rname}, errmes, "E-CSVCNO out of range (vc)", error_class::program);
    return {tables.vcnind(csvcno), tables.vcstnp(csvcno) - 1, true};
  }
  stops::stop(stops::routine{rname}, errmes, "E-Unexpected CSVCTP: " + std::string(csvctp), error_class::program);
}

// More arguments than the statement tables' slots cannot be described by a statement.
void check_slots(std::string_view rname, int32_t nind, std::string& errmes) {
  if (nind > statement_slots)
    stops::stop(stops::routine{rname}, errmes, "E-More than 7 arguments: " + std::to_string(nind),
                error_class::program);
}

}  // namespace

// On return argsetno holds the set of each argument and argeltno the element's position in it,
// with 0 standing for the whole set.
void getrwdseteltargno(std::string_view actp, std::string_view csvctp, int32_t thistableno,
                       std::array<int32_t, 15>& argsetno, std::array<int32_t, 15>& argeltno, std::string& errmes) {
  constexpr std::string_view rname = "GetRWDSetEltArgNo";
  const auto& tables = wnmzcom1::tables;
  const bool is_write = actp == "wr";
  int32_t csno = 0;
  // Pointing at the tables of the chosen statement kind lets a single decoding loop serve reads,
  // writes and displays.
  const model_tables::column2<int32_t>* code = nullptr;
  const model_tables::column2<int32_t>* companion = nullptr;
  if (actp == "rd") {
    csno = tables.rdcsn(thistableno), code = &tables.rdarg, companion = &tables.rdseteltisin;
  } else if (is_write) {
    csno = tables.wrcsn(thistableno), code = &tables.wrarg, companion = &tables.wrseteltisin;
  } else if (actp == "ds") {
    csno = tables.dscsn(thistableno), code = &tables.dsarg, companion = &tables.dsseteltisin;
  } else {
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected ACTP: " + std::string(actp), error_class::program);
  }
  if (csvctp == "vc" && actp == "ds") csno = -csno;  // a displayed variable is stored negated
  int32_t nind = 0, stnsk = 0;
  if (csvctp == "cs") {
    nind = tables.csnind(csno), stnsk = tables.csstnp(csno) - 1;
  } else if (csvctp == "vc") {
    nind = tables.vcnind(csno), stnsk = tables.vcstnp(csno) - 1;
  } else {
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected CSVCTP: " + std::string(csvctp), error_class::program);
  }
  check_slots(rname, nind, errmes);
  const std::string code_zero = "E-Expect ArgEltNo positive here " + std::string(actp);
  for (int32_t i = 1; i <= nind; ++i) {
    const int32_t c = (*code)(i, thistableno);
    const int32_t in = (*companion)(i, thistableno);
    int32_t& s = argsetno[static_cast<size_t>(i - 1)];
    int32_t& e = argeltno[static_cast<size_t>(i - 1)];
    if (c < 0) {
      // A negative code is a fixed element and its companion the set it is counted in: code -4
      // with companion 2 gives element 4 of set 2.
      s = in, e = -c;
    } else if (c == 0) {
      e = 0;
      if (is_write) qd_output::qd_to_out('t', 0, "ArgEltNo(", std::to_string(i), ")=", std::to_string(e));
      stops::stop(stops::routine{rname}, errmes, code_zero, error_class::program);
    } else if (!is_write || in == 0) {
      // A positive code is a set number. In a write this holds only when the companion is 0,
      // because a positive companion makes the code a loop number.
      s = c, e = 0;
    } else if (in > 0) {  // the index of enclosing loop c, running over the companion set
      if (c > mmnloopig)
        stops::stop(stops::routine{rname}, errmes, "E-Loop number " + std::to_string(c) + " out of range",
                    error_class::program);
      // With code 2, companion 5 and loop 2 now at 3, the argument is element 3 of set 5, so the
      // result changes as the loop runs.
      s = in, e = tables.loopigarray[static_cast<size_t>(c - 1)].loopvalue;
    } else {
      stops::stop(stops::routine{rname}, errmes, "E-Expect wrSetEltIsIn to be non-negative", error_class::program);
    }
  }
  // Clears the unused slots up to 7; entries 8 to 15 keep what the caller had in them.
  for (int32_t i = nind + 1; i <= statement_slots; ++i) argsetno[static_cast<size_t>(i - 1)] = argeltno[static_cast<size_t>(i - 1)] = 0;

  // A single element is expressed as a position in the coefficient's own argument set.
  const std::span<const std::string> stel(tables.stel.data());
  for (int32_t i = 1; i <= nind; ++i) {
    int32_t& s = argsetno[static_cast<size_t>(i - 1)];
    int32_t& e = argeltno[static_cast<size_t>(i - 1)];
    if (e <= 0) continue;
    // A position outside its set would name an element of another set.
    if (s < 1 || s > tables.numst || e > tables.ssz(s))
      stops::stop(stops::routine{rname}, errmes,
                  "E-Element " + std::to_string(e) + " outside set " + std::to_string(s) + " of " +
                      std::to_string(s >= 1 && s <= tables.numst ? tables.ssz(s) : 0) + " elements",
                  error_class::program);
    // The elements of the sets lie in one table, each set from its stadd on: element 2 of a set
    // starting at 4 is entry 5.
    const std::string element = tables.stel(tables.stadd(s) + e - 1);
    const int32_t own = csvctp == "cs" ? tables.csstn(stnsk + i) : tables.vcstn(stnsk + i);
    bool found = false;
    int32_t pos = 0;
    // The search is limited to the range of the argument's own set, since the same name may also
    // occur in other sets.
    gicfd(element, static_cast<int32_t>(stel.size()), stel, tables.stadd(own), tables.ssz(own), found, pos, errmes);
    if (!found)
      stops::stop(
          stops::routine{rname}, errmes,
          "E-Element " + fixed_field::fit(element, 12) + " not found in " + fixed_field::fit(tables.stnam(own), 12),
          error_class::program);
    // pos counts in the whole element table, so it is turned back into a position in the set: pos
    // 12 in a set starting at 10 gives 3. When the sets agree, the position already holds.
    if (own != s) e = pos - tables.stadd(own) + 1, s = own;
  }
}

void getfullargsetno(std::string_view csvctp, int32_t csvcno, int32_t& nind, std::array<int32_t, 15>& fullargsetno,
                     std::string& errmes) {
  const argument_list a = list_of("GetFullArgSetNo", csvctp, csvcno, errmes);
  nind = a.nind;
  // Entries past the last argument become 0, which is no set number.
  for (int32_t i = 1; i <= argument_entries; ++i) fullargsetno[static_cast<size_t>(i - 1)] = i <= nind ? a.set(i) : 0;
}

void getsizesarray(std::string_view csvctp, int32_t csvcno, std::array<int32_t, 15>& sizesarray, std::string& errmes) {
  const argument_list a = list_of("GetSizesArray", csvctp, csvcno, errmes);
  const auto& tables = wnmzcom1::tables;
  // Missing arguments get size 1, not 0, so that a product over the array is still the element
  // count: sizes 3 and 4 give 12.
  for (int32_t i = 1; i <= argument_entries; ++i)
    sizesarray[static_cast<size_t>(i - 1)] = i <= a.nind ? tables.ssz(a.set(i)) : 1;
}

}  // namespace kvinc5_routines
