// The MODL header written, read and tested in both file forms, the time-and-date text under a
// chosen header, and the count of set-element names on an Equations file.
#include "header_array/model_identity.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "core/fixed_field.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/file_form.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/seq_binary.h"

namespace {

// In the "ha" form the name, the version text and the identifier share this one width, so writer
// and reader must both use it.
constexpr size_t modl_len = 60;
// Exact length of the time-and-date text: wrtmdt and rdtmdt stop on a field of another size rather
// than adjust it.
constexpr size_t tmdate_len = 40;

// Form names are told apart by two characters only, so longer spellings such as "4bx" count as
// "4b". A shorter string comes back whole, and an empty one stays empty.
std::string_view first2(std::string_view s) { return s.substr(0, std::min<size_t>(2, s.size())); }

// Matches "XX", "xx" and "Xx" alike; a header of fewer than two characters never matches.
bool starts_xx(std::string_view header) {
  return fixed_field::lower(first2(header)) == "xx";
}

}  // namespace

// The two forms store the version differently: as text among three strings under one header, or as
// a 4-byte integer inside a binary record. The form test is case-sensitive.
void wmodel(int32_t thisunit, std::string_view writetype, std::string_view model, int32_t modelversion,
            std::string_view modelidentifier, std::string& errmes) {
  qd_callinfo::trace_scope ts("WMODEL");
  const std::string_view form = first2(writetype);
  if (form == "ha") {
    std::string version(modl_len, ' ');
    int32_t len = 0;
    // The text form holds no negative version: -3 is written as 0. The binary branch below stores
    // the number as given.
    qdpitc(std::max(modelversion, 0), version, len, errmes);
    const std::vector<std::string> s{fixed_field::fit(model, modl_len), fixed_field::fit(version, modl_len), fixed_field::fit(modelidentifier, modl_len)};
    putcv(thisunit, "MODL", s, 3, 1, 3, static_cast<int32_t>(modl_len),
          "Model name, version number and model identifier", errmes);
  } else if (form == "4b") {
    // The strings go in at the caller's lengths and no length is stored, so rmodel must be called
    // with fields of those same lengths to find the version and identifier again.
    har_stream::record_builder b;
    b.chars("    ").chars(model).i32(modelversion).chars(modelidentifier);
    // The name has a record of its own ahead of the data, which is what lets rmodel search for
    // MODL and then read the next record. The data is written only if this write succeeded.
    int ios = unit_io::write_record(thisunit, std::as_bytes(std::span<const char>("MODL", 4)));
    if (ios == unit_io::iostat_ok) ios = unit_io::write_record(thisunit, b.payload());
    if (ios != unit_io::iostat_ok) termination::stop(termination::routine{"WMODEL"}, errmes, termination::error_class::write, ios, thisunit);
  }
}

// The sizes of model and modeli on entry matter: in the "4b" form they fix the byte offsets at
// which the record is taken apart. With a form other than "ha" or "4b" the three results are left
// as they came in.
void rmodel(int32_t unit, bool knowreadtype, std::string_view readtype, std::string& model, int32_t& versio,
            std::string& modeli, std::string& errmes) {
  qd_callinfo::trace_scope ts("RMODEL");
  std::string form(first2(readtype));
  if (!knowreadtype) {
    form.assign(2, ' ');
    qdflwt("rd", unit, form, errmes);
  }
  if (form == "ha") {
    std::vector<std::string> s(3, std::string(modl_len, ' '));
    std::string lname;
    getcvc(unit, "MODL", s, 3, 1, 3, static_cast<int32_t>(modl_len), lname, errmes);
    // The message is tested before the strings are used, so a failed read cannot pass blank fields
    // on as a model identity.
    if (fixed_field::starts_with_e(errmes)) {
      termination::stop(termination::routine{"RMODEL"}, errmes, termination::error_class::user);
    }
    fixed_field::put_result(model, s[0]);
    fixed_field::put_result(modeli, s[2]);
    bool isint = false;
    // Element 1 is the version as text. It is trimmed before conversion, and text that is not an
    // integer ends in the stop below.
    qdctai(fixed_field::rtrim_copy(s[1]), isint, versio, errmes);
    if (fixed_field::starts_with_e(errmes)) {
      termination::stop(termination::routine{"RMODEL"}, errmes, termination::error_class::user);
    }
    if (!isint) termination::stop(termination::routine{"RMODEL"}, "E-Problem getting model version number", termination::error_class::program);
  } else if (form == "4b") {
    std::string temp(4, ' ');
    posfil(unit, "MODL", temp, errmes);
    std::vector<std::byte> rec;
    int ios = unit_io::read_record(unit, rec);
    // Four leading characters, the name, a 4-byte version, the identifier. With a 12-character
    // model and a 30-character modeli this needs 50 bytes: the name at offset 4, the version at
    // 16, the identifier at 20. A longer record is accepted and its tail ignored.
    const size_t need = 4 + model.size() + 4 + modeli.size();
    if (ios == unit_io::iostat_ok && rec.size() < need) ios = unit_io::iostat_short_record;
    if (ios == unit_io::iostat_end) {
      termination::stop(termination::routine{"RMODEL"}, errmes, termination::error_class::end_of_file, std::nullopt, unit);
    }
    if (ios != unit_io::iostat_ok) {
      termination::stop(termination::routine{"RMODEL"}, errmes, termination::error_class::read, ios, unit);
    }
    const char* p = reinterpret_cast<const char*>(rec.data());
    model.assign(p + 4, model.size());
    // Copied bytewise because the offset depends on the name's length and need not be aligned for
    // an integer.
    std::memcpy(&versio, p + 4 + model.size(), 4);
    modeli.assign(p + 8 + model.size(), modeli.size());
  }
}

