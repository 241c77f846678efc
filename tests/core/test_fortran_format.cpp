// The number formatter against a table written by the compiler's run time
// (tools/oracle/), plus the outputs our own documents state and hand-picked edge cases.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/fortran_format.h"

namespace ff = fortran_format;

namespace {

struct oracle_row {
  std::string kind;  // "8", "4" or "i"
  std::string descriptor;
  std::string value;  // hex bit pattern, or decimal integer
  bool refused = false;
  std::string output;
  int line = 0;
};

std::vector<oracle_row> load_table(const std::string& name) {
  std::ifstream in(std::string(KOPA_TEST_DATA) + "/" + name);
  std::vector<oracle_row> rows;
  std::string line;
  int no = 0;
  while (std::getline(in, line)) {
    ++no;
    if (line.empty()) continue;
    oracle_row r;
    r.line = no;
    std::istringstream ls(line);
    ls >> r.kind >> r.descriptor >> r.value;
    const auto open = line.find(" [");
    if (open == std::string::npos) {
      r.refused = line.ends_with(" ERR");
    } else {
      r.output = line.substr(open + 2, line.size() - open - 3);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

double real_of(const oracle_row& r) {
  const uint64_t bits = std::stoull(r.value, nullptr, 16);
  if (r.kind == "4") return std::bit_cast<float>(static_cast<uint32_t>(bits));
  return std::bit_cast<double>(bits);
}

std::string format_row(const oracle_row& r) {
  if (r.kind == "i") return ff::write_int(std::stoll(r.value), r.descriptor);
  return ff::write_real(real_of(r), r.descriptor, r.kind == "4" ? 4 : 8);
}

// Rows where the compiler's run time differs from our stated rule and the rule holds:
// G editing picks its form from the value rounded to d significant digits, exactly,
// while that run time compares against boundaries computed in floating point, so a
// value just below a boundary such as 0.95 (d = 1) is taken for the next decade.
const std::map<std::string, std::string>& stated_overrides() {
  static const std::map<std::string, std::string> m = {
      // 9.9999995 is stored just below 9.9999995: seven digits give 9.999999.
      {"8 G15.7 4023FFFFEF39085F", "   9.999999    "},
      {"8 G15.7E2 4023FFFFEF39085F", "   9.999999    "},
      {"8 1PG15.7E2 4023FFFFEF39085F", "   9.999999    "},
      {"8 -1PG15.7 4023FFFFEF39085F", "   9.999999    "},
      {"8 2PG15.7 4023FFFFEF39085F", "   9.999999    "},
      {"8 3PG15.7 4023FFFFEF39085F", "   9.999999    "},
      {"8 -2PG15.7 4023FFFFEF39085F", "   9.999999    "},
      // 0.95 is stored just below 0.95: one digit gives 0.9.
      {"8 G8.1 3FEE666666666666", " 0.9    "},
      {"8 G0.1 3FEE666666666666", "0.9"},
      {"8 1PG6.1 3FEE666666666666", ".9    "},
      // 32-bit values where single-precision boundaries are far from the exact ones.
      {"4 1PG15.7E2 411FFFFF", "   9.999999    "},  // 9.99999905
      {"4 G15.7 411FFFFF", "   9.999999    "},
      {"4 1PG15.7E2 3DCCCCCC", "  9.9999994E-02"},  // 0.099999994
      {"4 G15.7 3DCCCCCC", "  0.9999999E-01"},
      {"4 1PG15.7E2 497423FF", "   999999.9    "},  // 999999.94
  };
  return m;
}

}  // namespace

TEST(FortranFormatOracle, EveryRowOfTheCompilerTableMatches) {
  const auto rows = load_table("fortran_format_gfortran.txt");
  ASSERT_GT(rows.size(), 5000u);
  int failures = 0;
  for (const auto& r : rows) {
    const std::string key = r.kind + " " + r.descriptor + " " + r.value;
    const bool valid = r.kind == "i" ? ff::valid_int_descriptor(r.descriptor)
                                     : ff::valid_real_descriptor(r.descriptor);
    if (r.refused) {
      // Refused for every value, or (G's scale factor, checked in the exponent form only)
      // for this value.
      bool refused = !valid;
      if (valid) {
        try {
          format_row(r);
        } catch (const std::invalid_argument&) {
          refused = true;
        }
      }
      if (!refused && ++failures <= 40)
        ADD_FAILURE() << "line " << r.line << ": " << key << " is refused by the compiler";
      continue;
    }
    // The run time checks a descriptor's scale factor and digits only for finite values.
    const bool finite = r.kind == "i" || std::isfinite(real_of(r));
    if (!valid && !finite) continue;
    if (!valid) {
      if (++failures <= 40) ADD_FAILURE() << "line " << r.line << ": " << key << " not accepted";
      continue;
    }
    std::string expected = r.output;
    if (auto it = stated_overrides().find(key); it != stated_overrides().end())
      expected = it->second;
    const std::string got = format_row(r);
    if (got != expected && ++failures <= 40)
      ADD_FAILURE() << "line " << r.line << ": " << key << "\n  expected [" << expected
                    << "]\n  got      [" << got << "]";
  }
  EXPECT_EQ(failures, 0);
}

TEST(FortranFormatOracle, OverridesNameRowsOfTheTable) {
  std::map<std::string, const oracle_row*> by_key;
  const auto rows = load_table("fortran_format_gfortran.txt");
  for (const auto& r : rows) by_key[r.kind + " " + r.descriptor + " " + r.value] = &r;
  for (const auto& [key, out] : stated_overrides()) {
    auto it = by_key.find(key);
    ASSERT_NE(it, by_key.end()) << key;
    EXPECT_FALSE(it->second->refused) << key;
    EXPECT_NE(it->second->output, out) << key << " does not differ from the table";
  }
}

// Outputs stated for the default real conversion and the message formats.
TEST(FortranFormatStated, DefaultRealFormAndMessageFormats) {
  struct stated {
    double value;
    const char* descriptor;
    int kind;
    const char* field;  // the whole field, blanks included
  };
  const stated cases[] = {
      {1.5, "1PG15.7E2", 4, "   1.500000    "},
      {123.456, "1PG15.7E2", 4, "   123.4560    "},
      {0.25, "1PG15.7E2", 4, "  0.2500000    "},
      {1234567.0, "1PG15.7E2", 4, "   1234567.    "},
      {12345678.0, "1PG15.7E2", 4, "  1.2345678E+07"},
      {-2.0, "1PG15.7E2", 4, "  -2.000000    "},
      {0.0, "1PG15.7E2", 4, "   0.000000    "},
      {80.0, "1PG15.7E2", 4, "   80.00000    "},
      {1.0e-6, "1PG15.7E2", 4, "  1.0000000E-06"},
      {1.5, "1PG15.7E2", 8, "   1.500000    "},
      {0.05, "1PG15.7E2", 8, "  5.0000000E-02"},
      {123.456, "1PG15.7E2", 8, "   123.4560    "},
      {1.0e100, "1PG15.7E2", 8, "***************"},  // three exponent digits needed
      {1.23456789e10, "1PG15.8E2", 8, " 1.23456789E+10"},
      {1.0e11, "1PG20.11E3", 8, "  1.00000000000E+011"},
      {3.14159, "F12.2", 4, "        3.14"},
      {12.5, "F7.5", 4, "*******"},
      {1234.567, "F10.2", 4, "   1234.57"},
      {2.0e6, "E8.1", 4, " 0.2E+07"},
      {1234.5, "F8.1", 4, "  1234.5"},
  };
  for (const auto& c : cases) {
    const double v = c.kind == 4 ? static_cast<double>(static_cast<float>(c.value)) : c.value;
    EXPECT_EQ(ff::write_real(v, c.descriptor, c.kind), c.field)
        << c.value << " with " << c.descriptor;
  }
  EXPECT_EQ(ff::write_int(-9223372036854775807LL, "I0"), "-9223372036854775807");
  EXPECT_EQ(ff::write_int(-5, "I0.3"), "-005");
  EXPECT_EQ(ff::write_int(5, "I3"), "  5");
}

// G picks its form from the value rounded to d significant digits.
TEST(FortranFormatStated, GeneralFormFollowsRoundedMagnitude) {
  // 0.95 is stored just below 0.95: one significant digit gives 0.9, fixed point.
  EXPECT_EQ(ff::write_real(0.95, "G8.1"), " 0.9    ");
  // Rounds up to the next power of ten and so to one digit fewer after the point.
  EXPECT_EQ(ff::write_real(9.9999996, "1PG15.7E2"), "   10.00000    ");
  // Seven digits choose the exponent form, which then shows eight.
  EXPECT_EQ(ff::write_real(9999999.6, "1PG15.7E2"), "  9.9999996E+06");
  EXPECT_EQ(ff::write_real(0.099999996, "1PG15.7E2"), "  0.1000000    ");
  EXPECT_EQ(ff::write_real(0.09999999, "1PG15.7E2"), "  9.9999990E-02");
}

// A 32-bit real is formatted on its exact binary value; the double nearest its shortest
// decimal text formats as the decimal number that was read.
TEST(FortranFormatStated, SinglePrecisionExactAndAsRead) {
  EXPECT_EQ(ff::write_real(0.05f, "1PG15.7E2", 4), "  5.0000001E-02");
  EXPECT_EQ(ff::write_real(ff::shortest_decimal_value(0.05f), "1PG15.7E2", 4), "  5.0000000E-02");
  EXPECT_EQ(ff::write_real(ff::shortest_decimal_value(1.0e-6f), "1PG15.8E2", 4), " 1.00000000E-06");
  EXPECT_EQ(ff::write_real(1.0e-6f, "1PG15.8E2", 4), " 9.99999997E-07");
  EXPECT_EQ(ff::shortest_decimal_value(123.456f), 123.456);
  EXPECT_TRUE(std::isnan(ff::shortest_decimal_value(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_EQ(ff::shortest_decimal_value(-std::numeric_limits<float>::infinity()),
            -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::signbit(ff::shortest_decimal_value(-0.0f)));
}

// The value of a 32-bit real's shortest text is the text read back correctly rounded,
// whichever way it is computed: a sweep over the bit patterns (every exponent, both signs,
// subnormals, the largest finite) against reading the text with from_chars.
TEST(FortranFormatStated, ShortestDecimalValueIsTheTextReadBack) {
  int checked = 0;
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
    const float f = std::bit_cast<float>(static_cast<uint32_t>(bits));
    if (!std::isfinite(f)) continue;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, f);
    double expected = 0;
    std::from_chars(buf, res.ptr, expected);
    const double got = ff::shortest_decimal_value(f);
    ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected)) << std::string(buf, res.ptr);
    ++checked;
  }
  for (const float f : {std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), 1e22f, 1e23f,
                        9007199254740993.0f, 123456792.0f, 0.1f, -0.0f}) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, f);
    double expected = 0;
    std::from_chars(buf, res.ptr, expected);
    EXPECT_EQ(std::bit_cast<uint64_t>(ff::shortest_decimal_value(f)), std::bit_cast<uint64_t>(expected));
  }
  EXPECT_GT(checked, 60000);
}

