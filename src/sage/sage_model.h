// The model sage as the main program runs it: its generated identity, its statement
// sequence and the registration of its routines.
#pragma once
#include "model_program/generated_model.h"

const generated_model_t& sage_model();
