// Labelled reads and writes of headers of up to 15 dimensions with 8-byte sizes: the data
// (or a block of it, through subset maps) into or from one caller array, together with
// the header's basic description and its set and element labelling; and the conversion
// of the labelling into the older fixed arrays.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "header_array/putheaders.h"
#include "header_array/set_element_info.h"

namespace labelled_v3 {
constexpr int max_dims = 15;
using dim_array = putheaders::dim_array;
using putheaders::dims_of;
// The caller's array of a read, of the kind the values are read into: single or double
// precision reals, integers or characters; none when the caller gave none.
using read_target =
    std::variant<std::monostate, std::span<float>, std::span<double>, std::span<int32_t>, std::span<char>>;
}  // namespace labelled_v3

// The arguments of the core read. The target is a vector whose array starts at
// targetstpos (for characters: the position in characters; strings are
// lenstringsinmemory characters apart).
struct getv3_args {
  int32_t readunit = 0;
  std::string_view header;
  labelled_v3::dim_array dimarray = labelled_v3::dims_of({});  // extents of the caller's array; further ones 1
  labelled_v3::read_target target;
  int64_t targetstpos = 1;
  int32_t lenstringsinmemory = 0;
  int32_t charstpos = 1;  // accepted; strings are filled from their first character
  int32_t lenstringstoread = 0;
  bool dumpv3data = false;
  int32_t dumpunit = 0;
  labelled_v3::dim_array stposarray = labelled_v3::dims_of({});
  labelled_v3::dim_array hmtoreadarray = labelled_v3::dims_of({});
  std::array<int32_t, labelled_v3::max_dims> nssmap{};
  std::span<const int32_t> ssdecn;
  std::span<const int64_t> ssmp;
  std::span<const int64_t> ssmpst;
  std::span<const int64_t> ssios;
  bool report = false;
  bool readse = true;  // accepted; the labelling is always returned
};

// The core read; lname (a non-empty field keeps its length), numdimonfile, the labelling
// and the basic description are filled.
void getv3hacessd(const getv3_args& a, std::string& lname, int32_t& numdimonfile,
                  qdbas1_procedures::tphasetandeltinfo& thishasetandeltinfo,
                  qdbas1_procedures::tphabasicinfo& thishabasicinfo, std::string& errmes);
// Without the diagnostic dump.
void getv3hacess(getv3_args a, std::string& lname, int32_t& numdimonfile,
                 qdbas1_procedures::tphasetandeltinfo& thishasetandeltinfo,
                 qdbas1_procedures::tphabasicinfo& thishabasicinfo, std::string& errmes);
// Without subset maps (those of `a` are ignored).
void getv3hace(getv3_args a, std::string& lname, int32_t& numdimonfile,
               qdbas1_procedures::tphasetandeltinfo& thishasetandeltinfo,
               qdbas1_procedures::tphabasicinfo& thishabasicinfo, std::string& errmes);
// Character data without maps; sizechararray counts strings of lenstringsinmemory.
void getv3cvc(int32_t readunit, std::string_view header, const labelled_v3::dim_array& dimarray,
              int64_t sizechararray, int64_t chararrstpos, int32_t lenstringsinmemory, int32_t charstpos,
              int32_t lenstringstoread, const labelled_v3::dim_array& stposarray,
              const labelled_v3::dim_array& hmtoreadarray, bool report, std::string& lname, std::string& errmes,
              std::span<char> chararr);
// Double-precision data without maps.
void getv3dvc(int32_t readunit, std::string_view header, const labelled_v3::dim_array& dimarray,
              std::span<double> doublearr, int64_t doublearrstpos, const labelled_v3::dim_array& stposarray,
              const labelled_v3::dim_array& hmtoreadarray, bool report, std::string& lname, std::string& errmes);

// Gives the labelling record an element list large enough for the header.
void allocstelv3(const qdbas1_procedures::tphabasicinfo& thishabasicinfo,
                 qdbas1_procedures::tphasetandeltinfo& thishasetandeltinfo, std::string& errmes);

// The older labelling arrays, each with room for mmargold arguments.
struct old_labelling {
  bool acdmkn = false;
  int32_t acdim = 0;
  std::string csname;  // a non-empty field keeps its length
  bool stknow = false;
  std::span<std::string> rdstnm;
  std::span<int32_t> stno;
  std::span<char> rdelst;
  std::span<int32_t> elno;
  std::span<int32_t> rdelad;
  std::span<std::string> stel;            // mmel element names (their own length)
  std::span<std::string> argeltnamearray;
};
void convhaseteltinfotooldbits(const qdbas1_procedures::tphabasicinfo& thishabasicinfo,
                               const qdbas1_procedures::tphasetandeltinfo& thishasetandeltinfo, int32_t mmargold,
                               old_labelling& out, bool convertstel, int32_t mmel, std::string_view dname2,
                               std::string& errmes);


// Labelled writes through putheaders::putv3haess, always to the file (the copy targets of
// `a` are ignored): with subset maps, and without them.
void putv3haessnc(putheaders::putv3haess_args a, std::string& errmes);
void putv3haenossnc(putheaders::putv3haess_args a, std::string& errmes);

// A whole header into one vector of the expected sizes expsizearray (a single, double or
// integer vector, from its start position) and, with readse, its labelling converted into
// the older arrays (room for 15 arguments and mmel element names).
struct grdivce_targets {
  std::variant<std::monostate, std::span<float>, std::span<double>, std::span<int32_t>> vector;
  int32_t vectorstartpos = 1;
};
void grdivce(int32_t readunit, std::string_view header, const grdivce_targets& t,
             const std::array<int32_t, labelled_v3::max_dims>& expsizearray, bool report, std::string& lname,
             qdbas1_procedures::tphabasicinfo& thishabasicinfo,
             qdbas1_procedures::tphasetandeltinfo& thishasetandeltinfo, bool readse, old_labelling& old, int32_t mmel,
             std::string_view dname2, std::string& errmes);
// The single or double case without the labelling.
void grdvc(int32_t readunit, std::string_view header, const grdivce_targets& t,
           const std::array<int32_t, labelled_v3::max_dims>& expsizearray, bool report, std::string& lname,
           std::string& errmes);
