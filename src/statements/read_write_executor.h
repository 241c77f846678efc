// READ, WRITE and DISPLAY statements: one statement group at a time, as the statement
// sequence of the model (and the extra actions) hand them over.
#pragma once
#include <cstdint>
#include <string>

// Carries out READ, WRITE or DISPLAY statement group ignopassedin when its flags and the
// pass call for it (switching the logical file, reading or writing coefficients, sets,
// mappings or tables, displaying) and, for a statement of the model, releases afterwards
// what later statements of the pass do not need (mzchmemaftig). Fails through the central
// error stop.
void mzdorwd(int32_t ignopassedin, std::string& errmes);