TEST(FortranFormatDescriptor, NotationAndRefusals) {
  // Blanks, lower case, enclosing parentheses, a comma after the scale factor.
  EXPECT_EQ(ff::write_real(1.5, "(1PG15.7E2          )"), "   1.500000    ");
  EXPECT_EQ(ff::write_real(1.5, " 1p g15.7e2"), "   1.500000    ");
  EXPECT_EQ(ff::write_real(0.05, "1P,G15.7E2"), "  5.0000000E-02");
  EXPECT_EQ(ff::write_int(42, "(I10)"), "        42");
  // G with the exponent letter D.
  EXPECT_EQ(ff::write_real(0.05, "1PG16.7D2"), "   5.0000000D-02");
  EXPECT_EQ(ff::write_real(1.5, "1PG16.7D3"), "   1.500000     ");
  EXPECT_EQ(ff::write_real(1.0e-200, "1PG16.7D3"), "  1.0000000D-200");

  for (const char* bad : {"", "()", "X5", "F5", "F5.", "G10", "G10.0", "E7.0", "E10.0",
                          "2PE10.0", "-4PE12.4", "G7.0", "2PG8.0", "D10.3E2", "F10.3E2", "I5.3E2",
                          "1PI5", "I2.5", "F10.3x", "1P", "P5.2", "E12.4E", "F-3.1",
                          "F99999.3", "ES12.4D2"}) {
    EXPECT_FALSE(ff::valid_real_descriptor(bad)) << bad;
    EXPECT_THROW(ff::write_real(1.0, bad), std::invalid_argument) << bad;
  }
  EXPECT_FALSE(ff::valid_int_descriptor("F10.3"));
  EXPECT_FALSE(ff::valid_real_descriptor("I10"));
  EXPECT_TRUE(ff::valid_int_descriptor("I0"));
  EXPECT_TRUE(ff::valid_real_descriptor("G0"));
  EXPECT_TRUE(ff::valid_real_descriptor("1PE7.0"));
  EXPECT_THROW(ff::write_int(1, "G10.3"), std::invalid_argument);
}

