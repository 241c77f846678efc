// The block of headers that opens every new Solution, Equations and coefficient-value
// file: what the file is, which program wrote it, when, from which model compilation and
// which Command file: on the CVL file of a data job, and on the Equations, Solution, SLC,
// UDC and AVC files of a simulation.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>
#include <string>
#include <string_view>

namespace opening_headers {

// The program's run as the opening headers record it: the Command file's name (as the
// command line gave it), the program's full path and the working folder (none when not
// known) and the command line.
struct program_run {
  std::string_view command_file{};
  std::optional<std::string_view> program_path{}, working_folder{};
  std::string_view command_line{};
};

// The history lines (at most 20 of 60 characters) of a new file of type ftype ("header" or
// "text": updated data; "eq4" Equations; "slc" SLC; "sl4" Solution): its kind, time,
// program, for updated data and Solution files the simulation (step counts mstsl, method
// "euler", "midpt" or "gragg"), and the Command file driving the run (command_file its name).
std::vector<std::string> history_lines(std::string_view ftype, std::string_view prognv, std::span<const int32_t> mstsl,
                                       std::string_view method, std::string_view command_file, std::string& errmes);

// Writes the history (routine MZWHS): header "XXHS" on a header-array file, comment lines
// on a text file ("text").
void mzwhs(int32_t lunit, std::string_view ftype, std::string_view prognv, std::span<const int32_t> mstsl,
           std::string_view method, std::string_view command_file, std::string& errmes);

// The texts copied from the model compilation onto the new file on `target` (WNFL when
// the Auxiliary Table file on axtun has it; in a simulation also STFL when it has it; XXTT
// from its DTXT, TSFN when it has it), then with a Command file (named command_file) its
// text (CMDF) and name (CMFN). XXTT, TSFN and CMFN also go on each of the `others` (the
// SLC, UDC and AVC files of a simulation). The header-array echo is off while they are
// written. Returns its status in errmes.
void copy_compilation_texts(int32_t target, int32_t axtun, bool iscmdf, std::string_view command_file,
                            std::string& errmes, bool simulation = false, std::span<const int32_t> others = {});

// The identity headers of a new Solution or Equations file (`kind` "Solution" or
// "Equations"): XXWT with the write type, XXNB, XXPG with the program name (the first 6
// characters of prname), XXPR and XXVN 1. XXPG is written without the header-array write
// report.
void write_identity_headers(int32_t unit, std::string_view writetype, std::string_view kind,
                            std::string_view prname, std::string& errmes);

// The program's full path (PGNM), the working folder (WDIR) and the command line (CMDL) on a
// new Solution file, the header-array echo off. CMDL holds at most 10 pieces of 128
// characters: a longer command line is cut there and said on the terminal.
void write_program_headers(int32_t unit, const program_run& program, std::string& errmes);

}  // namespace opening_headers
