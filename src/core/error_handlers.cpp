// The error-class handlers and reporting helpers, each writing its explanation lines and setting
// the short status; absent units or statuses shown as "(not known)".
#include "core/error_handlers.h"

#include <string>

#include "core/fixed_field.h"
#include "core/core_services.h"
#include "core/m_str.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/termination.h"

namespace {

// Line break marker of the output routine: two backslashes and n.
constexpr std::string_view nl = "\\\\n";

void out(std::string_view line) { qd_output::qd_to_out_1('t', 0, m_str::str(line)); }

std::string num(std::optional<int32_t> v) { return v ? std::to_string(*v) : "(not known)"; }

using fixed_field::rtrim;

// Name of the build's tool chain in the I/O-status explanation.
constexpr std::string_view tool_chain_name = "GFortran";

}  // namespace

// Codes are compared as six characters, trailing blanks included. One that is not listed gives the
// default constants, and qdaerr and qdderr test that a status is present before comparing with it.
compiler_constants compiler_constants_of(std::string_view cmpile) {
  if (cmpile == "IF32  ") return {151, 153, true, false};
  if (cmpile == "IF64  ") return {151, 153, false, false};
  if (cmpile == "LF90  ") return {1001, 1003, true, false};
  if (cmpile == "LF95  ") return {165, 166, false, false};
  if (cmpile == "GF32  ") return {5014, 1, true, true};
  if (cmpile == "GF64  ") return {5014, 1, false, true};
  return {};
}

std::string build_compiler_code() {
  std::string code(6, ' ');
  // The hook's own status goes into a local string and is dropped, so a handler's errmes is not
  // disturbed. The code is brought back to six characters because the table matches nothing
  // shorter.
  if (core_services.qdccmp) {
    std::string errmes(70, ' ');
    core_services.qdccmp(code, errmes);
    code.resize(6, ' ');
  } else {
    code = "GF64  ";
  }
  return code;
}

// Sorts the failure by comparing astat with the status the build gives for memory already
// allocated. A missing astat, or a build without such a status, is reported as insufficient
// memory. The routine only prints and sets errmes; stopping is left to the caller.
void qdaerr(std::optional<int32_t> astat, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDAERR");
  const compiler_constants cc = compiler_constants_of(build_compiler_code());
  const bool already =
      cc.alloc_already_allocated && astat && *astat == *cc.alloc_already_allocated;
  if (already)
    qd_output::qd_to_out('t', 0, nl, " %% Trying to allocate something already allocated.");
  else
    qd_output::qd_to_out('t', 0, nl, " %% Unable to allocate sufficient memory.");
  qd_output::qd_to_out('t', 0, " (IOSTAT value is ", num(astat), ".)");
  if (astat) qdtios(*astat);
  if (already && cc.this_tool_chain)
    errmes = "E-Insufficient memory, or, trying to allocate something already allocated";
  else if (already)
    errmes = "E-Trying to allocate something already allocated";
  else
    errmes = "E-Insufficient memory";
}

void qdderr(std::optional<int32_t> astat, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDDERR");
  const compiler_constants cc = compiler_constants_of(build_compiler_code());
  const bool not_allocated =
      cc.dealloc_not_allocated && astat && *astat == *cc.dealloc_not_allocated;
  if (not_allocated)
    qd_output::qd_to_out('t', 0, nl, " %% Trying to deallocate something not allocated.");
  else
    qd_output::qd_to_out('t', 0, nl, " %% Error deallocating memory.");
  qd_output::qd_to_out('t', 0, " (IOSTAT value is ", num(astat), ".)");
  if (astat) qdtios(*astat);
  if (not_allocated) {
    // Freeing something never allocated is a program fault: a nested internal-error stop.
    errmes = "E-Trying to deallocate something not allocated";
    termination::stop(termination::routine{"QDDERR"}, errmes, termination::error_class::program);
  }
  // Handed back for the caller to act on, unlike the case above, which goes to the stop from here.
  errmes = "E-Deallocation error";
}

void qdeofe(std::optional<int32_t> unit, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDEOFE");
  qd_output::qd_to_out('t', 0, nl, "  **STOP since end of file reached during", nl,
                       "    a read statement from unit number ", num(unit), ".");
  // qdtun takes a plain number, so it is called only for a known unit, and only when the file
  // layer has filled the entry. The routine itself does not stop: it returns with errmes set.
  if (unit && core_services.qdtun) core_services.qdtun(*unit);
  errmes = "E--END OF FILE DURING READ";
}

void qdrerr(std::optional<int32_t> unit, std::optional<int32_t> ios, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDRERR");
  qd_output::qd_to_out('t', 0, nl, "  **STOP since error during read from unit number ", num(unit),
                       ".", nl, "     (IOSTAT value is ", num(ios), ".)");
  if (unit && core_services.qdtun) core_services.qdtun(*unit);
  if (ios) qdtios(*ios);
  errmes = "E-Read error";
}

void qdwerr(std::optional<int32_t> unit, std::optional<int32_t> ios, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDWERR");
  std::string st(70, ' ');
  // qdswer is called before any line goes out, with a status string of its own, so what it reports
  // does not replace the write error set in errmes below.
  qdswer(true, st);
  qd_output::qd_to_out('t', 0, nl, "  ** ERROR during write to unit number ", num(unit), ".", nl,
                       "     (IOSTAT value is ", num(ios), ".) ", nl, " Is the disk full?", nl);
  if (unit && core_services.qdtun) core_services.qdtun(*unit);
  if (ios) qdtios(*ios);
  errmes = "E-WRITE ERROR";
}

