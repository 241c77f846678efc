// The statement prototypes of the Command file and the reader that checks and stores the
// statements.
#include "command_file/cmf_reader.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "files/terminal_input.h"
#include "command_file/qdcm.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/constants.h"
#include "files/unit_names.h"

using qd_callinfo::trace_scope;
using fixed_field::len_trim;
using fixed_field::rtrim;
namespace {
// Checks the statements of the Command file against a table of prototype texts and stores them,
// abbreviations written out, as one run of characters in qdcm_state. mzrcmf hands the prototypes
// to cmrdf, which takes each line through a cmf_reading: prepare cleans it, words splits it,
// first_word picks a prototype and next_word steps through it, with cmmat deciding each match. The
// same walk serves two passes, one with prelim true that counts and one with prelim false that
// stores, so a branch that moves ncm or pos must act alike in both.
qdcm::qdcm_t& qdcm_state = qdcm::state;
}

namespace {

// The prototypes in their fixed order; the method prototype is the 15th.
constexpr const char* prototype_texts[] = {
    "equations file = * ;",
    "solution file = * ;",
    "exogenous ... ;",
    "endogenous ... ;",
    "rest exogenous|endogenous ;",
    "use environment|lu|equations|slc|bcv file * ;",
    "take closure from environment|lu|solution file * ;",
    "modify closure from environment|lu|solution file * ;",
    "swap ... ;",
    "cumulatively-retained endogenous ... ;",
    "shock ... ;",
    "Harwell parameter = * ;",
    "save environment|LU file * ;",
    "verbal description = ... ;",
    "method = johansen|euler|midpoint|GRAGG|newton ;",
    "steps = ... ;",
    "SSL = NONE|all|last ;",
    "SUP = NONE|all|last ;",
    "display file|width|length|decimals = * ;",
    "extrapolation accuracy file = yes|NO ;",
    "file * = * ;",
    "updated file|terminal|formula ... ;",
    "intermediate file|extra * = * ;",
    "model = * ;",
    "version = * ;",
    "identifier = ... ;",
    "XAC-retained ... ;",
    "log file|only = * ;",
    "simulation = YES|no|analyse-closure|policy-closure-analyse ;",
    "CPU = yes|each-action|NO ;",
    "EAA = yes|NO ;",
    "NRP = yes|NO ;",
    "NEQ = yes|NO ;",
    "NDS = yes|NO ;",
    "NWR = yes|NO ;",
    "NUD = yes|NO ;",
    "NIR = yes|NO ;",
    "IZ1 = yes|NO ;",
    "KZ2 = yes|NO ;",
    "DWS = yes|NO ;",
    "RQF = * ;",
    "TWC = yes|NO ;",
    "NWE = yes|NO ;",
    "subintervals = * ;",
    "Auxiliary files = * ;",
    "BCV file = * ;",
    "NSC = yes|NO ;",
    "DPN = yes|NO ;",
    "D1C = yes|NO ;",
    "DOI = yes|NO ;",
    "NEL = yes|NO ;",
    "NSE = yes|NO ;",
    "M28 = yes|NO ;",
    "xwrite ... ;",
    "xdisplay ... ;",
    "xfile ... ;",
    "xset ... ;",
    "xsubset ... ;",
    "NAS = yes|NO ;",
    "NWT = yes|NO ;",
    "SUI = yes|NO ;",
    "automatic accuracy = yes|NO ;",
    "accuracy figures|percent|criterion = * ;",
    "minimum subinterval length|fails = * ;",
    "range test updated|initial values = updated|extrapolated|BOTH|none|YES|warn ;",
    "scale equations = yes|NO ;",
    "statements to shock variable with none exogenous are ok = yes|NO ;",
    "debug options = ... ;",
    "levels results = YES|no ;",
    "closure information file = * ;",
    "SVI file = * ;",
    "start with * = * ;",
    "check-on-read coefficients|sets|elements|all|exact = yes|warn|no ;",
    "ashock ... ;",
    "assertions = YES|no|warn ;",
    "subtotal ... ;",
    "slc file|system_coefficients = YES|no ;",
    "xtransfer ... ;",
    "tshock ... ;",
    "duplicate headers = DELETE|keep|warn|ignore ;",
    "randomize = YES|no ;",
    "set elements read style = MERIX|flexible ;",
    "complementarity steps_approx_run|do_approx_run|report_state_changes|redo_steps|"
    "redo_step_min_fraction|state/bound_error|do_acc_run|approx_as_subtot|subtotals|tolerance|"
    "expression_tolerance|variable_tolerance = ... ;",
    "auto_shocks = YES|no ;",
    "CVL file|system_coefficients = * ;",
    "UDC file = * ;",
    "AVC file = * ;",
    "final_level|change|percent_change|tfinal_level|achange|tchange|apercent_change|tpercent_change ... ;",
    "structurally singular solve modified equations = yes|NO ;",
    "initialise|initialize coefficients = * ;",
    "share_memory ... ;",
    "QuorlanLU = YES|no ;",
    "QDLUSearchDepth = * ;",
    "QDLUEpsColFilter = * ;",
    "QDLUHarwellReuseU = * ;",
    "QDLUOptimize = * ;",
    "QDLUMaxColDense = * ;",
    "Markowitz pivots in MA48 = yes|NO ;",
    "ma48 use_original|compress|increase_mmnz = yes|no|few|slow|medium|fast|veryfast ;",
    "Newton shock|steps-per-euler|extra-steps-at-end = * ;",
    "report Newton errors|min_error = * ;",
    "xpostsim ... ;",
    "arithmetic problems = fatal|warn ;",
    "LU decompose transpose = yes|NO ;",
    "postsim = YES|no ;",
    "WHS = YES|no ;",
    "ESH = yes|NO ;",
    "servants = no|1|2 ;",
    "condensation information file = * ;",
    "submatrix nonzeros information file = * ;",
    "pivots ... ;",
    "base analyse-closure file = * ;",
    "WriteHAV2 = Never|Always|IfNeeded ;",
    "homogeneity check|simulation = real|nominal ;",
    "WriteHAV3 = Never|Always|IfNeeded ;",
    "data job min|low memory = YES|no ;",
    "threads = * ;",
    "tear-case = * ;",
    "mc66-blocks = * ;",
};

// Takes the place of the 15th entry of prototype_texts when the path method is allowed; apart from
// the added alternative the two texts have to agree.
constexpr const char* method_with_path = "method = johansen|euler|midpoint|GRAGG|newton|path ;";

// st and en are 1-based and both included, so st 3 and en 5 take three characters from index 2.
// The result is a view into text and lasts only as long as that text.
std::string_view word_of(std::string_view text, int32_t st, int32_t en) {
  return text.substr(static_cast<size_t>(st - 1), static_cast<size_t>(en - st + 1));
}

}  // namespace

