// Upward calls to the coefficient writer and reader of the reads/writes area
// (reads_writes_register_hooks): the model tables' coefficient scratch files and the CVL
// copy of a coefficient that the statement memory frees. An empty entry stops its caller
// as an internal error.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct value_writer_services_t {
  // Writes the current values of coefficient csno, whole, as one header (with set and
  // element information) of the header-array file open on unit, under header, with
  // longname as the long name.
  void (*mzwcvva)(int32_t csno, int32_t unit, std::string_view header, std::string_view longname,
                  std::string& errmes) = nullptr;
  // Reads coefficient csno from header of the header-array file open on unit into its
  // current storage, for the argument sets argsetno (whole sets), checking on read as
  // chstel says.
  void (*mzrdpcu)(int32_t unit, std::string_view header, int32_t csno, const std::array<int32_t, 7>& argsetno,
                  bool doingpostsim, std::string_view chstel, bool report, std::string& errmes) = nullptr;
  // The writer of a whole coefficient's values to a file (mzwcuvv): the CVL copy of a
  // coefficient about to be freed.
  void (*mzwcuvv)(std::string_view csvctp, int32_t csvcno, std::string_view writeto, int32_t wrun,
                  std::string_view headin, std::string_view speclname, bool writetextarrayheading, bool writereal,
                  std::string& errmes) = nullptr;

  void reset() { *this = value_writer_services_t{}; }
};
extern value_writer_services_t value_writer_services;
