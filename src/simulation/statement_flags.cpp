// The per-pass statement choice: a decision walked backwards from what the pass must produce until
// every needed statement runs (forward additions on some passes), and the last WRITE to a new file.
#include "simulation/statement_flags.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/terminal_input.h"
#include "header_array/classic_reads.h"
#include "simulation/echo_off.h"
#include "model_tables/wnmzcom1.h"

namespace statement_flags {

namespace {

constexpr termination::routine mzrftd_name{"MZRFTD"};

// One call's decision: the pass, its settings and the tables it reads and writes.
class decision {
 public:
  // Copies the pass settings out and binds the shared model tables by reference, so run() writes
  // its result straight into them.
  explicit decision(const pass_settings& p, std::string& errmes)
      : p_(p), t_(wnmzcom1::tables), errmes_(errmes) {
    prelim_ = p.prelim;
    psp1_ = p.postsimpass1;
    psp2_ = p.postsimpass2;
    psp3_ = p.postsimpass3;
    // Step 1 of calculation 1 counts as the first pass in subinterval 1, and in a later
    // subinterval only when data_from_files is set. On the preliminary pass kstep is 0, so this is
    // false there, which is why many tests below name prelim_ beside fstpas_.
    fstpas_ = p.kstep == 1 && p.kmstsl == 1 && (p.ksint == 1 || p.data_from_files);
    doalli_ = p.doalli;
  }

  void run() {
    // Debug option 14 asks for every READ and FORMULA; the preliminary pass builds sets
    // and subsets from what they need only, and cannot run under it.
    if (prelim_ && doalli_)
      stops::stop(mzrftd_name, errmes_, "E-PRELIM/DOALLI problem", termination::error_class::program);
    start_values();
    needed_from_start();
    // Each round can only add 'y' marks to cscalc, so a write or assertion that forward_pass
    // switches on stays on. Since it reports only newly switched groups, the loop ends.
    bool again = true;
    while (again) {
      backward_walk();
      if (fstpas_ || prelim_) reads_that_go_together();
      again = (prelim_ || psp2_) && forward_pass();
    }
    if (p_.print_doig) report();
  }

 private:
  // --- helpers on the tables ---
  char doig(int32_t g) const { return t_.doig(g)[0]; }
  void set_doig(int32_t g, char v) { t_.doig(g)[0] = v; }
  void run_group(int32_t g) { set_doig(g, 'y'); }
  void skip_group(int32_t g) { set_doig(g, 'n'); }
  // Zero and negative entries are skipped, because the entry lists also hold codes such as -1 and
  // -100 in place of a coefficient number.
  void mark(int32_t c) {
    if (c > 0) t_.cscalc(c) = 'y';
  }
  bool kind_is(int32_t g, std::string_view k) const { return std::string_view(t_.igtp(g)).substr(0, 2) == k; }
  char igpostsim(int32_t g) const { return t_.igpostsim(g)[0]; }
  bool is_mapping(int32_t c) const { return c > 0 && t_.csmpdm(c) > 0 && t_.csmpcd(c) > 0; }
  // The pass filter: post-simulation statements on post-simulation passes 2 and 3, the
  // others on every other pass.
  bool admitted(int32_t g) const { return (psp2_ || psp3_) ? igpostsim(g) == 'y' : igpostsim(g) == 'n'; }
  // Entry k (1-based) of the list that starts after position p.
  int32_t entry(int32_t p, int32_t k) const { return t_.csrig(int64_t{p} + k); }
  // Gives the list offset just past group `upto`. Starting from the total and subtracting ncsrig
  // group by group is how the backward loops find each group's entries.
  int32_t total_entries(int32_t upto) const {
    int32_t n = 0;
    for (int32_t g = 1; g <= upto; ++g) n += t_.ncsrig(g);
    return n;
  }
  // Mappings that run on this pass: the ordinary ones on the first step and the
  // preliminary pass, the post-simulation ones on post-simulation passes 2 and 3.
  bool mapping_pass(int32_t g) const {
    return igpostsim(g) == 'n' ? (fstpas_ || prelim_) : (igpostsim(g) == 'y' && (psp2_ || psp3_));
  }

