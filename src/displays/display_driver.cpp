// The display driver: the heading of a display, its page and matrix header templates,
// the notice for an empty set, and the tables through the submatrix writer.
#include "displays/display_driver.h"

#include <algorithm>
#include <array>
#include <string>
#include <variant>
#include <vector>

#include "coefficients/set_labels.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "displays/display_pages.h"
#include "files/constants.h"
#include "header_array/data_type_checks.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"

namespace display_driver {

namespace {

using termination::error_class;
constexpr std::string_view rname = "MZDSP";
// 200 is also the largest page width mzdsp accepts, so a row of dspwid - 4 dashes always has room
// in a line.
constexpr size_t line_width = 200, list_width = 128;
// std::copy in mzdsp fills these fixed-size templates, so they bound the heading: with two labels
// the page header takes 2 + 2 + 1 = 5 lines, exactly mphead, and the matrix header 3 + 2 + 1 = 6
// of 8. Another heading line or a third label needs larger counts.
constexpr int32_t mphead = 5, mpfoot = 4, mmhead = 8;

size_t z(int64_t i) { return static_cast<size_t>(i); }

std::string line(std::string_view s) { return fixed_field::fit(s, line_width); }

// The element addresses of the set lists, present for the display when nobody set them up.
class element_addresses {
 public:
  explicit element_addresses(std::string& errmes) : errmes_(errmes) {
    // Addresses that exist already belong to someone else; made_ then stays false and the
    // destructor leaves them alone.
    if (wnmzcom1::tables.eladi8.allocated()) return;
    wnmzcom1::setupeladi8(errmes_);
    made_ = true;
  }
  ~element_addresses() {
    if (made_) wnmzcom1::dealleladi8(errmes_);
  }
  element_addresses(const element_addresses&) = delete;
  element_addresses& operator=(const element_addresses&) = delete;