// G's scale factor acts only in its exponent form: out of range there, the value is
// refused; in the fixed-point form it is written. Gw.0 always takes the exponent form.
// A minimal-width field whose exponent does not fit is asterisks, never empty.
TEST(FortranFormatEdges, ScaledGeneralFormsAndNarrowMinimalExponents) {
  EXPECT_EQ(ff::write_real(1.0, "5PG12.3"), "    1.00    ");
  EXPECT_EQ(ff::write_real(1.5, "4PG10.2"), "   1.5    ");
  EXPECT_THROW(ff::write_real(1.0e5, "4PG10.2"), std::invalid_argument);
  EXPECT_THROW(ff::write_real(0.05, "-2PG10.2"), std::invalid_argument);
  EXPECT_EQ(ff::write_real(1.5, "1PG7.0"), " 2.E+00");
  EXPECT_EQ(ff::write_real(0.0, "1PG7.0"), " 0.E+00");
  EXPECT_EQ(ff::write_real(1.0e10, "E0.3E1"), "****");
  EXPECT_EQ(ff::write_real(-1.0e10, "E0.3E1"), "*****");
  EXPECT_EQ(ff::write_real(1.0e5, "E0.3E1"), "0.100E+6");
}

TEST(FortranFormatEdges, SpecialValuesAndWideFields) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(ff::write_real(-nan, "F6.2"), "   NaN");
  EXPECT_EQ(ff::write_real(-inf, "F9.2"), "-Infinity");
  EXPECT_EQ(ff::write_real(-inf, "F8.2"), "    -Inf");
  EXPECT_EQ(ff::write_real(inf, "F2.0"), "**");
  // Every digit of the largest double in a long fixed field, and decimals past them.
  const std::string big = ff::write_real(std::numeric_limits<double>::max(), "F0.0");
  EXPECT_EQ(big.size(), 310u);
  EXPECT_TRUE(big.starts_with("17976931348623157081452742373170435679807056752584499659891747680"));
  EXPECT_EQ(ff::write_real(0.1, "F0.60"),
            ".100000000000000005551115123125782702118158340454101562500000");
  // The smallest subnormal to all its digits.
  const std::string tiny = ff::write_real(std::numeric_limits<double>::denorm_min(), "ES0.760");
  EXPECT_TRUE(tiny.starts_with("4.94065645841246544176568792868221372365059802614324764425585682"));
  EXPECT_TRUE(tiny.ends_with("0000E-324"));
  // Scale factors that move the rounding position left of the point.
  EXPECT_EQ(ff::write_real(1250.0, "-3PF8.0"), "      1.");
  EXPECT_EQ(ff::write_real(1500.0, "-3PF8.0"), "      2.");
  EXPECT_EQ(ff::write_real(2500.0, "-3PF8.0"), "      2.");
  EXPECT_EQ(ff::write_real(2500.0000000000005, "-3PF8.0"), "      3.");
  EXPECT_EQ(ff::write_real(499.0, "-3PF8.0"), "      0.");
  EXPECT_EQ(ff::write_real(500.0, "-3PF8.0"), "      0.");
  EXPECT_EQ(ff::write_real(500.00000000000006, "-3PF8.0"), "      1.");
  EXPECT_EQ(ff::write_real(-0.0, "-3PF8.0"), "     -0.");
  // Integers at the ends of the range.
  EXPECT_EQ(ff::write_int(std::numeric_limits<int64_t>::min(), "I0"), "-9223372036854775808");
  EXPECT_EQ(ff::write_int(std::numeric_limits<int64_t>::min(), "I20"), "-9223372036854775808");
  EXPECT_EQ(ff::write_int(std::numeric_limits<int64_t>::min(), "I19"), "*******************");
  EXPECT_EQ(ff::write_int(0, "I3.0"), "   ");
  // A G field too narrow for the fixed-point part and its trailing blanks.
  EXPECT_EQ(ff::write_real(1.0, "G4.1"), "****");
}