  void start_values() {
    for (int32_t g = 1; g <= t_.numig; ++g) skip_group(g);
    for (int32_t c = 1; c <= t_.numcs; ++c) t_.cscalc(c) = 'n';
    if (fstpas_ && p_.inrtst != 'n' && t_.numcs > 0) {
      // The model compiler's list of the coefficients whose initial values are range-tested.
      std::vector<std::string> csrc(static_cast<size_t>(t_.numcs), std::string(1, ' '));
      std::string lname(70, ' ');
      getcvc(p_.axtun, "CSRC", csrc, t_.numcs, 1, t_.numcs, 1, lname, errmes_);
      // This replaces the 'n' of every coefficient with the list's own flag, so it has to come
      // before needed_from_start adds its marks.
      for (int32_t c = 1; c <= t_.numcs; ++c) t_.cscalc(c) = csrc[static_cast<size_t>(c - 1)][0];
    }
  }

  void needed_from_start() {
    for (int32_t c = 1; c <= t_.numcs; ++c) {
      if (!is_mapping(c) || t_.csmptp(c)[1] != 'p') continue;
      const char ps = t_.cspostsim(c);
      if ((ps == 'n' && (fstpas_ || prelim_)) || (ps == 'y' && (psp2_ || psp3_))) mark(c);
    }
    // With alluc1 only coefficients of the ordinary part are marked, even if alluc2 is set too;
    // alluc2 alone also takes the post-simulation ones. Those with csow set are passed over in
    // both cases.
    if (p_.alluc1 || p_.alluc2) {
      const int32_t last = p_.slcasc ? t_.numcs : p_.numucs;
      for (int32_t c = 1; c <= std::min(last, t_.numcs); ++c) {
        if (t_.csow(c)) continue;
        if (!p_.alluc1 || t_.cspostsim(c) == 'n') mark(c);
      }
    }
    if (fstpas_ && (p_.dolev || p_.homotypetocheck != ' '))
      for (int32_t v = 1; v <= t_.numvc; ++v) mark(t_.vclev(v));
    const bool ordinary_pass = !prelim_ && !psp1_ && !psp2_ && !psp3_;
    if (p_.pgdsim && ordinary_pass)
      for (int32_t c = 1; c <= t_.numcs; ++c)
        if (t_.csnud(c) == 'y') mark(c);
    if (p_.doeq && ordinary_pass) {
      // x is the offset of variable v's coefficients in csmvc. It must advance for variables
      // without 'y' in smnd too, or the later ones would mark the wrong coefficients.
      int32_t x = 0;
      for (int32_t v = 1; v <= t_.numvc; ++v) {
        if (t_.smnd(v)[0] == 'y')
          for (int32_t k = 1; k <= t_.ncsmvc(v); ++k) mark(t_.csmvc(int64_t{x} + k));
        x += t_.ncsmvc(v);
      }
    }
  }

  // (a) The backward walk, loop blocks walked as often as they have statements.
  void backward_walk() {
    int32_t p = total_entries(t_.numig);
    int32_t g = t_.numig;
    while (g >= 1) {
      // A single group is a unit of its own, walked once. At a loop's end group the unit becomes
      // the whole block back to its matching begin: with the begin at 10 and the end at 14 it is
      // walked 5 times, because a need found near the top may be met by a statement lower down, on
      // the previous turn of the loop.
      int32_t start = g, top = g, walks = 1;
      if (kind_is(g, "lp")) {
        const tploopig& l = t_.loopigarray.at(static_cast<size_t>(t_.igtbn(g) - 1));
        if (l.beginendtype == 'e') {
          start = l.matchingigno;
          top = l.igno;
          walks = std::max(1, top - start + 1);
        }
      }
      const bool whole_loop = start != top;
      const int32_t saved = p;
      // Cleared per unit but kept between the walks of one block. The end group is visited first,
      // before anything below the begin is known to run, so it can be switched on only from the
      // second walk.
      marked_ = false;
      for (int32_t w = 1; w <= walks; ++w) {
        p = saved;
        for (int32_t h = top; h >= start; --h) {
          // The offset moves before the admission test, so that a group the pass leaves out still
          // gives up its entries.
          p -= t_.ncsrig(h);
          if (!admitted(h)) continue;
          visit(h, p, whole_loop ? start : 0);
          if (doig(h) == 'y') marked_ = true;
          else if (kind_is(h, "lp") && marked_) run_group(h);
        }
      }
      g = start - 1;
    }
  }

  // Group kinds not named here, the loop groups among them, get no decision of their own;
  // backward_walk switches loop groups on through marked_.
  void visit(int32_t h, int32_t p, int32_t loop_begin) {
    const int32_t n = t_.ncsrig(h);
    if (kind_is(h, "ds")) display(h, p, n);
    else if (kind_is(h, "wr")) write(h, p, n);
    else if (kind_is(h, "zd")) zerodivide(p, n);
    else if (kind_is(h, "st")) set(h, p, n, loop_begin);
    else if (kind_is(h, "rd")) read(h, p, n);
    else if (kind_is(h, "fm")) formula(h, p, n);
  }

