// Upward calls of the file layer: the record-format conversion of old unformatted files
// (files_register_hooks) and the header-array layer (header_array_register_hooks) that
// opening and closing use. An empty entry is skipped (no conversion, no header-array
// recognition, no index, no creation information, no header listing).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct file_services_t {
  // Opening. Sets omess to 22 when the existing unformatted file is in the older record
  // format.
  void (*qdlahtbf)(std::string_view filnam, int32_t& omess, std::string& errmes) = nullptr;
  // Converts an existing unformatted file in the older record format to a temporary copy:
  // isconv tells whether it did, convnm receives the name to open.
  void (*qdcvbf)(std::string_view filnam, bool& isconv, std::string& convnm, std::string& errmes) = nullptr;
  // Sets the unit's header-array flag when the file just opened is a header-array file.
  // Returns its status in errmes.
  void (*setishaifmaybe)(int32_t thisunit, std::string_view thisfilename, std::string& errmes) = nullptr;
  // Reads every header of the header-array file on the unit into its index.
  void (*create_har_file_index)(int32_t unitnr) = nullptr;
  // Reads (and with `write` prints) the creation information of a file just opened; an
  // E- status when it cannot be read.
  // Returns its status in errmes.
  void (*rcrepw)(int32_t inun, std::string_view ftype, bool write, int32_t outun, std::string& errmes) = nullptr;

  // Closing. Forgets the header index of the unit (nothing when it has none).
  void (*remove_har_file_index)(int32_t unit) = nullptr;
  // Lists the headers of a new header-array file, checks them for duplicates and closes it
  // (through clseq), keeping or deleting it by the run's duplicate-header policy.
  // Returns its status in errmes.
  void (*clnw4bh4)(int32_t unit, std::string_view status, bool ishafile, std::string& errmes) = nullptr;

  void reset() { *this = file_services_t{}; }
};
extern file_services_t file_services;