TEST(FortranFormatAppend, AppendsWithoutTouchingWhatIsThere) {
  const auto ed = ff::parse_descriptor("F8.3");
  ASSERT_TRUE(ed);
  std::string out = "x=";
  ff::append_real(out, 2.0, *ed);
  ff::append_real(out, -0.0005, *ed);
  EXPECT_EQ(out, "x=   2.000  -0.001");
  EXPECT_THROW(ff::append_int(out, 1, *ed), std::invalid_argument);
}

// The integer path of fixed-point fields writes exactly what the general digit path
// writes: random values of every magnitude, exact halves at each rounding position (ties
// to even), the ends of the path's range, subnormals, signed zeros, and fields that overflow
// to asterisks, under F and G forms with and without scale factors and minimal widths.
TEST(FortranFormatAppend, IntegerPathMatchesTheDigitPath) {
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 9.99995, 99999.5,
                                0.00005, 0.00015, 0.00025, 1e-300, -1e-300, 5e-324, 2.2250738585072014e-308,
                                1e300, -1e300, 9.2233720368547758e18, 9.2233720368547748e18, 1e19, 1e22,
                                std::ldexp(1.0, 63), std::ldexp(1.0, 63) - 1024, 0.1, 0.01, 0.099999999,
                                1e-5, 123456789.125, -0.0000499, 3.4028234663852886e38};
  // Both sides of every power of ten in reach, and values that round up to one.
  for (int k = -4; k <= 20; ++k) {
    const double p = std::pow(10.0, k);
    for (const double f : {1.0, 0.99995, 0.9999999, 0.995, 0.788, 1.00005})
      values.push_back(p * f);
    values.push_back(std::nextafter(p, 0.0));
    values.push_back(std::nextafter(p, 1e300));
  }
  std::mt19937_64 gen(41);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-25, 25), bits(1, 60), places(0, 12);
  for (int k = 0; k < 4000; ++k) {
    const double v = mantissa(gen) * std::pow(10.0, exponent(gen));
    values.push_back(k % 2 == 0 ? v : -v);
    values.push_back(static_cast<double>(static_cast<float>(v)));
    // An exact half at a decimal position: (2j + 1) / 2 / 10^p is rarely exact in binary,
    // but (2j + 1) / 2^b is, and it is a tie wherever 2^b divides 10^p x 2.
    const double tie = std::ldexp(static_cast<double>(2 * (gen() % 100000) + 1), -bits(gen) % 20);
    values.push_back(tie);
    values.push_back(std::round(v * std::pow(10.0, places(gen))) / std::pow(10.0, places(gen)));
  }
  const char* const descriptors[] = {"F10.4", "F8.3", "F6.0", "F3.1", "F4.2", "F1.0", "F0.3", "F0.0", "F25.19",
                                     "F12.19", "F30.12", "2PF10.4", "-1PF8.2", "-3PF8.0", "F40.17", "G10.4",
                                     "G12.6E3", "G5.1", "G0", "G0.5", "1PG15.7E2", "G10.1", "G30.19", "G8.3",
                                     "-2PG12.5", "F21.20", "G25.20", "F150.1"};
  for (const char* text : descriptors) {
    const auto ed = ff::parse_descriptor(text);
    ASSERT_TRUE(ed) << text;
    for (const double v : values)
      for (const int kind : {4, 8}) {
        std::string fast = "x", general = "x";
        bool fast_threw = false, general_threw = false;
        try {
          ff::append_real(fast, v, *ed, kind);
        } catch (const std::invalid_argument&) {
          fast_threw = true;
        }
        try {
          ff::append_real_by_digits(general, v, *ed, kind);
        } catch (const std::invalid_argument&) {
          general_threw = true;
        }
        ASSERT_EQ(fast_threw, general_threw) << text << " " << std::hexfloat << v;
        ASSERT_EQ(fast, general) << text << " " << std::hexfloat << v;
      }
  }
}

