// Duplicate-header policy: what the run does when a header-array file it has just
// written holds two headers of the same name, and the end-of-run report of such files.
#include <string>

#include "core/fixed_field.h"
#include "core/core_services.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "core/unit_io.h"

using fixed_field::starts_with_e;
using fixed_field::put_letter;
using fixed_field::rtrim;

namespace {

char& policy() { return qdrun.QDRCON[16]; }
char& occurred() { return qdrun.QDRCON[18]; }

bool is_policy(char c) { return c == 'd' || c == 'k' || c == 'w' || c == 'i'; }

using fixed_field::is_blank;

// Policy 'd': the new file goes, through the file layer when it is present so that the
// unit is also taken off the registered-file list (the error stop would otherwise keep it).
void delete_new_file(int32_t unit) {
  if (!unit_io::is_open(unit)) return;
  std::string status;
  if (core_services.clfile) {
    core_services.clfile(unit, "delete", status);
  } else {
    unit_io::close(unit, true);
    termination_types::delete_file_handle(unit);
  }
}

void end_of_run_block(std::string& errmes) {
  using qd_output::qd_to_out_1;
  qd_to_out_1('t', 0, " ");
  qd_to_out_1('t', 0, "%%WARNING. There have been duplicate headers on at least one file.");
  if (!is_blank(qdrun.dupfil)) {
    qd_to_out_1('t', 0, "First such file is");
    qd_to_out_1('t', 0, m_str::str(qdrun.dupfil));
  }
  qd_to_out_1('t', 0, "See the LOG file (if is one) for details.");
  qd_to_out_1('t', 0, " ");
  termination::qdwrn("in", 1);
  if (is_blank(errmes)) errmes = "W-Have been duplicate headers";
}

}  // namespace

void qddphs(std::string_view action, std::string& dupfat, std::string& dupocc, int32_t& dupun,
            std::string& errmes) {
  qd_callinfo::trace_scope ts("QDDPHS");
  // May return (run by the normal stop, and under contexts that ignore errors).
  using termination::error_stop;
  using termination::error_class;
  const std::string_view a = rtrim(action);

  if (a == "s") {
    const std::string_view fat = rtrim(dupfat);
    if (fat.size() == 1 && is_policy(fat[0])) {
      policy() = fat[0];
    } else {
      policy() = 'd';
      if (!starts_with_e(errmes)) error_stop("QDDPHS", "E-Unexpected DUPFAT value to set", error_class::program);
    }
    qdrun.dupfil.assign(512, ' ');
    const std::string_view occ = rtrim(dupocc);
    if (occ == "y" || occ == "n") {
      occurred() = occ[0];
    } else if (!occ.empty()) {
      occurred() = 'n';
      if (!starts_with_e(errmes)) error_stop("QDDPHS", "E-Unexpected DUPOCC value to set", error_class::program);
    }
  } else if (a == "o") {
    occurred() = dupocc.empty() ? ' ' : dupocc[0];
    if (is_blank(qdrun.dupfil)) {
      const std::string name = unit_io::name_of(dupun);
      if (!is_blank(name)) qdrun.dupfil = fixed_field::fit(name, 512);
    }
    const char p = policy();
    put_letter(dupfat, p);
    if (p == 'd') delete_new_file(dupun);
    if ((p == 'd' || p == 'k') && !starts_with_e(errmes)) {
      error_stop("QDDPHS", "E-Duplicate headers", termination::error_class::user);
    }
  } else if (a == "?") {
    const char p = policy();
    const char o = occurred();
    put_letter(dupfat, p);
    put_letter(dupocc, o);
    if (!is_policy(p)) {
      policy() = 'd';
      if (!starts_with_e(errmes)) error_stop("QDDPHS", "E-Unexpected value in QDRCON(16:16)", error_class::program);
    }
    if (o != 'y' && o != 'n') {
      occurred() = 'n';
      if (!starts_with_e(errmes)) error_stop("QDDPHS", "E-Unexpected value in QDRCON(18:18)", error_class::program);
    }
  } else if (a == "m") {
    // 'd' and 'k' have stopped the run at the occurrence; 'i' ignores duplicates.
    const char p = policy();
    if (occurred() == 'y' && p != 'd' && p != 'k' && p != 'i') end_of_run_block(errmes);
  } else if (!starts_with_e(errmes)) {
    error_stop("QDDPHS", "E-Unexpected ACTION=" + std::string(action), error_class::program);
  }
}
