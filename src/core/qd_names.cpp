// The name-legality checks: the kind word recognised once, then length and characters of the
// name tested against that kind's rules.
#include "core/qd_names.h"

#include <algorithm>
#include <optional>

#include "core/fixed_field.h"
#include "core/qd_checks.h"
#include "core/qd_numtext.h"
#include "core/qd_text.h"
#include "core/termination.h"

namespace {

constexpr int32_t max_len_type_string = 20;

struct kind_entry {
  std::string_view word;  // lower case
  int32_t max_length;
};

constexpr kind_entry kinds[] = {
    {"coefficient", 12}, {"variable", 15},       {"linear variable", 15},
    {"levels variable", 12}, {"equation", 20},   {"complementarity", 10},
    {"set", 12},         {"logical file", 20},
};

enum class kind_class { other, set_element_capital, set_element_lower };

struct kind_info {
  kind_class cls;
  int32_t max_length;
};

// Steps shared by both routines: the type word's length and its kind. nullopt after a
// stop that returned.
std::optional<kind_info> recognise_type(std::string_view rname, std::string_view typestring,
                                        std::string& errmes) {
  const std::string_view t = fixed_field::rtrim(typestring);
  if (static_cast<int32_t>(t.size()) > max_len_type_string) {
    errmes = "E-MaxLenTypeString is too small";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  if (t == "Set element") return kind_info{kind_class::set_element_capital, 12};
  if (t == "set element") return kind_info{kind_class::set_element_lower, 0};
  std::string lowered(t);
  std::string local;
  wntrcs(lowered, "lower", local);
  for (const kind_entry& k : kinds)
    if (lowered == k.word) return kind_info{kind_class::other, k.max_length};
  errmes = "E-Unexpected TypeString: " + std::string(t);
  termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
}

bool is_element_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 32 && u <= 126 && c != '"' && c != '!' && c != '[' && c != ']';
}

}  // namespace

void qdchname(std::string_view typestring, std::string_view nametocheck,
              bool checkallcharasexpected, bool& isok, std::string& message,
              std::string& errmes) {
  isok = false;
  const auto kind = recognise_type("QDCHNAME", typestring, errmes);
  if (!kind) return;
  qdchname2(typestring, nametocheck, checkallcharasexpected, kind->max_length, isok, message,
            errmes);
}

void qdchname2(std::string_view typestring, std::string_view nametocheck,
               bool checkallcharasexpected, int32_t allowedmaxlength, bool& isok,
               std::string& message, std::string& errmes) {
  isok = false;
  const auto kind = recognise_type("QDCHNAME2", typestring, errmes);
  if (!kind) return;
  const int32_t maxlen = kind->cls == kind_class::set_element_lower ? 0 : allowedmaxlength;

  // The kind as the caller wrote it, first letter raised.
  std::string kindname(static_cast<size_t>(std::max(1, fixed_field::len_trim(typestring))), ' ');
  kindname.replace(0, std::min(kindname.size(), typestring.size()), typestring.substr(0, kindname.size()));
  kindname[0] = fixed_field::ascii_upper(kindname[0]);

  const std::string_view name = nametocheck;
  const int32_t n = std::max(1, fixed_field::len_trim(name));
  auto at = [&](int32_t p) { return p <= static_cast<int32_t>(name.size()) ? name[static_cast<size_t>(p - 1)] : ' '; };

  bool letter = false;
  qdislt(at(1), letter, errmes);
  if (!letter) {
    fixed_field::assign(message, kindname + " names must begin with a letter.");
    return;
  }
  if (maxlen > 0 && n > maxlen) {
    std::string digits(80, ' ');
    int32_t ndig = 0;
    qdpitc(maxlen, digits, ndig, errmes);
    fixed_field::assign(message, kindname + " names are restricted to " +
                                     digits.substr(0, static_cast<size_t>(ndig)) + " characters.");
    return;
  }
  if (kind->cls != kind_class::other) {
    for (int32_t p = 2; p <= n; ++p) {
      if (!is_element_char(at(p))) {
        fixed_field::assign(message, kindname +
                                         " names must contain only printable characters"
                                         " and must not contain quote \""
                                         " or exclamation mark !"
                                         " or square brackets [ or ].");
        return;
      }
    }
  } else if (checkallcharasexpected) {
    for (int32_t p = 2; p <= n; ++p) {
      const char c = at(p);
      bool ok = false;
      qdislt(c, ok, errmes);
      if (!ok) qdisdg(c, ok, errmes);
      if (!ok) ok = c == '_' || c == '@';
      if (!ok) {
        fixed_field::assign(message,
                            kindname + " names can contain only letters, digits, \"_\" or \"@\".");
        return;
      }
    }
  }
  isok = true;
}
