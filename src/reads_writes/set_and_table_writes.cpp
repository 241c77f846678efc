// Set elements written as a header of strings, a text string array or a GAMS set
// definition; every known set written at once; the comment lines ahead of text arrays.
// (Mappings: mapping_writes.cpp; tables of values: value_tables.cpp.)
#include "reads_writes/set_and_table_writes.h"

#include <algorithm>
#include <span>
#include <string>

#include "coefficients/set_labels.h"
#include "coefficients/text_io.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "core/termination.h"
#include "header_array/classic_writes.h"
#include "model_tables/wnmzcom1.h"
#include "coefficients/text_data_services.h"

namespace {

using termination::error_class;

// The literal holds three characters, two backslashes and an n, and not a newline; it goes to
// qd_to_out as an argument of its own.
constexpr std::string_view br = "\\\\n";  // line-break marker of the output routine
constexpr int32_t name_length = 12;

std::string trimmed(std::string_view s) { return fixed_field::rtrim_copy(s); }

// Stops the run unless the set's status is "k". Callers run it before they use stadd and ssz to
// pick out elements; mzwase tests the status itself, because it skips such sets instead of
// stopping.
void need_known_elements(std::string_view rname, int32_t setno, std::string& errmes) {
  const std::string& st = wnmzcom1::tables.stelst(setno);
  if (st != "k") stops::stop(stops::routine{rname}, errmes, "E-Unexpected STELST " + st, error_class::program);
}

// The element names of all sets (12 characters each), as the string writers take them.
std::span<const std::string> element_names() { return wnmzcom1::tables.stel.data(); }

// The set's element names as one header of strings.
void put_set_header(int32_t unit, int32_t setno, std::string_view header, std::string_view lname,
                    std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  // The whole element table is handed over; stadd (position of the set's first element) and ssz
  // (its size) select this set's part.
  const auto names = element_names();
  putcv(unit, header, names, static_cast<int32_t>(names.size()), tables.stadd(setno), tables.ssz(setno), name_length,
        lname, errmes);
}

// The header under which mzwase writes set s: its read header, else its number in four
// digits; a name that some set reads its elements from is passed over by adding the
// number of sets until one is free. Numbers beyond four digits stop the run.
std::string all_sets_header(int32_t s, std::string& errmes) {
  constexpr std::string_view rname = "MZWASE";
  const auto& tables = wnmzcom1::tables;
  const auto four_digits = [&](int64_t n) {
    // This test has to come before the padding: 4 - h.size() is unsigned and would wrap for a
    // five-digit number. Within the limit, 7 becomes "0007".
    if (n > 9999)
      stops::stop(
          stops::routine{rname}, errmes,
          "E-Header number " + std::to_string(n) + " for set " + trimmed(tables.stnam(s)) + " has more than 4 digits",
          error_class::user);
    std::string h = std::to_string(n);
    return std::string(4 - h.size(), '0') + h;
  };
  const bool read_header = !fixed_field::is_blank(tables.stelhd(s));
  std::string candidate = read_header ? trimmed(tables.stelhd(s)) : four_digits(s);
  // True while the candidate is the set's own read header, which must not count as a clash with
  // itself. A generated number has no such exemption.
  bool own = read_header;
  int64_t counter = s;
  const auto clashes = [&] {
    std::string e;
    for (int32_t k = 1; k <= tables.numst; ++k) {
      if (k == s && own) continue;
      bool eq = false;
      if (!fixed_field::is_blank(tables.stelhd(k))) iccheq(trimmed(tables.stelhd(k)), candidate, eq, e);
      if (eq) return true;
    }
    return false;
  };
  // Adding numst keeps generated numbers distinct between sets, since s, s + numst, s + 2*numst
  // never meet the series of another set. With 30 sets, set 5 without a read header tries "0005",
  // "0035", "0065". If two sets share a read header, both leave it, and the first number tried is
  // s + numst, not s. The four-digit limit ends the search.
  while (clashes()) {
    counter += tables.numst;
    candidate = four_digits(counter);
    own = false;
  }
  return candidate;
}

// The title, underline and size lines of mzhwct and mzhwct2. typeword empty: mzhwct's
// wording. argtext writes the argument text into a field of the given width; sizetext
// gives the size text.
template <class ArgText, class SizeText>
void comment_lines(int32_t txun, std::string_view csname, int32_t nind, std::string_view typeword,
                   std::string_view article_word, std::string_view wrlabel, ArgText argtext, SizeText sizetext,
                   std::string& errmes) {
  constexpr size_t width = 128;
  std::string name = trimmed(csname);
  // A blank name still gives one character in the title: the first of csname, or a blank when
  // csname is empty.
  if (name.empty()) name = std::string(csname.substr(0, std::min<size_t>(1, csname.size())));
  if (name.empty()) name = " ";
  std::string title = " ! Values of " + name;
  // p counts the title up to the end of the argument text, without the size wording, and later
  // sets the underline's length. For name "ABCD" it starts at 13 + 4 = 17.
  size_t p = title.size();
  bool size_placed = true;
  std::string size;
  if (nind <= 0) {
    title += typeword.empty() ? std::string("  (a single number)") : "  (a single " + std::string(typeword) + ")";
  } else {
    // The argument text gets only the columns left up to width; argtext reports in lsech how many
    // it used.
    std::string sech(width > p ? width - p : 0, ' ');
    int32_t lsech = 0;
    argtext(sech, lsech);
    title += sech.substr(0, static_cast<size_t>(lsech));
    p += static_cast<size_t>(lsech);
    size = sizetext();
    // 20 is the length of " - an array of size ". With p = 40, a size text of 10 characters gives
    // 70 and stays on the title line; one of 19 gives 79 and moves to a line of its own below the
    // underline.
    if (p + size.size() + 20 <= 78) {
      title += typeword.empty() ? std::string(" - an array of size ") : " - " + std::string(article_word) + " array of size ";
      title += size;
    } else {
      size_placed = false;
    }
  }
  title.resize(std::min(title.size(), width));
  // Built at full width and cut to p on output, so it runs under the name and arguments but not
  // under the size or the "(a single ...)" wording.
  const std::string underline = " !" + std::string(width - 2, '-');
  qd_output::qd_to_out('u', txun, br, " !", br, fixed_field::rtrim(title), br,
                       fixed_field::rtrim(std::string_view(underline).substr(0, std::min(p, width))), br, " !");
  if (!size_placed) {
    const std::string what = typeword.empty() ? std::string(" ! This array is of size ")
                                              : " ! This " + std::string(typeword) + " array is of size ";
    qd_output::qd_to_out('u', txun, what, size, br, " !");
  }
  const std::string label = trimmed(fixed_field::ltrim(wrlabel.substr(0, std::min(wrlabel.size(), width))));
  if (!label.empty()) {
    // The bracketed form adds 5 characters, so a label of 74 makes a line of 79. Longer labels
    // lose the brackets, and the line is cut at width.
    std::string line = label.size() > 74 ? " ! " + label : " ! [" + label + "]";
    line.resize(std::min(line.size(), width));
    qd_output::qd_to_out('u', txun, fixed_field::rtrim(line), br, " !");
  }
  (void)errmes;
}

// The words of a value type letter: alone and with its article.
struct type_words {
  char letter;
  std::string_view word, with_article;
};
constexpr type_words data_types[] = {{'r', "real", "a real"}, {'i', "integer", "an integer"}, {'s', "string", "a string"}};

}  // namespace

