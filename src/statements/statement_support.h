// Services of coefficient storage that the statement executors, the generated routines and
// the pass loop call: updated values made current, assertion failures, extra actions and
// value dumps. Copying updated values over current ones is reads_writes/updated_values.h.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// One failing position of an assertion: asnarg quantifier indices, aslab its label, the
// element positions of the failing position and the set of each index. assok becomes
// false.
void mzasf1(bool& assok, int32_t asnarg, std::string_view aslab, std::span<const int32_t> argarray,
            std::span<const int32_t> argsetnoarray, std::string& errmes);
// After the last position of a failed assertion: the summary, the values file, then a stop
// or (assertions only warn) a warning.
void mzasf2(std::string_view caller, std::string_view aslab, bool& assok, std::string& errmes);

// One extra action of the Command file: kind actp ("st", "ss", "rd", "wr", "ds", "tr") for
// statement group igno. lowmem: the low-memory option of the auxiliary statement file;
// lsactp, lsacno (out): kind and number of the last action.
// Returns its status in errmes.
void mzdeac(std::string_view caller, std::string_view actp, int32_t igno, bool lowmem, bool sertab, bool doud,
            std::string& lsactp, int32_t& lsacno, std::string& errmes);
// After a pass: the current values of all coefficients ("cs"), their updated values
// ("uc") or all variables ("vc") to a header-array file, one header each.
void mzdcuvalls(std::string_view csvctp, std::string& errmes);

// The values of coefficient ("cs", current or with copyupdatedvalues updated) or variable
// ("vc") csvcno into the caller's arrays from their start positions: the single precision
// one, the double precision one when copytodouble, the integer one for an integer
// coefficient. caller "mz" or "kv".
void mzcuvtvsd(std::string_view caller, std::string_view csvctp, int32_t csvcno, bool copyupdatedvalues,
               std::span<float> outrealarray, int64_t outrealarraystartpos, bool copytodouble,
               std::span<double> outdoublearray, int64_t outdoublearraystartpos, std::span<int32_t> outintarray,
               int64_t outintarraystartpos, std::string& errmes);

// The values of every coefficient and variable that assertion statement ig reads, one
// header each ("0001" onwards, shared run-wide with the arithmetic-error report) of the
// assertion-failure values file.
void mzasfcv(std::string_view caller, int32_t ig, std::string_view assertlabel, std::string& errmes);

// The part of the value-dump header names that names the pass: "I" ksinta "M" kmstsl,
// or "PSJ" in a post-simulation job, then "AP" (cpdoap) or "S" and kstepa.
std::string dump_header_prefix(int32_t ksinta, int32_t kmstsl, int32_t kstepa, bool cpdoap, bool postsim_job);

// The next header name of the assertion-failure values file: the run's header counter
// after adding 1, in four digits ("0001" to "9999"). From then on a stop keeps the file.
std::string next_failure_header();
