/*
 * Turns the exogenous, endogenous, rest, swap and shock statements of a command file into pointer
 * lists of components and their shock values. mzclos only looks ahead: it finds which kinds of
 * statement are present and frees those it took, so that they can still be read. read_closure does
 * the reading through a closure_reader, which holds one status character per component for the
 * closure and another for the shocks, both indexed by the running component number over all
 * variables. Its steps depend on their order, because swaps need a complete closure and shocks
 * need the closure as the swaps leave it.
 */
#include "simulation/closure_statements.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <string_view>

#include "command_file/qdcm.h"
#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "variables/argument_components.h"
#include "variables/cmf_variable_lists.h"
#include "variables/one_variable.h"
#include "variables/pointer_lists.h"

namespace closure_statements {

namespace {

using model_tables::at;
using variable_selection::variable_list;

const stops::routine rn{"READ_CLOSURE"};

// Statement k becomes free again.
void make_free(int32_t k) {
  // The sign of cmst carries the taken mark and its size is the position where the statement
  // starts, so removing the sign frees the statement without losing its place.
  auto& st = qdcm::state.cmst[static_cast<size_t>(k)];
  st = std::abs(st);
}

// The first free statement that begins with one of the phrases, tried in their order;
// it is taken. 0 when there is none.
template <size_t N>
int32_t first_of(const std::array<std::string_view, N>& phrases, std::string& errmes) {
  int32_t k = 0;
  // The order of the phrases decides, not the order of the statements: a later phrase is tried
  // only when the earlier ones found nothing.
  for (const auto phrase : phrases) {
    cmgnck(phrase, k, errmes);
    if (k != 0) break;
  }
  return k;
}

// The words of statement k, each in lower case.
std::vector<std::string> lower_words(int32_t k) {
  std::istringstream in(fixed_field::lower(qdcm::state.statement(k)));
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Every statement whose first word is one of `firsts` becomes free again.
template <size_t N>
void free_all(const std::array<std::string_view, N>& firsts) {
  // Goes by the text and not by who took the statement, so it also frees statements taken before
  // the current search.
  for (int32_t k = 1; k <= qdcm::state.ncm; ++k) {
    const auto words = lower_words(k);
    if (!words.empty() && std::find(firsts.begin(), firsts.end(), words.front()) != firsts.end()) make_free(k);
  }
}

constexpr std::array<std::string_view, 7> closure_keywords{"exogenous", "endogenous", "modify", "rest",
                                                           "swap",      "use",        "take"};
constexpr std::array<std::string_view, 8> final_level_keywords{
    "final_level", "tfinal_level", "change", "achange", "tchange", "percent_change", "apercent_change",
    "tpercent_change"};
// Plain "shock" has to stay first: refuse_unavailable starts at the second entry and refuses all
// that follow.
constexpr std::array<std::string_view, 3> shock_keywords{"shock", "ashock", "tshock"};

// Whether a shock statement holds a rate: a '%' from its fifth character on whose four
// preceding characters are "rate" (any case).
bool has_rate(int32_t k) {
  const std::string text = fixed_field::lower(qdcm::state.statement(k));
  // Starts at index 4 so that four characters lie before the '%'. "rate%" is found, "rate %" is
  // not.
  for (size_t p = 4; p < text.size(); ++p)
    if (text[p] == '%' && text.compare(p - 4, 4, "rate") == 0) return true;
  return false;
}

// Whether a shock statement takes its values from a coefficient: "= coefficient" or
// "= select <word> coefficient".
bool from_coefficient(int32_t k) {
  // The '=' has to be a word of its own. In "shock x = select a coefficient" it is word 2 counting
  // from 0, "select" is word 3 and "coefficient" word 5, which is why the second form looks three
  // words ahead.
  const auto w = lower_words(k);
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    if (w[i] != "=") continue;
    if (w[i + 1] == "coefficient") return true;
    if (w[i + 1] == "select" && i + 3 < w.size() && w[i + 3] == "coefficient") return true;
  }
  return false;
}

// The reading of the closure and shocks: the variables, where each one's components lie
// in the status strings, and the two status strings.
class closure_reader {
 public:
  closure_reader(const variable_list& vars, std::string& errmes) : vars_(vars), errmes_(errmes) {
    colbf_.assign(static_cast<size_t>(vars.nvar), 0);
    // Each offset is the number of components before the variable: lengths 3, 2 and 4 give offsets
    // 0, 3 and 5, and ncol_ becomes 9.
    for (int32_t v = 2; v <= vars.nvar; ++v) colbf_[at(v)] = colbf_[at(v - 1)] + vars.vectle[at(v - 1)];
    ncol_ = std::accumulate(vars.vectle.begin(), vars.vectle.begin() + vars.nvar, 0);
    // mmcomp_ starts at 1, so the component buffers sized by it have at least one entry even when
    // no variable has components.
    for (int32_t v = 1; v <= vars.nvar; ++v) mmcomp_ = std::max(mmcomp_, vars.vectle[at(v)]);
    closure_.assign(static_cast<size_t>(ncol_), unset);
    shocked_.assign(static_cast<size_t>(ncol_), 'n');
    values_.assign(static_cast<size_t>(ncol_), 0.0f);
    levok_ = !vars.cvclvn.empty();
    stvaav_ = !vars.vcnind.empty();
  }