void tmodel(int32_t unit, std::string_view model, int32_t versio, std::string_view modeli, std::string& errmes) {
  qd_callinfo::trace_scope ts("TMODEL");
  if (unit < 0) {
    tstlei(0, unit, "E 1 110", errmes);
    // Nothing is printed for a negative unit, even if the check above returns.
    return;
  }
  qd_output::qd_to_out_3('u', unit, "\\\\n THE UNDERLYING MODEL IS '" + fixed_field::rtrim_copy(model) + "'.\\\\n  VERSION NUMBER IS ",
                         std::to_string(versio), "\\\\n   IDENTIFIER IS \\\\b'" + fixed_field::rtrim_copy(modeli) + "'");
}

void wrtmdt(int32_t outun, std::string_view filtyp, std::string_view tmdate, std::string_view header,
            std::string_view lname, std::string& errmes) {
  qd_callinfo::trace_scope ts("WRTMDT");
  if (tmdate.size() != tmdate_len) {
    termination::stop(termination::routine{"WRTMDT"}, "E-Unexpected TMDATE length", termination::error_class::program);
  }
  if (filtyp == "unformatted") {
    // Headers beginning with "xx" are written without the log report. The switch is shared state
    // of classic_writes, so it is turned on again straight after the write.
    const bool quiet = starts_xx(header);
    if (quiet) classic_writes::putcv_write_log_report = false;
    const std::vector<std::string> s{std::string(tmdate)};
    putcv(outun, header, s, 1, 1, 1, static_cast<int32_t>(tmdate_len), lname, errmes);
    classic_writes::putcv_write_log_report = true;
  } else if (filtyp == "formatted") {
    int ios = unit_io::write_line(outun, header);
    if (ios == unit_io::iostat_ok) ios = unit_io::write_line(outun, tmdate);
    if (ios != unit_io::iostat_ok) termination::stop(termination::routine{"WRTMDT"}, errmes, termination::error_class::write, ios, outun);
  } else {
    termination::stop(termination::routine{"WRTMDT"}, "E-Unexpected FILTYP", termination::error_class::program);
  }
}

