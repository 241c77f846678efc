// The variable description headers of the Solution and Equations files: names and
// component counts (VARS, VNCP), argument counts, argument sets and labels (VCNA, VCAR,
// VCLB), status letters (VCST) and value types (VPQT), in the header-array form ("ha") or
// the older sequential binary form ("4b"); the reader of VARS and VNCP; the argument-set
// lists of the kept variables (status 'c' condensed or 'b' backsolved). Which variables a
// header describes: 'c' condensed only, 'b' condensed and backsolved, '?' unsaid.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace variable_headers {

void wrvars(int32_t unit, std::string_view writetype, char whichvar, std::span<const std::string> var,
            std::span<const int32_t> vectle, std::string& errmes);
// VCNA, VCAR and VCLB of the variables with argument counts vcnind; vcstn holds their
// argument sets one after the other (dvcstn of them may be used).
void wrvcal(int32_t lunit, std::string_view writetype, char whichvar, std::span<const int32_t> vcnind,
            int32_t dvcstn, std::span<const int32_t> vcstn, std::span<const std::string> vclb, std::string& errmes);
void wrvcst(int32_t wrunit, std::string_view writetype, std::span<const char> vcstat, std::string& errmes);
// The model's variables of `action` ('c': status 'c'; 'b': status 'b' or 'c'): VCNA, VCAR,
// VCLB, and with 'b' also VCST and VPQT (VPQT always as a header-array header). With
// ignorepostsimsets the set numbers are those among the ordinary sets.
void mzwcva(char action, int32_t lunit, std::string_view writetype, bool ignorepostsimsets, std::string& errmes);

struct variable_names {
  int32_t nvar = 0;
  std::vector<std::string> var;  // 15 characters
  std::vector<int32_t> vectle;   // components of each variable
  int32_t mmaxle = 0;            // the largest of them (0 without variables)
};
// At most mmvnme variables (named name1 in messages).
variable_names rdvars(int32_t unit, bool knowreadtype, std::string_view readtype, int32_t mmvnme,
                      std::string_view name1, std::string& errmes);

// The argument counts (bvcnin) and argument sets (bvcsn of kvinc1, capacity dbvcsn) of the
// kept variables, from the model's variable table (routine MZBVC1).
void mzbvc1(std::vector<int32_t>& bvcnin, std::string& errmes);

}  // namespace variable_headers
