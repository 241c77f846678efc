// The master's side of a shared simulation: stop requests from its servants, the wait for
// them (bounded, and ended at once by a servant process that has died), the servant-stop
// files, the servants' LOG files appended to the master's, and their results taken over.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "servants/servant_side.h"

// What a stop request from a servant asks of the master.
struct master_stop_request {
  bool mastermuststop = false;
  std::string stopreason;     // "outrange" or "fatal" (70)
  std::string masterjumpsto;  // "8260": continue at the end of the pass (10)
  bool contsi = true, rtsiok = true;
};

// What the master's stop test and wait take of the run: whether this run is the master
// (they are a master's alone), its multi-step calculations (nmstsl), whether it uses
// automatic accuracy (autac0), whether the wait's elapsed time is reported, and debug
// option 143 (a servant the master started has finished when its process has ended).
struct master_wait_settings {
  bool ismaster = false;
  int32_t nmstsl = 0;
  bool autac0 = false, repmastservelapsed = true, process_ends = false;
};
// Tests the master-stop files of the servants still doing a calculation.
void mzmsse(const master_wait_settings& w, master_stop_request& rq, std::string& errmes);
// Waits for every servant still doing one of the calculations 1 .. nmstsl.
void mzmwsf(const master_wait_settings& w, master_stop_request& rq, std::string& errmes);
// Tells servant k to stop (its servant-stop file); a file that cannot be written is skipped.
void mzcssf(int32_t thiskmstsl, std::string& errmes);
// Says that servant k left no LOG file, with the last lines of its standard-error file
// (its terminal output: why it failed), naming only the files that are there.
void say_servant_left_no_log(int32_t thiskmstsl);
// Appends servant k's LOG file to the master's (ismaster: this run is the master, the only
// one that may); one that left none is said so.
void mzaslf(int32_t thiskmstsl, bool ismaster, std::string& errmes);
// Takes over servant k's results (output file): its solution columns into the block of its
// calculation, the largest residual ratios of the simulation raised to its own where they
// are larger; and copies its updated-coefficient file. Each header must have the size this
// simulation gives it, the ratios must be finite and not negative and the values those the
// servant wrote (their digest "DGST"). Returns the servant's state of its calculation
// ("MSTD", the total's then each subtotal's; empty when the file has none).
std::vector<double> mzrslo(int32_t thiskmstsl, int32_t ksint, const calculation_block& block,
                           std::array<float, 3>& residual_ratios, std::string& errmes);
// Says that servant k's output file is damaged, naming it and what is wrong (`why`); the
// caller then stops with damaged_servant_output (user's class).
void say_servant_output_damaged(int32_t thiskmstsl, std::string_view why);
inline constexpr std::string_view damaged_servant_output = "E-Servant output file is damaged";

namespace mslave_methods {
void isslavejobrunning(int32_t thiskmstsl, bool& jobisrunning, std::string& errmes);
// process_ends: debug option 143 (see master_wait_settings).
void qdisslavejobfinished(int32_t thiskmstsl, bool process_ends, bool& jobisfinished, std::string& errmes);
}  // namespace mslave_methods