qd_list_str::list_str cmd_prototype_list() {
  qd_list_str::list_str list = qd_list_str::create_list_str(140, "input_options");
  int32_t k = 0;
  for (const char* text : prototype_texts) {
    ++k;
    // k counts from 1, so the test relies on the method prototype standing 15th: an entry inserted
    // above it would make the path text replace some other statement.
    const bool path = k == 15 && mzdebg::debg[mzdebg::allow_path_method];
    qd_list_str::list_str_append(list, m_str::str(path ? method_with_path : text));
  }
  return list;
}

std::vector<std::string> cmd_prototypes() {
  qd_list_str::list_str list = cmd_prototype_list();
  std::vector<std::string> out;
  const int32_t n = qd_list_str::list_str_size(list);
  // List positions run from 1 to n. The texts are copied into strings that own their characters,
  // because the list is destroyed before the return.
  for (int32_t i = 1; i <= n; ++i) out.push_back(m_str::s2c(qd_list_str::list_str_get(list, i)));
  qd_list_str::list_str_destroy(list);
  return out;
}

// A free target takes the word as it stands, ";" included. Otherwise the word must begin exactly
// one alternative: against "yes|no|few|slow|medium|fast|veryfast", "fe" gives "few" with endm 3,
// while "f" begins both few and fast and gives no match. A word equal to one alternative gets no
// preference over a longer one that starts with it.
void cmmat(std::string_view word, std::string_view target, bool& ismat, std::string& match,
           int32_t& endm, std::string& errmes) {
  trace_scope trace("CMMAT");
  ismat = false;
  // Blanked before anything is tried, so that a return without a match leaves no text of an
  // earlier call in the field.
  std::fill(match.begin(), match.end(), ' ');
  endm = 1;
  std::string_view result;
  if (target == "*" || target == "...") {
    ismat = true;
    result = word;
  } else {
    bool recorded = false;
    size_t from = 0;
    for (;;) {
      const size_t bar = target.find('|', from);
      const std::string_view alt =
          target.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from);
      // A word longer than the alternative cannot be its beginning; without this test "yesno"
      // would be compared with the whole of "yes".
      if (alt.size() >= word.size()) {
        bool eq = false;
        iccheq(word, alt.substr(0, word.size()), eq, errmes);
        if (eq) {
          if (recorded) return;  // the word begins two alternatives: no match
          recorded = true;
          result = alt;
        }
      }
      if (bar == std::string_view::npos) break;
      from = bar + 1;
    }
    ismat = recorded;
    if (!ismat) return;
  }
  endm = static_cast<int32_t>(result.size());
  // An empty match grows to the result. Any other is a fixed field that keeps its size, and a
  // result too long for it stops the run instead of being cut.
  if (match.empty()) {
    match.assign(result);
    return;
  }
  if (result.size() > match.size()) {
    errmes = "E-MATCH too short";
    termination::stop(termination::routine{"CMMAT"}, errmes, termination::error_class::program);
  }
  match.replace(0, result.size(), result);
}

