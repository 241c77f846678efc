// The central sequential opening: registration before the file is made, a trial record in new
// files, retries, the diagnosis of a failed open, and header-array recognition through hooks.
#include "files/file_open.h"

#include <algorithm>
#include <span>
#include <filesystem>

#include "core/error_handlers.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/build_identity.h"
#include "files/closing.h"
#include "files/constants.h"
#include "files/stop_rules.h"
#include "files/system_services.h"
#include "files/unit_names.h"
#include "files/units.h"
#include "files/file_services.h"

namespace fs = std::filesystem;

oseq_t oseq;
qdcvnm_t qdcvnm;
files_writing_t files_writing;

namespace {
const state_registry::registrar reg{state_registry::rank::files, "file_open",
                                    [] { oseq.reset(); qdcvnm = {}; files_writing.reset(); }};
}  // namespace

namespace {

constexpr int open_tries = 4;

enum class pass_result { ok, soft, hard, lasting, refused };

bool is_file(const std::string& name) {
  std::error_code ec;
  const auto st = fs::status(name, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

// One connection attempt of the I/O layer; a failure keeps its message for the run.
int connect(int32_t unit, const std::string& name, const unit_io::open_options& opts) {
  std::string iomsg;
  const int ios = unit_io::open(unit, name, opts, iomsg);
  if (ios != unit_io::iostat_ok) qdbas1_variables.iomsgstring = iomsg;
  return ios;
}

// The trial record "OPSEQ " of a new file, in the file's form.
int trial_write(int32_t unit, const std::string& form) {
  static constexpr std::string_view text = "OPSEQ ";
  if (form == "formatted") return unit_io::write_line(unit, text);
  const auto bytes = std::as_bytes(std::span(text.data(), text.size()));
  return form == "stream" ? unit_io::write_stream(unit, 1, bytes) : unit_io::write_record(unit, bytes);
}

}  // namespace

void opnofh(std::string_view fname, int32_t flen, int32_t iostat, std::string& errmes) {
  qd_callinfo::trace_scope trace("OPNOFH");
  std::string cmp(6, ' ');
  qdccmp(cmp, errmes);
  if (cmp != "LF90  " || iostat != 141) return;
  const std::string_view name = fname.substr(0, static_cast<std::size_t>(std::max<int32_t>(0, flen)));
  qd_output::qd_to_out('t', 0, "%% Unable to open file ", name);
  qd_output::qd_to_out('t', 0, " Not enough file handles (IOSTAT = ", std::to_string(iostat), ", ", cmp, ")");
  for (const char* line :
       {"\\\\n%% You need to add the statement", " FILES=70", "    (no spaces) in a CONFIG file.",
        " If running Windows NT or 2000, put this", "    statement in the file CONFIG.NT (usually found in",
        "    C:\\WINNT\\SYSTEM32), reboot and try running again.",
        " If running Windows 3.1, 95 or 98, put the FILES", "   statement in CONFIG.SYS (usually found in C:\\),",
        "   reboot and try running again."}) {
    qd_output::qd_to_out('t', 0, line);
  }
  errmes = "E - Not enough file handles";
  termination::stop(termination::routine{"OPNOFH"}, errmes, termination::error_class::user);
}

void opseq(int32_t unit, std::string_view fname, std::string_view status, std::string_view form,
           int32_t dsrecl, int32_t& acrecl, bool& openok, std::string& errmes) {
  qd_callinfo::trace_scope trace("OPSEQ");
  oseq.reset();
  openok = false;
  const std::string st = fixed_field::lower(status);
  const std::string fm = fixed_field::lower(form);
  const bool st_ok = st == "old" || st == "new" || st == "wro" || st == "nwk";
  const bool fm_ok = fm == "formatted" || fm == "unformatted" || fm == "stream";
  if (!st_ok || !fm_ok) {
    errmes = "E-Unexpected STATUS or FORM";
    termination::stop(termination::routine{"OPSEQ"}, errmes, termination::error_class::program);
  }
  const std::string name(fixed_field::rtrim(fname));
  if (name.empty()) return;

  unit_io::open_options opts;
  opts.form = fm == "formatted" ? "formatted" : "unformatted";
  opts.access = fm == "stream" ? "stream" : "sequential";
  acrecl = 0;
  if (fm == "formatted" && dsrecl >= 1) {
    int32_t mxrecl = 0;
    qdbnf1("mxrecl", mxrecl, errmes);
    const int32_t m = std::min(dsrecl, mxrecl);
    acrecl = m < 80 ? 80 : m;
    // The unit's record width in the table, at most 999 (units of the table only).
    if (files_units::slot_of(unit) >= 0) {
      int32_t u = unit;
      qduni2(m >= 1000 ? std::string("w999") : "w" + std::to_string(acrecl), u, std::string_view(), errmes);
    }
  }
  const bool is_new = st == "new" || st == "nwk";
  if (!is_new) qdjobs::ic_filename(name);
  const int passes = st == "old" ? 1 : 2;
  if (is_new) {
    // Registered before the file is made, so that a stop at any moment of the opening
    // settles it by the stop rules. An earlier connection of the unit ends first (kept),
    // as the new one replaces it, so that no stop takes the rule for that file.
    if (unit_io::is_open(unit)) unit_io::close(unit, false);
    termination_types::delete_file_handle(unit);
    termination_types::add_file_handle(unit, "created", stop_rules::at_stop(unit, true), name);
  }
  // A new file that is not made leaves no registration: the name may be another's file.
  const auto not_made = [&] {
    if (is_new) termination_types::delete_file_handle(unit);
  };

  int hard_ios = 0;
  auto new_pass = [&](int pass) -> pass_result {
    // A file of this name that this run holds open belongs to its unit: it is never
    // deleted under its owner. The same unit is simply connected anew.
    if (const int32_t other = unit_io::unit_of(name); other != 0 && other != unit) {
      oseq.omess = 5;
      oseq.inuseunit = other;
      return pass_result::refused;
    }
    unit_io::open_options o = opts;
    o.status = "replace";
    o.action = "readwrite";
    if (dsrecl >= 1 && fm == "formatted") o.recl = acrecl;
    if (const int ios = connect(unit, name, o); ios != unit_io::iostat_ok) {
      hard_ios = ios;
      return unit_io::retry_cannot_help(unit_io::last_errno()) ? pass_result::lasting : pass_result::hard;
    }
    if (!is_file(name) || !unit_io::is_open(unit)) return pass_result::soft;
    if (pass == 1) {
      // Prove that the new file can be written and deleted before making it for real. A
      // trial that fails fails the opening, also when the file went with it (a full disk
      // refuses the trial's bytes when it is closed and deleted).
      if (trial_write(unit, fm) != unit_io::iostat_ok || unit_io::close(unit, true) != unit_io::iostat_ok) {
        oseq.omess = 3;
        oseq.reason = unit_io::last_failure();
        return pass_result::soft;
      }
    }
    return pass_result::ok;
  };
  auto old_pass = [&](int pass) -> pass_result {
    if (!is_file(name)) {
      oseq.omess = 4;
      return pass_result::soft;
    }
    if (st == "old" && fm != "formatted") {
      if (file_services.qdlahtbf) file_services.qdlahtbf(name, oseq.omess, errmes);
      if (oseq.omess != 0) return pass_result::soft;
    }
    unit_io::open_options o = opts;
    o.status = "old";
    o.position = "rewind";
    o.action = st == "old" ? "read" : "readwrite";
    if (st == "wro" && dsrecl >= 1 && fm == "formatted") o.recl = acrecl;
    if (const int ios = connect(unit, name, o); ios != unit_io::iostat_ok) {
      hard_ios = ios;
      return pass_result::hard;
    }
    if (!unit_io::is_open(unit)) {
      oseq.omess = 1;
      return pass_result::soft;
    }
    if (pass == passes) {
      if (const int ios = unit_io::rewind(unit); ios != unit_io::iostat_ok) {
        oseq.omess = 1;
        hard_ios = ios;
        return pass_result::hard;
      }
    }
    if (st == "wro" && pass == 1) {
      if (const int ios = unit_io::close(unit, false); ios != unit_io::iostat_ok) {
        oseq.omess = 1;
        hard_ios = ios;
        return pass_result::hard;
      }
    }
    return pass_result::ok;
  };

  for (int attempt = 1; attempt <= open_tries; ++attempt) {
    oseq.omess = 0;
    pass_result r = pass_result::ok;
    for (int pass = 1; pass <= passes && r == pass_result::ok; ++pass) r = is_new ? new_pass(pass) : old_pass(pass);
    if (r == pass_result::ok) {
      openok = true;
      if (!is_new) {
        // A unit connected anew without a close has one registration, the new one.
        termination_types::delete_file_handle(unit);
        termination_types::add_file_handle(unit, "created", stop_rules::at_stop(unit, false), name);
      }
      if (st == "old") {
        files_writing.units.erase(unit);
      } else {
        files_writing.units.insert(unit);
      }
      return;
    }
    if (r == pass_result::refused) return not_made();  // waiting does not change this run's own files
    // No permission, a read-only file system, no such folder: waiting changes nothing.
    oseq.lasting = r == pass_result::lasting;
    if (attempt == open_tries || oseq.lasting) {
      // No file stays connected after a failure: a new file made by the trial goes.
      if (unit_io::is_open(unit)) unit_io::close(unit, is_new);
      not_made();
      if (r == pass_result::hard || r == pass_result::lasting) {
        oseq.openiostat = hard_ios;
        oseq.openiostatset = true;
        opnofh(name, static_cast<int32_t>(name.size()), hard_ios, errmes);
      }
      return;
    }
    qdjobs::qdsleep(20);
  }
}

namespace {

// The diagnosis of a failed open, chosen by the reason opseq left.
void report_open_failure(bool is_new, std::string_view name, std::string& errmes) {
  const auto t = [](auto... pieces) { qd_output::qd_to_out('t', 0, pieces...); };
  auto general = [&]() {
    t(" This may be because this file does not exist, or\\\\n  because this is not a legal file name,\\\\n"
      "  or an existing version of this file may be in use\\\\n  in another application. [If so, you will need to");
    t("  close the file in that application before\\\\n  proceeding here.]");
    t(" Alternatively, perhaps the file is owned by another \\\\n  user, or is read only.");
  };
  const int32_t omess = oseq.omess;
  if (is_new) {
    t("\\\\n %% UNABLE TO CREATE NEW FILE \\\\b'", name, "'.");
    if (omess == 3) {
      t(" Unable to write to new file \\\\n", name);
      if (!oseq.reason.empty()) t("   %% ", oseq.reason);
      t(" Is this file open in another application or\\\\n is writing not permitted in this directory?");
    } else if (omess == 5) {
      t(" This file is already open in this run, on unit ", std::to_string(oseq.inuseunit), ",");
      t(" so it cannot also be created as a new file.\\\\n Please give the new file another name.");
    } else if (omess == 0) {
      general();
    } else {
      t(" [OMESS=", std::to_string(omess), "]");
      errmes = "E-Expect OMESS=0. new/nwk cases";
      termination::stop(termination::routine{"OPSFPN"}, errmes, termination::error_class::program);
    }
  } else {
    t("\\\\n %% UNABLE TO OPEN FILE \\\\b'", name, "'.");
    if (omess == 1) {
      t(" It seems that the file may be in use in another application.");
      t(" [If so, you will need to close the file in \\\\n  that application before proceeding here.]");
      t(" Alternatively, perhaps the file is owned by another \\\\n  user, or is read only.");
    } else if (omess == 4) {
      std::error_code ec;
      if (std::filesystem::is_directory(std::string(name), ec)) t("  It is a folder, not a file.");
      else t("  It seems that the file does not exist.");
    } else if (omess == 22) {
      t(" This is an unformatted file in record format L; it must be converted");
      t(" to record format F before this program can read it.");
    } else if (omess == 0) {
      general();
    } else {
      t(" [OMESS=", std::to_string(omess), "]");
      errmes = "E-Expect OMESS=0. old/wro cases";
      termination::stop(termination::routine{"OPSFPN"}, errmes, termination::error_class::program);
    }
  }
  if (oseq.openiostatset) {
    qdtios(oseq.openiostat);
    t("     [IOSTAT value is ", std::to_string(oseq.openiostat), oseq.inqerr ? ", an Inquire error.]" : ".]");
  }
}

}  // namespace

void opsfpn(int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
            int32_t dsrecl, int32_t& acrecl, bool& openok, std::string& errmes) {
  oseq.omess = 0;
  openok = false;
  const std::string st = fixed_field::lower(status);
  std::string kind = fixed_field::lower(ftype);
  const bool st_ok = st == "old" || st == "new" || st == "wro" || st == "nwk";
  const bool kind_ok = kind == "header" || kind == "formatted" || kind == "unformatted" || kind == "print";
  if (!st_ok || !kind_ok) {
    errmes = "E-UNEXPECTED STATUS: " + std::string(status) + " OR TYPE: " + std::string(ftype);
    termination::stop(termination::routine{"OPSFPN"}, errmes, termination::error_class::program);
  }
  const bool is_new = st == "new" || st == "nwk";
  if (kind == "print" && !is_new) {
    errmes = "E-PRINT FILES CANNOT BE OLD FILES";
    termination::stop(termination::routine{"OPSFPN"}, errmes, termination::error_class::program);
  }
  const std::string name(fixed_field::rtrim(fname));
  if (name.size() > 512) {
    errmes = "E-CONVNM not long enough";
    termination::stop(termination::routine{"OPSFPN"}, errmes, termination::error_class::program);
  }
  // An existing unformatted file in the older record format may be opened as a converted
  // temporary copy.
  const bool old_unformatted = kind == "unformatted" && st == "old";
  bool converted = false;
  std::string opened = name;
  if (old_unformatted && file_services.qdcvbf) {
    std::string copy(512, ' ');
    file_services.qdcvbf(name, converted, copy, errmes);
    if (converted) opened = std::string(fixed_field::rtrim(copy));
  }
  qdcvnm.convch = converted ? 'y' : 'n';
  qdcvnm.convnm = opened;
  qdcvnm.convor = name;

  std::string form = "formatted";
  if (kind == "header" || old_unformatted) {
    form = "stream";
  } else if (kind == "unformatted") {
    form = "unformatted";
  }
  opseq(unit, opened, st, form, dsrecl, acrecl, openok, errmes);
  if (!openok) {
    report_open_failure(is_new, name, errmes);
    return;
  }
  qdbas1_procedures::setqdishafile(unit, kind == "header");

  if (old_unformatted) {
    // A header-array file is recognised by its content; any other unformatted file is
    // opened again for sequential records.
    if (file_services.setishaifmaybe) file_services.setishaifmaybe(unit, opened, errmes);
    if (qdbas1_procedures::getqdishafile(unit)) {
      kind = "header";
    } else {
      clseq(unit, "keep", errmes);
      opseq(unit, opened, st, "unformatted", dsrecl, acrecl, openok, errmes);
      if (!openok) {
        report_open_failure(is_new, name, errmes);
        return;
      }
    }
  }
  if (kind == "header" && file_services.create_har_file_index) file_services.create_har_file_index(unit);

  if (converted) {
    // Closing the unit deletes the copy.
    int32_t u = unit;
    qduni2("tempcopy", u, std::string_view(), errmes);
    std::string mark(1, ' ');
    u = unit;
    qduni2("tempc?", u, mark, errmes);
    if (mark != "y") {
      errmes = "E-Expect UNDESC=y but found UNDESC=" + mark;
      termination::stop(termination::routine{"OPSFPN"}, errmes, termination::error_class::program);
    }
  }

  bool efo = false, eci = false;
  qdefo(efo, errmes);
  qdeci(eci, errmes);
  const char* word = kind == "header"      ? "header"
                     : kind == "formatted" ? "text"
                     : kind == "print"     ? "print"
                                           : "binary";
  if (st == "nwk") return;
  if (st == "new") {
    if (efo) qdiefn(0, unit, std::string("Opened new ") + word + " file", errmes);
    return;
  }
  if (st == "wro") {
    if (efo) qdiefn(0, unit, std::string("Opened, for writing, ") + word + " file", errmes);
    if (kind == "header") qdrew(unit, errmes);
    return;
  }
  if (efo) qdiefn(0, unit, std::string("Opened, as ") + word + ", existing file", errmes);
  if (file_services.rcrepw) {
    std::string crmes;
    file_services.rcrepw(unit, kind, efo && eci, 0, crmes);
    if (fixed_field::starts_with_e(crmes)) {
      errmes = "W-Problem reading Creation Information";
      termination::qdwrn("in", 1);
      openok = false;
      qd_output::qd_to_out('t', 0, "\\\\n  %% WARNING. Problem in reading the Creation Information from this file..");
      if (kind == "header") qd_output::qd_to_out('t', 0, "    (Is this file really a Header Array file?)");
      qd_output::qd_to_out('t', 0, " Despite that, continue executing the program.");
      // The open counts as failed: the file does not stay connected.
      std::string closemes;
      clseq(unit, "keep", closemes);
      return;
    }
  }
  if (kind == "header") qdrew(unit, errmes);
}

void opflpn(int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
            bool& openok, std::string& errmes) {
  int32_t acrecl = 0;
  opsfpn(unit, fname, status, ftype, 0, acrecl, openok, errmes);
}
