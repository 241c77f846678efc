// The closure of an existing Solution file in the header-array form: the model identity,
// its condensed variables (names and sizes) and their exogenous and endogenous components
// as pointer lists (routine RDENSL). It is read for a base Solution file whose closure a
// run compares with its own.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace solution_closure {

struct file_closure {
  int32_t numcvcfile = 0;  // condensed variables on the file
  std::string model = std::string(8, ' ');
  int32_t versn = 0;
  std::string modid = std::string(60, ' ');
  std::vector<std::string> cvcnam;  // 15 characters, one per condensed variable
  std::vector<int32_t> cvcncp, excmp, endcmp;
  int32_t texlst = 0, tndlst = 0;
  std::vector<int32_t> exlst, endlst;
};

// With justnumcvcfile only numcvcfile is read. mmcomp is the largest size a condensed
// variable may have; mmlist the capacity of each list (named name3). With echmod the
// identity is printed. The file's form must be "ha"; a file whose headers do not agree
// with one another is the user's error naming the file.
file_closure rdensl(int32_t rdunit, bool justnumcvcfile, int32_t mmcomp, int32_t mmlist, std::string_view name3,
                    bool echmod, std::string& errmes);

// The closure of an older file, of either form ("ha" or "4b", as the file says): the model
// identity (printed with echmod), its variables (at most mmnvar, named name1 in messages)
// with their component counts, and the exogenous ("OREX") and endogenous ("ORND") lists
// over them (each at most mmlist entries, named name3) (routine RDEN4).
struct older_closure {
  std::string model = std::string(8, ' ');
  int32_t versn = 0;
  std::string modid = std::string(60, ' ');
  int32_t nvar = 0;
  std::vector<std::string> vnam;  // 15 characters
  std::vector<int32_t> ncomp;
  int32_t maxncomp = 0;           // the largest component count
  std::vector<int32_t> excmp, endcmp;
  int32_t texlst = 0, tndlst = 0;
  std::vector<int32_t> exlst, endlst;
};
older_closure rden4(int32_t unit, int32_t mmnvar, std::string_view name1, int32_t mmlist, std::string_view name3,
                    bool echmod, std::string& errmes);

}  // namespace solution_closure