void rdtmdt(int32_t rdunit, std::string_view filtyp, std::string_view header, bool& found, std::string& tmdate,
            std::string& lname, std::string& errmes) {
  qd_callinfo::trace_scope ts("RDTMDT");
  if (tmdate.size() != tmdate_len) {
    termination::stop(termination::routine{"RDTMDT"}, "E-Unexpected TMDATE length", termination::error_class::program);
  }
  // The "absent" answers are set before any search, so each early return below leaves them in
  // place. An empty lname is first widened to one character so that it can hold the "?".
  tmdate = fixed_field::fit("??", tmdate_len);
  if (lname.empty()) lname.assign(1, ' ');
  lname = fixed_field::fit("?", lname.size());
  found = false;
  if (filtyp == "unformatted") {
    found = har_files::file_has_header(rdunit, header);
    if (!found) return;
    std::vector<std::string> s(1, std::string(tmdate_len, ' '));
    getcvc(rdunit, header, s, 1, 1, 1, static_cast<int32_t>(tmdate_len), lname, errmes);
    tmdate = s[0];
  } else if (filtyp == "formatted") {
    qdrew(rdunit, errmes);
    // Only the first 80 characters of a line are compared below, so a header this long is refused.
    if (header.size() >= 80) {
      termination::stop(termination::routine{"RDTMDT"}, "E-TEMPLN too short", termination::error_class::program);
    }
    const std::string_view want = fixed_field::rtrim(header);
    std::string line;
    while (true) {
      const int ios = unit_io::read_line(rdunit, line);
      // Running out of lines here just means the header is absent. An end of file after the header
      // line was matched is an error instead, since its text is missing.
      if (ios == unit_io::iostat_end) return;
      if (ios != unit_io::iostat_ok) {
        termination::stop(termination::routine{"RDTMDT"}, errmes, termination::error_class::read, ios, rdunit);
      }
      // Trailing blanks are ignored on both sides, but case and leading blanks count: "DATE  "
      // matches "DATE", while " DATE" does not.
      if (fixed_field::rtrim(std::string_view(line).substr(0, std::min<size_t>(80, line.size()))) == want) break;
    }
    found = true;
    const int ios = unit_io::read_line(rdunit, line);
    if (ios == unit_io::iostat_end) {
      termination::stop(termination::routine{"RDTMDT"}, errmes, termination::error_class::end_of_file, std::nullopt, rdunit);
    }
    if (ios != unit_io::iostat_ok) {
      termination::stop(termination::routine{"RDTMDT"}, errmes, termination::error_class::read, ios, rdunit);
    }
    tmdate = fixed_field::fit(line, tmdate_len);
  } else {
    termination::stop(termination::routine{"RDTMDT"}, "E-Unexpected FILTYP", termination::error_class::program);
  }
}

// STEL is tried first because its size gives the count directly; only without it is the count
// built from the ELST statuses. stelst is filled only in the second case. Any form other than "4b"
// is handled as a header-array file.
void qdhmel(int32_t rduni, std::string_view thisreadtype, int32_t mmnst, int32_t numst, std::span<const int32_t> ssz,
            bool& stelav, std::span<char> stelst, int32_t& sizestel, std::string& errmes) {
  qd_callinfo::trace_scope ts("QDHMEL");
  const bool is4b = first2(thisreadtype) == "4b";
  std::string temp(4, ' ');
  bool found = false;
  if (is4b) {
    psfils(rduni, "STEL", temp, found, errmes);
  } else {
    found = har_files::file_has_header(rduni, "STEL");
  }
  stelav = found;
  if (found) {
    if (is4b) {
      rhmd1(rduni, true, sizestel, errmes);
    } else {
      hahmd1(rduni, "STEL", sizestel, errmes);
    }
    return;
  }
  // The statuses of the sets: a record sequence after ELST on a 4b file; on a
  // header-array file the character header ELST.
  const int32_t room = std::min<int32_t>(mmnst, static_cast<int32_t>(stelst.size()));
  // Sized by the smaller of mmnst and the caller's span, but with at least one element even when
  // there is no room.
  std::vector<std::string> status(static_cast<size_t>(std::max(room, 1)), std::string(1, ' '));
  int32_t nread = 0;
  if (is4b) {
    psfils(rduni, "ELST", temp, found, errmes);
    if (found) {
      std::string tfill(4, ' ');
      r1c1bd(rduni, room, "MMNST", status, 1, nread, "    ", tfill, errmes);
    }
  } else if (har_files::file_has_header(rduni, "ELST")) {
    found = true;
    std::string lname;
    int32_t chl = 0;
    getcvn(rduni, "ELST", status, room, 1, nread, chl, lname, errmes);
  }
  stelav = found;
  sizestel = 0;
  if (!found) return;
  // One status per set is required, since statuses and sizes are paired by position in the loop
  // below.
  if (nread != numst) {
    termination::stop(termination::routine{"QDHMEL"}, "E-NUMST problem", termination::error_class::program);
  }
  for (int32_t i = 0; i < numst && static_cast<size_t>(i) < ssz.size(); ++i) {
    stelst[static_cast<size_t>(i)] = status[static_cast<size_t>(i)][0];
    // Only sets with status 'k' and a size that is not negative add names: statuses k, blank, k
    // with sizes 3, 5, 2 give 5.
    if (ssz[static_cast<size_t>(i)] >= 0 && status[static_cast<size_t>(i)][0] == 'k') sizestel += ssz[static_cast<size_t>(i)];
  }
}
