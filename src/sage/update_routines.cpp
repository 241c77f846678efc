// Generated update routines of the model: product updates of VINT, VFAC, VFIN and POWTAX,
// and the move of the levels coefficient PP.
#include "sage/update_routines.h"

#include <cstdint>

#include "model_routines/formula_frame.h"
#include "sage/sage_c1.h"

namespace sage_updates {

namespace {

using namespace sage_c1::sets;
using model_frame::set_size;

// Current values, updated values and variable values by number.
model_frame::coefficient old_values(int32_t csno, std::string& errmes) {
  return model_frame::view(sage_c1::array(csno), sage_c1::shapes[static_cast<size_t>(csno - 1)], errmes);
}
model_frame::coefficient new_values(int32_t csno, std::string& errmes) {
  return model_frame::view(sage_c1::updated(csno), sage_c1::shapes[static_cast<size_t>(csno - 1)], errmes);
}
model_frame::coefficient variable(int32_t vcno, std::string& errmes) {
  return model_frame::view(sage_c1::variable(vcno), sage_c1::variable_shapes[static_cast<size_t>(vcno - 1)], errmes);
}

// The factor of a percentage change.
double grown(float percent) { return 1.0 + static_cast<double>(percent) / 100.0; }

// Coefficient numbers and variable numbers.
constexpr int32_t vint = 1, vfac = 2, vfin = 3, powtax = 4, pp = 15;
constexpr int32_t x = 1, z = 2, p = 3, p_pp = 4, w = 6, d = 7, t = 12;

// new(i, k) = old(i, k) (1 + v1(i)/100) (1 + v2(i, k)/100) over the sets s1 (i) and s2 (k).
void two_argument_update(int32_t csno, int32_t v1, int32_t v2, int32_t s1, int32_t s2, std::string& errmes) {
  const auto o = old_values(csno, errmes), n = new_values(csno, errmes);
  const auto a = variable(v1, errmes), b = variable(v2, errmes);
  const int64_t n1 = set_size(s1), n2 = set_size(s2);
  for (int64_t k = 1; k <= n2; ++k)
    for (int64_t i = 1; i <= n1; ++i) n(i, k) = static_cast<float>(o(i, k) * grown(a(i)) * grown(b(i, k)));
}

// new(c) = old(c) (1 + v(c)/100) over COM.
void one_argument_update(int32_t csno, int32_t v, std::string& errmes) {
  const auto o = old_values(csno, errmes), n = new_values(csno, errmes), a = variable(v, errmes);
  const int64_t nc = set_size(com);
  for (int64_t c = 1; c <= nc; ++c) n(c) = static_cast<float>(o(c) * grown(a(c)));
}

}  // namespace

void u00001(std::string& errmes) { two_argument_update(vint, p, z, com, com, errmes); }
void u00002(std::string& errmes) { two_argument_update(vfac, w, x, fac, com, errmes); }
void u00003(std::string& errmes) { two_argument_update(vfin, p, d, com, fin, errmes); }
void u00004(std::string& errmes) { one_argument_update(powtax, t, errmes); }
void u00005(std::string& errmes) { one_argument_update(pp, p_pp, errmes); }

}  // namespace sage_updates
