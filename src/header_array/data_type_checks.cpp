// The type-code predicates as lists of codes, the words describing each type, and the test of an
// expected element type against the one on file.
#include "header_array/data_type_checks.h"

#include <initializer_list>

#include "core/qd_output.h"
#include "core/termination.h"
#include "core/fixed_field.h"

namespace {

// Only dtype is trimmed, so a code listed with a trailing blank could not match. A blank dtype
// matches none of the lists below.
bool code_in(std::string_view dtype, std::initializer_list<std::string_view> codes) {
  const std::string_view c = fixed_field::rtrim(dtype);
  for (std::string_view x : codes) {
    if (c == x) return true;
  }
  return false;
}

// A null return marks an unknown letter; qdcdt2 relies on it to reject a bad newtp.
const char* type_word(char t) {
  switch (t) {
    case 'r': return "real";
    case 'd': return "double precision";
    case 'i': return "integer";
    case 'c': return "character";
    default: return nullptr;
  }
}

}  // namespace

bool datatpischar(std::string_view d) { return code_in(d, {"1C", "cl", "ce"}); }
bool datatpisint(std::string_view d) { return code_in(d, {"2I", "il", "ie"}); }
bool datatpisdouble(std::string_view d) { return code_in(d, {"DL", "DE", "dl", "de"}); }
bool datatpisrealsingle(std::string_view d) { return code_in(d, {"RL", "RE", "rl", "re", "2R"}); }
// The union of the lists in datatpisdouble and datatpisrealsingle, so a code added to either
// belongs here too.
bool datatpisreal(std::string_view d) {
  return code_in(d, {"RL", "RE", "DL", "DE", "rl", "re", "dl", "de", "2R"});
}
bool datatphasseteltinfo(std::string_view d) { return code_in(d, {"RE", "DE", "re", "de", "ie", "ce"}); }
// Letter case alone separates these codes from their datatpisv3 counterparts: "RE" passes here,
// "re" passes there.
bool datatpis7dim(std::string_view d) { return code_in(d, {"RL", "RE", "DL", "DE"}); }
bool datatpis2dim(std::string_view d) { return code_in(d, {"2I", "2R"}); }
bool datatpisv3(std::string_view d) { return code_in(d, {"rl", "re", "dl", "de", "cl", "ce", "il", "ie"}); }

void descdatatype(std::string_view dtype, std::string& descstring, int32_t& lendescstring) {
  std::string_view words;
  if (datatpisrealsingle(dtype)) {
    words = "real (single)";
  } else if (datatpisdouble(dtype)) {
    words = "real (double)";
  } else if (datatpisint(dtype)) {
    words = "integer";
  } else if (datatpischar(dtype)) {
    words = "string-valued";
  } else {
    return;
  }
  fixed_field::put_result(descstring, words);
  // Counts the words, not the field that holds them: "real (single)" gives 13 even in a
  // 20-character descstring.
  lendescstring = static_cast<int32_t>(words.size());
}

void qdcdt2(bool needexact, char extp, char newtp, bool& dtok, std::string& errmes) {
  static constexpr std::string_view rname = "QDCDT2";
  // Checking extp first ensures that xw below is not null when the message is built.
  if (extp != 'r' && extp != 'i' && extp != 'c' && extp != 'd') {
    fixed_field::put_result(errmes, std::string("E-Unexpected EXTP: ") + extp);
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  dtok = false;
  if (extp == newtp) {
    dtok = true;
    return;
  }
  const bool ext_real = extp == 'r' || extp == 'd';
  const bool new_real = newtp == 'r' || newtp == 'd';
  // With needexact false, 'r' against 'd' passes here, while 'i' against 'r' goes on to the
  // message.
  if (!needexact && ext_real && new_real) {
    dtok = true;
    return;
  }
  const char* xw = type_word(extp);
  const char* yw = type_word(newtp);
  // A letter without a word stops the run instead of counting as a mismatch: 'r' against 'l' ends
  // here, 'r' against 'i' does not.
  if (yw == nullptr) {
    fixed_field::put_result(errmes, std::string("E-Unexpected NEWTP: ") + newtp);
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  // An ordinary mismatch leaves errmes untouched, so callers must test dtok.
  qd_output::qd_to_out_1('t', 0, std::string(" \\\\n") + "Expected " + xw + " data but found " + yw +
                                     " data on the file.");
}

void qdcdt(char extp, char newtp, bool& dtok, std::string& errmes) {
  // Narrower than the check in qdcdt2: 'd' is refused as extp, though newtp may be 'd' and then
  // simply disagrees.
  if (extp != 'r' && extp != 'i' && extp != 'c') {
    fixed_field::put_result(errmes, std::string("E-Unexpected EXTP: ") + extp);
    termination::stop(termination::routine{"QDCDT"}, errmes, termination::error_class::program);
  }
  qdcdt2(true, extp, newtp, dtok, errmes);
}
