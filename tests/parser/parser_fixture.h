// Fresh run state for the extra-statement parser: an empty folder of the test's own as
// current folder, the areas' services registered, the INF file's unit open on a file in
// that folder (parser messages go to the terminal, the LOG and that file), and helpers to
// put statements into the Command-file store and read tokens from them.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "command_file/cmf_params.h"
#include "command_file/cmf_reader.h"
#include "command_file/cmf_state.h"
#include "command_file/qdcm.h"
#include "core/fixed_field.h"
#include "core/state_registry.h"
#include "core/unit_io.h"
#include "manref/qdmanref.h"
#include "files/file_open.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "model_routines/postsim_flags.h"
#include "kopa/kopa_hooks.h"
#include "model_tables/wnmzcom1.h"
#include "parser/lexer.h"
#include "parser/parser_state.h"
#include "statements/wncnsi.h"
#include "statements/statements_hooks.h"
#include "reads_writes/reads_writes_hooks.h"
#include "manref/manref_hooks.h"

class ParserTest : public kopa_test::run_state_in_dir {
 protected:
  ParserTest() : run_state_in_dir("parser") {}
  void SetUp() override {
    run_state_in_dir::SetUp();
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    manref_register_hooks();
    files_register_hooks();
    reads_writes_register_hooks();
    statements_register_hooks();
    kopa_register_hooks();
    int32_t u = 0;
    qduni2("begin", u, std::string_view("      "), errmes);
    qdsefo(false, errmes);
    wnsdec::state.semchk = true;
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    run_state_in_dir::TearDown();
  }

  // Opens the element work file (direct access, records of 52 characters) in the test's
  // folder on a new unit, which it returns.
  int32_t open_element_file(const std::string& name) {
    int32_t unit = 0;
    qduni2("new", unit, std::string_view("EL2UN "), errmes);
    unit_io::open_options o;
    o.status = "new";
    o.action = "readwrite";
    o.form = "unformatted";
    o.access = "direct";
    o.recl = 52;
    std::string iomsg;
    EXPECT_EQ(unit_io::open(unit, (dir_ / name).string(), o, iomsg), unit_io::iostat_ok) << iomsg;
    return unit;
  }

  // Opens the INF file of parser messages as the checking run does.
  void open_inf() {
    qduni2("new", wnunits::infun, std::string_view("INFUN "), errmes);
    bool ok = false;
    opflpn(wnunits::infun, "messages.inx", "new", "formatted", ok, errmes);
    ASSERT_TRUE(ok);
  }
  std::vector<std::string> inf_lines() {
    unit_io::flush(wnunits::infun);
    return kopa_test::read_lines(dir_ / "messages.inx");
  }

  // The store holds the given statements as they are, one after another; statement i
  // is numbered i.
  void store(const std::vector<std::string>& statements) {
    qdcm::state.reset();
    auto& qdcm_state = qdcm::state;
    std::string all;
    for (const auto& s : statements) all += s;
    qdcm::qdalcm('p', static_cast<int32_t>(statements.size()), static_cast<int32_t>(all.size()), errmes);
    qdcm_state.cmch.replace(0, all.size(), all);
    int32_t p = 1;
    for (size_t i = 0; i < statements.size(); ++i) {
      qdcm_state.cmst[i + 1] = p;
      p += static_cast<int32_t>(statements[i].size());
      qdcm_state.cmen[i + 1] = p - 1;
    }
    qdcm_state.ncm = static_cast<int32_t>(statements.size());
  }
  // Statement cmdnum as the parsers see it, read from its start on.
  wnsdec::cmf_args statement(int32_t cmdnum, int32_t first_position = 1) {
    wnsdec::state.rdcpos = qdcm::state.cmst[static_cast<size_t>(cmdnum)] + first_position - 2;
    return {cmdnum, qdcm::state.cmen[static_cast<size_t>(cmdnum)], true};
  }
  // The tokens of statement 1 up to and including the first of class 'f'.
  std::vector<wnsdec::token_t> tokens(const std::string& text) {
    store({text});
    const auto cm = statement(1);
    std::vector<wnsdec::token_t> all;
    for (int guard = 0; guard < 1000; ++guard) {
      wnsdec::token_t tok;
      wnsnt2(true, tok, cm, errmes);
      all.push_back(tok);
      if (tok.type == 'f') break;
    }
    return all;
  }

  // Reads a Command file of these lines through the real reader into the store, as the
  // main program does; the Command file's name is `name` in the test's folder.
  void read_command_file(const std::string& text, const std::string& name = "run.cmf") {
    kopa_test::write_file(dir_ / name, text);
    qdbas1_cmdline.cmdfil = fixed_field::fit(name, 512);
    std::string newname(512, ' ');
    mzrwcmf(name, newname, errmes);
    qdcm::qdalcm('p', 1, 1, errmes);
    mzrcmf(true, errmes);
    qdcm::qdalcm('d', qdcm::state.ncm, qdcm::state.cmst[1], errmes);
    mzrcmf(false, errmes);
  }

  std::vector<std::string> files_in_dir() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string errmes = std::string(70, ' ');

 private:
  std::filesystem::path old_cwd_;
};
