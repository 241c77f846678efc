// Fuzz target: arbitrary bytes as a Command file with extra statements. The file is read
// and stored as the main program does; every stored statement is read through the lexer
// to its end, then the checking run of the extra statements runs over the store with the
// tables of a small model. A stop (run_stop) is a valid outcome; a crash, a sanitizer
// report, a lexer that does not come to the statement's end, or a work file left behind
// is not. At exit the target prints how many inputs reached the lexer.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "command_file/cmf_params.h"
#include "command_file/cmf_reader.h"
#include "command_file/cmf_state.h"
#include "command_file/mzbas1.h"
#include "command_file/qdcm.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/files_hooks.h"
#include "files/system_services.h"
#include "files/terminal_input.h"
#include "files/units.h"
#include "kopa/postsim_flags.h"
#include "manref/qdmanref.h"
#include "model_tables/wnmzcom1.h"
#include "parser/checking_run.h"
#include "parser/exs_file.h"
#include "parser/lexer.h"
#include "statements/wncnsi.h"

namespace {

std::filesystem::path work_dir;
long inputs_reaching_lexer = 0;

// The run state as the start-up leaves it, with a batch run: no prompt, no recovery.
void fresh_run_state() {
  std::string e(70, ' ');
  unit_io::close_all();
  manref_register_hooks();
  files_register_hooks();
  statements_register_hooks();
  kopa_register_hooks();
  qd_callinfo::reset_for_tests();
  termination::reset_for_tests();
  termination_types::destroy_file_termination_type();
  state_registry::reset_all();
  qdbas1_variables.reset();
  qdbas1_units.reset();
  qdrun.reset();
  qdrcon_startup_defaults(41000);
  qdssil(false, e);
  qdsefo(false, e);
  qdsrec(false, e);
  int32_t u = 0;
  qduni2("begin", u, std::string_view("      "), e);
  qdcm::reset_for_tests();
  qdbas1_cmdline.reset();
  mzbas1::mzbas1_vars.reset();
  terminal_input::reset_for_tests();
  qdjobs::sleeper = [](int32_t) {};
  wnmzcom1::tables.reset();
  wnunits::infun = 0;
}

// A model with two sets (the second a postsim one) and room for the extra statements.
void small_model(std::string& e) {
  auto& t = wnmzcom1::tables;
  wnmzcom1::allig(qdcm::state.ncm + 1, e);
  wnmzcom1::allst("p", 3, e);
  wnmzcom1::allss("p", 3, e);
  t.numst = 2;
  t.stnam.set(1, "COM");
  t.stnam.set(2, "LATE");
  t.stpostsim.set(1, "n");
  t.stpostsim.set(2, "y");
}

// Reads every stored statement to its end through the lexer; true when any token was
// read. Each call reads at least one character or ends the statement, so the statement's
// length bounds the calls.
bool lex_all(std::string& e) {
  bool reached = false;
  const auto& cm = qdcm::state;
  wnunits::infun = 0;
  int32_t u = 0;
  qduni2("new", u, std::string_view("INFUN "), e);
  unit_io::open_options o;
  o.status = "new";
  std::string iomsg;
  const auto inf = (work_dir / "lexer.inx").string();
  if (unit_io::open(u, inf, o, iomsg) != unit_io::iostat_ok) return false;
  wnunits::infun = u;
  wnsdec::state.semchk = true;
  for (int32_t i = 1; i <= cm.ncm; ++i) {
    const int32_t start = std::abs(cm.cmst[static_cast<size_t>(i)]);
    const int32_t end = cm.cmen[static_cast<size_t>(i)];
    const wnsdec::cmf_args args{i, end, true};
    wnsdec::state.rdcpos = start - 1;
    for (int32_t calls = 0;; ++calls) {
      if (calls > end - start + 2) std::abort();  // the lexer must come to the end
      wnsdec::token_t tok;
      wnsnt2(true, tok, args, e);
      reached = true;
      if (tok.type == 'f') break;
    }
  }
  unit_io::close(u, true);
  wnunits::infun = 0;
  wnsdec::state.reset();
  return reached;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Nothing may wait for the terminal: standard input is empty.
  const int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd >= 0) {
    ::dup2(null_fd, 0);
    ::close(null_fd);
  }
  work_dir = std::filesystem::temp_directory_path() / ("kopa_fuzz_xs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(work_dir);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(work_dir, ec);
    std::fprintf(stderr, "extra_statements: %ld inputs reached the lexer\n", inputs_reaching_lexer);
  });
  // The current folder stays: libFuzzer reads and writes its corpus there.
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fresh_run_state();
  const std::string name = (work_dir / "fuzz.cmf").string();
  {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qdbas1_cmdline.cmdfil = fixed_field::fit(name, 512);
  std::string errmes(70, ' ');
  int32_t exsun = 0;
  bool exsop = false, exsuse = false;
  bool stored = false;
  try {
    std::string newname(512, ' ');
    mzrwcmf(name, newname, errmes);
    qdcm::qdalcm('p', 1, 1, errmes);
    mzrcmf(true, errmes);
    qdcm::qdalcm('d', qdcm::state.ncm, qdcm::state.cmst[1], errmes);
    mzrcmf(false, errmes);
    stored = true;
  } catch (const run_stop&) {
    // A Command file the reader refuses never reaches the extra statements.
  }
  if (stored) {
    try {
      if (lex_all(errmes)) ++inputs_reaching_lexer;
      small_model(errmes);
      mzpeac(exsun, exsop, exsuse, true, true, 0, errmes);
      if (exsuse) exs_file::read_actions(exsun, [](std::string_view, int32_t) {}, errmes);
      exs_file::close_exs(exsun, exsop, errmes);
    } catch (const run_stop&) {
      // Errors in the extra statements end the run; its work files go with it.
    }
  }
  unit_io::terminal_flush();
  unit_io::close_all();
  std::filesystem::remove(name);
  // Nothing of the run may be left behind.
  if (!std::filesystem::is_empty(work_dir)) std::abort();
  return 0;
}
