// Actual file names of logical-file versions, and the switch of the shared read or write unit
// from one logical file to another (appending writes), with each version's state letter.
#include "logical_files/file_switching.h"

#include "core/fixed_field.h"
#include "core/core_services.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/closing.h"
#include "files/file_open.h"

namespace {

using termination::error_class;

constexpr int32_t versions = 9;

}  // namespace

void mzcfn(int32_t mmnfl, const model_tables::column2<std::string>& afn, int32_t arg1, int32_t arg2,
           std::string& errmes) {
  constexpr std::string_view rname = "MZCFN";
  qd_callinfo::trace_scope trace(rname);
  const auto args_line = [&] {
    qd_output::qd_to_out('t', 0, "MZFCN. ARG1=", std::to_string(arg1), ", ARG2=", std::to_string(arg2));
  };
  if (arg1 < 1 || arg1 > mmnfl || arg1 > afn.rows()) {
    args_line();
    stops::stop(stops::routine{rname}, errmes, "E-ARG1 problem", error_class::program);
  }
  if (arg2 < 1 || arg2 > versions || arg2 > afn.extent()) {
    args_line();
    stops::stop(stops::routine{rname}, errmes, "E-ARG2 problem", error_class::program);
  }
  if (fixed_field::rtrim(afn(arg2, arg1)).empty()) {
    qd_output::qd_to_out('t', 0, "\\\\n [AFN(", std::to_string(arg1), ",", std::to_string(arg2), ") is blank.]");
    stops::stop(stops::routine{rname}, errmes, "E-AFN problem", error_class::program);
  }
}

void mzcofl(std::string_view newfil, int32_t unit, int32_t& lfnop, char lffop, char type, char newfm,
            int32_t newfno, int32_t fsno, int32_t mmnfl, model_tables::column2<std::string>& afs, int32_t recl,
            std::string& errmes) {
  constexpr std::string_view rname = "MZCOFL";
  qd_callinfo::trace_scope trace(rname);
  if (type != 'r' && type != 'w')
    stops::stop(stops::routine{rname}, errmes, std::string("E-Unexpected type: ") + type, error_class::program);
  if (newfm != 'h' && newfm != 't')
    stops::stop(stops::routine{rname}, errmes, std::string("E-Unexpected form: ") + newfm, error_class::program);
  // The state letters are written only where the table has them.
  const auto state = [&](int32_t file) -> std::string* {
    if (file < 1 || file > mmnfl || file > afs.rows() || fsno < 1 || fsno > afs.extent()) return nullptr;
    return &afs(fsno, file);
  };
  if (lfnop != 0) {
    if (type == 'w' && lffop == 'h') clnwhf(unit, "keep", errmes);
    else clseq(unit, "keep", errmes);
    if (std::string* s = state(lfnop)) s->assign(1, closed_state(type, fsno));
    lfnop = 0;
  }
  const std::string_view status = type == 'r' ? "OLD" : "WRO";
  bool openok = false;
  if (newfm == 'h') {
    opflpn(unit, newfil, status, "HEADER", openok, errmes);
  } else {
    if (recl != 0) stops::stop(stops::routine{rname}, errmes, "E-Expect RECL=0", error_class::program);
    int32_t acrecl = 0;
    opsfpn(unit, newfil, status, "formatted", recl, acrecl, openok, errmes);
    if (openok && acrecl != recl)
      stops::stop(stops::routine{rname}, errmes, "E-ACREC differs from RECL", error_class::program);
  }
  // A file that did not open is not recorded as open: the run stops with the unit free.
  if (!openok) stops::stop(stops::routine{rname}, errmes, "E-New file not opened", error_class::user);
  if (type == 'w') {
    // Writes append: a file that cannot be positioned at its end is closed untouched.
    bool endok = false;
    endseq(unit, newfm == 'h' ? "header" : "formatted", endok, errmes);
    if (!endok) {
      std::string local(70, ' ');
      clseq(unit, "keep", local);
      stops::stop(stops::routine{rname}, errmes, "E-Could not go to end of file", error_class::user);
    }
  }
  lfnop = newfno;
  if (std::string* s = state(newfno)) s->assign(1, type);
}

char closed_state(char direction, int32_t fsno) {
  const bool disposable = fsno >= 3 && fsno <= 7;
  if (direction == 'r') return disposable ? 'd' : 'k';
  const bool servant = core_services.isslave && core_services.isslave();
  return disposable && !servant ? 'd' : 'k';
}