namespace {

// One reading of the Command file's lines: where the stored text has got to, the statement
// being read and the way back to the next statement after an error.
struct cmf_reading {
  enum class line_use { words, skip };

  // first_words holds views into these strings, so the caller's prototypes have to outlive the
  // reading.
  std::span<const std::string> scmd;
  bool prelim;
  bool& doneok;
  std::string& errmes;
  int32_t ctrlz;
  std::string tabstr;
  // Position, from 1, that the next stored character takes; pos - 1 is therefore the number of
  // characters so far, in the count pass as well.
  int32_t pos = 1;
  bool newstmt = true;
  // True from a refused word up to the ";" that ends its statement; the words between are neither
  // checked nor stored.
  bool resync = false;
  bool in_statement = false;  // a statement whose first word was recognised is open
  int32_t proto = 0;          // index of the matched prototype (0-based)
  int32_t k = 0;              // prototype word due
  // verbal is set with the first word, verbal_eq only when the "=" has matched. Lines after that
  // one go whole to verbal_line, while words left on the line of the "=" still pass singly through
  // next_word.
  bool verbal = false, verbal_eq = false;
  char sep = '\x01';
  bool ctrlz_seen = false;
  int32_t ctrlz_line = 0, ctrlz_col = 0;
  std::string last_word = " ";
  std::string match = std::string(512, ' ');
  bool stop_reading = false;
  // The first word of every prototype, found at the first statement of the reading and
  // matched against every statement's first word after it.
  std::vector<std::string_view> first_words{};

  // pos moves on even when nothing is written, which makes both passes reach the same total. If
  // the first statement is "meth = e ;", the pieces "method", " ", "=", " ", "euler", " " and ";"
  // make 16 characters: cmst is 1, cmen is 16, and the next statement starts at 17 with no gap.
  void store(std::string_view text) {
    if (!prelim)
      qdcsca(text, qdcm_state.mmcmch, "MMCMCH", std::span<char>(qdcm_state.cmch.data(), qdcm_state.cmch.size()),
             pos - 1, errmes);
    pos += static_cast<int32_t>(text.size());
  }

  // The next word starts a statement.
  void restart() {
    newstmt = true;
    in_statement = false;
    verbal = verbal_eq = false;
  }

  // To be called after the ";" has been stored, since cmen is the position of the statement's last
  // character, that ";" included.
  void end_statement() {
    if (!prelim) qdcm_state.cmen[static_cast<size_t>(qdcm_state.ncm)] = pos - 1;
    restart();
  }

  // Does not stop the run: it clears doneok and starts the passing over of words, so that one
  // reading can report errors in several statements. Only the store pass prints, or each message
  // would appear twice.
  void statement_error(std::string_view message, std::string_view word) {
    if (resync) stop_reading = true;
    doneok = false;
    if (!prelim) qd_output::qd_to_out('t', 0, " %% ", message, " '", word, "'");
    resync = true;
  }

