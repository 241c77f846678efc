// Writes of set elements, set mappings, tables and the comment lines ahead of text arrays,
// as the READ/WRITE executor and the value mover ask for them. Set names, element
// statuses, addresses and names come from the model tables.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The elements of set setno to the destination of form flform ('h', 't' or 'g') on unit
// actun; header and lname (70 characters) are written only for 'h'.
void mzwse(char flform, int32_t actun, int32_t setno, std::string_view header, std::string_view lname,
           std::string& errmes);
// The GAMS definition of set setno on unit actun.
void mzwseg(int32_t actun, int32_t setno, std::string& errmes);
// The elements of all sets. fstpas: the first calculation of the first subinterval;
// postsimpass3: post-simulation pass 3.
void mzwase(char flform, int32_t actun, bool fstpas, bool postsimpass3, std::string& errmes);

// A set mapping written by a WRITE statement.
struct mapping_write {
  int32_t flno = 0;                        // logical file; 0 or below the terminal
  std::string_view thisheader;             // 4 characters
  char wrmapc = 'c';                       // 'c' element names, else element numbers
  int32_t csno = 0;                        // the mapping's coefficient
  int32_t writearg = 0;                    // set of the statement's argument; 0 or below one element
  std::array<int32_t, 15> fullargsetno{};  // the coefficient's argument sets
  std::array<int32_t, 15> argsetno{};      // the sets the statement names
  std::array<int32_t, 15> argeltno{};      // element positions named (0 or below none)
  bool fndlnm = false;                     // the statement gives no long name
  std::string_view longnamefromtabfile;    // the long name it gives (70 characters)
  int32_t actun = 0;
  bool neltx = false;
  std::string_view wtmo = "row";
  int32_t numsstouse = 0;
  bool ignorepostsimss = false;
};
void mzwmap(const mapping_write& w, std::string& errmes);

// WRITE (TABLE) statement igno, write number thiswriteno, to the text file on wrun.
void mzwrtbl(int32_t igno, int32_t thiswriteno, int32_t wrun, std::string& errmes);

// The comment lines ahead of a text array of at most 7 arguments (more stop): as mzhwct2
// without a type word; stn and eln the set and element numbers of each argument.
void mzhwct(int32_t txun, std::string_view csname, int32_t nind, const std::array<int32_t, 7>& num,
            std::string_view setsep, std::string_view wrlabel, const std::array<int32_t, 7>& stn,
            const std::array<int32_t, 7>& eln, std::string& errmes);

// The comment lines ahead of a text array: txun the unit; csname the array; csvcdatatype
// its type letter ('r', 'i', 's'); nind arguments; num(j) the count written in dimension
// j; setsep the separator of the argument text; wrlabel an optional label; per argument
// the set and element numbers (0 for a whole set).
void mzhwct2(int32_t txun, std::string_view csname, char csvcdatatype, int32_t nind,
             const std::array<int32_t, 15>& num, std::string_view setsep, std::string_view wrlabel,
             const std::array<int32_t, 15>& setnoarray, const std::array<int32_t, 15>& eltnoarray,
             std::string& errmes);
