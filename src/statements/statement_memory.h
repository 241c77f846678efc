// Per-statement coefficient memory: coefficients allocated just before the statement that
// needs them and freed after the last statement of the pass that uses them (low- and
// minimum-memory data jobs), or all at once for runs that keep everything.
#pragma once
#include <cstdint>
#include <string>

// Before the preliminary pass: every argument size of every coefficient -1, memory totals
// 0, subset-map starts 0.
void mzbpre(std::string& errmes);
// Before statement group thisigno: allocates (and in minimum-memory mode reloads) the
// coefficients it needs.
void mzchmembefig(int32_t thisigno, std::string& errmes);
// After statement group thisigno: range-tests and frees every coefficient that no later
// statement of the pass needs; in low-memory data jobs marks the statement done.
void mzchmemaftig(int32_t thisigno, std::string& errmes);
// Allocates every coefficient of the non-postsimulation part that has no storage yet.
void mzalanpc(std::string& errmes);
// Frees every allocated coefficient.
void mzdaac(std::string& errmes);
