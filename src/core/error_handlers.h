// Handlers of the error classes and the small reporting helpers around them. The class
// handlers are called by the error stop with its E- message as status; each explains one
// kind of failure and sets the status to a short fixed text. An absent unit or I/O status
// (a stop made without them) is shown as "(not known)".
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/termination.h"  // peret, peretm

// Build constants by compiler code (6 characters, blank-padded).
struct compiler_constants {
  std::optional<int32_t> alloc_already_allocated;   // qdaerr
  std::optional<int32_t> dealloc_not_allocated;     // qdderr
  bool arrays_limited = false;                      // qdtoobigtoa: 1,800,000,000 bytes
  bool this_tool_chain = false;
};
compiler_constants compiler_constants_of(std::string_view cmpile);
// The build's compiler code: the file layer's answer when it is registered, else "GF64  ".
std::string build_compiler_code();

void qdaerr(std::optional<int32_t> astat, std::string& errmes);
void qdderr(std::optional<int32_t> astat, std::string& errmes);
void qdeofe(std::optional<int32_t> unit, std::string& errmes);
void qdrerr(std::optional<int32_t> unit, std::optional<int32_t> ios, std::string& errmes);
void qdwerr(std::optional<int32_t> unit, std::optional<int32_t> ios, std::string& errmes);
void qdiwer(std::optional<int32_t> ios, std::string& errmes);
// The internal-error banner on `unit` (0: terminal); marks the run as ended by an
// internal error. The status is not changed.
void qdpger(int32_t unit, const std::string& errmes);
void qdrpwe(const std::string& errmes);
void qdtios(int32_t ios);
void qdncal(std::string_view name, std::string& errmes);
void qdtoobigtoa(int64_t totalsizebytes, char datatp1, bool& sizetoobig, int64_t& maxsizeallowed,
                 std::string& errmes);