  void say_control_error(int32_t lineno, int32_t col, int32_t code) {
    if (code == ctrlz) {
      qd_output::qd_to_out('t', 0, "\\\\n %% Found a Control-Z character in the Command file\\\\n   at character position ",
                           std::to_string(col), " of line number ", std::to_string(lineno),
                           ".\\\\n   Please remove this character and try again.\\\\n");
      qd_output::qd_to_out_1('t', 0, "[Having such a character before the end of the file will  confuse some compilers and editors.]\\\\n");
    } else {
      qd_output::qd_to_out('t', 0, "\\\\n %% Found a Control Character in the Command file\\\\n   at character position ",
                           std::to_string(col), " of line number ", std::to_string(lineno),
                           ".\\\\n   Please remove this character and try again.\\\\n");
      qd_output::qd_to_out('t', 0, "   [The offending character has ICHAR value ", std::to_string(code), ".]\\\\n");
    }
  }

  // Line `lineno` checked for control characters, echoed and cut at its comment into
  // `line`: whether it holds words or is empty.
  line_use prepare(int32_t lineno, std::string& line) {
    const std::string& raw = qdcm_state.cmflines[static_cast<size_t>(lineno)];
    const int32_t length = std::max(1, len_trim(raw));
    // A Control-Z at the end of a line is accepted only if no text follows on later lines. That is
    // not known when it is met, so its place is kept and reported here once another line with text
    // turns up.
    if (ctrlz_seen && len_trim(raw) > 0) {
      say_control_error(ctrlz_line, ctrlz_col, ctrlz);
      stops::stop(stops::routine{"CMRDF"}, errmes, "E-Control character in Command file",
                  termination::error_class::user);
    }

    line.assign(raw.size(), ' ');
    bool anycc = false;
    int32_t fstpos = 0;
    qdrmcc(raw, tabstr, "", line, anycc, fstpos, errmes);
    if (anycc) {
      const int32_t code = static_cast<unsigned char>(raw[static_cast<size_t>(fstpos - 1)]);
      // fstpos is the first control character, so if it is also the last character of the line it
      // is the only one. Just a Control-Z in that place lets the reading go on; one at position 5
      // of a 9-character line stops it.
      if (fstpos != length || code != ctrlz) {
        say_control_error(lineno, fstpos, code);
        stops::stop(stops::routine{"CMRDF"}, errmes, "E-Control character in Command file",
                    termination::error_class::user);
      }
      ctrlz_seen = true;
      ctrlz_line = lineno;
      ctrlz_col = fstpos;
    }
    if (!prelim) {
      // The user's text is shown as typed: no layout markers are applied to it.
      const std::string_view echo = rtrim(line);
      terminal_input::write_raw(echo.empty() ? std::string_view(" ") : echo, errmes);
    }

    int32_t kept = 0;
    line.resize(static_cast<size_t>(length));  // the comment is looked for in the used part
    qdisex(line, kept, errmes);
    // This holds inside a verbal description too: a line with nothing kept before its comment
    // leaves no separator there.
    if (kept == 0) return line_use::skip;
    // The limit is on the text kept, so 400 characters followed by a comment of 300 pass. A kept
    // length above 500 also ensures that the 41 characters of the tail exist.
    if (!prelim && kept > 500) {
      const std::string_view keep(line.data(), static_cast<size_t>(kept));
      const std::string_view tail = keep.substr(keep.size() - 41);
      qd_output::qd_to_out('t', 0, "\\\\n %% This line of the Command file is too long.\\\\n  At most ",
                           "500", " characters are allowed in each line.\\\\n The line in question ends with \\\\n  '" +
                                      std::string(rtrim(tail)) + "'.");
      errmes = "E-Line too long";
      termination::stop(termination::routine{"CMRDF"}, errmes, termination::error_class::user);
    }
    line.resize(static_cast<size_t>(std::min<int32_t>(kept, static_cast<int32_t>(line.size()))));
    return line_use::words;
  }

