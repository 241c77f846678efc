// The labelling of a header in memory (module qdbas1_procedures): the set and element
// information record of a coefficient, its companion record describing a header's data,
// and the operations on the labelling record.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qdbas1_procedures {

constexpr int max_setel_args = 15;

// The basic description of a header's data.
struct tphabasicinfo {
  std::string header = std::string(40, ' ');
  std::string datatype = "  ";
  std::string stmeth = "    ";
  int32_t numdims = 0;
  std::array<int64_t, max_setel_args> sizearrayi8{};
  int64_t totalarraysizei8 = 0;
  std::string longname = std::string(1024, ' ');
  int32_t stringlength = 0;
  int32_t haversioninteger = 0;
  bool knownumsetandelt = false;
  int32_t maxlenseteltname = 0;
  int64_t numseteltherei8 = 0;
};

// The set and element information of a coefficient. Text fields keep their fixed widths
// (blank-padded).
struct tphasetandeltinfo {
  bool coeffdimknown = false;
  int32_t coeffdim = -1;
  std::string csname = std::string(40, ' ');
  bool setinfoknown = false;
  std::array<std::string, max_setel_args> setnames;
  std::array<char, max_setel_args> argstatus{};
  std::array<int64_t, max_setel_args> argelad{};
  int32_t numsetargwitheltshere = -1;
  std::array<int64_t, max_setel_args> argelno{};
  int32_t numargwhichareelements = -1;
  std::array<std::string, max_setel_args> argeltnames;
  std::optional<std::vector<char>> stel;  // element names back to back; absent: not allocated
  int64_t totalsizestel = 0;
  int64_t numstringsinstel = -1;
  int32_t lenstringsinstel = -1;
  std::string coeffplusargsasstring = std::string(128, ' ');

  tphasetandeltinfo() {
    setnames.fill(std::string(40, ' '));
    argeltnames.fill(std::string(40, ' '));
    argstatus.fill(' ');
  }
};

void inithasetandeltinfo(tphasetandeltinfo& info, std::string& errmes);
void copyhasetandeltinfo(const tphasetandeltinfo& oldinfo, bool copystel, tphasetandeltinfo& newinfo,
                         std::string& errmes);
void dumphaseteltinfo(std::string_view startmessage, const tphasetandeltinfo& info, std::string& errmes);
void dumphaseteltinfostel(int64_t numstrings, int32_t lenstrings, const std::vector<char>* stel,
                          std::string& errmes);
bool haeltsizebiggerthani4(const tphasetandeltinfo& info, std::string& errmes);
bool hasizebiggerthani4(const tphabasicinfo& info, std::string& errmes);
// The coefficient with its arguments, e.g. PRICE(COM,"r1":REG), into a field of the
// caller's length (an empty field receives 128 characters).
void workoutcoeffplusargsasstring(const tphasetandeltinfo& info, std::string& coeffplusargsasstring,
                                  std::string& errmes);

}  // namespace qdbas1_procedures