// The fields of a display's values, as they are written: fixed-point forms of the widths
// and decimals the displays use, the general form past them, fields wider than the text.
TEST(FortranFormatAppend, DisplayFieldsAreTheFieldsWritten) {
  const struct {
    const char* descriptor;
    double value;
    const char* field;
  } cases[] = {
      {"F9.4", 1.5, "   1.5000"},        {"F9.4", -2.25, "  -2.2500"},     {"F9.4", 0.00005, "   0.0001"},
      {"F9.4", -0.00004, "  -0.0000"},   {"F9.4", 1234.56785, "1234.5678"}, {"F9.4", 12345.5, "*********"},
      {"F9.1", 0.25, "      0.2"},       {"F9.1", 0.35, "      0.3"},     {"F9.0", 2.5, "       2."},
      {"F11.2", -98765.125, "  -98765.12"}, {"F5.4", 0.5, ".5000"},       {"F5.4", -0.5, "*****"},
      {"G9.4", 25000000.5, ".2500E+08"}, {"G13.4", 0.0005, "   0.5000E-03"}, {"G13.4", 12.5, "    12.50    "},
  };
  for (const auto& c : cases) {
    const auto ed = ff::parse_descriptor(c.descriptor);
    ASSERT_TRUE(ed) << c.descriptor;
    std::string out = "|";
    ff::append_real(out, c.value, *ed);
    EXPECT_EQ(out, std::string("|") + c.field) << c.descriptor << " " << c.value;
  }
  // Wider than the room of the text: blanks before it.
  const auto wide = ff::parse_descriptor("F150.1");
  ASSERT_TRUE(wide);
  std::string out;
  ff::append_real(out, -2.5, *wide);
  EXPECT_EQ(out, std::string(146, ' ') + "-2.5");
}
