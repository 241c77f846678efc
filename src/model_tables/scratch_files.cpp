// The coefficient scratch files: the run's own folder (removed at process end, also after a stop),
// safe file names from coefficient names, and the write or read of one coefficient.
#include "model_tables/scratch_files.h"

#include <filesystem>
#include <system_error>

#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/qd_random.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/closing.h"
#include "files/file_names.h"
#include "files/file_open.h"
#include "files/system_services.h"
#include "files/temp_names.h"
#include "files/units.h"
#include "command_file/mzbas1.h"
#include "model_tables/psimmod1.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/value_writer_services.h"

namespace {

// The folder this run created for its scratch files; removed when the run ends. The
// registry's destructor runs when the process ends, after the normal stop or the error
// stop has thrown run_stop back to main, so both ways remove the folder.
class scratch_folder_registry {
 public:
  ~scratch_folder_registry() { remove(); }
  void set(std::filesystem::path p) {
    remove();
    folder_ = std::move(p);
  }
  void remove() {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    folder_.clear();
  }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

scratch_folder_registry& registry() {
  static scratch_folder_registry r;
  return r;
}

// The temporary folder of the run: TEMP (read once, as for the long temporary names),
// else the current folder.
std::filesystem::path temporary_folder(std::string& errmes) {
  const std::string folder = temp_env_folder(errmes);
  return folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
}

// A coefficient name is safe as a file name in the folder when it is not blank and holds
// only printable characters other than folder separators and the drive colon.
bool safe_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char ch : name) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x21 || u >= 0x7f || ch == '/' || ch == '\\' || ch == ':') return false;
  }
  return true;
}

}  // namespace

namespace coefficient_scratch {

void make_scratch_folder(std::string& errmes) {
  const std::filesystem::path base = temporary_folder(errmes);
  if (nd_random_number::s[0] == 0 && nd_random_number::s[1] == 0) nd_random_number::seed_random();
  for (int attempt = 1; attempt <= 20; ++attempt) {
    const std::filesystem::path dir = base / ("qd" + nd_random_number::random_str_ch19() + "-scr");
    if (dir.string().size() > 400) break;  // room for the coefficient names within 512
    std::error_code ec;
    // create_directory answers false for an existing folder: a name never shared.
    if (std::filesystem::create_directory(dir, ec)) {
      registry().set(dir);
      mzbas1::mzbas1_vars.progscratchdir = fixed_field::fit(dir.string(), 512);
      return;
    }
    if (ec) break;  // a folder that cannot take a new folder stays so
  }
  qd_output::qd_to_out('t', 0, "\\\\n %% Unable to create a scratch folder for the coefficients in\\\\n   ",
                       base.string(), "\\\\n   Please set Environment variable TEMP to point to a simple place such as /tmp.");
  stops::stop_as_given(stops::routine{"MAKE_SCRATCH_FOLDER"}, errmes, "E-Cannot create scratch folder",
                       termination::error_class::user);
}

void remove_scratch_folder() {
  registry().remove();
  mzbas1::mzbas1_vars.progscratchdir = std::string(512, ' ');
}

std::string registered_scratch_folder() { return registry().folder().string(); }

std::string scratch_file_name(int32_t thiscsno, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (thiscsno < 1 || thiscsno > tables.numcs)
    stops::stop_as_given(stops::routine{"MZRWCSSCR"}, errmes, "E - csno out of range",
                         termination::error_class::program);
  const std::string name(fixed_field::rtrim(tables.csnam(thiscsno)));
  if (!safe_name(name)) {
    qd_output::qd_to_out('t', 0, "\\\\n %% The name of coefficient number ", std::to_string(thiscsno), " ('", name,
                         "') cannot name a scratch file.");
    stops::stop_as_given(stops::routine{"MZRWCSSCR"}, errmes, "E-Coefficient name unusable as a file name",
                         termination::error_class::user);
  }
  return name + ".har";
}

namespace {
const state_registry::registrar reg{state_registry::rank::model_tables, "coefficient_scratch", [] {
  remove_scratch_folder();
}};
}  // namespace

}  // namespace coefficient_scratch

void mzrwcsscr(std::string_view action, int32_t thiscsno, std::string& errmes) {
  const char* rname = "MZRWCSSCR";
  qd_callinfo::trace_scope trace(rname);
  const bool reading = model_tables::action_is(action, "r");
  if (!reading && !model_tables::action_is(action, "w"))
    stops::stop_as_given(stops::routine{rname}, errmes,
                         "E-Unexpected ACTION: " + std::string(fixed_field::rtrim(action)),
                         termination::error_class::program);

  // The short name first: an unusable name stops before any unit or file is touched.
  const std::string shortname = coefficient_scratch::scratch_file_name(thiscsno, errmes);
  if (coefficient_scratch::registered_scratch_folder().empty()) coefficient_scratch::make_scratch_folder(errmes);
  std::string fullname;
  qdflpn(fixed_field::rtrim(mzbas1::mzbas1_vars.progscratchdir), shortname, fullname, errmes);

  int32_t unit = 0;
  qduni2("new", unit, std::string_view("scrun "), errmes);
  bool openok = false;
  opflpn(unit, fixed_field::rtrim(fullname), reading ? "old" : "new", "header", openok, errmes);
  if (!openok)
    stops::stop_as_given(stops::routine{rname}, errmes, "E-Did not open scratch file", termination::error_class::user);

  std::string header(12, ' ');
  int32_t len = 0;
  qdpitc(thiscsno, header, len, errmes);
  header = std::string(fixed_field::rtrim(header));

  const auto& tables = wnmzcom1::tables;
  if (!reading) {
    if (!value_writer_services.mzwcvva)
      stops::stop_as_given(stops::routine{rname}, errmes, "E-No coefficient writer", termination::error_class::program);
    value_writer_services.mzwcvva(thiscsno, unit, header, tables.csnam(thiscsno), errmes);
  } else {
    if (!value_writer_services.mzrdpcu)
      stops::stop_as_given(stops::routine{rname}, errmes, "E-No coefficient reader", termination::error_class::program);
    std::array<int32_t, 7> argsets{};
    for (int32_t j = 1; j <= std::min(tables.csnind(thiscsno), 7); ++j)
      argsets[static_cast<size_t>(j - 1)] = wnmzcom1::cs_arg_set(thiscsno, j);
    value_writer_services.mzrdpcu(unit, header, thiscsno, argsets, psimmod1.in_postsim_pass(), mzchel.chstel, true,
                                  errmes);
  }
  clseq(unit, "keep", errmes);
  qduni2("end", unit, std::string_view("scrun "), errmes);
}
