// The expression processor: rebuilds a compiled statement from its token records by
// operator-precedence reduction on the stacks of module wnstack, checking value types,
// and in search mode finds the n-th division, power or logarithm-like function of the
// statement and where its operands lie on VESK. In the compiler's mode ("merix") it can
// also check every argument against the set its term expects (statements/argument_checks.h);
// wnrwovc is that check over one statement group. The operator handlers (binary, end of
// construct, unary, function call) work in plain mode, the one mode the processor calls
// them in: the per-value codes of the compiler's code generation are not kept.
//
// Value types on VTSK: 'r' real, 'i' integer, 'l' logical, 'v' linear in variables, 'z'
// a variable term known to be zero, '0' a real zero, '1' the constant one, 'f' an open
// function call. Classes on ECSK: 't' a term, 's' a product-like combination, 'w' any
// other combination.
//
// An assertion is stored as a formula whose left side names the statement (a coefficient
// token numbered 0 or below, with the quantified indices as its arguments) and whose right
// side is the condition: that left side is logical, so the assignment, the quantifiers and
// the statement take the logical condition.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "coefficients/token_records.h"

// Set by the processor from its check/fix action; read by the handlers.
struct wnrw_t {
  bool arefixing = false;
  void reset() { *this = wnrw_t(); }
};
namespace wnrw {
extern wnrw_t flags;
}  // namespace wnrw

// Where the statement's records are: unit 0 with the records in `records` (positions
// from 1), else a direct-access unit.
struct statement_source {
  int32_t unit = 0;
  std::span<const std::string> records;
};

// Binary operator on top of the operator stack: combines the two top values. A division
// by a known zero sets isdvbz; without dzfat it returns at once with the stacks unchanged.
void wnrwob(std::string_view op, bool dzfat, bool& isdvbz, bool useintvt, std::string& errmes);
// Unary operator ("RP", "RN", "VP", "VN", "NOT") on the top value.
void wnrwou(std::string_view op, bool useintvt, std::string& errmes);
// End of a construct: checks the pair topop/tkop and closes the construct around the top
// value (the end token's records stpos..nxtpos-1 come from src).
void wnrwoe(std::string_view topop, std::string_view tkop, const statement_source& src, int32_t stpos,
            int32_t nxtpos, int32_t& anxst, bool useintvt, std::string& errmes);
// Function calls: the name (state 1), "(" (6), "BFARG" (7), "," or ")" (8).
// Returns its status in errmes.
void wnrwof(int32_t& state, std::string_view tktp, std::string_view tkop, std::string_view chr, int32_t lchar,
            bool useintvt, std::string& errmes);

struct processor_request {
  std::string caller = "mzkv";     // "mzkv" (this runtime) or "merix"
  int32_t igno = 0;                // statement group (its post-simulation flag; < 1 none)
  std::string igtype = "fm";       // "fm", "ud", "eq", "bs", "sm"
  bool checkargsareasexpected = false;  // the argument-set checks ("merix" only)
  statement_source source;          // unit 0: the records as they stood in VESK
  std::string checkfixaction = "check";
  int32_t rdst = 1, rdend = 0;      // the statement's first and last record
  std::span<const char> vkeep;      // by variable number: 'k' kept, 'o' omitted (empty: all kept)
  bool dzfat = false;
  int32_t veskip = 0;               // VESK positions left to the caller
  int32_t inskip = 0;               // index-stack positions left to the caller
  token_records::object_tables names;
  std::span<const std::string> cstp;  // coefficient types 'r', 'i', 's' (read with useintvt)
  bool useintvt = false;
  bool findaritherrorexp = false;     // search mode
  std::string aritherrortype;         // "divz", "power", "log10", "loge", "sqrt", "logn", "clogn"
  int32_t errorno = 0;                // ordinal number of the failing operation of that type
};

struct processor_result {
  bool isdvbz = false;
  int32_t anxst = 0, anxend = 0, nquant = 0;
  bool errorfound = false;
  // The found operation's operands: the left one VESK(errorexpend - len1 - len2 + 1 ..
  // errorexpend - len2), the right one (or the function's argument) the last len2.
  int32_t errorexpend = 0, lenerrorexp1 = 0, lenerrorexp2 = 0;
};

// Walks the statement and rebuilds it on VESK from veskip + 1. In search mode a failure
// of the walk does not stop the run: errmes carries its "E-" status and the call returns.
// Returns its status in errmes.
void wnrwov2(const processor_request& req, processor_result& res, std::string& errmes);

// The compiler's check of the statement of group igno (kind igtp(igno)): records rdst ..
// rdend (rdunit 0: as they stand in VESK; else that direct-access unit), rebuilt above
// veskip with every argument checked against its expected set, over the model tables.
// A statement that does not pass stops the run.
void wnrwovc(int32_t igno, int32_t rdunit, int32_t rdst, int32_t rdend, int32_t veskip, int32_t inskip,
             std::string& errmes);
