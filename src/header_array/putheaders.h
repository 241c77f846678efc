// Putting a coefficient held in memory, or a rectangular block of it, into a header-array
// file as one header with its long name and, on request, its coefficient name and set and
// element labelling (module putheaders); or, in copy mode, copying the block into one of
// the caller's arrays without touching any file.
// Every routine here stops on failure.
#pragma once
#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "header_array/set_element_info.h"

namespace putheaders {

constexpr int max_dims = 15;
using dim_array = std::array<int64_t, max_dims>;
// The given entries followed by 1s (the value of an unused dimension).
inline dim_array dims_of(std::initializer_list<int64_t> v) {
  dim_array d;
  d.fill(1);
  std::copy_n(v.begin(), std::min<size_t>(v.size(), max_dims), d.begin());
  return d;
}

// The values put: none, single or double reals, integers, or strings of
// lenstringsinmemory characters each, column-major.
using source_array = std::variant<std::monostate, std::span<const float>, std::span<const double>,
                                  std::span<const int32_t>, std::span<const char>>;

// A copy target: one of the caller's arrays and the position in it where the block starts.
struct copy_target {
  std::variant<std::span<float>, std::span<double>, std::span<int32_t>> array;
  int64_t startpos = 1;
};

// The arguments of putv3haess. Per-dimension arrays use their first numdims entries.
// A source must be set; with a copy target the block is copied there instead of written.
struct putv3haess_args {
  int32_t unitnr = 0;
  std::string_view header;
  // The copy target.
  std::optional<copy_target> copyto;
  std::string_view copystyle = "gaps";
  dim_array outarraydims = dims_of({});
  // The source.
  int32_t numdims = 0;
  dim_array dimarray = dims_of({});
  source_array from;
  // The source as values of type T; empty when it holds another kind or none.
  template <class T>
  std::span<const T> from_values() const {
    const auto* s = std::get_if<std::span<const T>>(&from);
    return s ? *s : std::span<const T>();
  }
  int32_t lenstringsinmemory = 0;
  int32_t lenstringstowrite = 0;
  bool writeassingle = false;
  // The block and its subset maps.
  dim_array stposarray = dims_of({});
  dim_array hmtowritearray = dims_of({});
  std::array<int32_t, max_dims> nssmap{};
  std::span<const int32_t> ssdecn;
  std::span<const int64_t> ssmp;
  std::span<const int64_t> ssmpst;
  std::span<const int64_t> ssios;
  // Labelling and echo.
  bool writse = false;
  const qdbas1_procedures::tphasetandeltinfo* hsei = nullptr;
  std::string_view lname;
  bool report = false;
  // The write's choice of version 3 headers (create_header_methods::run_v3_choice); the
  // run's when not given.
  std::optional<char> v3choice;
};

void putv3haess(const putv3haess_args& a, std::string& errmes);

// Single reals of up to seven dimensions (dimarr, stposarray and hmtowritearray hold at
// least seven entries); no long name is written.
void put7r(int32_t unitnr, std::string_view header, std::span<const float> arr, std::span<const int64_t> dimarr,
           std::span<const int64_t> stposarray, std::span<const int64_t> hmtowritearray, std::string_view lname,
           bool report, std::string& errmes);
// The same with coefficient name, labelling (when stknow) and long name.
void put7re(int32_t unitnr, std::string_view header, std::span<const float> arr, std::span<const int64_t> dimarr,
            std::span<const int64_t> stposarray, std::span<const int64_t> hmtowritearray, bool writse, bool acdmkn,
            int32_t acdim, std::string_view csname, bool stknow, int32_t ddset, std::span<const std::string> stname,
            std::span<const char> stelst, std::span<const int32_t> elno, std::span<const int32_t> elad, int32_t mmel,
            std::span<const std::string> stel, std::string_view lname, bool report, std::string& errmes);

}  // namespace putheaders
