// Fuzz target: arbitrary bytes as a Command file with extra statements. The file is read
// and stored as the main program does; every stored statement is read through the lexer
// to its end, then the checking run of the extra statements runs over the store with the
// tables of a small model. A stop (run_stop) is a valid outcome; a crash, a sanitizer
// report, a lexer that does not come to the statement's end, or a work file left behind
// is not. At exit the target prints how many inputs reached the lexer, and per kind of
// extra statement how many statements reached their handler and how many of those were
// accepted (their checking run found no error and recorded them).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <array>
#include <string>

#include "coefficients/token_records.h"
#include "command_file/kvinc1.h"
#include "core/fixed_field.h"
#include "core/run_stop.h"
#include "fuzz_support.h"
#include "halt_on_report.h"
#include "reach_count.h"
#include "model_routines/postsim_flags.h"
#include "kopa/kopa_hooks.h"
#include "model_tables/set_expression_tables.h"
#include "model_tables/wnmzcom1.h"
#include "parser/checking_run.h"
#include "parser/exs_file.h"
#include "parser/lexer.h"
#include "statements/wncnsi.h"
#include "statements/statements_hooks.h"
#include "reads_writes/reads_writes_hooks.h"

namespace {

std::filesystem::path work_dir;

void fresh_run_state() {
  fuzz_support::batch_run_state();
  reads_writes_register_hooks();
  statements_register_hooks();
  kopa_register_hooks();
}

// Statements that reached their handler, by statement-group kind. Plain counters: the
// report at exit reads them after other static objects are gone.
constexpr std::array<const char*, 7> kinds = {"fl", "st", "ss", "wr", "ds", "tr", "ps"};
// Statements accepted by their handler: those of a checking run that found no error (its
// implied subset statements are counted with the kind "ss").
std::array<int64_t, kinds.size()> kind_reach{}, kind_accepted{};
void count_kinds(bool accepted) {
  const auto& tables = wnmzcom1::tables;
  for (int32_t g = 1; g <= tables.numig && g <= tables.igtp.size(); ++g)
    for (size_t k = 0; k < kinds.size(); ++k)
      if (tables.igtp(g) == kinds[k]) ++(accepted ? kind_accepted : kind_reach)[k];
}

// A model with two sets (the second a postsim one, the first with the elements a and b on
// the element work file el2un), two coefficients (X scalar, V over COM), two logical
// files (IN old, OUT new) and room for the extra statements and what they imply.
void small_model(int32_t el2un, std::string& e) {
  auto& tables = wnmzcom1::tables;
  const int32_t n = qdcm::state.ncm + 1;
  wnmzcom1::allig(4 * n, e);
  wnmzcom1::allrig(4 * n, e);
  wnmzcom1::wnalfl("p", n + 2, e);
  wnmzcom1::wnaltr("p", n, e);
  wnmzcom1::wnalwr("p", n, e);
  wnmzcom1::wnalds("p", n, e);
  wnmzcom1::allst("p", n + 2, e);
  wnmzcom1::allss("p", 4 * n, e);
  mzbas1::mzantermnsing(n + 2, e);
  mzbas1::mzasetexparray(1, e);
  mzbas1::mzasetsingletonarray(1, e);
  mzbas1::mzasetexpstack(true, e);
  wnmzcom1::allcs(2, e);
  wnmzcom1::allcss(1, e);
  tables.numst = 2;
  tables.stnam.set(1, "COM");
  tables.stnam.set(2, "LATE");
  tables.stpostsim.set(1, "n");
  tables.stpostsim.set(2, "y");
  tables.stelst.set(1, "f");
  tables.stelst.set(2, "u");
  tables.sttp.set(1, "n");
  tables.sttp.set(2, "n");
  tables.stszub(1) = 2;
  tables.stadd(1) = 1;
  wnptrc(el2un, 1, fixed_field::fit("a", 52), e);
  wnptrc(el2un, 2, fixed_field::fit("b", 52), e);
  kvinc1.tpstel = 2;
  tables.numcs = 2;
  for (int32_t c = 1; c <= 2; ++c) {
    tables.csnam.set(c, c == 1 ? "X" : "V");
    tables.csas(c) = 'a';
    tables.cstp(c) = 'i';
    tables.cspostsim(c) = 'n';
    tables.csnind(c) = c - 1;
    tables.csstnp(c) = 1;
  }
  tables.csstn(1) = 1;
  tables.numfl = 2;
  tables.fllnam.set(1, "IN");
  tables.fltyp.set(1, "old");
  tables.flfm.set(1, "h");
  tables.fludst.set(1, "n");
  tables.fllnam.set(2, "OUT");
  tables.fltyp.set(2, "new");
  tables.flfm.set(2, "h");
  tables.fludst.set(2, "n");
}

// The element work file: direct access, 52 characters a record, in the work folder.
int32_t open_element_file(std::string& e) {
  int32_t u = 0;
  qduni2("new", u, std::string_view("EL2UN "), e);
  unit_io::open_options o;
  o.status = "new";
  o.action = "readwrite";
  o.form = "unformatted";
  o.access = "direct";
  o.recl = 52;
  std::string iomsg;
  if (unit_io::open(u, (work_dir / "fuzz.el2").string(), o, iomsg) != unit_io::iostat_ok) std::abort();
  return u;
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
  work_dir = fuzz_support::initialize("kopa_fuzz_xs_");
  fuzz_reach::report_at_exit();
  std::atexit([] {
    for (size_t k = 0; k < kinds.size(); ++k)
      std::fprintf(stderr, "statements of kind %s reaching their handler: %lld, accepted: %lld\n", kinds[k],
                   static_cast<long long>(kind_reach[k] + kind_accepted[k]),
                   static_cast<long long>(kind_accepted[k]));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fresh_run_state();
  const std::string name = fuzz_support::write_input(work_dir / "fuzz.cmf", data, size);
  qdbas1_cmdline.cmdfil = fixed_field::fit(name, 512);
  std::string errmes(70, ' ');
  int32_t exsun = 0;
  bool exsop = false, exsuse = false;
  bool stored = false, accepted = false;
  try {
    fuzz_support::store_command_file(name, errmes);
    stored = true;
  } catch (const run_stop&) {
    // A Command file the reader refuses never reaches the extra statements.
  }
  if (stored) {
    try {
      if (lex_all(errmes)) fuzz_reach::reached();
      const int32_t el2un = open_element_file(errmes);
      small_model(el2un, errmes);
      mzpeac(exsun, exsop, exsuse, true, true, el2un, errmes);
      accepted = true;
      if (exsuse) exs_file::read_actions(exsun, [](std::string_view, int32_t) {}, errmes);
      exs_file::close_exs(exsun, exsop, errmes);
    } catch (const run_stop&) {
      // Errors in the extra statements end the run; its work files go with it.
    }
    count_kinds(accepted);
  }
  unit_io::terminal_flush();
  unit_io::close_all();
  std::filesystem::remove(name);
  std::filesystem::remove(work_dir / "fuzz.el2");
  // Nothing of the run may be left behind.
  if (!std::filesystem::is_empty(work_dir)) std::abort();
  return 0;
}