  // Whether a display (or, with the write flags, a write) is done on this pass; nullopt
  // where the pass leaves the group alone.
  std::optional<bool> shown(int32_t h, bool doit, bool doit_own, bool at_all_steps) const {
    if (prelim_ || psp1_ || psp2_) return std::nullopt;
    const bool d = doit && (h > p_.numigo || doit_own);
    bool done = psp3_ ? d : d && (fstpas_ || at_all_steps);
    if (!done) done = igpostsim(h) == 'n' && p_.cpdoac && !p_.cpfstpasdoneaccrun && d;
    return done;
  }

  void display(int32_t h, int32_t p, int32_t n) {
    if (n != 1) stops::stop(mzrftd_name, errmes_, "E-Expect NCSRIG=1 for display", termination::error_class::program);
    const auto done = shown(h, p_.dods, p_.dodso, p_.dsalls);
    if (!done) return;
    if (*done) {
      mark(entry(p, 1));
      run_group(h);
    } else {
      skip_group(h);
    }
  }

  void write(int32_t h, int32_t p, int32_t n) {
    const auto done = shown(h, p_.dowr, p_.dowro, p_.wtalls);
    if (!done) return;
    if (!*done) {
      skip_group(h);
      return;
    }
    const int32_t w = t_.igtbn(h);
    const char vt = t_.wrvltp(w)[0];
    // Table writes take their coefficients from cvwritetable rather than from the group's own
    // entry list, which serves the plain 'c' writes below.
    if ((vt == 'T' || vt == 'c') && t_.wrtabletype(w)[0] != 'n') {
      // The coefficients of this table write follow those of the table writes before it.
      int32_t first = 0;
      for (int32_t k = 1; k < w; ++k)
        if (t_.wrtabletype(k)[0] != 'n') first += t_.numcvwritetable(k);
      // For example, if write 1 is a table of 3 coefficients, write 2 is no table and write 3 is a
      // table of 2, then write 3 has first = 3 and marks the elements at indices 3 and 4.
      for (int32_t k = 1; k <= t_.numcvwritetable(w); ++k) mark(t_.cvwritetable.at(static_cast<size_t>(first + k - 1)));
    } else if (vt == 'c') {
      if (n >= 1) mark(entry(p, 1));
    } else if (vt == 'T') {
      stops::stop(mzrftd_name, errmes_, "E-Expect WRVLTP to be c or v", termination::error_class::program);
    }
    run_group(h);
  }

  // The coefficient is marked so that it has a value when the group needs it; an empty entry list
  // needs nothing.
  void zerodivide(int32_t p, int32_t n) {
    if (n == 0) return;
    if (n != 1) stops::stop(mzrftd_name, errmes_, "E-NCSIV/zd problem", termination::error_class::program);
    mark(entry(p, 1));
  }

  void set(int32_t h, int32_t p, int32_t n, int32_t loop_begin) {
    // Inside a loop block the begin group is switched on here. When the walk reaches it, its 'y'
    // sets marked_, and the end group follows on the next walk.
    if (loop_begin > 0) run_group(loop_begin);
    if (n > 0 && ((prelim_ && igpostsim(h) == 'n') || (psp2_ && igpostsim(h) == 'y')))
      for (int32_t k = 1; k <= n; ++k) mark(entry(p, k));
  }

  void read(int32_t h, int32_t p, int32_t n) {
    const int32_t c = n >= 1 ? entry(p, 1) : 0;
    bool runs = false;
    if (is_mapping(c)) {
      runs = mapping_pass(h);
    } else {
      // An ordinary READ runs if its coefficient is already marked by something below it. The
      // first post-simulation pass takes all the ordinary ones and the third all the
      // post-simulation ones, whatever the marks say. On the preliminary pass a two-entry READ
      // whose second entry is -1 runs as well.
      runs = doalli_ || (c > 0 && t_.cscalc(c) == 'y') || (psp1_ && igpostsim(h) == 'n') ||
             (psp3_ && igpostsim(h) == 'y') || (!psp1_ && !psp3_ && prelim_ && n == 2 && entry(p, 2) == -1);
    }
    if (!runs) return;
    run_group(h);
    // Marking the coefficient that is read makes the statements above that also assign it run.
    mark(c);
  }

