// sage's data: whole-number flows drawn from a seeded generator and closed so that every
// commodity's sales equal its industry's costs.
#include "auxwriter/sage_data.h"

#include <array>
#include <cmath>
#include <random>
#include <stdexcept>

namespace auxwriter {

namespace {

// Uniform whole numbers in [lo, hi] from the 64-bit Mersenne twister, whose sequence the
// standard fixes (the standard distributions may differ between libraries).
class draws {
 public:
  explicit draws(uint64_t seed) : g_(seed) {}
  int64_t between(int64_t lo, int64_t hi) { return lo + static_cast<int64_t>(g_() % static_cast<uint64_t>(hi - lo + 1)); }

 private:
  std::mt19937_64 g_;
};

std::vector<std::string> names(const std::string& stem, int32_t n) {
  std::vector<std::string> v;
  for (int32_t k = 1; k <= n; ++k) v.push_back(stem + std::to_string(k));
  return v;
}

void require(int32_t value, int32_t most, const char* what) {
  if (value < 1 || value > most)
    throw std::invalid_argument(std::string("the number of ") + what + " must lie in 1 to " + std::to_string(most));
}

// The powers of the tax on final purchases: rates of 0 to 20 per cent.
constexpr std::array<float, 5> tax_powers{1.0f, 1.05f, 1.1f, 1.15f, 1.2f};

}  // namespace

int32_t sage_sectors(int32_t commodities) {
  auto s = static_cast<int32_t>(std::sqrt(static_cast<double>(commodities)));
  while (static_cast<int64_t>(s) * s < commodities) ++s;
  return s;
}

int64_t sage_equations(const sage_size& s) {
  const int64_t n = s.commodities, f = s.factors, u = s.users;
  return n * n + n * (f + u + 3) + f + u + 2;
}

input_data sage_data(const sage_size& s, const std::string& file) {
  require(s.commodities, sage_max_commodities, "commodities");
  require(s.factors, sage_max_factors, "factors");
  require(s.users, sage_max_users, "users");
  const int32_t n = s.commodities, f = s.factors, u = s.users, groups = sage_sectors(n);
  const auto N = static_cast<size_t>(n), F = static_cast<size_t>(f), U = static_cast<size_t>(u);
  input_data d;
  d.files.push_back({"BASEDATA", file, "Input-output data of the economy"});
  const auto com = names("com", n), fac = names("fac", f), fin = names("fin", u), sec = names("sec", groups);
  const std::vector<std::string> lab(fac.begin(), fac.begin() + (f + 1) / 2);
  // The mapping is written as a set's elements are: the name of each commodity's group,
  // a run of neighbouring commodities per group.
  std::vector<std::string> msec;
  for (int32_t c = 0; c < n; ++c) msec.push_back(sec[static_cast<size_t>(static_cast<int64_t>(c) * groups / n)]);
  d.sets = {{"COM", "Commodities", false, "BASEDATA", "COM", com},
            {"FAC", "Primary factors", false, "BASEDATA", "FAC", fac},
            {"FIN", "Final users", false, "BASEDATA", "FIN", fin},
            {"LAB", "Labour factors", false, "BASEDATA", "LAB", lab},
            {"SEC", "Sector groups", false, "BASEDATA", "SEC", sec},
            {"MAPSEC", "Sector group of each commodity", false, "BASEDATA", "MSEC", msec}};

  draws g(s.seed);
  // Intermediate flows of 1 to 9; factor payments large enough that every commodity's
  // costs exceed its intermediate sales by at least 2N + U.
  std::vector<float> vint(N * N), vfac(F * N), vfin(N * U), ptax(N);
  std::vector<int64_t> costs(N, 0), sold(N, 0);
  for (size_t j = 0; j < N; ++j)
    for (size_t c = 0; c < N; ++c) {
      const int64_t v = g.between(1, 9);
      vint[c + j * N] = static_cast<float>(v);
      costs[j] += v;
      sold[c] += v;
    }
  const int64_t least = (10 * static_cast<int64_t>(n) + u + f - 1) / f;
  for (size_t j = 0; j < N; ++j)
    for (size_t k = 0; k < F; ++k) {
      const int64_t v = g.between(least, 2 * least);
      vfac[k + j * F] = static_cast<float>(v);
      costs[j] += v;
    }
  for (size_t c = 0; c < N; ++c) ptax[c] = tax_powers[static_cast<size_t>(g.between(0, tax_powers.size() - 1))];
  // Final use closes each commodity's balance: at least 1 for every user, the rest shared
  // by weights of 1 to 9, the last user taking what is left.
  for (size_t c = 0; c < N; ++c) {
    const int64_t total = costs[c] - sold[c], spare = total - u;
    std::vector<int64_t> w(U);
    int64_t wsum = 0;
    for (auto& x : w) wsum += x = g.between(1, 9);
    int64_t given = 0;
    for (size_t k = 0; k + 1 < U; ++k) {
      const int64_t v = 1 + spare * w[k] / wsum;
      vfin[c + k * N] = static_cast<float>(v);
      given += v;
    }
    vfin[c + (U - 1) * N] = static_cast<float>(total - given);
  }
  const auto n64 = static_cast<int64_t>(n), f64 = static_cast<int64_t>(f), u64 = static_cast<int64_t>(u);
  d.coefficients = {
      {"VINT", "Intermediate use of commodity c by industry j at basic prices", "BASEDATA", "VINT", {"COM", "COM"}, {n64, n64}, vint},
      {"VFAC", "Payments to factor f by industry j", "BASEDATA", "VFAC", {"FAC", "COM"}, {f64, n64}, vfac},
      {"VFIN", "Final use of commodity c by user u at basic prices", "BASEDATA", "VFIN", {"COM", "FIN"}, {n64, u64}, vfin},
      {"POWTAX", "Power (1 + rate) of the tax on final purchases", "BASEDATA", "PTAX", {"COM"}, {n64}, ptax}};
  return d;
}

}  // namespace auxwriter
