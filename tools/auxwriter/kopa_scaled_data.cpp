// The blocks of the scaled kopa data: each element of a copied set remembers the example's
// element it copies and its copy (or region group); a value is the example's value at the
// remembered elements, zero across copies, times its block's factor.
#include "auxwriter/kopa_scaled_data.h"

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace auxwriter {

namespace {

// How a set is copied: with the commodity copies, with the region groups, or not at all
// (USER: its industries follow the commodity copies, its final demanders are not copied).
enum class copied { commodities, regions, none, users };

const std::map<std::string, copied> set_copies{
    {"COM", copied::commodities}, {"MAR", copied::commodities},   {"IND", copied::commodities},
    {"NONMAR", copied::commodities}, {"LOCCOM", copied::commodities}, {"DISTMAR", copied::commodities},
    {"REG", copied::regions},     {"DST", copied::regions},       {"ORG", copied::regions},
    {"PPR", copied::regions},     {"USER", copied::users},        {"OCC", copied::none},
    {"FINDEM", copied::none},     {"SRC", copied::none},          {"FAC", copied::none}};

// The flows, scaled by their block's factor; the other coefficients are parameters.
const std::vector<std::string> flows{"DEMAND", "MARGINS", "BASICUSE", "USETAX", "OTHCOST", "FACTORS", "MAKE", "IMPORTS"};

struct element_origin {
  size_t original;
  int32_t copy;   // commodity copy, or -1
  int32_t group;  // region group, or -1
};

struct scaled_set {
  std::vector<std::string> names;
  std::vector<element_origin> origins;
};

// An element's name in copy `k` (from 1): the first copy keeps the example's name, the
// others are the name cut to leave room for the copy's number.
std::string copy_name(const std::string& name, int32_t k) {
  if (k == 1) return name;
  const std::string n = std::to_string(k);
  return name.substr(0, std::min(name.size(), element_name_width - n.size())) + n;
}

scaled_set copy_set(const input_data& ex, const data_set_t& s, const kopa_size& z) {
  scaled_set out;
  const auto it = set_copies.find(s.name);
  if (it == set_copies.end()) throw std::invalid_argument("not kopa's data set: unknown set " + s.name);
  auto add_copies = [&](const std::vector<std::string>& elements, int32_t times, bool commodity, size_t first) {
    for (int32_t k = 0; k < times; ++k)
      for (size_t e = 0; e < elements.size(); ++e) {
        out.names.push_back(copy_name(elements[e], k + 1));
        out.origins.push_back({first + e, commodity ? k : -1, commodity ? -1 : k});
      }
  };
  switch (it->second) {
    case copied::commodities: add_copies(s.elements, z.copies, true, 0); break;
    case copied::regions: add_copies(s.elements, z.regions / 4, false, 0); break;
    case copied::none:
      for (size_t e = 0; e < s.elements.size(); ++e) {
        out.names.push_back(s.elements[e]);
        out.origins.push_back({e, -1, -1});
      }
      break;
    case copied::users: {
      const auto& ind = ex.set("IND").elements;
      add_copies(ind, z.copies, true, 0);
      for (size_t e = ind.size(); e < s.elements.size(); ++e) {
        out.names.push_back(s.elements[e]);
        out.origins.push_back({e, -1, -1});
      }
      break;
    }
  }
  return out;
}

}  // namespace

input_data kopa_scaled_data(const input_data& example, const kopa_size& z) {
  if (z.copies < 1 || z.regions < 4 || z.regions % 4 != 0)
    throw std::invalid_argument("the copies must be at least 1 and the regions a positive multiple of 4");
  if (example.set("REG").elements.size() != 4) throw std::invalid_argument("not kopa's data set: REG has not 4 regions");
  const int32_t groups = z.regions / 4;
  std::mt19937_64 g(z.seed);
  std::vector<float> factor(static_cast<size_t>(z.copies) * static_cast<size_t>(groups));
  for (auto& f : factor) f = static_cast<float>(1 + g() % 3);

  input_data d;
  d.files = example.files;
  std::map<std::string, scaled_set> sets;
  for (const auto& s : example.sets) {
    scaled_set c = copy_set(example, s, z);
    data_set_t t = s;
    if (!s.fixed) t.elements = c.names;
    sets.emplace(s.name, std::move(c));
    d.sets.push_back(std::move(t));
  }
  for (const auto& c : example.coefficients) {
    data_coefficient_t t = c;
    const bool flow = std::find(flows.begin(), flows.end(), c.name) != flows.end();
    std::vector<const scaled_set*> args;
    size_t total = 1;
    t.extents.clear();
    for (const auto& a : c.arguments) {
      args.push_back(&sets.at(a));
      t.extents.push_back(static_cast<int64_t>(args.back()->names.size()));
      total *= args.back()->names.size();
    }
    t.values.assign(total, 0.0f);
    std::vector<size_t> at(args.size(), 0);  // the target element of each argument
    for (size_t flat = 0; flat < total; ++flat) {
      size_t source = 0, stride = 1;
      int32_t copy = -1, group = -1;
      bool across = false;
      for (size_t k = 0; k < args.size(); ++k) {
        const element_origin& o = args[k]->origins[at[k]];
        source += o.original * stride;
        stride *= static_cast<size_t>(c.extents[k]);
        if (o.copy >= 0) {
          across = across || (copy >= 0 && copy != o.copy);
          copy = o.copy;
        }
        // The destination (the last region argument) names the block's group.
        if (o.group >= 0) {
          across = across || (c.name != "DISTANCE" && group >= 0 && group != o.group);
          if (c.name == "DISTANCE" && group >= 0) t.values[flat] = static_cast<float>(100 * std::abs(group - o.group));
          group = o.group;
        }
      }
      if (!across) {
        const float scale = flow ? factor[static_cast<size_t>(std::max(copy, 0)) * static_cast<size_t>(groups) +
                                          static_cast<size_t>(std::max(group, 0))]
                                 : 1.0f;
        t.values[flat] += c.values[source] * scale;
      }
      for (size_t k = 0; k < args.size() && ++at[k] == args[k]->names.size(); ++k) at[k] = 0;
    }
    d.coefficients.push_back(std::move(t));
  }
  return d;
}

}  // namespace auxwriter
