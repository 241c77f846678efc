// Filling the model tables from the auxiliary table file: mzrxt1 reads the statement-group,
// formula, loop, index, coefficient, set, subset, logical-file, read, transfer, write and
// display tables; mzrxt2 the variable, equation, occurrence and complementarity tables.
// Both find headers by name, switch the header-array echo off while they read and
// restore it after, and refuse a file whose counts do not fit the tables allocated from
// the statement file's counts before anything beyond them is written.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Fills the tables of the first group. datext receives the table file's date ("DTXT"),
// numucs the number of coefficients updated ("NUCS"). The tables must be allocated.
void mzrxt1(int32_t axtun, std::string_view caller, std::string& datext, bool pgdoeq, int32_t& numucs,
            std::string& errmes);

// Fills the variable and equation tables (only when pgdoeq) and then the complementarity
// tables (always); d1cpin is the first extent of the complementarity integers. The bounds
// of the complementarities ("CPRE") are read when the file holds them.
void mzrxt2(int32_t axtun, std::string_view caller, bool pgdoeq, bool pgdsim, int32_t d1cpin, std::string& errmes);