 private:
  // Kept by reference because the destructor reports through it as well, so the string must
  // outlive this object.
  std::string& errmes_;
  bool made_ = false;
};

// The set list of the cdim arguments: set names, fixed elements by name.
std::string set_list(int32_t cdim, std::span<const int32_t> sets, std::span<const int64_t> elements,
                     std::string& errmes) {
  // The callee gets a blank field of list_width characters and sets l to the length used; a
  // negative l gives an empty list.
  std::string s(list_width, ' ');
  int32_t l = 1;
  set_labels::qdses3i8(cdim, ",", sets, elements, s, l, errmes);
  return s.substr(0, z(std::max(l, 0)));
}

// The array with the entries beyond its arguments made neutral: one position, from the
// start, no set, no element.
display_array normalised(const display_array& a) {
  display_array n = a;
  // With cdim 2, entries 2 to 14 are reset, and a negative cdim resets all 15. Code that takes the
  // whole arrays then finds sizes of 1, which leave a product of sizes unchanged.
  for (int32_t m = std::max(a.cdim, 0); m < 15; ++m) {
    n.dimarray[z(m)] = n.stposarray[z(m)] = n.hmtowritearray[z(m)] = 1;
    n.eltnoarray[z(m)] = 0;
    n.bigsetnoarray[z(m)] = n.smallsetnoarray[z(m)] = 0;
  }
  return n;
}

}  // namespace

void mzdsp(const display_array& given, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  const display_array a = normalised(given);
  const int32_t dspwid = mzdspi.dsppw, dsplpg = mzdspi.dsppl;
  if (dspwid < 70 || dspwid > 200 || dsplpg < 20)
    stops::stop(stops::routine{rname}, errmes, "E-DSPWID or DSPLPG not as expected", error_class::program);
  // The clamped value is stored back in the shared settings, so later displays use it too.
  mzdspi.dspdec = std::clamp(mzdspi.dspdec, 0, 10);
  const bool dspanp = mzdspl.dspanp;

  display_pages::display_controls c;
  c.outfmt = {1};
  // Entries 2 and 4 are the page number and the line count. They start at 0 when dspanp is set;
  // otherwise they go on from the previous display and are read back after wrrimt.
  c.pgefmt = {dsplpg, dspwid, dspanp ? 0 : mzdspi.dspcpn, dspanp ? 3 : 0, dspanp ? 0 : mzdspi.dspcln, 9};
  c.cntfmt = {1, 1, 1, 1};
  c.valfmt = {9, mzdspi.dspdec, 1, mzdspl.dspoim ? 0 : 1, 1};

  const int32_t cdim = std::max(a.cdim, 0);
  // With no arguments the loop is skipped, so a scalar counts as whole.
  bool whole = true;
  for (int32_t m = 0; m < cdim; ++m) {
    const size_t k = z(m);
    // An argument of size 5 is whole when it starts at 1, writes 5, fixes no element and has the
    // same set in both lists; writing only 3 of the 5 makes the display a part.
    whole = whole && a.stposarray[k] <= 1 && a.eltnoarray[k] == 0 && a.hmtowritearray[k] >= a.dimarray[k] &&
            a.bigsetnoarray[k] == a.smallsetnoarray[k];
  }
  const std::string n = fixed_field::rtrim_copy(a.cname.empty() ? std::string_view(" ") : a.cname);
  const element_addresses addresses(errmes);
  std::string bsech, ssech;
  if (cdim > 0) {
    const std::array<int64_t, 15> none{};
    bsech = set_list(cdim, a.bigsetnoarray, none, errmes);
    if (!whole) ssech = set_list(cdim, a.smallsetnoarray, a.eltnoarray, errmes);
  }
  const std::string page_prefix = dspanp ? "Page %1 of " : "";
  // For a part, line1 and line2 form one running sentence, so they must be changed together. %1
  // stays in the text as a placeholder for the page number.
  const std::string line1 = line(whole ? page_prefix + "Display of (all of) '" + n + bsech + "'."
                                       : page_prefix + "Display of the " + n + ssech + " part of");
  std::string size(list_width, ' ');
  int32_t lsize = 1, acdim = cdim;
  // Sized by what is written, not by dimarray, so a part reports its own size.
  set_labels::qdcxsz2i8(acdim, a.hmtowritearray, size, lsize, errmes);
  const auto& v = a.values;
  // The data-type code of the values in use; none and strings are not displayed.
  constexpr std::array<std::string_view, std::variant_size_v<compact_transfer::array_in_use>> codes{"", "rl", "dl",
                                                                                                      "il", ""};
  // Chosen by position in the variant, so the codes must keep the order of its alternatives. An
  // alternative added at the end gets an empty code and runs into the stop below.
  const std::string_view code = codes[v.array.index()];
  if (code.empty()) stops::stop(stops::routine{rname}, errmes, "E-Should not get here", error_class::program);
  std::string words;
  int32_t lwords = 0;
  descdatatype(code, words, lwords);
  const std::string described = size.substr(0, z(lsize)) + ". " + words.substr(0, z(lwords)) + " data.";
  const std::string line2 = line(whole ? " This coefficient is of size " + described
                                       : " '" + n + bsech + "'. This part is of size " + described);
  std::vector<std::string> labels;
  for (const std::string& l : a.label)
    if (!fixed_field::is_blank(l) && labels.size() < 2) labels.push_back(line(l));
  const auto nlab = static_cast<int32_t>(labels.size());
  const std::string dashes = line(std::string(z(dspwid - 4), '-'));

  display_pages::page_texts t;
  t.phead.assign(mphead, line(""));
  t.pfoot.assign(mpfoot, line(""));
  t.mhead.assign(mmhead, line(""));
  display_pages::display_flow f;
  f.lout = a.dspun;
  // With dspanp the heading goes into the header of each page, its first line also into the
  // footer, and there is no matrix header. Otherwise the heading is a matrix header and the page
  // header holds only a page line and dashes.
  if (dspanp) {
    std::vector<std::string> head{line1, line2};
    head.insert(head.end(), labels.begin(), labels.end());
    head.push_back(dashes);
    std::copy(head.begin(), head.end(), t.phead.begin());
    t.nphead = 3 + nlab;
    t.pfoot[0] = dashes;
    t.pfoot[1] = line1;
    t.npfoot = 2;
    t.nmhead = f.nemhst = 0;
  } else {
    std::vector<std::string> head{line(std::string(line_width, '+')), line1, line2};
    head.insert(head.end(), labels.begin(), labels.end());
    head.push_back(line(""));
    std::copy(head.begin(), head.end(), t.mhead.begin());
    t.nmhead = f.nemhst = 4 + nlab;
    // The caller is checked in this layout only, where it selects the page line.
    if (a.caller == "mz") t.phead[0] = line("Page %1 of this Display file");
    else if (a.caller == "vl") t.phead[0] = line("Page %1 of this VELMOR output");
    else
      stops::stop(stops::routine{rname}, errmes, "E-Unexpected CALLER", error_class::program);
    t.phead[1] = dashes;
    t.nphead = 2;
    t.npfoot = 0;
  }

  const bool empty_set =
      cdim > 0 && std::any_of(a.hmtowritearray.begin(), a.hmtowritearray.begin() + cdim, [](int64_t h) { return h == 0; });
  if (empty_set) {
    int32_t ff = 12;
    qdbnf1("ff", ff, errmes);
    if (dspanp) {
      qd_output::qd_to_out_1('f', a.dspun, std::string(1, static_cast<char>(ff)));
      mzdspi.dspcln = 0;
      mzdspi.dspcpn = 1;
      const std::array<std::string, 1> pars{std::to_string(mzdspi.dspcpn)};
      display_pages::wrparl(a.dspun, t.phead, 1, t.nphead, pars, dspwid, errmes);
      mzdspi.dspcln += t.nphead;
    } else {
      qd_output::qd_to_out_1('u', a.dspun, "\\\\n\\\\n\\\\n ");
      const std::array<std::string, 1> pars{std::to_string(mzdspi.dspcpn)};
      display_pages::wrparl(a.dspun, t.mhead, 1, t.nmhead, pars, dspwid, errmes);
      mzdspi.dspcln += t.nmhead + 3;
    }
    qd_output::qd_to_out_1('u', a.dspun,
                           "\\\\n\\\\n  (There is no data to show since one of the sets is empty.)\\\\n\\\\n");
    mzdspi.dspcln += 5;
    if (dspanp) {
      // Blank lines push the footer to the foot of the page: with dsplpg 60 and no labels, 3
      // header lines and 5 for the notice give 60 - 8 - 3 = 49. The count stays positive, as the
      // shortest page with two labels still gives 20 - 10 - 3 = 7.
      for (int32_t k = 0; k < dsplpg - mzdspi.dspcln - 3; ++k) qd_output::qd_to_out_1('u', a.dspun, " ");
      const std::array<std::string, 1> pars{std::to_string(mzdspi.dspcpn)};
      display_pages::wrparl(a.dspun, t.pfoot, 1, t.npfoot, pars, dspwid, errmes);
    }
    return;
  }

  display_pages::wrrimt(a, c, t, f, 12, mzdspl.d1drow, errmes);
  if (!fixed_field::is_blank(f.result)) {
    errmes = f.result;
    // The message keeps its text but for the first character, which becomes the E that the other
    // error messages here begin with.
    errmes[0] = 'E';
    termination::stop(termination::routine{rname}, errmes, error_class::user);
  }
  if (!dspanp) {
    // Hands the counts reached by wrrimt to the next display, which continues on the same page.
    mzdspi.dspcpn = c.pgefmt[2];
    mzdspi.dspcln = c.pgefmt[4];
  }
}

void mzdspss(const display_array& a, const compact_transfer::subset_path& s, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZDSPSS");
  const int32_t cdim = a.cdim;
  // Without arguments or any subset mapping there is nothing to gather, and the array is displayed
  // directly.
  if (cdim <= 0 || std::all_of(s.nssmap.begin(), s.nssmap.begin() + std::min(cdim, 15), [](int32_t c) { return c == 0; })) {
    mzdsp(a, errmes);
    return;
  }
  const display_array full = normalised(a);
  // The work array holds the displayed part only.
  int64_t n = 1;
  for (int32_t m = 0; m < cdim; ++m) n *= std::max<int64_t>(full.hmtowritearray[z(m)], 0);
  // An empty set makes the product 0; at least one element is still requested, and mzdsp then
  // prints the empty-set notice.
  n = std::max<int64_t>(n, 1);
  const bool real = a.values.reals();
  int32_t nint = 1;
  if (!real) qdi8toi4(n, nint, errmes);
  // Both work arrays are made, the one not needed with a single element: 12 reals give sizes 12
  // and 1. Their spans can be taken only after this.
  qdrwk::qdarwi8(real ? n : 1, errmes);
  qdiwk::qdaiw(real ? 1 : nint, errmes);
  auto& tables = wnmzcom1::tables;
  const std::span<float> rwork = tables.rwork.data();
  const std::span<int32_t> iwork = tables.iwork.data();
  // The work array: single reals for reals, integers for integers.
  compact_transfer::array_kinds work;
  if (real) work.array = rwork;
  else if (a.values.holds<int32_t>()) work.array = iwork;
  compact_transfer::mztricss("f", cdim, work, full.hmtowritearray, a.values, full.dimarray, full.stposarray, s.ssmp,
                             s.nssmap, s.ssmpsk, s.ssios, errmes);
  // The gathered part is described as an array of its own, starting at 1 in each dimension. Sets
  // and fixed elements are kept from the original, so the heading can still call it a part.
  display_array copy = full;
  copy.dimarray = full.hmtowritearray;
  copy.stposarray.fill(1);
  copy.values = compact_transfer::array_kinds{};
  copy.values.array = work.array;
  mzdsp(copy, errmes);
  // Released only now, because copy.values points into the work array while mzdsp runs.
  qdrwk::qddrw(errmes);
  qdiwk::qddiw(errmes);
}

}  // namespace display_driver
