// Sizes of coefficients and variables, their limit tests, the memory totals of the
// coefficients allocated now, and the storage vector of one coefficient.
//
// A coefficient or variable is named by a kind word, "cs" or "vc", and its number.
// Counts, byte sizes and positions are 64-bit; mzcvsiz is the 32-bit count with its
// limit test.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/table_columns.h"

// Memory totals (bytes).
struct coefficient_sizes {
  int64_t totprecsmemnow = 0;   // allocated now, not post-simulation
  int64_t totpostcsmemnow = 0;  // allocated now, post-simulation
  int64_t maxprecsmem = 0;      // largest totprecsmemnow at any recount
  int64_t maxpostcsmem = 0;     // largest totpostcsmemnow at any recount
  int64_t totucmem = 0;         // updated-value storage, set by the main program
};

// Number of elements (a string coefficient's count is in characters).
void mzcvsizi8(std::string_view csvctp, int32_t csvcno, int64_t& size, std::string& errmes);
// Number of bytes.
void mzcvsizbytes(std::string_view csvctp, int32_t csvcno, int64_t& sizebytes, std::string& errmes);
// Number of elements as a 32-bit count, with the 32-bit limit test.
void mzcvsiz(std::string_view csvctp, int32_t csvcno, int32_t& size, std::string& errmes);
// 32-bit limit test of the product of dimsizes; arraydescstring names the array.
void mztarsz(int32_t ndim, const std::vector<int32_t>& dimsizes, std::string_view arraydescstring,
             int32_t& totalsize, std::string& errmes);
// Byte-size limit test before an array is allocated.
void mztarsz2(std::string_view csvctp, int32_t csvcno, std::string& errmes);
// Bytes held by an allocated coefficient (from its cssize).
int64_t mzcssizebytes(int32_t csno);
// Recounts the memory totals of the coefficients allocated now.
void mzcsmem(std::string& errmes);
// Fixed-length records needed for a coefficient's values. Only csno and errmes are used.
int64_t mzcsmr(int32_t csno, std::string& errmes);

// The array description of the size-limit messages ("Coefficient <name>" or
// "Variable <name>", trimmed).
std::string mz_array_description(std::string_view csvctp, int32_t csvcno);

namespace wnmzcom1 {
// Drops ("d"), creates (doalloc) or initialises (doinit) the storage vector of one
// coefficient.
void all1kvvec(std::string_view action, bool doalloc, bool doinit, int32_t thiscsno, std::string& errmes);
// Starts of the variables held in the results vector (vcwkst).
void setupvcwkst(std::string& errmes);
}  // namespace wnmzcom1