  void refuse_unavailable();
  void read_lists(std::string_view keyword, char mark);
  void read_rest();
  void check_complete();
  void read_swaps();
  void check_count(int32_t numeq);
  void read_shocks();
  closure_and_shocks result();

 private:
  // read_closure passes 'x' and 'n' to read_lists as literals; they must stay equal to exo and
  // endo, or the later steps would not recognise the marks.
  static constexpr char exo = 'x', endo = 'n', unset = ' ', to_endo = 'L', to_exo = 'R';

  // Points at position pos of statement k.
  void point_at(int32_t k, int32_t pos) {
    // The statement is normally taken by now and its start negative, hence the absolute value; pos
    // counts from 1 within the statement.
    cmsep("sm", k, std::abs(qdcm::state.cmst[static_cast<size_t>(k)]) + pos - 1, errmes_);
  }
  // The word at or after position pos of statement k, its first position and the
  // position after it.
  std::string word_at(int32_t k, int32_t pos, int32_t& start, int32_t& nextp) {
    std::string word;
    cmgnwc(word, k, pos, nextp, 0, errmes_);
    // Works back from the end of the word: a word of 3 characters with nextp 12 starts at 9.
    start = nextp - static_cast<int32_t>(word.size());
    return word;
  }
  // Component c of variable v, both counted from 1, becomes a 0-based place in the status strings:
  // with lengths 3 and 2, component 1 of variable 2 is at 3 + 1 - 1 = 3.
  size_t index(int32_t v, int32_t c) const { return static_cast<size_t>(colbf_[at(v)] + c - 1); }
  // The label of the component at status index i.
  std::string label(size_t i) {
    const auto col = static_cast<int32_t>(i);
    // The inverse of index(). The number of offsets at or below col is the variable number; where
    // variables without components share an offset, this picks the last of them, which is the one
    // that owns the component.
    const auto v = static_cast<int32_t>(std::upper_bound(colbf_.begin(), colbf_.end(), col) - colbf_.begin());
    return one_variable::component_label(vars_, v, col - colbf_[at(v)] + 1, errmes_);
  }
  // Shows position pos of statement k, which is at fault for the component at status
  // index i, and says what is wrong with the component.
  void show_component(int32_t k, int32_t pos, size_t i, std::string_view after) {
    point_at(k, pos);
    qd_output::qd_to_out('t', 0, "\\\\n Component ", label(i), after);
  }
  std::vector<size_t> read_item(int32_t k, int32_t start, int32_t& nextp);

