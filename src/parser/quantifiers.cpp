// Quantifiers (ALL, index, set) of WRITE and DISPLAY statements, the numbering of their
// indices, and lists of sets and elements.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "core/table_columns.h"
#include "expressions/expression_stacks.h"
#include "model_tables/wnmzcom1.h"
#include "parser/argument_lists.h"
#include "parser/name_checks.h"
#include "statements/wncnsi.h"

namespace {

auto& wnsdec_state = wnsdec::state;

template <typename... P>
void say(const P&... pieces) {
  qd_output::qd_to_out('b', wnunits::infun, pieces...);
}

bool is_all(const wnsdec::token_t& tok, std::string& errmes) { return wnsdec::is_word(tok, "ALL", errmes); }

// The position in this array is the state number of WNSGQ, which runs from 1 to 7, so the empty
// first entry only keeps the two aligned. A new state needs its text at the matching place: a
// failure in state 4 prints the entry about the index name.
constexpr std::array<std::string_view, 8> quantifier_messages = {
    "",
    " Expecting '(' as part of a quantifier.",
    " Expecting 'ALL' as part of a quantifier.",
    " Expecting ',' as part of a quantifier.",
    " Expecting 'index name' as part of a quantifier.",
    " Expecting ',' as part of a quantifier.",
    " Expecting 'set name' as part of a quantifier.",
    " Expecting ')' as part of a quantifier.",
};

}  // namespace

// Matches the coming tokens against "(", "ALL" and "," and answers true once NMCHRQ of them have
// matched. A mismatch or the end of the input is a plain no; only a token of type 'e' sets syer.
// The tokens are consumed whatever the answer, so a caller that needs them again must save and
// restore the reading position, as condition_probe does.
void wnsiq(int32_t nmchrq, bool& syer, bool& answer, const wnsdec::cmf_args& cm, std::string& errmes) {
  static constexpr std::string_view rname = "WNSIQ ";
  qd_callinfo::trace_scope trace(rname);
  syer = answer = false;
  if (nmchrq < 1 || nmchrq > 3)
    stops::stop(stops::routine{"WNSIQ"}, errmes, "E-Unexpected value of NMCHRQ", stops::error_class::program);
  for (int32_t step = 1; step <= 3; ++step) {
    wnsdec::token_t tok;
    wnsnt2(false, tok, cm, errmes);
    if (tok.type == 'f') return;
    if (tok.type == 'e') {
      syer = true;
      return;
    }
    const bool ok = step == 1 ? wnsdec::is_op(tok, "(") : step == 2 ? is_all(tok, errmes) : wnsdec::is_op(tok, ",");
    if (!ok) return;
    if (step == nmchrq) {
      answer = true;
      return;
    }
  }
}

// Pushes an index on the stack of active ALL indices and returns in indno its number in the table
// of index names. The name in inisk and the number in innisk share one position. Only a full stack
// sets syer; after the other reports the index is still pushed and reading goes on.
void wnsmix(const wnsdec::token_t& tok, int32_t& indno, wnsdec::index_stack_t& stack, bool& syer,
            const wnsdec::cmf_args& cm, std::string& errmes) {
  static constexpr std::string_view rname = "WNSMIX";
  qd_callinfo::trace_scope trace(rname);
  const std::string_view name = tok.significant();
  if (!std::isalpha(static_cast<unsigned char>(name.front())))
    wnsse2_explain(tok.sttok, " Index names must begin with a letter.", cm, errmes);
  if (tok.ltoken > 12) wnsse2_explain(tok.sttok, " Indices are limited to 12 characters.", cm, errmes);
  // One form serves the searches and both stores below: "i" becomes "i" and 11 blanks, while a
  // name just reported as too long goes on with its first 12 characters.
  const std::string index = fixed_field::fit(name, 12);
  bool found = false;
  int32_t pos = 0;
  // This search must come before the push; the other way round the index would find itself and
  // each quantifier would be reported as a repeat.
  if (stack.tpinsk > 0) gicfd(index, wnsdec::mminsk, stack.inisk, 1, stack.tpinsk, found, pos, errmes);
  if (found) wnsme2_explain(tok.sttok, " Index is already active.", cm, errmes);
  bool isloop = false;
  int32_t loop_index = 0, loop_set = 0;
  wnmzcom1::indexisloopindex(index, kvinc5.mmnin, kvinc5.innam, isloop, loop_index, loop_set, errmes);
  if (isloop) wnsme2_explain(tok.sttok, " Index is already used as loop index", cm, errmes);
  // The index stack is the argument vector's room: one index more than it holds is the
  // statement's error, not the program's.
  if (stack.tpinsk >= wnsdec::mminsk) {
    wnsse2_explain(tok.sttok, " At most 7 ALL quantifiers are allowed in one statement.", cm, errmes);
    syer = true;
    return;
  }
  ++stack.tpinsk;
  stack.inisk[static_cast<size_t>(stack.tpinsk - 1)] = index;
  found = false;
  // A name met in an earlier quantifier keeps its number, so statements that both use i share one
  // entry. Only a new name takes the next number.
  if (kvinc5.numin > 0) gicfd(index, kvinc5.mmnin, kvinc5.innam.data(), 1, kvinc5.numin, found, pos, errmes);
  if (found) {
    indno = pos;
  } else {
    // The table of index names grows with the names the extra statements bring.
    if (kvinc5.numin + 1 > kvinc5.mmnin)
      model_tables::grow("WNSMIX", kvinc5.innam.allocated() ? "d" : "p", 2 * kvinc5.mmnin + 1, kvinc5.mmnin + 1,
                         kvinc5.mmnin, errmes, kvinc5.innam);
    // The growth above asks for twice the size plus one, so 21 for a table of 10, and an empty
    // table still gains a row. It comes before the count rises because the name is stored at the
    // new count.
    ++kvinc5.numin;
    kvinc5.innam.set(kvinc5.numin, index);
    indno = kvinc5.numin;
  }
  stack.innisk[static_cast<size_t>(stack.tpinsk - 1)] = indno;
}

