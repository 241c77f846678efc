// The model record the main program runs with; set once per process by the model's entry.
#include "model_program/generated_model.h"

#include "core/stops.h"

namespace {
const generated_model_t* current = nullptr;
}

const generated_model_t& this_model() {
  if (current == nullptr) {
    std::string errmes;
    stops::stop(stops::routine{"MZPROG"}, errmes, "E-No generated model set", stops::error_class::program);
  }
  return *current;
}

void set_this_model(const generated_model_t& model) { current = &model; }
