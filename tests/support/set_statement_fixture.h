// SET and SUBSET statements run as the preliminary pass runs them: a model's tables from
// its auxiliary files, its data files in the test folder bound to its logical files, the
// fixed elements loaded as at start-up, then the statements in model order.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "auxwriter/aux_writer.h"
#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "core/mzdebg.h"
#include "files/closing.h"
#include "files/units.h"
#include "header_array/classic_writes.h"
#include "model_routines/coefficient_pointers.h"
#include "model_routines/postsim_flags.h"
#include "kopa/kopa_hooks.h"
#include "manref/qdmanref.h"
#include "model_tables/kvinc6.h"
#include "set_model_fixture.h"
#include "coefficients/coefficient_views.h"
#include "sets/set_element_tables.h"
#include "sets/set_statements.h"
#include "sets/subset_statements.h"
#include "coefficients/coefficient_services.h"
#include "manref/manref_hooks.h"

namespace kopa_test {

// A character header of a data file: its strings, each `width` characters.
struct names_header {
  std::string header;
  std::vector<std::string> names;
  int32_t width = 12;
};

class SetStatementTest : public SetModelTest {
 protected:
  void SetUp() override {
    SetModelTest::SetUp();
    kopa_register_hooks();
    manref_register_hooks();
  }

  // The model's store holds kopa's coefficients; the integer coefficients of these small
  // models are held by the test in the tables' storage vectors (the model's mzctp still
  // stops for an unallocated one).
  static void integers_held_by_test() {
    coefficient_services.mzctp = [](int32_t csno, coefficient_views& v, std::string& e) {
      if (!wnmzcom1::tables.csisallocated(csno)) return mzctp(csno, v, e);
      v = coefficient_views{};
      v.cvip = std::span<int32_t>(wnmzcom1::tables.kvintvectargetarr(csno).vector.data());
    };
  }

  // A header-array file in the test folder holding the given character headers and
  // integer vectors.
  std::filesystem::path data_file(const std::string& file, const std::vector<names_header>& names,
                                  const std::map<std::string, std::vector<int32_t>>& integers = {},
                                  const std::map<std::string, std::pair<int32_t, int32_t>>& shapes = {}) {
    const auto path = dir / file;
    auxwriter::write_har_file(path, [&](int32_t unit) {
      std::string e;
      for (const auto& h : names) {
        std::vector<std::string> arr;
        for (const auto& n : h.names) arr.push_back(fixed_field::fit(n, static_cast<size_t>(h.width)));
        const auto n = static_cast<int32_t>(arr.size());
        if (arr.empty()) arr.push_back(std::string(static_cast<size_t>(h.width), ' '));
        putcv(unit, h.header, arr, static_cast<int32_t>(arr.size()), 1, n, h.width, "names", e);
      }
      for (const auto& [h, v] : integers) {
        const auto it = shapes.find(h);
        const int32_t rows = it == shapes.end() ? static_cast<int32_t>(v.size()) : it->second.first;
        const int32_t cols = it == shapes.end() ? 1 : it->second.second;
        putim(unit, h, v, rows, cols, rows, cols, "numbers", e);
      }
    });
    return path;
  }

  // The model's tables, its logical file `f` bound to files[f - 1], the fixed elements
  // loaded and the run state of the preliminary pass.
  outcome prepare(const auxwriter::model& model, const std::vector<std::filesystem::path>& files) {
    const auto r = load(model);
    if (r.stopped) return r;
    return run_captured([&] {
      auto& tables = wnmzcom1::tables;
      for (size_t f = 0; f < files.size(); ++f)
        tables.afn(1, static_cast<int64_t>(f + 1)) = fixed_field::fit(files[f].string(), 512);
      int32_t el2un = 0;
      set_elements::mzrfe(mz_auxiliary_units.axtun, el2un, errmes);
      set_elements::mztem(el2un, errmes);
      set_elements::copy_stelstorig();
      set_elements::mzmels(errmes);
      kvinc6::allssm("p", 1, errmes);
      kvinc6::kvinc6_vars.nssmp = 0;
      for (int32_t k = 1; k <= tables.numss; ++k) tables.ssmpst(k) = 0;
      qduni2("new", mzrun1.rdun, std::string_view("RDUN"), errmes);
      mzrun1.lfnord = 0;
      mzrun1.rdfsno = 1;
      kvinc1.prelim = true;
    });
  }

  // The end of a pass: the read unit is free again.
  void end_pass() {
    if (mzrun1.lfnord != 0) clseq(mzrun1.rdun, "keep", errmes);
    mzrun1.lfnord = 0;
  }

  // Every SET and SUBSET statement of the model in order, as the statement sequence runs them.
  // With subsets false, the SET statements only.
  outcome run_statements(bool sertab = true, bool subsets = true) {
    return run_captured([&] {
      errmes.assign(70, ' ');
      const auto& tables = wnmzcom1::tables;
      for (int32_t ig = 1; ig <= tables.numig; ++ig) {
        if (tables.igtp(ig) == "st") mzst("mz", ig, sertab, errmes);
        else if (tables.igtp(ig) == "ss" && subsets) mzniss(ig, errmes);
      }
    });
  }

  // The statement number of set `name`'s SET statement, or of subset k's SUBSET statement.
  int32_t statement_of(const std::string& kind, int32_t number) const {
    const auto& tables = wnmzcom1::tables;
    for (int32_t ig = 1; ig <= tables.numig; ++ig)
      if (tables.igtp(ig) == kind && tables.igtbn(ig) == number) return ig;
    return 0;
  }

  // The short names of set s, trimmed.
  static std::vector<std::string> elements(int32_t s) {
    const auto& tables = wnmzcom1::tables;
    std::vector<std::string> v;
    for (int32_t i = 0; i < tables.ssz(s); ++i) v.push_back(trimmed(tables.stel(tables.stadd(s) + i)));
    return v;
  }
  static std::vector<std::string> long_elements(int32_t s) {
    const auto& tables = wnmzcom1::tables;
    std::vector<std::string> v;
    for (int32_t i = 0; i < tables.ssz(s); ++i) v.push_back(trimmed(tables.longstel(tables.stadd(s) + i)));
    return v;
  }
  // The map of subset k.
  static std::vector<int64_t> map_of(int32_t k) {
    const auto& tables = wnmzcom1::tables;
    std::vector<int64_t> v;
    for (int32_t i = 0; i < tables.ssz(tables.ssltsn(k)); ++i)
      v.push_back(kvinc6::kvinc6_vars.ssmp(tables.ssmpst(k) + i));
    return v;
  }
};

}  // namespace kopa_test
