#include <gtest/gtest.h>

#include "core/error_handlers.h"
#include "core/qdbas1.h"
#include "core_fixtures.h"

using kopa_test::line_index;
using kopa_test::outcome;
using kopa_test::run_captured;

namespace {

class ErrorHandlers : public core_test::stop_fixture {};

// Compiler code reported by the file layer in a test.
std::string g_code;
void use_compiler_code(const std::string& code) {
  g_code = code;
  core_services.qdccmp = [](std::string& cmpile, std::string&) { cmpile = g_code; };
}

TEST_F(ErrorHandlers, AllocationFailure) {
  std::string e;
  outcome r = run_captured([&] { qdaerr(5014, e); });
  EXPECT_GE(line_index(r, "  %% Trying to allocate something already allocated."), 0);
  EXPECT_GE(line_index(r, "  (IOSTAT value is 5014.)"), 0);
  EXPECT_EQ(e, "E-Insufficient memory, or, trying to allocate something already allocated");

  r = run_captured([&] { qdaerr(41, e); });
  EXPECT_GE(line_index(r, "  %% Unable to allocate sufficient memory."), 0);
  EXPECT_GE(line_index(r, "  (IOSTAT value is 41.)"), 0);
  EXPECT_EQ(e, "E-Insufficient memory");

  use_compiler_code("IF64  ");
  r = run_captured([&] { qdaerr(151, e); });
  EXPECT_EQ(e, "E-Trying to allocate something already allocated");
  use_compiler_code("XX99  ");
  r = run_captured([&] { qdaerr(5014, e); });
  EXPECT_EQ(e, "E-Insufficient memory");
}

TEST_F(ErrorHandlers, DeallocationFailure) {
  std::string e;
  outcome r = run_captured([&] { qdderr(2, e); });
  EXPECT_FALSE(r.stopped);
  EXPECT_GE(line_index(r, "  %% Error deallocating memory."), 0);
  EXPECT_EQ(e, "E-Deallocation error");

  r = run_captured([&] { qdderr(1, e); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, "  %% Trying to deallocate something not allocated."), 0);
}

TEST_F(ErrorHandlers, IoStatusExplained) {
  outcome r = run_captured([] { qdtios(5008); });
  const std::vector<std::string> expected = {" ", " %% GFortran error message is:",
                                             " Tried to read past end-of-file record", " "};
  EXPECT_EQ(r.lines, expected);
  r = run_captured([] { qdtios(7); });
  EXPECT_EQ(r.out, "");

  // The message of a failed open explains the next status once, whatever its value.
  qdbas1_variables.iomsgstring = "Cannot open file 'x.har': No such file";
  r = run_captured([] { qdtios(7); });
  EXPECT_GE(line_index(r, " Cannot open file 'x.har': No such file"), 0);
  r = run_captured([] { qdtios(7); });
  EXPECT_EQ(r.out, "");
}

TEST_F(ErrorHandlers, ReadWriteAndEndOfFileHandlers) {
  static int32_t described = 0;
  core_services.qdtun = [](int32_t unit) { described = unit; };
  std::string e;
  outcome r = run_captured([&] { qdeofe(55, e); });
  EXPECT_EQ(e, "E--END OF FILE DURING READ");
  EXPECT_GE(line_index(r, "   **STOP since end of file reached during"), 0);
  EXPECT_GE(line_index(r, "     a read statement from unit number 55."), 0);
  EXPECT_EQ(described, 55);

  r = run_captured([&] { qdrerr(56, 5016, e); });
  EXPECT_EQ(e, "E-Read error");
  EXPECT_GE(line_index(r, "   **STOP since error during read from unit number 56."), 0);
  EXPECT_GE(line_index(r, "      (IOSTAT value is 5016.)"), 0);
  EXPECT_GE(line_index(r, " Attempted to read more data than exists in a record"), 0);

  r = run_captured([&] { qdwerr(57, 28, e); });
  EXPECT_EQ(e, "E-WRITE ERROR");
  EXPECT_EQ(qdrun.QDRCON[25], 'y');
  EXPECT_GE(line_index(r, "   ** ERROR during write to unit number 57."), 0);
  EXPECT_GE(line_index(r, "  Is the disk full?"), 0);

  r = run_captured([&] { qdiwer(-1, e); });
  EXPECT_EQ(e, "E-Internal write error");
  EXPECT_GE(line_index(r, " end-of-file condition occurred"), 0);
}

TEST_F(ErrorHandlers, ErrorReturnLines) {
  outcome r = run_captured([] { peret(std::string(48, 'A')); });
  EXPECT_EQ(r.lines, std::vector<std::string>{"   (ERROR RETURN FROM ROUTINE: " +
                                              std::string(48, 'A') + ")"});
  r = run_captured([] { peret(std::string(49, 'A')); });
  EXPECT_EQ(r.lines, std::vector<std::string>{"  **ERROR during internal write in PERET."});

  r = run_captured([] { peretm("QDREC", std::string(70, ' ')); });
  EXPECT_EQ(r.lines, (std::vector<std::string>{" ", "   (ERROR RETURN FROM ROUTINE: QDREC)",
                                               "   ( )"}));
  r = run_captured([] { peretm("QDREC", "E-Bad   "); });
  EXPECT_EQ(r.lines.back(), "   (E-Bad)");
  r = run_captured([] { peretm("QDREC", std::string(76, 'm')); });
  EXPECT_EQ(r.lines, (std::vector<std::string>{" ", "   (ERROR RETURN FROM ROUTINE: QDREC)",
                                               "  **ERROR during internal write in PERETM."}));
  r = run_captured([] { peretm(std::string(49, 'A'), "E-x"); });
  EXPECT_EQ(r.lines, std::vector<std::string>{"  **ERROR during internal write in PERETM."});
}

TEST_F(ErrorHandlers, RoutineThatMustNotBeCalled) {
  std::string e;
  outcome r = run_captured([&] { qdncal("MZXYZ   ", e); });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(e, "E-Routine should not be called");
  EXPECT_GE(line_index(r, "  Subroutine 'MZXYZ' should not be called in this setting."), 0);
  EXPECT_GE(line_index(r, "   (ERROR RETURN FROM ROUTINE: QDNCAL)"), 0);
  EXPECT_GE(line_index(r, "   (E-Routine should not be called)"), 0);

  r = run_captured([&] { wncnsi(e); });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(e, "E-Routine should not be called");
  EXPECT_EQ(r.lines.back(), "   (ERROR RETURN FROM ROUTINE: WNCNSI)");
}

TEST_F(ErrorHandlers, ArraySizeLimitOnlyIn32BitBuilds) {
  struct row {
    const char* code;
    int64_t bytes;
    bool too_big;
    int64_t limit;
  };
  const row rows[] = {
      {"GF32  ", 1800000000, false, 1800000000}, {"GF32  ", 1800000001, true, 1800000000},
      {"IF32  ", 1800000001, true, 1800000000},  {"LF90  ", 1800000001, true, 1800000000},
      {"GF64  ", 1800000001, false, 0},          {"LF95  ", 4000000000, false, 0},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.code);
    use_compiler_code(c.code);
    bool big = !c.too_big;
    int64_t limit = -5;
    std::string e;
    qdtoobigtoa(c.bytes, 'r', big, limit, e);
    EXPECT_EQ(big, c.too_big);
    EXPECT_EQ(limit, c.limit);
  }
  // This build reports the 64-bit code of its tool chain.
  core_services.qdccmp = nullptr;
  EXPECT_EQ(build_compiler_code(), "GF64  ");
}

TEST_F(ErrorHandlers, InternalErrorBannerOnAUnit) {
  const auto p = open_unit(73, "banner.txt");
  outcome r = run_captured([] { qdpger(73, "E-x"); });
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(qdbas1_variables.qdinternalerroroccurred, 1);
  unit_io::close_all();
  const auto lines = kopa_test::read_lines(p);
  ASSERT_EQ(lines.size(), 13u);  // "data" and the banner
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "  " + std::string(56, '%'));
  EXPECT_EQ(lines[12], "");
}

}  // namespace