  // A line of the verbal description is one piece of text, cut into pieces of at most 79
  // characters at blanks where possible.
  void verbal_line(std::string& line) {
    const int32_t m = std::max(1, len_trim(line));
    line.resize(static_cast<size_t>(std::max<int32_t>(m, static_cast<int32_t>(line.size()))), ' ');
    int32_t s = 0;
    while (m - s > 79) {
      int32_t cut = 0;
      // Searches backwards, so the blank nearest the 79-character limit is used. In a
      // 100-character line whose last blank within reach is at position 75, sep replaces that
      // blank, s becomes 75, and the 25 characters left end the loop. Replacing the blank leaves
      // the line's length, and so the count, unchanged.
      for (int32_t p = s + 79; p >= s + 50; --p)
        if (line[static_cast<size_t>(p - 1)] == ' ') {
          cut = p;
          break;
        }
      if (cut == 0) cut = s + 49;
      line[static_cast<size_t>(cut - 1)] = sep;
      s = cut;
    }
    store(std::string_view(line).substr(0, static_cast<size_t>(m)));
    last_word = std::string(rtrim(line.substr(0, static_cast<size_t>(m))));
    // In these lines a ";" ends the description only as the last character; anywhere else it is
    // ordinary text.
    if (line[static_cast<size_t>(m - 1)] == ';')
      end_statement();
    else
      store(std::string(1, sep));
  }

  // The first word of a statement chooses its prototype.
  void first_word(const std::string& word) {
    if (first_words.empty()) {
      first_words.reserve(scmd.size());
      for (const std::string& prototype : scmd) {
        bool f = false;
        int32_t st = 0, en = 0;
        cmsubw(prototype, 1, f, st, en, errmes);
        if (!f) {
          errmes = "E-first word of a prototype command not found";
          termination::stop(termination::routine{"CMRDF"}, errmes, termination::error_class::program);
        }
        first_words.push_back(word_of(prototype, st, en));
      }
    }
    int32_t nmatch = 0;
    int32_t which = 0;
    std::string first_match;
    // The search goes on after a match because a second one makes the word ambiguous: "mo" begins
    // both modify and model, "me" only method. The matched text is copied at once, since the next
    // cmmat call blanks match.
    for (size_t p = 0; p < scmd.size(); ++p) {
      bool ismat = false;
      int32_t endm = 1;
      cmmat(word, first_words[p], ismat, match, endm, errmes);
      if (ismat) {
        if (++nmatch == 1) {
          which = static_cast<int32_t>(p);
          first_match = match.substr(0, static_cast<size_t>(endm));
        }
      }
    }
    if (nmatch != 1) {
      statement_error(nmatch > 1 ? "Ambiguous keyword" : "Unknown keyword", word);
      // A lone ";" is already the end of its statement; passing over words from here would swallow
      // the whole of the next one.
      if (word == ";") resync = false;
      return;
    }
    proto = which;
    verbal = first_words[static_cast<size_t>(proto)] == "verbal";
    if (verbal) {
      std::string npch(1, ' ');
      int32_t lnpch = 0;
      qdbnfc("npch", npch, lnpch, errmes);
      sep = npch[0];
    }
    // Counted in both passes. A statement refused at a later word keeps its number and the
    // characters already stored, so the two passes still agree.
    ++qdcm_state.ncm;
    if (!prelim) {
      incpar(qdcm_state.ncm, qdcm_state.mmcm, "MMCM", errmes);
      qdcm_state.cmst[static_cast<size_t>(qdcm_state.ncm)] = pos;
    }
    store(first_match);
    newstmt = false;
    in_statement = true;
    k = 2;
  }

  // A later word of a statement matches the prototype's word due.
  void next_word(const std::string& word) {
    const std::string& proto_text = scmd[static_cast<size_t>(proto)];
    bool f = false;
    int32_t st = 0, en = 0;
    cmsubw(proto_text, k, f, st, en, errmes);
    if (!f) {
      errmes = "E-Word not found in prototype command";
      termination::stop(termination::routine{"CMRDF"}, errmes, termination::error_class::program);
    }
    const std::string_view target = word_of(proto_text, st, en);
    bool ismat = false;
    int32_t endm = 1;
    cmmat(word, target, ismat, match, endm, errmes);
    if (!ismat) {
      statement_error("Unexpected input", word);
      if (word == ";") {
        // The statement ends with the word that was refused.
        resync = false;
        restart();
      }
      return;
    }
    store(" ");
    store(std::string_view(match).substr(0, static_cast<size_t>(endm)));
    // "..." takes the ";" like any other word, so the end of a statement is recognised by the word
    // itself and not by the prototype having reached its own ";".
    if (word == ";") {
      end_statement();
      return;
    }
    if (verbal && target == "=") verbal_eq = true;
    // k stays on "..." so that the same target meets each word that follows: in "shock a b ;" the
    // words a, b and ";" are all tested against word 2 of the prototype.
    if (target != "...") ++k;
  }

