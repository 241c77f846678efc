// What a stop (an error stop or a signal) does with the files the run creates: the one
// rule, by the unit a file is created on (its description in the unit table).
//
// A stop deletes the outputs it leaves incomplete: the results of a simulation and the
// work, scratch and intermediate files. It keeps the files that are complete or exist to
// explain the stop, the rows of `table`. A file that was there before the run opened it is
// kept. The model's logical data files are settled before, by their own rule (mzcdfe).
#pragma once
#include <cstdint>
#include <string_view>

namespace stop_rules {

struct rule {
  std::string_view unit;     // the unit's description in the unit table
  std::string_view files;    // which files
  std::string_view faction;  // what a stop does with them: "keep" or "delete"
  bool kept_once_written;    // kept from the first values written to it (until then empty)
  bool said_incomplete;      // kept while being written: said to be possibly incomplete
};

inline constexpr rule table[] = {
    {"ASFLUN", "assertion- and arithmetic-failure values file", "delete", true, false},
    {"DSPUN ", "Display file", "keep", false, true},
    {"CVLUN ", "CVL file", "keep", false, true},
    {"LOGUN ", "LOG file", "keep", false, false},
    {"RPTUN ", "run-report file", "keep", false, false},
    {"SIFUN ", "file of stored inputs", "keep", false, false},
};

// The results of a simulation (the Solution, SLC, UDC and AVC files, a new Equations
// file): a stop that deletes one half-written says so, as it does for the data outputs.
inline constexpr std::string_view said_deleted_units[] = {"SLNUN ", "SLCUN ", "UDCUN ", "AVCUN ", "EQSUN "};

// Every other file the run creates.
inline constexpr std::string_view created_faction = "delete";

// The action a stop takes with the file opened on `unit`: one the run creates (`created`)
// or one that was there before.
std::string_view at_stop(int32_t unit, bool created);
// Whether a file kept by a stop while it was being written is said to be possibly
// incomplete (every file but those the table says are complete).
bool said_incomplete(int32_t unit);
// Whether a stop that deletes the file opened on `unit` says so.
bool said_deleted(int32_t unit);
// Values have been written to the file on `unit`: a file kept once written is now kept.
void written(int32_t unit);

}  // namespace stop_rules