// Writes one token from record stpos on and returns in nrec the records it took. The end of the
// buffer, tprec, stays where it is; append_token is the form that moves it.
void write_token_at(wnsdec::token_buffer_t& rec, int32_t stpos, std::string_view tktp, int32_t tkint,
                    std::string_view tkchar, int32_t& nrec, std::string& errmes) {
  int32_t dim = wnsdec::mmrec;
  nrec = 0;
  wnttk(wnsdec_state.recun, dim, "MMREC", rec.rec, stpos, tktp, tkint, tkchar, nrec, errmes);
}

void append_token(wnsdec::token_buffer_t& rec, std::string_view tktp, int32_t tkint, std::string_view tkchar,
                  std::string& errmes) {
  int32_t nrec = 0;
  // A token can take more than one record, so the end moves by the returned count. With tprec 7
  // and a token of two records, 8 and 9 are filled and tprec becomes 9.
  write_token_at(rec, rec.tprec + 1, tktp, tkint, tkchar, nrec, errmes);
  rec.tprec += nrec;
}

// Writes an index as one token, or as two when it has an offset. The first letter of the type
// tells a reader whether an "os" token follows: i for none, j for one. nrec covers both tokens.
void wntio(int32_t unit, int32_t dim, std::string_view dname, std::span<std::string> array, int32_t stpos, bool ispt,
           int32_t tkint, int32_t tkos, int32_t& nrec, std::string& errmes) {
  qd_callinfo::trace_scope trace("WNTIO ");
  const std::string_view first = tkos == 0 ? (ispt ? "i*" : "in") : (ispt ? "j*" : "jn");
  wnttk(unit, dim, dname, array, stpos, first, tkint, "", nrec, errmes);
  if (tkos == 0) return;
  int32_t more = 0;
  wnttk(unit, dim, dname, array, stpos + nrec, "os", tkos, "", more, errmes);
  nrec += more;
}

