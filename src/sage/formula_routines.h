// The model's formula and assertion routines, one per formula or assertion in the order of
// the model's statements: s00001 to s00013 (12 formulas and the assertion s00003, "Sales
// equal costs for every commodity"). Each reads the pass's values from the run records
// (echo, the zero-division values, its statement's DOIG flag) and its coefficients from
// the model's coefficient store; a formula writes the coefficient it computes, the
// assertion checks and reports.
// Every routine here stops on failure.
#pragma once
#include <string>

namespace sage_formulas {

void s00001(std::string& errmes);
void s00002(std::string& errmes);
void s00003(std::string& errmes);
void s00004(std::string& errmes);
void s00005(std::string& errmes);
void s00006(std::string& errmes);
void s00007(std::string& errmes);
void s00008(std::string& errmes);
void s00009(std::string& errmes);
void s00010(std::string& errmes);
void s00011(std::string& errmes);
void s00012(std::string& errmes);
void s00013(std::string& errmes);

}  // namespace sage_formulas