  void formula(int32_t h, int32_t p, int32_t n) {
    const int32_t c = n >= 1 ? entry(p, 1) : 0;
    const int32_t f = t_.igtbn(h);
    const bool random = t_.fmhasrandom(f)[0] == 'y';
    const bool ordinary = igpostsim(h) == 'n';
    bool need = false;
    if (c == -1) {
      // For entry -1 the ordinary formulas run once: on the preliminary pass when the run has one,
      // otherwise on the first pass.
      if (ordinary)
        need = (prelim_ && (p_.dopre || fstpas_)) || (!prelim_ && fstpas_ && !p_.dopre) ||
               (psp2_ && (prelim_ || fstpas_));
      else
        need = igpostsim(h) == 'y' && psp2_;
      if (need && random) random_chain_ = true;
    } else if (c == -100) {
      need = !prelim_ && !psp2_ && p_.doas;
    } else if (c == -101 || c == -102) {
      // These two codes follow the loop block: the formula runs once some group of its block is
      // known to run, and never outside a block, where marked_ has just been cleared.
      need = marked_;
    } else if (c < 1) {
      stops::stop(mzrftd_name, errmes_, "E-Unexpected CSNO here: " + std::to_string(c),
                  termination::error_class::program);
    } else if (is_mapping(c)) {
      need = mapping_pass(h);
    } else {
      need = doalli_ || t_.cscalc(c) == 'y';
      // Under doalli_ every formula with a positive entry is needed anyway, so no chain has to be
      // started.
      if (!doalli_ && need && random) random_chain_ = true;
    }
    // Once a needed formula draws random numbers, every earlier one that does runs too, so
    // that the sequence of draws is the same as in a run that computes everything.
    if (random_chain_ && random &&
        ((ordinary && (fstpas_ || prelim_)) || (igpostsim(h) == 'y' && psp2_)))
      need = true;
    const char ras = t_.fmhasras(f)[0];
    if (ras == 'y' || ras == 'Y') {
      if (n != 7 && n != 8) {
        qd_output::qd_to_out('t', 0, "  [NCSIV=", std::to_string(n), "]");
        stops::stop(mzrftd_name, errmes_, "E-Unexpected NCSIV for RAS formula", termination::error_class::program);
      }
      // Three further entries can make the formula necessary, besides its first one. With n = 8,
      // 'y' looks at entries 6 to 8 and 'Y' at entries 5 to 7.
      const int32_t last = ras == 'y' ? n : n - 1;
      for (int32_t k = last - 2; k <= last; ++k) {
        const int32_t e = entry(p, k);
        if (e > 0 && t_.cscalc(e) == 'y') need = true;
      }
    }
    const bool runs = (psp3_ && c > 0 && igpostsim(h) == 'y') ||
                      (psp1_ && ordinary && c > 0 && c <= p_.numucs) || need;
    if (runs) {
      run_group(h);
      // Entries from 2 on are the inputs, and marking them is what carries the need up to earlier
      // statements. A zero or negative input is tolerated on post-simulation passes 2 and 3 only.
      for (int32_t k = 2; k <= n; ++k) {
        const int32_t e = entry(p, k);
        if (e > 0) mark(e);
        else if (!psp2_ && !psp3_)
          stops::stop(mzrftd_name, errmes_, "E-Expect CSRIG positive except on PostSimPass3 or 2",
                      termination::error_class::program);
      }
    }
    // The result is marked too, so that earlier formulas and READs assigning the same coefficient
    // are kept.
    if (doig(h) == 'y' && c > 0) mark(c);
  }

  // (b) READs that share a key run together.
  void reads_that_go_together() {
    int32_t p = total_entries(t_.numig);
    for (int32_t h = t_.numig; h >= 1; --h) {
      p -= t_.ncsrig(h);
      if (!kind_is(h, "rd") || t_.ncsrig(h) != 2 || doig(h) != 'y') continue;
      const int32_t key = entry(p, 2);
      // On the preliminary pass partners are looked for in the whole list, otherwise only above h.
      // Walking h downwards means that a partner switched on above is examined in its turn.
      const int32_t last = prelim_ ? t_.numig : h - 1;
      int32_t q = 0;
      for (int32_t j = 1; j <= last; ++j) {
        if (kind_is(j, "rd") && t_.ncsrig(j) == 2 && entry(q, 2) == key) run_group(j);
        q += t_.ncsrig(j);
      }
    }
  }