// Reads one quantifier, a token per state. For "(ALL,i,COM)" the name i goes through WNSMIX into
// indno and COM through WNSMST into setno. iscond reports that ":" ended it, so a condition and
// its closing bracket are still unread. When semantic checks are off, indno keeps its old value
// and setno is 0.
void wnsgq(std::string_view igtype, bool& eof, bool& syer, int32_t& indno, int32_t& setno, bool& iscond, bool echinf,
           wnsdec::index_stack_t& stack, wnsdec::token_buffer_t& rec, const wnsdec::cmf_args& cm,
           std::string& errmes) {
  static constexpr std::string_view rname = "WNSGQ ";
  qd_callinfo::trace_scope trace(rname);
  auto& tables = wnmzcom1::tables;
  syer = eof = iscond = false;
  setno = 0;
  // Declarations, reads, writes and displays take no condition in a quantifier.
  constexpr std::array<std::string_view, 5> unconditional = {"cs", "vr", "rd", "wr", "ds"};
  const bool no_conditions = std::find(unconditional.begin(), unconditional.end(), igtype) != unconditional.end();
  // The kinds whose quantifiers are kept as token records.
  constexpr std::array<std::string_view, 6> recorded = {"fm", "eq", "rd", "wr", "ud", "ds"};
  const bool records = std::find(recorded.begin(), recorded.end(), igtype) != recorded.end();
  for (int32_t state = 1; state <= 7; ++state) {
    wnsdec::token_t tok;
    wnsnt2(echinf, tok, cm, errmes);
    bool ok = false;
    switch (state) {
      case 1: ok = wnsdec::is_op(tok, "("); break;
      case 2: ok = is_all(tok, errmes); break;
      case 3:
      case 5: ok = wnsdec::is_op(tok, ","); break;
      case 4:
        ok = tok.type == 'n';
        if (ok && wnsdec_state.semchk) {
          wnsmix(tok, indno, stack, syer, cm, errmes);
          // WNSMIX has made its own report, so this return keeps the general syntax message below
          // from being added.
          if (syer) return;
        }
        break;
      case 6:
        ok = tok.type == 'n';
        if (ok && wnsdec_state.semchk)
          wnsmst(tok.significant(), tok.sttok, tables.mmnst, tables.numst, tables.stnam, true, wnsdec::mminsk,
                 stack.tpinsk, stack.stnisk, wnsdec_state.rdlno, wnunits::infun, wnsdec_state.currentpostsim, setno, cm,
                 errmes);
        break;
      case 7:
        ok = wnsdec::is_op(tok, ")") || wnsdec::is_op(tok, ":");
        if (ok && wnsdec::is_op(tok, ":") && no_conditions)
          wnsme2_explain(tok.sttok, " Conditionals not allowed here.", cm, errmes);
        // Nothing is written until the last token has matched, so a quantifier that breaks off
        // earlier leaves the record buffer as it was.
        if (ok && wnsdec_state.semchk && wnsdec_state.semok && records) {
          append_token(rec, "op", 0, "ALL", errmes);
          append_token(rec, "in", indno, "", errmes);
          append_token(rec, "st", setno, "", errmes);
        }
        iscond = ok && wnsdec::is_op(tok, ":");
        break;
      default: stops::stop(stops::routine{"WNSGQ"}, errmes, "E-Unexpected state", stops::error_class::program);
    }
    if (ok) continue;
    syer = true;
    if (tok.type == 'e') {
      say(quantifier_messages[static_cast<size_t>(state)]);
      return;
    }
    if (tok.type == 'f') eof = true;
    wnsse2_explain(tok.sttok, quantifier_messages[static_cast<size_t>(state)], cm, errmes);
    return;
  }
}

void wnsgsea(bool allowelements, int32_t& sttok, wnsdec::set_element_list_t& list, bool& syer, bool& eof,
             const wnsdec::cmf_args& cm, std::string& errmes) {
  static constexpr std::string_view rname = "WNSGSEA";
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  eof = syer = false;
  list.numargfound = 0;
  // A slot with -100 is unused, one with 0 is a quoted element whose text is in argelementnames,
  // and a positive value is a set number.
  list.argsetnumbers.fill(-100);
  list.argelementnames.fill(std::string(64, ' '));
  char state = '=';
  const auto syntax = [&](const wnsdec::token_t& tok) {
    syer = true;
    const std::string_view message = state == '=' ? " Expecting \"(\" as start of list of sets and elements."
                                     : state == '>' ? " Expecting set or element name."
                                                    : " Expecting \",\" or \")\".";
    wnsse2_explain(tok.sttok, message, cm, errmes);
  };
  // One more item; false (after the report) when the list is full.
  const auto room = [&](const wnsdec::token_t& tok) {
    // The count rises before the test, so after the report it is one above the capacity and must
    // not be used as an index.
    if (++list.numargfound <= wnsdec::list_capacity) return true;
    wnsme2_explain(tok.sttok, "At most " + std::to_string(wnsdec::list_capacity) + " arguments are allowed here.", cm,
                   errmes);
    return false;
  };
  for (;;) {
    wnsdec::token_t tok;
    wnsnt2(true, tok, cm, errmes);
    sttok = tok.sttok;
    if (tok.type == 'e') return;
    if (tok.type == 'f') {
      eof = true;
      return syntax(tok);
    }
    if (state == '=') {
      if (!wnsdec::is_op(tok, "(")) return syntax(tok);
      state = '>';
    } else if (state == '>') {
      if (tok.type == 'n') {
        // With semantic checks off, a set name is only checked for its place in the list and takes
        // no slot.
        if (wnsdec_state.semchk) {
          bool found = false;
          int32_t p = 0;
          if (tables.numst > 0)
            gicfd(tok.significant(), tables.numst, tables.stnam.data(), 1, tables.numst, found, p, errmes);
          if (found) {
            if (!room(tok)) return;
            list.argsetnumbers[static_cast<size_t>(list.numargfound - 1)] = p;
          } else {
            wnsme2_explain(tok.sttok, "Unknown set name.", cm, errmes);
          }
        }
      } else if (tok.type == 'q' && allowelements) {
        if (!room(tok)) return;
        list.argelementnames[static_cast<size_t>(list.numargfound - 1)] = fixed_field::fit(tok.significant(), 64);
        list.argsetnumbers[static_cast<size_t>(list.numargfound - 1)] = 0;
      } else {
        return syntax(tok);
      }
      state = '?';
    } else {
      if (wnsdec::is_op(tok, ")")) return;
      if (!wnsdec::is_op(tok, ",")) return syntax(tok);
      state = '>';
    }
  }
}
