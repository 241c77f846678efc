// The set headers of the Solution file and the readers of set headers on existing
// Solution, BCV and Equations files: set names, sizes and labels (STNM, SSZ , STLB; group
// STSZ for the sizes in the "4b" form), element status, names and addresses (ELST, STEL,
// ELAD; groups E001, E002 ... per known set in the "4b" form), set types and subsets
// (STTP, SSLS, SSBS, SSIO, SSMS, SSMP; group SSI1 in the "4b" form). Entry k of every
// vector is set (or subset) k+1. A form other than "ha" or "4b" stops.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace set_headers {

void wrsts(int32_t lunit, std::string_view writetype, std::span<const std::string> stnam,
           std::span<const int32_t> stsz, std::span<const std::string> stlb, std::string& errmes);

// The element names written are the sum of the sizes of the known sets of non-negative
// size, plus the upper bound stszub of a known set whose size is still negative and that
// has an address, and at least every known set's names up to its last; in the "4b" form
// one group per known set of non-negative size, its names taken from its address in stel.
// ELAD only when writeelad.
void wrstel(int32_t lunit, std::string_view writetype, std::span<const int32_t> stsz,
            std::span<const int32_t> stszub, std::span<const char> stelst, std::span<const std::string> stel,
            bool writeelad, std::span<const int32_t> elad, std::string& errmes);

// Subsets (numss entries each; ssmpst has numss entries here) and the set types.
struct subsets32 {
  std::span<const int32_t> ssltsn, ssbgsn, ssios, ssmpst, ssmp;
};
void wrssmp(int32_t lunit, std::string_view writetype, const subsets32& ss, std::span<const char> sttp,
            std::string& errmes);
// The same from 64-bit offsets, starts and maps, each value checked into 32 bits.
struct subsets64 {
  std::span<const int32_t> ssltsn, ssbgsn;
  std::span<const int64_t> ssios, ssmpst, ssmp;
};
void wrssmpi8(int32_t lunit, std::string_view writetype, const subsets64& ss, std::span<const char> sttp,
              std::string& errmes);

// The post-simulation filter of the three writers: only the ordinary sets (stpostsim 'n')
// and the ordinary subsets (sspostsim 'n') are written, the sets renumbered 1, 2, ... in
// their order (subsets' set numbers too), the element addresses recomputed over the
// ordinary known sets. When no set is a post-simulation set the writers write everything.
// The flags must cover every set and subset and be 'y' or 'n'.
struct postsim_filter {
  std::span<const char> stpostsim, sspostsim;
};
void wrsts(int32_t lunit, std::string_view writetype, std::span<const std::string> stnam,
           std::span<const int32_t> stsz, std::span<const std::string> stlb, const postsim_filter& filter,
           std::string& errmes);
void wrstel(int32_t lunit, std::string_view writetype, std::span<const int32_t> stsz,
            std::span<const int32_t> stszub, std::span<const char> stelst, std::span<const std::string> stel,
            bool writeelad, std::span<const int32_t> elad, const postsim_filter& filter, std::string& errmes);
void wrssmp(int32_t lunit, std::string_view writetype, const subsets32& ss, std::span<const char> sttp,
            const postsim_filter& filter, std::string& errmes);

// Set names, sizes and labels of an existing file (at most mmnst sets, named dname in
// messages); avail false when a "4b" file lacks one of the groups.
struct set_names {
  bool avail = false;
  int32_t numst = 0;
  std::vector<std::string> stnam, stlb;
  std::vector<int32_t> stsz;
};
set_names rdsts(int32_t lunit, bool knowreadtype, std::string_view readtype, int32_t mmnst, std::string_view dname,
                std::string& errmes);

// Element status, addresses and names of the numst = stsz.size() sets of an existing file.
// Without ELAD the addresses are rebuilt from the sizes of the known sets in order. At most
// mmel names (named dname2).
struct set_elements {
  bool avail = false, eladfound = false;
  std::vector<char> stelst;
  std::vector<int32_t> elad;
  std::vector<std::string> stel;
  int32_t sizestel = 0;
};
set_elements rdste2(int32_t lunit, bool knowreadtype, std::string_view readtype, int32_t mmnst,
                    std::string_view dname, std::span<const int32_t> stsz, int32_t mmel, std::string_view dname2,
                    std::string& errmes);

// The sizes of the set and variable information of an Equations file.
struct equations_set_sizes {
  int32_t nvar = 0, nvarstn = 0, maxncp = 0;
  bool stav = false;
  int32_t numst = 0, numstel = 0;
  bool stelav = false, vcalav = false, ssinav = false;
  int32_t numss = 0, nssmp = 0;
};
equations_set_sizes rdneqsl(int32_t eqsun, bool knowreadtype, std::string_view readtype, std::string& errmes);

}  // namespace set_headers
