// Build and release identity: the family release text and the build's tool-chain code.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

constexpr int32_t release_integer = 120004;

// Stores the release integer in the run-control integers (position 14) and returns the
// release text, "<QUORLAN Release 12.0.004   March 2019>". `releas` is a fixed field when
// non-empty, else it receives the text whole.
void relinf(std::string& releas, std::string& errmes);
// Stores this build's two-character tool-chain code in the run-control letters 27:28.
void qdscmp(std::string& errmes);
// The six-character tool-chain name for the stored code (a field of at least 6
// characters, or empty for the name alone); an unknown code stops the run.
void qdccmp(std::string& cmpile, std::string& errmes);
// The tool-chain version text: " version ", the compiler's three-part version, " 64 bit".
void qdccver(std::string& compilerversionstring, std::string& errmes);
// Prints the banner: the program line, the release line and the release text.
void echprv(std::string_view prognv, std::string& errmes);
// Prints the source-revision line.
void qd_echo_svn_rev();
// Prints the numerical-library line and the number of threads of the parallel loops.
void qd_echo_omp_info(std::string& errmes);
// The number of threads the parallel loops use by default: OMP_NUM_THREADS when it is a
// positive number, else the number of logical processors.
int32_t default_thread_count();
