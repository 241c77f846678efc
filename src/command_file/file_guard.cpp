// The run-file guard: the same-file test through the file system, the stop before a run file is
// replaced, and the logical-file names read from the stored Command-file statements.
#include "command_file/file_guard.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "command_file/cmf_state.h"
#include "command_file/qdcm.h"
#include "core/fixed_field.h"
#include "core/run_inputs.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"

using fixed_field::rtrim;

bool same_existing_file(std::string_view a, std::string_view b) {
  const std::string_view ta = rtrim(a), tb = rtrim(b);
  if (ta.empty() || tb.empty()) return false;
  std::error_code ec;
  const bool same = std::filesystem::equivalent(std::filesystem::path(ta), std::filesystem::path(tb), ec);
  return !ec && same;
}

bool file_mentions_file(std::string_view file, std::string_view name) {
  std::error_code ec;
  if (rtrim(name).empty() || !std::filesystem::exists(std::filesystem::path(rtrim(name)), ec)) return false;
  std::ifstream in{std::string(rtrim(file))};
  std::string word;
  const auto ends_word = [](char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == ';' || c == '=' || c == '"' || c == '\'';
  };
  for (char c = 0; in.get(c);) {
    if (!ends_word(c)) {
      word += c;
      continue;
    }
    if (same_existing_file(word, name)) return true;
    word.clear();
  }
  return same_existing_file(word, name);
}

void refuse_run_file(std::string_view caller, std::string_view what, std::string_view newname,
                     std::string& errmes) {
  struct run_file {
    std::string_view kind;
    std::string name;
  };
  std::vector<run_file> files;
  files.push_back({"Command file", std::string(rtrim(qdbas1_cmdline.cmdfil))});
  files.push_back({"Command file", std::string(rtrim(mzbas1::mzbas1_vars.origcmfname))});
  files.push_back({"Stored-input file", std::string(rtrim(qdbas1_cmdline.stifil))});
  std::string local(70, ' ');
  char issti = 'n';
  int32_t stiun = 0;
  qdsti(issti, stiun, local);
  if (issti != 'n' && unit_io::is_open(stiun)) files.push_back({"Stored-input file", unit_io::name_of(stiun)});
  char logch = 'n';
  int32_t logun = 0;
  qdlog(logch, logun, local);
  if (logch != 'n' && unit_io::is_open(logun)) files.push_back({"LOG file in use", unit_io::name_of(logun)});

  for (const run_file& f : files) {
    if (!same_existing_file(newname, f.name)) continue;
    qd_output::qd_to_out('t', 0, "\\\\n %% The ", what, " \"", rtrim(newname), "\" is the ", f.kind, " \"", f.name,
                         "\".\\\\n  Creating it would destroy that file. Please choose another name.");
    stops::stop_as_given(stops::routine{caller}, errmes,
                         "E-" + std::string(what) + " would replace the " + std::string(f.kind),
                         termination::error_class::user);
  }
  run_inputs::refuse_replacing(newname, what, caller);
}

std::string logical_file_role(std::string_view lname) {
  std::string name(rtrim(lname));
  for (char& c : name) c = fixed_field::ascii_upper(c);
  return "file of logical file " + name;
}

std::vector<logical_file_statement> logical_file_statements() {
  // A stored statement is its words joined by one blank: "file <name> = <file> ;".
  std::vector<logical_file_statement> found;
  const qdcm::qdcm_t& qdcm_state = qdcm::state;
  for (int32_t i = 1; i <= qdcm_state.ncm; ++i) {
    std::istringstream words(qdcm_state.statement(i));
    std::string keyword, lname, equals, fname;
    words >> keyword >> lname >> equals >> fname;
    if (keyword == "file" && equals == "=" && !fname.empty() && fname != ";") found.push_back({lname, fname});
  }
  return found;
}

void add_logical_file_inputs() {
  for (const auto& f : logical_file_statements()) run_inputs::add(logical_file_role(f.lname), f.fname);
}
