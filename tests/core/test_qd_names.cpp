/*
 * Checks the rules that decide whether a name is legal for its kind: a first letter, a maximum
 * length and permitted characters. qdchname uses the limit belonging to the kind, while qdchname2
 * takes one from the caller. An illegal name is an ordinary result, reported through isok and a
 * message cut or padded to the caller's field. An unknown kind is a stop that leaves its reason in
 * errmes.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/qd_names.h"
#include "../support/capture.h"
#include "../support/run_state.h"
#include "../support/stops.h"

using kopa_test::stdout_of;
using kopa_test::expect_stop;

namespace {

class QdNames : public kopa_test::run_state {};

// Starts with a blank because the kind, with its first letter in upper case, is put in front.
constexpr const char* chars_msg = " names can contain only letters, digits, \"_\" or \"@\".";
constexpr const char* element_msg =
    " names must contain only printable characters and must not contain quote \" or "
    "exclamation mark ! or square brackets [ or ].";

// One call and its expected outcome. checkall turns on the character check for kinds other than
// set elements, whose characters are checked either way.
struct name_case {
  const char* type;
  const char* name;
  bool checkall;
  bool isok;
  std::string message;  // empty when legal
};

TEST_F(QdNames, LegalityByKind) {
  // Limits are probed one character over, such as 16 letters for a variable (15). Trailing blanks
  // do not count, so 12 letters and two blanks pass as a coefficient. Case matters for set
  // elements: "Set element" is limited to 12 characters, while "set element" takes 26.
  const name_case cases[] = {
      {"coefficient", "ABC_1", true, true, ""},
      {"coefficient", "A@b9", true, true, ""},
      {"coefficient", "1ABC", true, false, "Coefficient names must begin with a letter."},
      {"coefficient", "_ABC", false, false, "Coefficient names must begin with a letter."},
      {"coefficient", "ABCDEFGHIJKLM", false, false, "Coefficient names are restricted to 12 characters."},
      {"coefficient", "ABCDEFGHIJKL  ", true, true, ""},
      {"coefficient", "AB-C", true, false, std::string("Coefficient") + chars_msg},
      {"coefficient", "AB-C", false, true, ""},
      {"COEFFICIENT", "1x", false, false, "COEFFICIENT names must begin with a letter."},
      {"Coefficient", "x", false, true, ""},
      {"variable", "abcdefghijklmnop", false, false, "Variable names are restricted to 15 characters."},
      {"linear variable", "abcdefghijklmno", true, true, ""},
      {"levels variable", "abcdefghijklm", true, false, "Levels variable names are restricted to 12 characters."},
      {"equation", "E_abcdefghijklmnopqr", true, true, ""},
      {"complementarity", "abcdefghijk", true, false, "Complementarity names are restricted to 10 characters."},
      {"set", "COM", true, true, ""},
      {"set", "a b", true, false, std::string("Set") + chars_msg},
      {"logical file", "abcdefghijklmnopqrstu", true, false, "Logical file names are restricted to 20 characters."},
      {"Set element", "abcdefghijklm", false, false, "Set element names are restricted to 12 characters."},
      {"set element", "abcdefghijklmnopqrstuvwxyz", false, true, ""},
      {"set element", "ab cd", false, true, ""},
      {"set element", "ab[1]", false, false, std::string("Set element") + element_msg},
      {"set element", "a!b", false, false, std::string("Set element") + element_msg},
      {"Set element", "a\"b", false, false, std::string("Set element") + element_msg},
      {"set element", "a\tb", false, false, std::string("Set element") + element_msg},
      {"set element", "1ab", false, false, "Set element names must begin with a letter."},
      {"set element", "a-b.c", false, true, ""},
      {"set", "", true, false, "Set names must begin with a letter."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + ": " + c.name);
    // The filler shows whether the message was written, and isok starts at the opposite of the
    // expected value so that an unset result fails.
    std::string message(200, '#');
    std::string errmes;
    bool isok = !c.isok;
    qdchname(c.type, c.name, c.checkall, isok, message, errmes);
    EXPECT_EQ(isok, c.isok);
    if (c.isok) {
      EXPECT_EQ(message, std::string(200, '#'));  // left alone
    } else {
      std::string want = c.message;
      // The message is padded with blanks to the full field, so no filler may remain.
      want.resize(200, ' ');
      EXPECT_EQ(message, want);
    }
    EXPECT_EQ(errmes, "");
  }
}

TEST_F(QdNames, EveryKindTakesAOneLetterName) {
  for (const char* type : {"coefficient", "variable", "linear variable", "levels variable", "equation",
                           "complementarity", "set", "logical file", "Set element", "set element"}) {
    std::string message(10, ' ');
    std::string errmes;
    bool isok = false;
    qdchname(type, "q", true, isok, message, errmes);
    EXPECT_TRUE(isok) << type;
  }
}

TEST_F(QdNames, CallerMaximumAndShortMessages) {
  std::string message(30, ' ');
  std::string errmes;
  bool isok = true;
  // Six letters exceed the caller's limit of 5, and the message is cut after the 30 characters of
  // its field.
  qdchname2("coefficient", "ABCDEF", false, 5, isok, message, errmes);
  EXPECT_FALSE(isok);
  EXPECT_EQ(message, "Coefficient names are restrict");  // cut to its field
  // The lower-case kind ignores even a limit given by the caller: 16 letters pass with a maximum
  // of 5.
  qdchname2("set element", "ABCDEFGHIJKLMNOP", false, 5, isok, message, errmes);
  EXPECT_TRUE(isok);
  qdchname2("Set element", "ABCDEF", false, 5, isok, message, errmes);
  EXPECT_FALSE(isok);
  // With a field of length 0 there is no room for a message, but isok still reports the result.
  std::string none;
  qdchname("set", "1", false, isok, none, errmes);
  EXPECT_FALSE(isok);
  EXPECT_EQ(none, "");
}

TEST_F(QdNames, UnknownKindsStop) {
  // Mixed spellings of "set element" are refused, although "COEFFICIENT" is accepted. The last
  // kind has 21 characters and fails on its length before it is looked up.
  const std::pair<const char*, const char*> cases[] = {
      {"SET ELEMENT", "E-Unexpected TypeString: SET ELEMENT"},
      {"Set Element", "E-Unexpected TypeString: Set Element"},
      {"parameter", "E-Unexpected TypeString: parameter"},
      {"abcdefghijklmnopqrstu", "E-MaxLenTypeString is too small"},
  };
  for (const auto& [type, want] : cases) {
    for (bool two : {false, true}) {
      std::string message(20, ' ');
      std::string errmes;
      bool isok = true;
      // stdout_of sits inside expect_stop, so the printed text is captured and the stop travels on
      // to the outer check.
      expect_stop([&] {
        stdout_of([&] {
          if (two) qdchname2(type, "abc", false, 12, isok, message, errmes);
          else qdchname(type, "abc", false, isok, message, errmes);
        });
      });
      EXPECT_EQ(errmes, want);
      // isok was true before the call, so the routine must clear it before it stops.
      EXPECT_FALSE(isok);
    }
  }
}

}  // namespace
