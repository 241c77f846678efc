// The constants a program the model compiler MERIX generates carries, here written by hand
// for the model kopa: the program's identity and creation date (its auxiliary files carry
// the same date), the release and installation folder of the generation, and the root name
// of the auxiliary files.
#pragma once
#include <cstdint>
#include <string_view>

namespace kopa_generated {

// Identity text of the program (70 characters when blank-padded).
constexpr std::string_view prognv = "<kopa 31-DEC-2019 (a MERIX-generated program)>";
// Years of the family's copyright, shown on the banner.
constexpr std::string_view years = "1987-2018";
// Program kind, kept upper case as the program name in the run-control store.
constexpr std::string_view progkind = "MZPROG";
// Program version integer (run-control integer 15).
constexpr int32_t program_version = 41000;
// Caller word of a generated program in the routines it shares with the interpreter.
constexpr std::string_view caller = "mz";
// Root of the call trace.
constexpr std::string_view trace_root = "MZ_PROGRAM";
// When MERIX generated this program; the auxiliary files of the same run carry it too.
constexpr std::string_view datepg = "at 01:06:01 on 31-DEC-2019";
// Release of the MERIX that generated the program.
constexpr int32_t generation_release = 120004;
// Installation folder (QDDIR) at generation time.
constexpr std::string_view generation_qddir = "C:\\QD";
// Root name of the auxiliary statement and table files.
constexpr std::string_view auxiliary_root = "kopa";
// Version of the auxiliary statement file this program requires.
constexpr int32_t rqvno = 62;

}  // namespace kopa_generated
