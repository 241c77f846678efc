// The text-data hooks of the statement executors, empty until the text-data area registers them
// and emptied again by the state registry.
#include "coefficients/text_io.h"

#include "core/state_registry.h"

namespace statements_hooks {
void (*rwrictxss)(text_io::text_request&, const text_io::subset_path&, const text_io::text_array&, bool&,
                  std::string&) = nullptr;
void (*wrmptx)(char, int32_t, std::string_view, std::span<const int32_t>, int64_t, int32_t, int32_t,
               std::string&) = nullptr;
void (*txwcar)(int32_t, std::span<const std::string>, int32_t, int32_t, int32_t, int32_t, bool, std::string_view,
               std::string_view, std::string&) = nullptr;
void (*txtbgf)(std::string_view, int32_t, std::string&) = nullptr;
namespace {
const state_registry::registrar reg{state_registry::rank::coefficients, "text_io_hooks", [] {
                                      rwrictxss = nullptr;
                                      wrmptx = nullptr;
                                      txwcar = nullptr;
                                      txtbgf = nullptr;
                                    }};
}  // namespace
}  // namespace statements_hooks
