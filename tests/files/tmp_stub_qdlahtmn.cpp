// Temporary stand-in for the TEMP-folder name routine until the real one is merged.
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

void qdlahtmn(std::string_view suffix, std::string& tmpnam, std::string& errmes) {
  (void)errmes;
  static std::mt19937_64 gen{12345};
  const char* t = std::getenv("TEMP");
  std::string folder = t && *t ? t : ".";
  tmpnam = folder + "/qd" + std::to_string(gen() % 10000000000000000000ULL) + std::string(suffix);
}
