// Component numbers, component labels, size texts and set-and-element labels, each built by one
// routine for every integer width; a piece that does not fit the output text is a stop.
#include "coefficients/set_labels.h"

#include <algorithm>
#include <vector>

#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "command_file/kvinc1.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"

namespace set_labels {

namespace {

using termination::error_class;

// Trailing blanks removed, at least one character kept.
std::string name_of(std::string_view s) {
  // "ab  " becomes "ab", and a field of blanks becomes a single blank. Only an empty input gives
  // an empty result.
  const std::string_view t = fixed_field::rtrim(s);
  return t.empty() ? std::string(s.substr(0, std::min<size_t>(1, s.size()))) : std::string(t);
}

// A fixed-length output text filled from its start; a piece that does not fit is a stop
// (never written past the end).
struct output {
  // chr and len refer to the caller's own text and length, so each piece is visible there at once,
  // including those put before a stop. The size of chr is the capacity and does not change.
  std::string& chr;
  int32_t& len;
  std::string_view rname;
  std::string& errmes;
  error_class cls;
  // len has to lie between 0 and the size of chr; a larger one would wrap round to a huge unsigned
  // room. The users of this type set it to 0 first.
  size_t room() const { return chr.size() - static_cast<size_t>(len); }
  void put(std::string_view s, std::string_view text = "E-CHAR too short") {
    // A piece that fills the text exactly is accepted.
    if (s.size() > room()) stops::stop(stops::routine{rname}, errmes, text, cls);
    chr.replace(static_cast<size_t>(len), s.size(), s);
    len += static_cast<int32_t>(s.size());
  }
  // Digits by the core number writers, into what is left of the text.
  void put_number(int64_t n, bool wide) {
    // The number writer gets a field just as long as the room left, so its own length limit agrees
    // with that of the output text.
    std::string field(room(), ' ');
    int32_t l = 0;
    // The narrow writer is used for 32-bit sources only, so the cast in the other branch loses
    // nothing.
    if (wide) qdpi8tc(n, false, field, l, errmes);
    else qdpitc(static_cast<int32_t>(n), field, l, errmes);
    put(std::string_view(field).substr(0, static_cast<size_t>(l)));
  }
};

// Element name of set s at element number e, checked against the tables' bounds.
template <class Elad>
std::string element_name(std::string_view rname, int32_t s, int64_t e, const Elad& elad,
                         const model_tables::text_column& stel, size_t width, std::string& errmes) {
  // elad(s) is the 1-based position of the set's first element name: with elad(s) = 11, element 3
  // is at 13. A set number outside the table gives 0 and so the stop below. The size of the set is
  // not compared with e, so keeping e within the set is up to the caller.
  const int64_t p = s >= 1 && s <= elad.size() ? int64_t{elad(s)} + e - 1 : 0;
  if (p < 1 || p > stel.size())
    stops::stop(stops::routine{rname}, errmes,
                "E-Element " + std::to_string(e) + " of set " + std::to_string(s) + " outside the tables",
                error_class::program);
  return name_of(std::string_view(stel(p)).substr(0, width));
}

bool status_is(const model_tables::text_column& stelst, int32_t s, std::string_view letter) {
  // A set number outside the table answers false, and callers then fall back on writing the
  // element as a number.
  return s >= 1 && s <= stelst.size() && fixed_field::rtrim(stelst(s)) == letter;
}

// The component label of every qdatc member.
template <class Pos, class Elad>
void component_label(std::string_view rname, int32_t narg, std::span<const Pos> argpos, bool use_info,
                     std::span<const int32_t> argset, const model_tables::text_column& stelst, const Elad& elad,
                     size_t width, const model_tables::text_column& stel, std::string_view sep, bool addquo,
                     bool recognise_e, bool useargeltnam, std::span<const std::string> argeltnam, std::string& chr,
                     int32_t& lchar, std::string& errmes, error_class cls) {
  // Blanks the text without changing its length, which is the capacity that out works with.
  chr.assign(chr.size(), ' ');
  lchar = 0;
  output out{chr, lchar, rname, errmes, cls};
  // An object without arguments has one component, labelled "1".
  if (narg <= 0) {
    out.put("1");
    return;
  }
  // Parentheses are added only for two or more arguments. A single argument comes back bare, and
  // qdcta2 and mzcvac put the parentheses round it themselves.
  if (narg >= 2) out.put("(");
  size_t next_given = 0;
  for (int32_t i = 0; i < narg; ++i) {
    const auto k = static_cast<size_t>(i);
    // argset is not read without set information, since qdatc3 does not check its length in that
    // case.
    const int32_t s = use_info ? argset[k] : 0;
    std::string name;
    bool is_name = false;
    // Given names are used up in the order in which "e" sets occur, not by argument number: with
    // statuses e, k, e the first argument takes name 0 and the third takes name 1. When
    // recognise_e is false such a set is labelled by its number.
    if (use_info && recognise_e && status_is(stelst, s, "e")) {
      if (!useargeltnam)
        stops::stop(stops::routine{rname}, errmes, "E-STELST=\"e\" not allowed here", error_class::program);
      if (next_given >= argeltnam.size())
        stops::stop(stops::routine{rname}, errmes, "E-Not enough argument element names", error_class::program);
      name = name_of(std::string_view(argeltnam[next_given++]).substr(0, 40));
      is_name = true;
    } else if (use_info && status_is(stelst, s, "k")) {
      name = element_name(rname, s, argpos[k], elad, stel, width, errmes);
      is_name = true;
    }
    // Quotes go round names only, so a numbered element stays bare even with addquo.
    if (is_name) out.put(addquo ? "\"" + name + "\"" : name);
    else out.put_number(argpos[k], sizeof(Pos) == 8);
    if (i + 1 < narg) out.put(sep);
  }
  if (narg >= 2) out.put(")");
}

template <class Pos, class Elad>
void qdatc3(std::string_view rname, int32_t narg, std::span<const Pos> argpos, bool usesetandeltinfo,
            std::span<const int32_t> argset, const model_tables::text_column& stelst, const Elad& elad,
            int32_t lenstringsinstel, const model_tables::text_column& stel, std::string_view sep, bool addquo,
            bool useargeltnam, std::span<const std::string> argeltnam, std::string& chr, int32_t& lchar,
            std::string& errmes) {
  if (lenstringsinstel > 40) stops::stop(stops::routine{rname}, errmes, "E-ELTNAM is too short", error_class::program);
  // Without set information argset may be shorter than argpos or empty, so only argpos limits the
  // arguments.
  const size_t capacity = std::min(argpos.size(), usesetandeltinfo ? argset.size() : argpos.size());
  // At most 15 arguments are accepted. A negative narg passes this test and yields the label "1".
  if (narg > static_cast<int32_t>(std::min<size_t>(capacity, 15)))
    stops::stop(stops::routine{rname}, errmes, "E-NARG beyond the arguments given", error_class::program);
  component_label(rname, narg, argpos, usesetandeltinfo, argset, stelst, elad,
                  static_cast<size_t>(std::max(lenstringsinstel, 0)), stel, sep, addquo, true, useargeltnam, argeltnam,
                  chr, lchar, errmes, error_class::user);
}

// The size text of the first acdim sizes.
template <class T>
void size_text(std::string_view rname, int32_t& acdim, std::span<const T> sizes, std::string& chr, int32_t& lchar,
               std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  // A negative acdim asks for the dimension to be worked out and is replaced by the result: the
  // last position whose size is 0 or above 1. Sizes 3, 1, 4, 1, 1 give 3 and the text "3x1x4";
  // inner ones are kept, trailing ones dropped.
  if (acdim < 0) {
    acdim = 0;
    for (size_t i = 0; i < sizes.size(); ++i)
      if (sizes[i] == 0 || sizes[i] > 1) acdim = static_cast<int32_t>(i + 1);
  }
  // Negative values are gone by now; before that, the cast would have turned them into huge ones.
  if (static_cast<size_t>(acdim) > sizes.size())
    stops::stop(stops::routine{rname}, errmes, "E-ACDIM beyond the sizes given", error_class::program);
  chr.assign(chr.size(), ' ');
  lchar = 0;
  output out{chr, lchar, rname, errmes, error_class::program};
  // Reached with acdim 0 from the caller or when all sizes are 1. The caller gets 1 back, in
  // agreement with the text.
  if (acdim == 0) {
    out.put("1");
    acdim = 1;
    return;
  }
  for (int32_t i = 0; i < acdim; ++i) {
    // Tested before the number is written, so that a full text is reported with its own message
    // and the number writer does not get an empty field.
    if (out.room() == 0)
      stops::stop(stops::routine{rname}, errmes, "E-CHAR is not long enough (case 2)", error_class::program);
    out.put_number(sizes[static_cast<size_t>(i)], sizeof(T) == 8);
    if (i + 1 == acdim) break;
    out.put("x", "E-CHAR is not long enough (case 1)");
  }
}

// The set-and-element label of every qdses member.
template <class Eln, class Elad>
void set_element_label(std::string_view rname, int32_t actdim, std::string_view sep, std::span<const int32_t> stn,
                       std::span<const Eln> eln, const Elad& elad, std::string& sech, int32_t& lsech,
                       std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  sech.assign(sech.size(), ' ');
  // An object without arguments gets a blank label of length 1, unlike component_label, which
  // writes "1". The length also stays 1 if a stop follows.
  lsech = 1;
  if (actdim <= 0) return;
  if (static_cast<size_t>(actdim) > std::min(stn.size(), eln.size()))
    stops::stop(stops::routine{rname}, errmes, "E-ACTDIM beyond the arguments given", error_class::program);
  // Only the first character of sep is used here, while component_label puts the whole separator.
  const char between = sep.empty() ? ' ' : sep[0];
  std::string label = "(";
  int32_t placeholders = 0;
  for (int32_t i = 0; i < actdim; ++i) {
    const auto k = static_cast<size_t>(i);
    const int32_t s = stn[k];
    const int64_t e = eln[k];
    // The sign of the element number selects what is written: 0 the set's name, negative a
    // numbered placeholder, positive the element itself. The placeholder number counts occurrences
    // and ignores the value, so elements 0, -1, -5 on a first set named COM give (COM,%1,%2).
    if (e == 0) {
      if (s < 1 || s > tables.stnam.size())
        stops::stop(stops::routine{rname}, errmes, "E-Set number out of range", error_class::program);
      label += name_of(tables.stnam(s));
    } else if (e < 0) {
      label += "%" + std::to_string(++placeholders);
    } else if (status_is(tables.stelst, s, "k")) {
      label += "\"" + element_name(rname, s, e, elad, tables.stel, 40, errmes) + "\"";
    } else {
      label += std::to_string(e);
    }
    label += i + 1 < actdim ? between : ')';
  }
  // As much of the label as fits is stored before the length is tested, so sech shows its
  // beginning even when the routine stops.
  const size_t n = std::min(label.size(), sech.size());
  sech.replace(0, n, label, 0, n);
  if (label.size() > sech.size()) stops::stop(stops::routine{rname}, errmes, "E-SECH too small", error_class::program);
  lsech = static_cast<int32_t>(label.size());
}

}  // namespace

void qdcnta(int32_t cmpno, int32_t narg, std::span<const int32_t> setsz, std::span<int32_t> arg, std::string& errmes) {
  constexpr std::string_view rname = "QDCNTA";
  // The limit matches p below, which has room for seven products after the leading 1.
  if (narg > 7) stops::stop(stops::routine{rname}, errmes, "E-NARG too big", error_class::program);
  // Without arguments neither cmpno nor arg is looked at.
  if (narg <= 0) return;
  if (static_cast<size_t>(narg) > std::min(setsz.size(), arg.size()))
    stops::stop(stops::routine{rname}, errmes, "E-NARG beyond the arguments given", error_class::program);
  // p[j] is the product of the first j sizes, the distance between neighbours in argument j + 1.
  // Sizes 2, 3, 4 give 1, 2, 6, 24. The products are formed in 64 bits, as they can pass the
  // 32-bit range although each size fits.
  std::array<int64_t, 8> p{};
  p[0] = 1;
  for (int32_t j = 1; j <= narg; ++j) p[static_cast<size_t>(j)] = p[static_cast<size_t>(j - 1)] * setsz[static_cast<size_t>(j - 1)];
  // Works down from the slowest argument on a 0-based position. With sizes 2, 3, 4 and cmpno 18, a
  // = 17: 17 / 6 = 2 gives element 3 and leaves 5, 5 / 2 = 2 gives 3 and leaves 1, and 1 / 1 gives
  // 2. The elements are (2, 3, 3).
  int64_t a = int64_t{cmpno} - 1;
  for (int32_t j = narg; j >= 1; --j) {
    const int64_t div = p[static_cast<size_t>(j - 1)];
    // An empty set among the earlier arguments makes the product 0, and the division below would
    // be undefined.
    if (div <= 0) stops::stop(stops::routine{rname}, errmes, "E-Cannot divide by DIV here", error_class::program);
    const int64_t q = a / div;
    const int32_t size = setsz[static_cast<size_t>(j - 1)];
    // A component number that is too large shows up in the last argument, because the remainder
    // taken after each step keeps the earlier ones within their sizes.
    if (j == narg && q >= size) {
      qd_output::qd_to_out('t', 0, "CMPNO=", std::to_string(cmpno), ", NARG=", std::to_string(narg), ", N1=",
                           m_str::str_from_re(static_cast<float>(q)), ", SETSZ(NARG)=",
                           m_str::str_from_re(static_cast<float>(size)));
      stops::stop(stops::routine{rname}, errmes, "E-CMPNO too big", error_class::program);
    }
    const int64_t e = q + 1;
    // Catches a component number below 1. With sizes 2, 3 and cmpno 0, a is -1: -1 / 2 truncates
    // to 0 and passes as element 1, then -1 / 1 gives element 0 and stops. Later entries of arg
    // are already written by then.
    if (e < 1 || e > size) stops::stop(stops::routine{rname}, errmes, "E-Argument out of range", error_class::program);
    arg[static_cast<size_t>(j - 1)] = static_cast<int32_t>(e);
    a %= div;
  }
}

void qdatc2(int32_t narg, std::span<const int32_t> arg, std::span<const int32_t> argset,
            const model_tables::text_column& stelst, const model_tables::column<int32_t>& elad,
            const model_tables::text_column& stel, std::string_view sep, bool addquo, std::string& chr, int32_t& lchar,
            std::string& errmes) {
  constexpr std::string_view rname = "QDATC2";
  // The floor of 0 keeps a negative narg from becoming a huge unsigned number; it is then labelled
  // "1".
  if (std::min(arg.size(), argset.size()) < static_cast<size_t>(std::max(narg, 0)))
    stops::stop(stops::routine{rname}, errmes, "DARG < NARG", error_class::user);
  if (stel.width() > 40) stops::stop(stops::routine{rname}, errmes, "LEN(ELTNAM) < LEN(STEL(1))", error_class::user);
  // Sets of status "e" are not recognised in this variant, so their elements are written as
  // numbers and no given names are needed.
  component_label(rname, narg, arg, true, argset, stelst, elad, static_cast<size_t>(stel.width()), stel, sep, addquo,
                  false, false, {}, chr, lchar, errmes, error_class::user);
}

void qdatc3i8(int32_t narg, std::span<const int64_t> argpos, bool usesetandeltinfo, std::span<const int32_t> argset,
              const model_tables::text_column& stelst, const model_tables::column<int64_t>& elad,
              int32_t lenstringsinstel, const model_tables::text_column& stel, std::string_view sep, bool addquo,
              bool useargeltnam, std::span<const std::string> argeltnam, std::string& chr, int32_t& lchar,
              std::string& errmes) {
  // The 64-bit variant: positions and element starts are both 64-bit, and the routine name passed
  // is the one that stops report.
  qdatc3("QDATC3I8", narg, argpos, usesetandeltinfo, argset, stelst, elad, lenstringsinstel, stel, sep, addquo,
         useargeltnam, argeltnam, chr, lchar, errmes);
}

void qdatc3i4(int32_t narg, std::span<const int32_t> argpos, bool usesetandeltinfo, std::span<const int32_t> argset,
              const model_tables::text_column& stelst, const model_tables::column<int32_t>& elad,
              int32_t lenstringsinstel, const model_tables::text_column& stel, std::string_view sep, bool addquo,
              bool useargeltnam, std::span<const std::string> argeltnam, std::string& chr, int32_t& lchar,
              std::string& errmes) {
  qdatc3("QDATC3I4", narg, argpos, usesetandeltinfo, argset, stelst, elad, lenstringsinstel, stel, sep, addquo,
         useargeltnam, argeltnam, chr, lchar, errmes);
}

void qdcta2(int32_t vcno, int32_t cmpno, int32_t numvc, const model_tables::text_column& vcnam,
            const model_tables::column<int32_t>& vcnind, const model_tables::column<int32_t>& vcstn,
            const model_tables::column<int32_t>& ssz, const model_tables::text_column& stelst,
            const model_tables::column<int32_t>& elad, const model_tables::text_column& stel, std::string_view sep,
            bool addquo, std::string& chr, int32_t& lchar, std::string& errmes) {
  constexpr std::string_view rname = "QDCTA2";
  qd_callinfo::trace_scope trace(rname);
  if (vcno < 1 || vcno > numvc || vcno > vcnind.size() || vcno > vcnam.size())
    stops::stop(stops::routine{rname}, errmes, "E-VCNO out of range", error_class::program);
  const int32_t narg = vcnind(vcno);
  int32_t before = 0;
  // The sets of the variables lie joined in vcstn in variable order, so those of vcno start after
  // the arguments of the variables before it. Counts 2, 1, 3 and vcno 3 give before = 3, and the
  // sets are at 4 to 6.
  inttot(static_cast<int32_t>(vcnind.size()), vcno - 1, vcnind.data(), before, errmes);
  if (narg < 0 || int64_t{before} + narg > vcstn.size())
    stops::stop(stops::routine{rname}, errmes, "E-Argument sets beyond the table", error_class::program);
  // qdcnta stops on more than 7 arguments; nothing is kept beyond the seventh.
  std::array<int32_t, 7> sets{}, sizes{}, arg{};
  for (int32_t i = 0; i < std::min(narg, 7); ++i) {
    const int32_t s = vcstn(before + i + 1);
    if (s < 1 || s > ssz.size())
      stops::stop(stops::routine{rname}, errmes, "E-Set number out of range", error_class::program);
    sets[static_cast<size_t>(i)] = s;
    sizes[static_cast<size_t>(i)] = ssz(s);
  }
  // Must come before the label is built: it turns the component number into the elements that
  // qdatc2 names, and it rejects more than seven arguments before the arrays above are read
  // further.
  qdcnta(cmpno, narg, sizes, arg, errmes);
  std::string part(100, ' ');
  int32_t lpart = 0;
  // Without arguments part stays empty, and the result is the name alone.
  if (narg > 0) qdatc2(narg, arg, sets, stelst, elad, stel, sep, addquo, part, lpart, errmes);
  chr.assign(chr.size(), ' ');
  lchar = 0;
  output out{chr, lchar, rname, errmes, error_class::user};
  out.put(name_of(std::string_view(vcnam(vcno)).substr(0, 20)));
  const std::string_view label = std::string_view(part).substr(0, static_cast<size_t>(lpart));
  // qdatc2 leaves a single argument bare; for two or more the parentheses are already in the
  // label.
  if (narg == 1) out.put("(");
  out.put(label);
  if (narg == 1) out.put(")");
}

namespace {

// The name, argument count and argument sets of entry no of one of mzcvac's tables.
struct labelled_array {
  std::string name;  // trailing blanks removed, at least one character
  int32_t narg = 0;
  // Entries beyond narg stay 0, which is not a valid set number.
  std::array<int32_t, 7> sets{};
};

// The argument sets narg from position first (1-based) of a joined list.
void take_sets(labelled_array& a, const model_tables::column<int32_t>& joined, int64_t first, std::string& errmes) {
  // Both tests come before the copy, since sets holds seven entries and joined is read without a
  // further check. With no arguments, first still has to be at least 1.
  if (a.narg > 7) stops::stop(stops::routine{"MZCVAC"}, errmes, "E-NARG too big", error_class::program);
  if (a.narg < 0 || first < 1 || first - 1 + a.narg > joined.size())
    stops::stop(stops::routine{"MZCVAC"}, errmes, "E-Argument sets beyond the table", error_class::program);
  for (int32_t i = 0; i < a.narg; ++i) a.sets[static_cast<size_t>(i)] = joined(first + i);
}

// The type is compared exactly, so one with trailing blanks is refused as unexpected. For "cs",
// "va" and "vb" the tables hold the start of the argument sets; for "vc" it is added up from the
// argument counts.
labelled_array array_of(std::string_view csvctp, int32_t no, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  labelled_array a;
  constexpr std::string_view out_of_range = "E-CSVCNO out of range";
  if (csvctp == "cs") {
    if (no < 1 || no > tables.numcs) stops::stop(stops::routine{"MZCVAC"}, errmes, out_of_range, error_class::program);
    a.name = name_of(fixed_field::fit(tables.csnam(no), 15));
    a.narg = tables.csnind(no);
    take_sets(a, tables.csstn, tables.csstnp(no), errmes);
  } else if (csvctp == "va") {
    if (no < 1 || no > tables.numvc) stops::stop(stops::routine{"MZCVAC"}, errmes, out_of_range, error_class::program);
    a.name = name_of(tables.vcnam(no));
    a.narg = tables.vcnind(no);
    take_sets(a, tables.vcstn, tables.vcstnp(no), errmes);
  } else if (csvctp == "vb") {
    // Kept variable no is the no-th of the model's variables of status 'c' or 'b' (its
    // name, arguments and sets are that variable's).
    int32_t kept = 0, v = 0;
    // On leaving, v is the number of the variable counted last. With statuses c, another letter, b
    // and no = 2, kept reaches 2 at v = 3.
    while (kept < no && v < tables.numvc) {
      const char st = tables.vcstat(++v)[0];
      if (st == 'c' || st == 'b') ++kept;
    }
    // The test for no < 1 is needed by itself: the loop is then not entered, kept < no is false,
    // and v would still be 0.
    if (no < 1 || kept < no) stops::stop(stops::routine{"MZCVAC"}, errmes, out_of_range, error_class::program);
    a.name = name_of(tables.vcnam(v));
    a.narg = tables.vcnind(v);
    take_sets(a, tables.vcstn, tables.vcstnp(v), errmes);
  } else if (csvctp == "vc") {
    if (no < 1 || no > kvinc1.cvcnam.size() || no > kvinc1.cvcnin.size())
      stops::stop(stops::routine{"MZCVAC"}, errmes, out_of_range, error_class::program);
    // The argument sets of the earlier entries come first in cvcsn, so their counts add up to the
    // offset.
    int32_t before = 0;
    for (int32_t v = 1; v < no; ++v) before += kvinc1.cvcnin(v);
    a.name = name_of(kvinc1.cvcnam(no));
    a.narg = kvinc1.cvcnin(no);
    take_sets(a, kvinc1.cvcsn, int64_t{before} + 1, errmes);
  } else {
    stops::stop(stops::routine{"MZCVAC"}, errmes, "E-Unexpected CSVCTP:" + std::string(csvctp), error_class::program);
  }
  return a;
}

}  // namespace

void mzcvac(std::string_view csvctp, int32_t csvcno, bool usecmpno, int32_t cmpno, const std::array<int32_t, 7>& argno,
            std::string_view sep, bool addquo, std::string& chstr, int32_t& lchstr, std::string& errmes) {
  constexpr std::string_view rname = "MZCVAC";
  const auto& tables = wnmzcom1::tables;
  const labelled_array a = array_of(csvctp, csvcno, errmes);
  // The given element numbers are the starting point; qdcnta replaces them when a positive
  // component number is used.
  std::array<int32_t, 7> elements = argno;
  std::string part(128, ' ');
  int32_t lpart = 0;
  bool set_names = false;
  if (usecmpno) {
    if (cmpno < 0) stops::stop(stops::routine{rname}, errmes, "E-Unexpected Cmpno", error_class::program);
    // Component 0 stands for the whole array, which is labelled by its set names, as in
    // NAME(SET1,SET2). The separator is then a comma whatever sep holds.
    if (cmpno == 0) {
      set_names = true;
      qdagst(a.narg, a.sets, 1, tables.stnam, ",", part, lpart, errmes);
    } else {
      std::array<int32_t, 7> sizes{};
      // Without arguments the size stays 1, so component 1 is accepted and 2 is not.
      int64_t size = 1;
      for (int32_t i = 0; i < a.narg; ++i) {
        const int32_t s = a.sets[static_cast<size_t>(i)];
        // A set number outside the table counts as size 0, which makes the whole size 0, and a
        // positive cmpno then stops below before qdcnta divides.
        sizes[static_cast<size_t>(i)] = s >= 1 && s <= tables.ssz.size() ? tables.ssz(s) : 0;
        size *= sizes[static_cast<size_t>(i)];
      }
      if (cmpno > size) {
        qd_output::qd_to_out('t', 0, "ThisName=", a.name, ", cmpno=", std::to_string(cmpno), ", ThisSize=",
                             std::to_string(size));
        qd_output::qd_to_out('t', 0, "CSVCNO=", std::to_string(csvcno), ", CSVCTP=", fixed_field::rtrim(csvctp));
        stops::stop(stops::routine{rname}, errmes, "E-CMPNO out of range", error_class::program);
      }
      qdcnta(cmpno, a.narg, sizes, elements, errmes);
    }
  }
  // Skipped for set names, because part already holds them.
  if (a.narg >= 1 && !set_names)
    qdatc2(a.narg, elements, a.sets, tables.stelst, tables.stadd, tables.stel, sep, addquo, part, lpart, errmes);
  std::string label = a.name;
  const std::string_view p = std::string_view(part).substr(0, static_cast<size_t>(std::max(lpart, 0)));
  // qdagst writes its own parentheses even round a single set name, so they are added here only
  // for a single element label.
  if (a.narg == 1 && !set_names) label += "(" + std::string(p) + ")";
  else if (a.narg >= 1) label += p;
  chstr.assign(chstr.size(), ' ');
  // A label too long for chstr is cut and does not stop; lchstr is the length of what was stored.
  lchstr = static_cast<int32_t>(std::min(label.size(), chstr.size()));
  chstr.replace(0, static_cast<size_t>(lchstr), label, 0, static_cast<size_t>(lchstr));
}

void qdagst(int32_t narg, std::span<const int32_t> agsetn, int32_t start, const model_tables::text_column& stnam,
            std::string_view sep, std::string& chr, int32_t& lchar, std::string& errmes) {
  constexpr std::string_view rname = "QDAGST";
  qd_callinfo::trace_scope trace(rname);
  chr.assign(chr.size(), ' ');
  lchar = 0;
  // No arguments leave a blank text of length 0, where component_label would write "1".
  if (narg <= 0) return;
  // start is 1-based, so the sets can be a stretch of a longer joined list: start 4 with narg 2
  // needs five entries.
  if (start < 1 || static_cast<size_t>(start - 1 + narg) > agsetn.size())
    stops::stop(stops::routine{rname}, errmes, "E-Arguments beyond the set numbers given", error_class::program);
  output out{chr, lchar, rname, errmes, error_class::program};
  const std::string between(1, sep.empty() ? ' ' : sep[0]);
  for (int32_t i = 1; i <= narg; ++i) {
    if (i == 1) out.put("(");
    // Both start and i count from 1, hence the 2: start 4 and i = 1 read index 3.
    const int32_t s = agsetn[static_cast<size_t>(start + i - 2)];
    if (s < 1 || s > stnam.size())
      stops::stop(stops::routine{rname}, errmes, "E-Set number out of range", error_class::program);
    const std::string name = name_of(stnam(s));
    // The length passed includes the separator or closing parenthesis that follows the name.
    tstlei(lchar + static_cast<int32_t>(name.size()) + 1, static_cast<int32_t>(chr.size()), "E 3 110", errmes);
    out.put(name);
    out.put(i < narg ? between : ")");
  }
}

void qdcxsz3(int32_t& acdim, std::span<const int32_t> sizes, std::string& chr, int32_t& lchar, std::string& errmes) {
  size_text("QDCXSZ3", acdim, sizes, chr, lchar, errmes);
}

void qdcxsz2(int32_t& acdim, const std::array<int32_t, 7>& d, std::string& chr, int32_t& lchar, std::string& errmes) {
  // Tested ahead of size_text so that the message can point to the routine taking more dimensions;
  // d has seven sizes.
  if (acdim > 7)
    stops::stop(stops::routine{"QDCXSZ2"}, errmes, "E-Cannot handle ACDIM>7. Use QDCXSZ3 instead?",
                error_class::program);
  size_text("QDCXSZ2", acdim, std::span<const int32_t>(d), chr, lchar, errmes);
}

void qdcxsz2i8(int32_t& acdim, std::span<const int64_t> dimarray, std::string& chr, int32_t& lchar,
               std::string& errmes) {
  // Sizes after the fifteenth are not looked at, neither when working out a negative acdim nor as
  // room for a larger one.
  size_text("QDCXSZ2I8", acdim, dimarray.first(std::min<size_t>(dimarray.size(), 15)), chr, lchar, errmes);
}

void qdcxsz(int32_t acdim, const std::array<int32_t, 7>& d, std::string& chr, int32_t& lchar, std::string& errmes) {
  constexpr std::string_view rname = "QDCXSZ";
  qd_callinfo::trace_scope trace(rname);
  if (acdim > 7)
    stops::stop(stops::routine{rname}, errmes, "E-Cannot handle ACDIM>7. Use QDCXSZ3 instead?", error_class::program);
  // A negative acdim is refused here and not worked out as in the other size routines.
  if (acdim < 0) stops::stop(stops::routine{rname}, errmes, "E-ACDIM is out of range", error_class::program);
  std::array<int32_t, 7> sizes;
  sizes.fill(1);
  std::copy_n(d.begin(), acdim, sizes.begin());
  // acdim is this routine's own copy, so the change from 0 to 1 made for a scalar does not reach
  // the caller.
  qdcxsz2(acdim, sizes, chr, lchar, errmes);
}

void qdses3(int32_t actdim, std::string_view sep, std::span<const int32_t> stn, std::span<const int32_t> eln,
            std::string& sech, int32_t& lsech, std::string& errmes) {
  // The element starts come from stadd; the 64-bit variant below takes them from eladi8 instead.
  set_element_label("QDSES3", actdim, sep, stn, eln, wnmzcom1::tables.stadd, sech, lsech, errmes);
}

void qdses3i8(int32_t actdim, std::string_view sep, std::span<const int32_t> stn, std::span<const int64_t> eln,
              std::string& sech, int32_t& lsech, std::string& errmes) {
  set_element_label("QDSES3I8", actdim, sep, stn, eln, wnmzcom1::tables.eladi8, sech, lsech, errmes);
}

void qdses2(int32_t actdim, std::string_view sep, const std::array<int32_t, 7>& stn, const std::array<int32_t, 7>& eln,
            std::string& sech, int32_t& lsech, std::string& errmes) {
  if (actdim > 7)
    stops::stop(stops::routine{"QDSES2"}, errmes, "E-Cannot handle ACTDIM>7. Use QDSES3 instead?",
                error_class::program);
  set_element_label("QDSES2", actdim, sep, std::span<const int32_t>(stn), std::span<const int32_t>(eln),
                    wnmzcom1::tables.stadd, sech, lsech, errmes);
}

void kvhlngelt(std::string_view text, std::string& shortname, std::string& longname) {
  qd_callinfo::trace_scope trace("KVhLngElt");
  std::string s, l;
  // The three-colon form has to be tried first, since ":::" also contains "::". It separates two
  // independent names: "cow:::Dairy cattle" gives "cow" and "Dairy cattle".
  if (const size_t k = text.find(":::"); k != std::string_view::npos) {
    s = text.substr(0, k);
    l = text.substr(k + 3);
  } else if (const size_t p = text.find("::"); p != std::string_view::npos) {
    s = text.substr(0, p);
    // With two colons the long name is the whole text with one colon dropped: "wheat::grain" gives
    // short "wheat" and long "wheat:grain".
    l = std::string(text.substr(0, p)).append(text.substr(p + 1));
  } else {
    // Without a marker the short name is the first 12 characters of the text and the long name is
    // all of it, before both are fitted to their widths of 12 and 40.
    s = text.substr(0, std::min<size_t>(12, text.size()));
    l = text;
  }
  shortname = fixed_field::fit(s, 12);
  longname = fixed_field::fit(l, 40);
}

}  // namespace set_labels