// Writes one set in the form chosen by flform: 'h' a header, 't' a text array, 'g' a GAMS
// definition. The status check comes first for every form. header and lname are used only for 'h'.
void mzwse(char flform, int32_t actun, int32_t setno, std::string_view header, std::string_view lname,
           std::string& errmes) {
  constexpr std::string_view rname = "MZWSE";
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  need_known_elements(rname, setno, errmes);
  switch (flform) {
    case 'h':
      put_set_header(actun, setno, header, lname, errmes);
      break;
    case 't': {
      // The text writer is reached through a service slot, so the slot is tested before the call.
      if (!text_data_services.txwcar)
        stops::stop(stops::routine{rname}, errmes, "E-Text data writer not available", error_class::program);
      const auto names = element_names();
      text_data_services.txwcar(actun, names, name_length, tables.stadd(setno), tables.ssz(setno), name_length, false,
                                "", "", errmes);
      break;
    }
    case 'g':
      mzwseg(actun, setno, errmes);
      break;
    default:
      stops::stop(stops::routine{rname}, errmes, std::string("E-Unexpected FLFORM: ") + flform, error_class::program);
  }
}

// Writes the GAMS form as an opening "SET name /", the trimmed elements in table order, then "/;".
// An empty set gives just the opening and the close.
void mzwseg(int32_t actun, int32_t setno, std::string& errmes) {
  constexpr std::string_view rname = "MZWSEG";
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  need_known_elements(rname, setno, errmes);
  std::string name = trimmed(tables.stnam(setno));
  if (name.empty()) name = " ";
  qd_output::qd_to_out('u', actun, br, "SET " + name + " /", br);
  // stadd is the position of the first element, so k starts at 0: with stadd 11 and ssz 3, entries
  // 11, 12 and 13 are written.
  for (int32_t k = 0; k < tables.ssz(setno); ++k)
    qd_output::qd_to_out('u', actun, trimmed(tables.stel(tables.stadd(setno) + k)));
  qd_output::qd_to_out('u', actun, br, "/;");
}

