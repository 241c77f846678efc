// The parser's shared state (reset by the state registry), the error reporters against the
// Command-file statement, the expect-a-word check and the saved read position.
#include "parser/parser_state.h"

#include "command_file/qdcm.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "expressions/compiler_placeholders.h"
#include "statements/wncnsi.h"

namespace wnsdec {
parser_state_t state;
}  // namespace wnsdec

namespace {
// The reset assigns a default-constructed parser_state_t, so a field added with an initializer is
// reset without any change here.
const state_registry::registrar reg{state_registry::rank::parser, "wnsdec", [] { wnsdec::state.reset(); }};
auto& wnsdec_state = wnsdec::state;
}  // namespace

// In extra-statement mode the report is placed by cm.cmdnum and secpos, and selno is ignored;
// selno matters only in the other mode.
void wnsse2(int32_t selno, int32_t secpos, const wnsdec::cmf_args& cm, std::string& errmes) {
  qd_callinfo::trace_scope trace("WNSSE2");
  if (cm.extras) {
    cmsep("sy", cm.cmdnum, secpos, errmes);
  } else {
    wnsse(selno, secpos, errmes);
  }
  ++wnsdec_state.nsyer;
  wnsdec_state.semok = wnsdec_state.qdok = wnsdec_state.qdsyok = false;
}

void wnsme2(int32_t selno, int32_t secpos, const wnsdec::cmf_args& cm, std::string& errmes) {
  qd_callinfo::trace_scope trace("WNSME2");
  // Callers that can run with checks off must test semchk themselves first, as wnsloc does. The
  // stop comes before anything is reported or counted.
  if (!wnsdec_state.semchk) {
    errmes = "E-Cannot be semantic error if SEMCHK is FALSE";
    termination::stop(termination::routine{"WNSME2"}, errmes, termination::error_class::program);
  }
  if (cm.extras) {
    cmsep("sm", cm.cmdnum, secpos, errmes);
  } else {
    wnsme(selno, secpos, errmes);
  }
  ++wnsdec_state.nsmer;
  // qdsyok is left as it was, so a statement with only semantic errors can still be told from one
  // with bad syntax.
  wnsdec_state.semok = wnsdec_state.qdok = false;
}

void wnsse2_explain(int32_t secpos, std::string_view text, const wnsdec::cmf_args& cm, std::string& errmes) {
  wnsse2(wnsdec_state.rdlno, secpos, cm, errmes);
  qd_output::qd_to_out('b', wnunits::infun, text);
}

void wnsme2_explain(int32_t secpos, std::string_view text, const wnsdec::cmf_args& cm, std::string& errmes) {
  wnsme2(wnsdec_state.rdlno, secpos, cm, errmes);
  qd_output::qd_to_out('b', wnunits::infun, text);
}

void wnsxw(std::string_view token, char tktp, int32_t rdlno, int32_t sttok, std::string_view exword, int32_t infun,
           bool& syer, const wnsdec::cmf_args& cm, std::string& errmes) {
  qd_callinfo::trace_scope trace("WNSXW");
  // Failure is assumed until the word matches. A token of another class fails whatever its text:
  // "FROM" in double quotes has class 'q' and is a syntax error.
  syer = true;
  if (tktp == 'n') {
    bool same = false;
    iccheq(token, fixed_field::rtrim(exword), same, errmes);
    if (same) {
      syer = false;
      return;
    }
  }
  wnsse2(rdlno, sttok, cm, errmes);
  qd_output::qd_to_out('b', infun, " Expecting '", fixed_field::rtrim(exword), "'.");
}

// A second save before a restore overwrites the first, so look-aheads cannot be nested. With
// rdcpos at 40, reading on to 47 and then calling wnsrrp puts it back to 40.
void wnssrp(std::string& /*errmes*/) {
  qd_callinfo::trace_scope trace("WNSSRP", 2);
  wnsdec_state.stlno = wnsdec_state.rdlno;
  wnsdec_state.stcpos = wnsdec_state.rdcpos;
  wnsdec_state.stlin = wnsdec_state.rdlin;
  wnsdec_state.stlen = wnsdec_state.rdlen;
  wnsdec_state.stok = true;
}

void wnsrrp(std::string& errmes) {
  qd_callinfo::trace_scope trace("WNSRRP", 2);
  // The flag is set by wnssrp and cleared below, so a restore needs its own save, and restoring
  // twice from one save stops the run.
  if (!wnsdec_state.stok) {
    errmes = "E-values not stored";
    termination::stop(termination::routine{"WNSRRP"}, errmes, termination::error_class::program);
  }
  wnsdec_state.rdlno = wnsdec_state.stlno;
  wnsdec_state.rdcpos = wnsdec_state.stcpos;
  wnsdec_state.rdlin = wnsdec_state.stlin;
  wnsdec_state.rdlen = wnsdec_state.stlen;
  wnsdec_state.stok = false;
}