  // The words of one line.
  void words(const std::string& line) {
    // Only this position starts afresh with each line. The statement's state is in the members, so
    // a statement may run over several lines and a line may hold several statements.
    int32_t from = 1;
    for (;;) {
      bool found = false;
      int32_t ts = 0, te = 0;
      qdgnw3(line, from, true, "=;", true, found, ts, te, errmes);
      if (!found) return;
      from = te + 1;
      const std::string word(word_of(line, ts, te));
      last_word = word;
      if (resync) {
        // After an error the words are passed over up to the end of that statement.
        if (word == ";") {
          resync = false;
          restart();
        }
        continue;
      }
      if (newstmt)
        first_word(word);
      else
        next_word(word);
    }
  }
};

}  // namespace

void cmrdf(int32_t unit, std::span<const std::string> scmd, bool prelim, bool& doneok,
           std::string& errmes) {
  trace_scope trace("CMRDF");
  (void)unit;  // this program reads only from memory
  int32_t tab = 9, ctrlz = 26;
  qdbnf1("tab", tab, errmes);
  qdbnf1("ctrlz", ctrlz, errmes);
  if (!prelim) qd_output::qd_to_out_1('t', 0, "\\\\n --> Reading the Command file.\\\\n");

  qdcm_state.ncm = 0;
  doneok = true;
  // The braces fill the first six members in their declared order, so a member added among them
  // would shift the values. doneok and errmes are bound to the caller's variables.
  cmf_reading r{scmd, prelim, doneok, errmes, ctrlz, std::string(1, static_cast<char>(tab))};
  for (int32_t lineno = 1; lineno <= qdcm_state.numcmflines && !r.stop_reading; ++lineno) {
    std::string line;
    const cmf_reading::line_use use = r.prepare(lineno, line);
    if (use == cmf_reading::line_use::skip) continue;
    if (r.verbal && r.verbal_eq) {
      r.verbal_line(line);
      continue;
    }
    r.words(line);
  }

  // A statement still open after the last line lacks its ";" and counts as an error. An unknown
  // first word opens no statement, so it is not reported a second time here.
  if (r.in_statement && !r.stop_reading) {
    r.statement_error("Last command not complete", r.last_word);
  }
  if (prelim) {
    // The count pass leaves the number of characters in cmst[1] and the number of statements in
    // ncm. Both have to be used before the store pass, which sets ncm back to 0 and puts the start
    // of the first statement into cmst[1].
    qdcm_state.cmst[1] = r.pos - 1;
  } else {
    qd_output::qd_to_out_1('t', 0, "\\\\n (Finished reading the command file.)");
  }
}

void mzrcmf(bool prelim, std::string& errmes) {
  trace_scope trace("MZRCMF");
  const std::vector<std::string> protos = cmd_prototypes();
  if (static_cast<int32_t>(protos.size()) > mscmd) {
    errmes = "E-MSCMD too small";
    termination::stop(termination::routine{"MZRCMF"}, errmes, termination::error_class::program);
  }
  bool doneok = true;
  cmrdf(0, protos, prelim, doneok, errmes);
  // The count pass leaves before errors are reported and before the lines are freed, because the
  // store pass reads the same lines again and does the reporting.
  if (prelim) return;
  if (!doneok) {
    qd_output::qd_to_out_1('t', 0, "\\\\n There is at least one error in your Command file.");
    char logch = 'n';
    int32_t logun = 0;
    qdlog(logch, logun, errmes);
    if (logch != 'n') {
      qdiefn(0, logun, "To see the error(s), look at the LOG file", errmes);
      qd_output::qd_to_out_1('t', 0, "(Search for %% in this LOG file.)");
    }
    errmes = "E-Error in command file input";
    termination::stop(termination::routine{"MZRCMF"}, errmes, termination::error_class::user);
  }
  qdcm::qddacmfl(errmes);
}
