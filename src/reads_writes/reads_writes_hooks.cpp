/*
 * Fills three slots of value_writer_services, so the model tables can call the coefficient writer
 * and reader. One slot takes mzwcuvv directly; the other two take lambdas with shorter argument
 * lists that supply the fixed arguments themselves.
 */
#include "reads_writes/reads_writes_hooks.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model_tables/value_writer_services.h"
#include "reads_writes/coefficient_reads.h"
#include "reads_writes/coefficient_value_writer.h"

void reads_writes_register_hooks() {
  value_writer_services.mzwcuvv = &::mzwcuvv;
  value_writer_services.mzwcvva = [](int32_t csno, int32_t unit, std::string_view header, std::string_view longname,
                                     std::string& errmes) {
    mzwcuvv("cs", csno, "har", unit, header, longname, false, false, errmes);
  };
  // The slot has no parameter for txoo, so a local three-blank string is passed and its contents
  // are dropped on return.
  value_writer_services.mzrdpcu = [](int32_t unit, std::string_view header, int32_t csno,
                                     const std::array<int32_t, 7>& argsetno, bool doingpostsim,
                                     std::string_view chstel, bool report, std::string& errmes) {
    std::string txoo(3, ' ');
    mzrdpcu(unit, 'h', header, "cs", csno, argsetno, {}, doingpostsim, chstel, report, txoo, errmes);
  };
}
