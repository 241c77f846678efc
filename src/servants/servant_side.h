// The servant's side of a shared simulation: its job file read by action, its output file
// written when its calculation ends, and the master's request to stop tested.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "servants/first_step_exchange.h"

// A calculation's block of the multi-step solutions: ncolumns columns of dim1 rows (the
// total, then each subtotal), of which the calculation's results are the first tbcol rows
// of the first nsubto + 1 columns; values shorter than the block do not hold it.
struct calculation_block {
  std::span<float> values;
  int32_t dim1 = 0, ncolumns = 0, tbcol = 0, nsubto = 0;
};

// The values of the job file a call may fill. For "rest" the caller gives the first step's
// rows and subtotals (totrow, nsubto) and where its solution goes: the run's solution
// columns (cumcol, mmnrow rows each, for the total and mmsbt subtotals).
struct servant_job {
  int32_t totrow = 0, nsubto = 0;
  std::span<float> cumcol;
  int32_t mmnrow = 0, mmsbt = 0;
  int32_t ksinttodo = 0, ksintatouse = 0;
  double sidone = 0.0, silen = 0.0, sitot = 0.0;
  int32_t lhsnz1 = 0;
  bool use48 = false;
  int32_t mmnzmaster = 0, mmnz1master = 0, mmnz2master = 0;
  bool mastercpdoac = false, masterdopostsimpass1 = false;
  first_step_pivots pivots;  // "rest": the pivot-reuse state of the master's first step
  bool piv2lh2valid = false;  // "rest": the pivots of a previous left-hand side are valid
};

// Opens the existing header-array exchange file `name` on a new unit, or stops under rname
// with `what`.
int32_t open_old_exchange_file(const std::string& name, std::string_view what, std::string_view rname,
                               std::string& errmes);
// The header-array echo mode and the file-opening echo off while an exchange file is
// read or written, put back after.
class quiet_exchange_files {
 public:
  explicit quiet_exchange_files(std::string& errmes);
  quiet_exchange_files(const quiet_exchange_files&) = delete;
  quiet_exchange_files& operator=(const quiet_exchange_files&) = delete;
  ~quiet_exchange_files();

 private:
  std::string& errmes_;
  std::string eha_ = std::string(5, ' ');
  bool efo_ = false;
};

// Reads the job file for action "cmffile" (the master's Command-file name into
// mslave::mastercmffile), "psp1", "ksint" or "rest".
void mzrjsl(std::string_view action, servant_job& job, std::string& errmes);
// Whether the job file holds the headers of the master's first step (a job file written
// by hand may not).
bool job_has_first_step(std::string& errmes);
// Whether the job file holds the header (its values are not read).
bool job_has_header(std::string_view header, std::string& errmes);
// Reads the set file its master wrote: the set sizes, size bounds, intertemporal starts,
// element addresses and names, subset maps, offsets and map starts and the kind of each
// read statement take the master's values (the servant's preliminary pass runs no statements).
void mzrssl(std::string& errmes);
// Writes the output file: the calculation's solution columns ("MSTS", from its block), the
// largest residual ratios of the simulation ("MXRR"), the calculation's state (`positions`,
// "MSTD": the total's, then each subtotal's; none when empty) and the digest of their
// values ("DGST").
void mzwslo(const calculation_block& block, const std::array<float, 3>& residual_ratios,
            std::span<const double> positions, std::string& errmes);
// The digest of the values of the output file's headers ("DGST"): the calculation's
// solution columns in its block, the residual ratios and the calculation's state, so that
// the master can tell a value damaged since the servant wrote it.
std::string servant_output_digest(const calculation_block& block, std::span<const float> residual_ratios,
                                  std::span<const double> positions);
// Writes the values as one header of 64-bit reals (an exchange file's "SIDN", "MSTD").
void put_doubles(int32_t unit, std::string_view header, std::span<const double> values, std::string_view lname,
                 std::string& errmes);
// All the 64-bit reals of one header; none when it is missing and need not be there.
std::vector<double> get_doubles(int32_t unit, std::string_view header, bool mustexist, std::string& errmes);
// Whether the master has told this servant to stop (its servant-stop file, then deleted).
void mzslst(bool& slavemuststop, std::string& errmes);

// The token of the master run on an exchange file ("MTOK": the job file a master writes,
// the output file a servant writes back): written when this run has one, read back empty
// when the file has none.
void put_run_token(int32_t unit, std::string& errmes);
std::string run_token_on(int32_t unit, std::string_view rname, std::string& errmes);
// At the servant's start, before it writes anything: the token of its master's run from its
// job file (none in a job file written by hand). A servant of a master that has ended, or
// whose job file is gone or replaced (its master gave the folder to another run), stops at
// once and writes nothing more: at its start; when it is its master's own child process,
// the moment its master dies (the parent-death signal); otherwise within half a second.
void take_master_of_job(std::string& errmes);