void qdiwer(std::optional<int32_t> ios, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDIWER");
  qd_output::qd_to_out('t', 0, nl, "  ** ERROR during internal write.", nl,
                       "     (IOSTAT value is ", num(ios), ".)");
  if (ios) qdtios(*ios);
  errmes = "E-Internal write error";
}

void qdpger(int32_t unit, const std::string& /*errmes*/) {
  qd_callinfo::trace_scope trace("QDPGER");
  // Set before the first write, so the flag stands even if the printing does not finish. The lines
  // go to the given unit ('u'), where the other handlers here write with 't'.
  qdbas1_variables.qdinternalerroroccurred = 1;
  const std::string percents(56, '%');
  const std::string_view lines[] = {
      " ",
      "",  // percent row
      "  A fatal error has occurred while running this program.",
      " This is probably the result of an internal program error.",
      " Please tell the suppliers of this program about this error:",
      "  write to the support address given in the program's documentation.",
      " Please keep a copy of all relevant files EXACTLY as they",
      "  are now in case they are needed to reproduce the error.",
      "  (Ideally ZIP them into a single ZIP file now",
      "   and attach that ZIP file to your email.)",
      "",  // percent row
      "  ",
  };
  // The rows of percent signs are found by place, not content: second and second from last, here 1
  // and 10 of the 12 entries. Text added to the table has to go between them.
  for (size_t i = 0; i < std::size(lines); ++i) {
    if (i == 1 || i == std::size(lines) - 2)
      qd_output::qd_to_out('u', unit, "  ", percents);
    else
      qd_output::qd_to_out_1('u', unit, m_str::str(lines[i]));
  }
}

void qdrpwe(const std::string& /*errmes*/) {
  qd_callinfo::trace_scope trace("QDRPWE");
  out(" ");
  out(" ** There has been a write error. Is the disk full?? **");
  out(" ");
}

void qdtios(int32_t ios) {
  // The message of the last failed open explains this status only once: it is cleared
  // here so that a later, unrelated error does not show it again.
  std::string text(rtrim(qdbas1_variables.iomsgstring));
  // text is a copy, so clearing the saved message does not touch it. The clearing happens whatever
  // ios is, also when nothing is printed below.
  qdbas1_variables.iomsgstring.clear();
  // A saved message wins over the table. Without one, 5008 prints its text from the table, while a
  // status not listed, such as 2, returns with nothing printed.
  if (text.empty()) {
    switch (ios) {
      case 5001: text = "Tried formatted or unf read from opposite file type"; break;
      case 5008: text = "Tried to read past end-of-file record"; break;
      case 5016: text = "Attempted to read more data than exists in a record"; break;
      case -2: text = "end-of-record condition occurred (?nonadvancing read?)"; break;
      case -1: text = "end-of-file condition occurred"; break;
      default: return;
    }
  }
  out(" ");
  qd_output::qd_to_out('t', 0, "%% ", tool_chain_name, " error message is:");
  out(text);
  out(" ");
}

void qdncal(std::string_view name, std::string& errmes) {
  qd_output::qd_to_out('t', 0, nl, " Subroutine '", rtrim(name),
                       "' should not be called in this setting.");
  errmes = "E-Routine should not be called";
  // Adds the line "(ERROR RETURN FROM ROUTINE: QDNCAL)" and the message; the caller then gets
  // control back with errmes set.
  peretm("QDNCAL", errmes);
}

void peret(std::string_view name) {
  // The line is built in a 79-character buffer; a longer one cannot be written.
  std::string line = "  (ERROR RETURN FROM ROUTINE: " + std::string(name) + ")";
  // The fixed text takes 31 characters, so a name of up to 48 fits. The name is not trimmed, and
  // its trailing blanks count.
  if (line.size() <= 79)
    out(line);
  else
    out(" **ERROR during internal write in PERET.");
}

void peretm(std::string_view name, std::string_view errmes) {
  std::string line = "  (ERROR RETURN FROM ROUTINE: " + std::string(name) + ")";
  // A routine name that is too long ends the report here, so the message is not shown either.
  if (line.size() > 79) {
    out(" **ERROR during internal write in PERETM.");
    return;
  }
  out(" ");
  out(line);
  std::string_view mes = rtrim(errmes);
  // A blank message prints as "( )". The fixed text takes 4 characters, so a message of up to 75
  // fits.
  if (mes.empty()) mes = " ";
  std::string mline = "  (" + std::string(mes) + ")";
  if (mline.size() <= 79)
    out(mline);
  else
    out(" **ERROR during internal write in PERETM.");
}

void qdtoobigtoa(int64_t totalsizebytes, char /*datatp1*/, bool& sizetoobig,
                 int64_t& maxsizeallowed, std::string& /*errmes*/) {
  qd_callinfo::trace_scope trace("QDTooBigToA");
  sizetoobig = false;
  maxsizeallowed = 0;
  // Without the limit maxsizeallowed stays 0, which means no limit, not a size of zero. With it, a
  // total of exactly 1800000000 bytes passes: 225000000 values of 8 bytes fit, and one more sets
  // sizetoobig.
  if (compiler_constants_of(build_compiler_code()).arrays_limited) {
    maxsizeallowed = 1800000000;
    sizetoobig = totalsizebytes > maxsizeallowed;
  }
}
