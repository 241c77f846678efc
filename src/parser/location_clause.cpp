// The location clause, one token per call.
#include "parser/location_clause.h"

#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "model_tables/wnmzcom1.h"
#include "statements/wncnsi.h"

namespace {

using fixed_field::rtrim;

constexpr int32_t header_length = 4;
constexpr int32_t long_name_length = 70;

}  // namespace

// Each call handles one token in the state held in subst: 1 takes FROM or TO, 2 FILE or TERMINAL,
// 3 the logical name, 4 and 5 HEADER and its text, 6 and 7 LONGNAME and its text. The end of a
// clause leaves subst where it stopped, so it must be set back to 1 before the next clause.
void wnsloc(wnsdec::location_t& loc, const wnsdec::token_t& tok, const wnsdec::cmf_args& cm, std::string& errmes) {
  static constexpr std::string_view rname = "WNSLOC";
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  auto& wnsdec_state = wnsdec::state;
  const bool all_sets = loc.loctp == 'S';
  if (all_sets) loc.loctp = 'w';
  if (loc.loctp != 'r' && loc.loctp != 'w' && loc.loctp != 'W')
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected type", stops::error_class::program);
  // The call starts out as a failure that has used its token: a branch that accepts the token must
  // clear syer, and a return straight after a syntax report leaves it true.
  loc.syer = loc.tkproc = true;
  loc.done = false;
  const auto say = [](std::string_view text) { qd_output::qd_to_out('b', wnunits::infun, text); };
  const auto semantic = [&](std::string_view text) {
    // wnsme2 stops the run when semchk is off, so this test has to come first. syer is not
    // touched, which lets the clause go on.
    if (!wnsdec_state.semchk) return;
    wnsme2(wnsdec_state.rdlno, tok.sttok, cm, errmes);
    say(text);
  };
  const auto syntax = [&](std::string_view expected) {
    wnsse2(wnsdec_state.rdlno, tok.sttok, cm, errmes);
    qd_output::qd_to_out('b', wnunits::infun, " Expecting ", expected, ".");
  };
  // Uses the row stored by an earlier call, for states 4 and 6. Values 0 and -1 name no table row
  // and must not reach flfm.
  const bool header_array = loc.fileno >= 1 && tables.flfm(loc.fileno) == "h";
  switch (loc.subst) {
    case 1: {
      // Wipes what an earlier clause left in the same location_t while keeping the field widths.
      loc.header.assign(loc.header.size(), ' ');
      loc.lname.assign(loc.lname.size(), ' ');
      loc.fileno = 0;
      bool syer = false;
      wnsxw(tok.significant(), tok.type, wnsdec_state.rdlno, tok.sttok, loc.loctp == 'r' ? "FROM" : "TO",
            wnunits::infun, syer, cm, errmes);
      if (syer) return;
      loc.syer = false;
      loc.subst = 2;
      return;
    }
    case 2:
      if (is_word(tok, "FILE", errmes)) {
        loc.syer = false;
        loc.subst = 3;
      } else if (is_word(tok, "TERMINAL", errmes)) {
        loc.syer = false;
        loc.fileno = -1;
        loc.done = true;
        // With hdreq set, TERMINAL is refused as a syntax error, and the call returns with both
        // done and syer true.
        if (loc.hdreq) {
          wnsse2(wnsdec_state.rdlno, tok.sttok, cm, errmes);
          say(" Header Array file required here.");
          loc.syer = true;
          syntax("'FILE' or 'TERMINAL'");
        }
      } else {
        syntax("'FILE' or 'TERMINAL'");
      }
      return;
    case 3: {
      if (tok.type != 'n') return syntax("a logical file name");
      bool found = false;
      int32_t f = 0;
      gicfd(tok.significant(), tables.numfl, tables.fllnam.data(), 1, tables.numfl, found, f, errmes);
      // An undeclared name gives row 0, and the header checks of states 4 and 6 ask for a row of
      // at least 1, so the unknown file is not reported again there.
      loc.fileno = found ? f : 0;
      if (!found) {
        semantic(" Unknown logical file.");
      } else {
        const std::string type = tables.fltyp(f);
        // The tests are independent: reading with hdreq set from a "new" file whose form is not
        // "h" draws two reports.
        if (loc.loctp == 'r' && type != "old") semantic(" Wrong file type to read from.");
        if (loc.loctp == 'w' && type != "new") semantic(" Wrong file type to write to.");
        if (loc.loctp == 'W' && type != "old" && type != "wuv") semantic(" Wrong file type to write updated values to.");
        if (loc.hdreq && tables.flfm(f) != "h") semantic(" Header Array file expected.");
      }
      loc.syer = false;
      loc.subst = 4;
      return;
    }
    case 4:
      // HEADER is optional, so this token may belong to the caller. In "FROM FILE abc ;" the ";"
      // arrives here, and done is returned with tkproc false.
      loc.syer = loc.tkproc = false;
      if (all_sets) {
        loc.done = true;
      } else if (is_word(tok, "HEADER", errmes)) {
        loc.subst = 5;
        loc.tkproc = true;
        if (loc.fileno >= 1 && !header_array) semantic(" Header specified but file is not Header Array file.");
      } else {
        loc.done = true;
        if (header_array) semantic(" Header not specified but file is Header Array file.");
      }
      return;
    case 5: {
      if (tok.type != 'q') return syntax("a header");
      const std::string_view text = tok.significant();
      bool reserved = false;
      if (text.size() >= 2) iccheq(text.substr(0, 2), "XX", reserved, errmes);
      // Only the first fault found is reported: "XXABC" has 5 characters and draws the length
      // message, not the one on XX.
      if (tok.ltoken > header_length) semantic(" Headers must not have more than 4 characters.");
      else if (rtrim(text).empty()) semantic(" Headers must contain an nonblank character.");
      else if (reserved) semantic(" Headers beginning with XX are reserved for system use.");
      loc.header = fixed_field::fit(text, loc.header.size());
      loc.syer = false;
      // A read ends with the header, while both 'w' and 'W' go on to look for LONGNAME.
      if (loc.loctp == 'r') loc.done = true;
      else loc.subst = 6;
      return;
    }
    case 6:
      loc.syer = loc.tkproc = false;
      if (is_word(tok, "LONGNAME", errmes)) {
        loc.subst = 7;
        loc.tkproc = true;
        if (loc.fileno >= 1 && !header_array) semantic(" Longname specified but file is not Header Array file.");
      } else {
        loc.done = true;
      }
      return;
    case 7: {
      if (tok.type != 'q') return syntax("a long name");
      if (tok.ltoken > long_name_length) semantic(" Long names must not have more than 70 characters.");
      loc.lname = fixed_field::fit(tok.significant(), loc.lname.size());
      // Only 'w' replaces a blank long name; 'W' keeps the blanks. If LONGNAME is left out, lname
      // is still blank from state 1.
      if (loc.loctp == 'w' && rtrim(loc.lname).empty()) loc.lname = fixed_field::fit(" % Blank long name %", loc.lname.size());
      loc.syer = false;
      loc.done = true;
      return;
    }
    default:
      stops::stop(stops::routine{rname}, errmes, "E-Unexpected SUBST", stops::error_class::program);
  }
}