// Writes, in set number order, the sets belonging to the current pass, each under a header from
// all_sets_header. At least one pass flag must be true, and only form 'h' is accepted.
void mzwase(char flform, int32_t actun, bool fstpas, bool postsimpass3, std::string& errmes) {
  constexpr std::string_view rname = "MZWASE";
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  if (!fstpas && !postsimpass3)
    stops::stop(stops::routine{rname}, errmes, "E-Expect FSTPAS or PostsimPass3 to be true here", error_class::program);
  qd_output::qd_to_out('t', 0, br, " (Writing all sets with known elements.)");
  if (flform != 'h') stops::stop(stops::routine{rname}, errmes, "E-Unexpected FLFORM", error_class::program);
  // The first pass takes sets whose stpostsim is "n", the other pass those with "y". If both flags
  // are true, fstpas decides.
  const std::string wanted = fstpas ? "n" : "y";
  for (int32_t s = 1; s <= tables.numst; ++s) {
    if (tables.stelst(s) != "k" || tables.stpostsim(s) != wanted) continue;
    const std::string header = all_sets_header(s, errmes);
    // "Set ", the 12-character name field and a blank take 17 of the 70 characters, leaving 53 for
    // the set's label.
    const std::string lname =
        fixed_field::fit("Set " + fixed_field::fit(tables.stnam(s), 12) + " " + tables.stlb(s), 70);
    qd_output::qd_to_out('t', 0, " (Set '", trimmed(tables.stnam(s)), "')");
    put_set_header(actun, s, header, lname, errmes);
  }
}

void mzhwct(int32_t txun, std::string_view csname, int32_t nind, const std::array<int32_t, 7>& num,
            std::string_view setsep, std::string_view wrlabel, const std::array<int32_t, 7>& stn,
            const std::array<int32_t, 7>& eln, std::string& errmes) {
  constexpr std::string_view rname = "MZHWCT";
  qd_callinfo::trace_scope trace(rname);
  // num, stn and eln hold 7 entries each, so more dimensions must stop here before the label
  // routines index them.
  if (nind > 7)
    stops::stop(stops::routine{rname}, errmes, "E-Cannot handle NIND>7. Use MZHWCT2 instead?", error_class::program);
  // The empty type word selects the untyped wording. Both callbacks run only when nind is above 0,
  // so for a single number the three arrays are not read.
  comment_lines(
      txun, csname, nind, "", "", wrlabel,
      [&](std::string& sech, int32_t& lsech) { set_labels::qdses2(nind, setsep, stn, eln, sech, lsech, errmes); },
      [&] {
        std::string chr(128, ' ');
        int32_t lchar = 0;
        set_labels::qdcxsz(nind, num, chr, lchar, errmes);
        return chr.substr(0, static_cast<size_t>(lchar));
      },
      errmes);
}

void mzhwct2(int32_t txun, std::string_view csname, char csvcdatatype, int32_t nind,
             const std::array<int32_t, 15>& num, std::string_view setsep, std::string_view wrlabel,
             const std::array<int32_t, 15>& setnoarray, const std::array<int32_t, 15>& eltnoarray,
             std::string& errmes) {
  // The type letter is looked up before anything is written, so an unknown letter stops the run
  // with no partial comment block in the output.
  const auto* type = std::find_if(std::begin(data_types), std::end(data_types),
                                  [&](const type_words& w) { return w.letter == csvcdatatype; });
  if (type == std::end(data_types))
    stops::stop(stops::routine{"MZHWCT"}, errmes, std::string("E-Unexpected type: ") + csvcdatatype,
                error_class::program);
  // Keeps the count passed to the label routines within the 15 entries of the arrays.
  // comment_lines still gets nind itself, which it uses only to tell a single number from an
  // array.
  const int32_t n = std::clamp(nind, 0, 15);
  comment_lines(
      txun, csname, nind, type->word, type->with_article, wrlabel,
      [&](std::string& sech, int32_t& lsech) {
        set_labels::qdses3(n, setsep, std::span<const int32_t>(setnoarray), std::span<const int32_t>(eltnoarray), sech,
                           lsech, errmes);
      },
      [&] {
        std::string chr(128, ' ');
        int32_t lchar = 0, acdim = n;
        set_labels::qdcxsz3(acdim, std::span<const int32_t>(num), chr, lchar, errmes);
        return chr.substr(0, static_cast<size_t>(lchar));
      },
      errmes);
}
