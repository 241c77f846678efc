// Derived run flags: what this run does, from what the model can do and what the user
// asked for (displays, writes, assertions, equations, simulation, final updates, echo).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

// Called once after the auxiliary statement file is read and the extra statements are
// added. Model counts and flags come from the auxiliary statement file; the t* flags
// and ceaa are the user's choices.
void mzpop(bool& pgdoeq, bool& pgdods, bool& pgdowr, bool& pgdsim, bool& pgdoud, bool& pgdoas,
           int32_t pgdocp, bool tneq, bool tnds, bool tnwr, bool tnsm, bool tnud, bool tnas,
           char ceaa, bool& doud, bool& echall, bool& svef, int32_t numds, int32_t numwr,
           int32_t numtr, int32_t numdso, int32_t numwro, int32_t numas, int32_t numaso,
           int32_t& ndspg, int32_t& nwrpg, int32_t& naspg, std::string& errmes);
