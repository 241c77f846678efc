// The model's formula and assertion routines, one per formula or assertion in the order of
// the model's statements: s00001 to s00084 (77 formulas, 7 assertions). Each reads the
// pass's values from the run records (echo, the zero-division values kvinc1 zdzval and
// ndzval, its statement's DOIG flag) and its coefficients from the model's coefficient
// store; a formula writes the coefficient it computes, an assertion checks and reports.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kopa_formulas {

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
void s00014(std::string& errmes);
void s00015(std::string& errmes);
void s00016(std::string& errmes);
void s00017(std::string& errmes);
void s00018(std::string& errmes);
void s00019(std::string& errmes);
void s00020(std::string& errmes);
void s00021(std::string& errmes);
void s00022(std::string& errmes);
void s00023(std::string& errmes);
void s00024(std::string& errmes);
void s00025(std::string& errmes);
void s00026(std::string& errmes);
void s00027(std::string& errmes);
void s00028(std::string& errmes);
void s00029(std::string& errmes);
void s00030(std::string& errmes);
void s00031(std::string& errmes);
void s00032(std::string& errmes);
void s00033(std::string& errmes);
void s00034(std::string& errmes);
void s00035(std::string& errmes);
void s00036(std::string& errmes);
void s00037(std::string& errmes);
void s00038(std::string& errmes);
void s00039(std::string& errmes);
void s00040(std::string& errmes);
void s00041(std::string& errmes);
void s00042(std::string& errmes);
void s00043(std::string& errmes);
void s00044(std::string& errmes);
void s00045(std::string& errmes);
void s00046(std::string& errmes);
void s00047(std::string& errmes);
void s00048(std::string& errmes);
void s00049(std::string& errmes);
void s00050(std::string& errmes);
void s00051(std::string& errmes);
void s00052(std::string& errmes);
void s00053(std::string& errmes);
void s00054(std::string& errmes);
void s00055(std::string& errmes);
void s00056(std::string& errmes);
void s00057(std::string& errmes);
void s00058(std::string& errmes);
void s00059(std::string& errmes);
void s00060(std::string& errmes);
void s00061(std::string& errmes);
void s00062(std::string& errmes);
void s00063(std::string& errmes);
void s00064(std::string& errmes);
void s00065(std::string& errmes);
void s00066(std::string& errmes);
void s00067(std::string& errmes);
void s00068(std::string& errmes);
void s00069(std::string& errmes);
void s00070(std::string& errmes);
void s00071(std::string& errmes);
void s00072(std::string& errmes);
void s00073(std::string& errmes);
void s00074(std::string& errmes);
void s00075(std::string& errmes);
void s00076(std::string& errmes);
void s00077(std::string& errmes);
void s00078(std::string& errmes);
void s00079(std::string& errmes);
void s00080(std::string& errmes);
void s00081(std::string& errmes);
void s00082(std::string& errmes);
void s00083(std::string& errmes);
void s00084(std::string& errmes);

}  // namespace kopa_formulas
