#include "core/hooks.h"

namespace core_hooks {

void (*clfile)(int32_t, std::string_view, std::string&) = nullptr;
void (*clseq)(int32_t, std::string_view, std::string&) = nullptr;
void (*qdiefn)(int32_t, int32_t, std::string_view, std::string&) = nullptr;
void (*qdtdc)(std::string&, std::string&) = nullptr;
void (*qdrelaps)(std::string_view, std::string_view, std::string_view, std::string_view, int, int,
                 int, std::string&) = nullptr;
void (*qduni2)(std::string_view, int32_t&, std::string_view, std::string&) = nullptr;
void (*qdunit)(std::string_view, int32_t&, std::string&) = nullptr;
void (*opflpn)(int32_t, std::string_view, std::string_view, std::string_view, bool&,
               std::string&) = nullptr;
void (*qdtun)(int32_t) = nullptr;
void (*qdccmp)(std::string&, std::string&) = nullptr;

void (*mzcmsf)(std::string_view, std::string&) = nullptr;
bool (*isslave)() = nullptr;
std::string (*thisslavefinishedfile)() = nullptr;

void (*wncnsi)(std::string&) = nullptr;
int32_t (*infun)() = nullptr;

std::optional<std::vector<int32_t>>& (*origseedvalues)() = nullptr;

}  // namespace core_hooks