  // Held by reference, like errmes_, so both must outlive the reader.
  const variable_list& vars_;
  std::string& errmes_;
  std::vector<int32_t> colbf_;
  int32_t ncol_ = 0, mmcomp_ = 1;
  bool levok_ = false, stvaav_ = false;
  std::string closure_;  // per component: exo, endo or unset (to_endo, to_exo inside a swap)
  std::string shocked_;  // per component: 'y' shocked, 'n' not
  // Meaningful only where shocked_ holds 'y'; elsewhere it keeps its initial 0.
  std::vector<float> values_;
};

void closure_reader::refuse_unavailable() {
  // Runs before any reading, so a statement of these kinds stops the run instead of being passed
  // over in silence.
  auto refuse = [&](std::string_view phrase) {
    int32_t k = 0;
    cmgnck(phrase, k, errmes_);
    if (k == 0) return;
    point_at(k, 1);
    qd_output::qd_to_out('t', 0, "\\\\n Statements beginning '", phrase, "' are not available in this program.");
    stops::stop(rn, errmes_, "E-Statement not available", stops::error_class::user);
  };
  std::for_each(shock_keywords.begin() + 1, shock_keywords.end(), refuse);  // ashock, tshock
  std::for_each(final_level_keywords.begin(), final_level_keywords.end(), refuse);
  for (const auto phrase : {"use environment", "use lu", "take closure", "modify closure"}) refuse(phrase);
}

// The statements of one kind are read one at a time, so that a component named twice or
// on both sides is laid to the statement that names it.
void closure_reader::read_lists(std::string_view keyword, char mark) {
  std::vector<int32_t> found;
  // Takes all statements of the keyword first. Each is then freed just before its own reading, so
  // that cmchss finds that one while those still waiting stay hidden.
  for (int32_t k = 0;;) {
    cmgnck(keyword, k, errmes_);
    if (k == 0) break;
    found.push_back(k);
  }
  const int32_t nvar = vars_.nvar;
  const std::vector<int32_t> all(vars_.vectle.begin(), vars_.vectle.begin() + nvar);
  std::vector<int32_t> newcom(static_cast<size_t>(nvar)), newlis(static_cast<size_t>(ncol_)),
      comps(static_cast<size_t>(mmcomp_));
  std::string bset(static_cast<size_t>(ncol_), ' '), sset = bset, chosen = bset, sbtdes;
  for (const int32_t k : found) {
    make_free(k);
    int32_t nnewls = 0, totalc = 0;
    cmf_variable_lists::cmchss("components", keyword, 'n', vars_, ncol_, "MMLIST", all, 0, {}, {}, 0, {}, newcom,
                               nnewls, newlis, totalc, 80, bset, sset, mmcomp_, "MMCOMP", comps, stvaav_, stvaav_,
                               sbtdes, levok_, errmes_);
    // Turns the pointer list into one 'y' or 'n' per component, in the same order as closure_, so
    // the two can be compared index by index.
    pointer_lists::ssltc('y', 'n', newcom, newlis, vars_.vectle, ncol_, nvar, ncol_, ncol_, 1, chosen, errmes_);
    for (size_t i = 0; i < chosen.size(); ++i) {
      if (chosen[i] != 'y') continue;
      // An equal mark means an earlier statement of the same keyword named the component; any
      // other mark comes from the opposite keyword. As the exogenous lists are read first, a clash
      // between the two is reported at the endogenous statement.
      if (closure_[i] == mark) {
        show_component(k, 1, i,
                       std::string(" has already been specified ") + std::string(keyword) + " in an earlier statement.");
        stops::stop(rn, errmes_, "E-Component specified twice", stops::error_class::user);
      }
      if (closure_[i] != unset) {
        show_component(k, 1, i, " is both exogenous and endogenous.");
        stops::stop(rn, errmes_, "E-Component both exogenous and endogenous", stops::error_class::user);
      }
      closure_[i] = mark;
    }
  }
}

void closure_reader::read_rest() {
  int32_t k = 0, again = 0;
  cmgnck("rest", k, errmes_);
  if (k == 0) return;
  // The first 'rest' statement is already taken, so finding another here means there are two.
  cmgnck("rest", again, errmes_);
  if (again != 0) {
    point_at(again, 1);
    qd_output::qd_to_out('t', 0, "\\\\n Only one 'rest' statement is allowed.");
    stops::stop(rn, errmes_, "E-More than one rest statement", stops::error_class::user);
  }
  std::string word;
  int32_t nextp = 0;
  cmgnwc(word, k, 1, nextp, 1, errmes_);
  // Fills just the places that are still unset, so components named in the lists keep their marks;
  // this is why both lists have to be read first.
  std::replace(closure_.begin(), closure_.end(), unset, word == "exogenous" ? exo : endo);
}

void closure_reader::check_complete() {
  // After this check the closure holds only exo and endo, which the swaps and the equation count
  // rely on.
  const auto first = closure_.find(unset);
  if (first == std::string::npos) return;
  const auto n = std::count(closure_.begin(), closure_.end(), unset);
  qd_output::qd_to_out('t', 0, "\\\\n %% ", std::to_string(n),
                       " components are neither exogenous nor endogenous; the first is ", label(first), ".");
  qd_output::qd_to_out('t', 0, " (Name them in exogenous or endogenous statements, or complete the closure with",
                       " 'rest exogenous ;' or 'rest endogenous ;'.)");
  stops::stop(rn, errmes_, "E-Closure incomplete", stops::error_class::user);
}

// One item of a swap or shock statement at position start of statement k: a variable with
// its component numbers or its argument list. Returns the status indexes of its
// components in the order named; nextp is the position after the item.
std::vector<size_t> closure_reader::read_item(int32_t k, int32_t start, int32_t& nextp) {
  // Reads either form of item, a name with its arguments or a name with component numbers, into
  // component numbers of one variable, and converts them to status indexes at the end. Both
  // read_swaps and read_shocks build on it and go on from nextp.
  int32_t wstart = 0, wnext = 0;
  const std::string word = word_at(k, start, wstart, wnext);
  if (word[0] == '%' || word[0] == '(' || word == "=" || word == ";") {
    point_at(k, wstart);
    qd_output::qd_to_out('t', 0, "\\\\n Expected a variable (with component numbers or an argument list) but found '",
                         word, "'.");
    stops::stop(rn, errmes_, "E-Variable expected", stops::error_class::user);
  }
  constexpr int32_t mmarg = 7;
  std::vector<int32_t> comps(static_cast<size_t>(mmcomp_));
  int32_t vnum = 0, ncmp = 0;
  bool isinc = true;
  // A bracket within the word means an argument list, whose name is the part before it; a word
  // that begins with a bracket has no variable name and was refused above.
  if (const auto paren = word.find('('); paren != std::string::npos) {
    std::array<int32_t, mmarg> arg{};
    std::array<std::string, mmarg> arge;
    int32_t narg = 0;
    bool argok = false;
    const std::string vname = word.substr(0, paren);
    cmf_variable_lists::cmgas(k, wstart, nextp, true, mmarg, narg, arg, arge, errmes_);
    argument_components::clcmpa(vname, mmarg, narg, arg, arge, vars_, mmcomp_, "MMCOMP", 0, comps, ncmp, levok_,
                                argok, isinc, errmes_);
    if (!argok) stops::stop(rn, errmes_, "E-CLCMPA error", stops::error_class::program);
    vnum = vars_.find(vname, levok_, errmes_);
  } else {
    char which = 'a';
    cmf_variable_lists::cmgvcl(k, wstart, nextp, vnum, which, vars_, levok_, mmcomp_, "MMCOMP", comps, ncmp, isinc,
                               errmes_);
    const int32_t size = vars_.vectle[at(vnum)];
    // No numbers were given, so the item stands for the whole variable and the buffer is filled
    // with 1 to its size.
    if (which == 'a') {
      ncmp = size;
      std::iota(comps.begin(), comps.begin() + ncmp, 1);
    }
    // Has to precede index(): component 4 of a variable with 3 components would otherwise turn
    // into the first component of the next variable.
    const auto bad = std::find_if(comps.begin(), comps.begin() + ncmp, [&](int32_t c) { return c < 1 || c > size; });
    if (bad != comps.begin() + ncmp) {
      point_at(k, wstart);
      qd_output::qd_to_out('t', 0, "\\\\n Component number ", std::to_string(*bad), " is out of range.");
      qd_output::qd_to_out('t', 0, " Variable '", vars_.name(vnum), "' only has ", std::to_string(size),
                           " components.");
      stops::stop(rn, errmes_, "E-Component number out of range", stops::error_class::user);
    }
  }
  std::vector<size_t> items(static_cast<size_t>(ncmp));
  // Keeps the order in which the components were named, because read_shocks matches its values to
  // them by position.
  std::transform(comps.begin(), comps.begin() + ncmp, items.begin(), [&](int32_t c) { return index(vnum, c); });
  return items;
}

void closure_reader::read_swaps() {
  // Before "=": exogenous components, marked to become endogenous; after it endogenous
  // ones, marked to become exogenous.
  struct side {
    char from, to;
    std::string_view fault, text;
  };
  const std::array<side, 2> sides{
      side{exo, to_endo, " is not exogenous: the components before '=' in a swap statement must be exogenous.",
           "E-Swap of a component that is not exogenous"},
      side{endo, to_exo, " is not endogenous: the components after '=' in a swap statement must be endogenous.",
           "E-Swap of a component that is not endogenous"}};
  // Each swap is completed before the next is read, so a later one sees its effect: after "swap a
  // = b", b is exogenous and may stand before '=' in a following swap.
  for (int32_t k = 0;;) {
    cmgnck("swap", k, errmes_);
    if (k == 0) return;
    int32_t start = 0, nextp = 0;
    word_at(k, 1, start, nextp);  // the keyword
    std::string word = word_at(k, nextp, start, nextp);
    // Marks the items from the current word up to the end word of a side; their count.
    auto read_side = [&](const side& sd, std::string_view end) {
      size_t count = 0;
      // Also ends at ";", so a statement without '=' leaves the loop and meets the check for '='
      // instead of being read past its end.
      while (word != end && word != ";") {
        int32_t after = 0;
        for (const size_t i : read_item(k, start, after)) {
          // Tested before the next condition, because a component already marked no longer equals
          // sd.from and would be reported with the wrong fault.
          if (closure_[i] == sd.to) {
            show_component(k, start, i, " is named twice in this swap statement.");
            stops::stop(rn, errmes_, "E-Component named twice in swap", stops::error_class::user);
          }
          if (closure_[i] != sd.from) {
            show_component(k, start, i, sd.fault);
            stops::stop(rn, errmes_, sd.text, stops::error_class::user);
          }
          closure_[i] = sd.to;
          ++count;
        }
        word = word_at(k, after, start, nextp);
      }
      return count;
    };
    const size_t nexo = read_side(sides[0], "=");
    cmexwd("=", start, nextp, 0, k, errmes_);
    word = word_at(k, nextp, start, nextp);
    const size_t nendo = read_side(sides[1], ";");
    // Equal numbers on both sides keep the count of endogenous components unchanged, so a swap
    // cannot upset the balance with the equations.
    if (nexo != nendo) {
      point_at(k, 1);
      qd_output::qd_to_out('t', 0, "\\\\n The swap statement names ", std::to_string(nexo), " exogenous and ",
                           std::to_string(nendo), " endogenous components; the numbers must be equal.");
      stops::stop(rn, errmes_, "E-Swap sizes differ", stops::error_class::user);
    }
    // The final marks are set only after both sides are read. Had the left side become endogenous
    // at once, "swap x = x" would be accepted; with the temporary mark, x is refused after '='.
    std::replace(closure_.begin(), closure_.end(), to_endo, endo);
    std::replace(closure_.begin(), closure_.end(), to_exo, exo);
  }
}

void closure_reader::check_count(int32_t numeq) {
  // One endogenous component is needed per equation: a model with 9 components and 5 equations
  // needs 5 endogenous and 4 exogenous ones.
  const auto nendo = static_cast<int32_t>(std::count(closure_.begin(), closure_.end(), endo));
  if (nendo == numeq) return;
  qd_output::qd_to_out('t', 0, "\\\\n %% The closure has ", std::to_string(nendo),
                       " endogenous components but the model has ", std::to_string(numeq), " equations.");
  qd_output::qd_to_out('t', 0, " (The closure needs ", std::to_string(ncol_ - numeq),
                       " exogenous components; it has ", std::to_string(ncol_ - nendo), ".)");
  stops::stop(rn, errmes_, "E-Endogenous count differs from equations", stops::error_class::user);
}

void closure_reader::read_shocks() {
  for (int32_t k = 0;;) {
    cmgnck("shock", k, errmes_);
    if (k == 0) return;
    int32_t start = 0, nextp = 0, after = 0;
    word_at(k, 1, start, nextp);  // the keyword
    word_at(k, nextp, start, nextp);
    // Kept apart because `start` moves on to the later words, while messages about a component
    // must point at the item.
    const int32_t item_start = start;
    const std::vector<size_t> items = read_item(k, item_start, after);
    for (const size_t i : items) {
      // Looks at the closure after all swaps, so a component that a swap made exogenous can be
      // shocked and one that it made endogenous cannot.
      if (closure_[i] != exo) {
        show_component(k, item_start, i, " is endogenous, so it cannot be shocked.");
        stops::stop(rn, errmes_, "E-Shock on an endogenous component", stops::error_class::user);
      }
      if (shocked_[i] == 'y') {
        show_component(k, item_start, i, " has already been shocked.");
        stops::stop(rn, errmes_, "E-Component shocked twice", stops::error_class::user);
      }
    }
    cmexwd("=", after, nextp, 0, k, errmes_);
    std::vector<float> given;
    // The values of a value word: a comma separates values, as in every free-form read,
    // so "1,5" holds the two values 1 and 5. Anything else than numbers is the user's
    // mistake.
    auto numbers = [&](const std::string& w, int32_t at_pos) {
      std::vector<float> v;
      // For "1,5" the first piece ends at index 1 and the next begins at 2; the second ends at the
      // length, 3, and `from` becomes 4, which ends the loop. Empty pieces, as in "1,,5" or after
      // a last comma, are skipped and give no value.
      for (size_t from = 0; from <= w.size();) {
        const size_t comma = std::min(w.find(',', from), w.size());
        const std::string piece = w.substr(from, comma - from);
        from = comma + 1;
        if (piece.empty()) continue;
        bool ok = false;
        float x = 0.0f;
        qdchtr(piece, ok, x, errmes_);
        if (!ok) {
          point_at(k, at_pos);
          qd_output::qd_to_out('t', 0, "\\\\n Expected a number but found '", w, "'.");
          stops::stop(rn, errmes_, "E-Shock value is not a number", stops::error_class::user);
        }
        v.push_back(x);
      }
      return v;
    };
    std::string word = word_at(k, nextp, start, nextp);
    const int32_t values_start = start;
    if (fixed_field::lower(word) == "uniform") {
      word = word_at(k, nextp, start, nextp);
      const std::vector<float> one = numbers(word, start);
      // A word such as "1,5" holds two numbers and is refused here, since a uniform shock gives
      // one value to all components of the item.
      if (one.size() != 1) {
        point_at(k, start);
        qd_output::qd_to_out('t', 0, "\\\\n Expected one number after 'uniform' but found '", word, "'.");
        stops::stop(rn, errmes_, "E-Shock value is not a number", stops::error_class::user);
      }
      given.assign(items.size(), one.front());
      cmexwd(";", nextp, nextp, 0, k, errmes_);
    } else {
      bool comma = false;
      for (; word != ";"; word = word_at(k, nextp, start, nextp)) {
        const std::vector<float> v = numbers(word, start);
        given.insert(given.end(), v.begin(), v.end());
        // Remembered over all value words, so that a wrong count can be explained by a comma meant
        // as a decimal point.
        comma = comma || word.find(',') != std::string::npos;
      }
      // Must hold before the values are stored, since the loop below reads one given value for
      // each item.
      if (given.size() != items.size()) {
        point_at(k, values_start);
        qd_output::qd_to_out('t', 0, "\\\\n The number of shock values (", std::to_string(given.size()),
                             ") differs from the number of components shocked (", std::to_string(items.size()), ").");
        if (comma) qd_output::qd_to_out('t', 0, " (A comma separates two values: a decimal point is written \".\".)");
        stops::stop(rn, errmes_, "E-Wrong number of shock values", stops::error_class::user);
      }
    }
    // Pairs by position: items at 3 and 5 with values 2 and -1 set values_[3] to 2 and values_[5]
    // to -1.
    for (size_t n = 0; n < items.size(); ++n) {
      shocked_[items[n]] = 'y';
      values_[items[n]] = given[n];
    }
  }
}

closure_and_shocks closure_reader::result() {
  const int32_t nvar = vars_.nvar;
  closure_and_shocks r;
  // The pointer list of the components marked ch in status.
  auto list_of = [&](const std::string& status, char ch, std::vector<int32_t>& counts, std::vector<int32_t>& list,
                     int32_t& total) {
    counts.assign(static_cast<size_t>(nvar), 0);
    for (int32_t v = 1; v <= nvar; ++v) {
      const auto first = status.begin() + colbf_[at(v)];
      counts[at(v)] = static_cast<int32_t>(std::count(first, first + vars_.vectle[at(v)], ch));
    }
    // Sized for the case that all components carry the mark, and cut to the real total once ssctl
    // has returned it.
    list.assign(static_cast<size_t>(std::max(ncol_, 1)), 0);
    pointer_lists::ssctl(ch, ncol_, 1, status, nvar, vars_.vectle, nvar, 0, counts, ncol_, "MMLIST", 0, list, total,
                         errmes_);
    list.resize(static_cast<size_t>(total));
  };
  list_of(closure_, exo, r.excmp, r.exlst, r.texlst);
  list_of(closure_, endo, r.endcmp, r.endlst, r.tndlst);
  list_of(shocked_, 'y', r.shcomp, r.shlst, r.tshlst);
  // The values are collected by rising component index, not in the order of the shock statements,
  // so a change to the order of shlst would need the same change here.
  for (size_t i = 0; i < shocked_.size(); ++i)
    if (shocked_[i] == 'y') r.shock.push_back(values_[i]);
  r.tshock = static_cast<int32_t>(r.shock.size());
  return r;
}

}  // namespace

void mzclos(bool homogeneity_test, bool& doclos, bool& doshck, bool& isfnlv, std::string& errmes) {
  doclos = doshck = isfnlv = false;
  // Without a closure statement the shock and final-level statements are not looked at, and all
  // three answers stay false unless this is a homogeneity test.
  if (const int32_t k = first_of(closure_keywords, errmes); k != 0) {
    make_free(k);
    doclos = true;
    if (const int32_t f = first_of(final_level_keywords, errmes); f != 0) {
      isfnlv = true;
      make_free(f);
      doshck = true;
    } else {
      // Takes the plain shock statements one after another until one holds a rate or none is left.
      for (int32_t s = 0; !isfnlv;) {
        cmgnck("shock", s, errmes);
        if (s == 0) break;
        isfnlv = has_rate(s);
      }
      // The search above has taken some or all of these statements; unless they are freed, the
      // next search could miss them and leave doshck false.
      free_all(std::array<std::string_view, 1>{"shock"});
      if (const int32_t s = first_of(shock_keywords, errmes); s != 0) {
        // Freed at once so that the loop below meets this statement again and examines it along
        // with the rest.
        make_free(s);
        doshck = true;
        while (!isfnlv) {
          const int32_t t = first_of(shock_keywords, errmes);
          if (t == 0) break;
          isfnlv = from_coefficient(t);
        }
        free_all(shock_keywords);
      }
    }
  }
  // Overrides whatever the statements gave, so it has to come last.
  if (homogeneity_test) doclos = doshck = isfnlv = true;
}

closure_and_shocks read_closure(const variable_selection::variable_list& vars, int32_t numeq, std::string& errmes) {
  qd_callinfo::trace_scope trace("READ_CLOSURE");
  closure_reader reader(vars, errmes);
  // Comes before the reading steps, which do not look for these statements themselves.
  reader.refuse_unavailable();
  reader.read_lists("exogenous", 'x');
  reader.read_lists("endogenous", 'n');
  reader.read_rest();
  reader.check_complete();
  reader.read_swaps();
  reader.check_count(numeq);
  reader.read_shocks();
  return reader.result();
}

}  // namespace closure_statements
