// The prompted opening (opfile) of the Command-file area: the default asks for the name, refuses
// to replace a run file, and opens it; the state registry brings the default back.
#include "command_file/command_file_services.h"

#include "command_file/file_guard.h"
#include "core/fixed_field.h"
#include "core/state_registry.h"
#include "files/file_open.h"
#include "files/terminal_input.h"

namespace {

void default_opfile(int32_t unit, std::string_view status, std::string_view form, std::string& fname,
                    bool& openok, std::string& errmes) {
  std::string answer(512, ' ');
  qdincs(answer, errmes);
  openok = false;
  if (status == "nwk" || status == "new") refuse_run_file("OPFILE", "new file", answer, errmes);
  opflpn(unit, fixed_field::rtrim(answer), status, form, openok, errmes);
  if (fname.empty())
    fname.assign(fixed_field::rtrim(answer));
  else
    fixed_field::assign(fname, fixed_field::rtrim(answer));
}

}  // namespace

command_file_services_t::command_file_services_t() : opfile(default_opfile) {}

command_file_services_t command_file_services;

namespace {
const state_registry::registrar reg{state_registry::rank::command_file, "command_file_services",
                                    [] { command_file_services.reset(); }};
}  // namespace