  // (c) Writes and assertions whose inputs this pass computes; true when one is new.
  bool forward_pass() {
    bool fresh = false;
    int32_t p = 0;
    // p advances before g in the loop header, so that each `continue` still steps over the entries
    // of the group just left.
    for (int32_t g = 1; g <= t_.numig; p += t_.ncsrig(g), ++g) {
      const int32_t n = t_.ncsrig(g);
      const bool wrong_part = (prelim_ && igpostsim(g) == 'y') || (psp2_ && igpostsim(g) == 'n');
      if (kind_is(g, "fm") && n >= 1 && entry(p, 1) == -100) {
        if (wrong_part || p_.doasch == 'n') {
          skip_group(g);
          continue;
        }
        // An assertion runs only when its inputs are available. The preliminary pass requires all
        // its coefficients to be marked; post-simulation pass 2 requires this only of the
        // post-simulation ones.
        bool done = true;
        for (int32_t k = 2; k <= n; ++k) {
          const int32_t e = entry(p, k);
          if (e <= 0) continue;
          if (prelim_ && t_.cscalc(e) == 'n') done = false;
          if (psp2_ && t_.cspostsim(e) == 'y' && t_.cscalc(e) == 'n') done = false;
        }
        if (!done) {
          skip_group(g);
          continue;
        }
        if (doig(g) != 'y') fresh = true;
        run_group(g);
      } else if (kind_is(g, "wr")) {
        if (wrong_part || !p_.dowr) {
          skip_group(g);
          continue;
        }
        const int32_t c = n >= 1 ? entry(p, 1) : 0;
        if (c <= 0) continue;
        if (t_.cscalc(c) != 'y') {
          skip_group(g);
          continue;
        }
        // Only a change from 'n' counts as fresh. Reporting a group that already ran would repeat
        // the walk without end.
        if (doig(g) != 'y') fresh = true;
        run_group(g);
      }
    }
    return fresh;
  }

  void report() {
    qd_output::qd_to_out_1('t', 0, "DOIG values at end of MZRFTD:");
    std::vector<std::string> flags;
    for (int32_t g = 1; g <= t_.numig; ++g) flags.push_back(std::string(1, doig(g)));
    if (!flags.empty()) qdtoac('t', 0, t_.numig, flags, 1, t_.numig, errmes_);
  }

  const pass_settings& p_;
  wnmzcom1_t& t_;
  std::string& errmes_;
  bool prelim_ = false, psp1_ = false, psp2_ = false, psp3_ = false, fstpas_ = false, doalli_ = false;
  // True once a group of the unit being walked, a loop block or a single group, is found to run.
  bool marked_ = false;
  // Set once and kept for the whole decision, so a repeated walk also applies it to random
  // formulas below the one that started it.
  bool random_chain_ = false;
};

}  // namespace

void mzrftd(const pass_settings& p, std::string& errmes) {
  const header_echo_off quiet;
  decision(p, errmes).run();
}

// Searches downwards twice, first over all groups and then over the extra ones alone. With numig
// 60, numigo 50 and the last such WRITE at group 40, the result is "wr", 40 and noxssw true; with
// isfnlv it becomes "eu" and 61.
void mzlssw(int32_t numigo, bool isfnlv, std::string& shactp, int32_t& shacno, bool& noxssw) {
  const qd_callinfo::trace_scope trace("MZLSSW");
  const auto& tables = wnmzcom1::tables;
  // Write number of each "wr" group: the count of "wr" groups up to it.
  std::vector<int32_t> write_number(static_cast<size_t>(tables.numig) + 1, 0);
  for (int32_t g = 1, w = 0; g <= tables.numig; ++g)
    if (std::string_view(tables.igtp(g)).substr(0, 2) == "wr") write_number[static_cast<size_t>(g)] = ++w;
  // A group that is not a WRITE has write number 0 and is refused before wrfln is indexed.
  // Post-simulation writes do not count.
  const auto writes_new_file = [&](int32_t g) {
    if (tables.igpostsim(g)[0] != 'n' || write_number[static_cast<size_t>(g)] == 0) return false;
    const int32_t fl = tables.wrfln(write_number[static_cast<size_t>(g)]);
    return fl != -1 && fl >= 1 && fixed_field::rtrim(tables.fltyp(fl)) == "new";
  };
  shactp = "1 ";
  shacno = 0;
  for (int32_t g = tables.numig; g >= 1; --g)
    if (writes_new_file(g)) {
      shactp = "wr";
      shacno = g;
      break;
    }
  // A hit here is the group the first search already found, since both start from the end; what
  // this pass settles is noxssw.
  for (int32_t g = tables.numig; g >= numigo + 1; --g)
    if (writes_new_file(g)) {
      shactp = "wr";
      shacno = g;
      noxssw = false;
      return;
    }
  noxssw = true;
  // This replaces a WRITE found among the model's own statements, because the extra unit comes
  // after all of them.
  if (isfnlv) {
    shactp = "eu";
    shacno = tables.numig + 1;
  }
}

}  // namespace statement_flags
