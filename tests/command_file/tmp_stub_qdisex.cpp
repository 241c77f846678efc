// Temporary stand-in for the file layer's comment remover until it is merged.
#include <cstdint>
#include <string>

#include "command_file/cmf_pending_services.h"

void qdisex(std::string& line, int32_t& newlen, std::string& /*errmes*/) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '!') {
      if (i + 1 < line.size() && line[i + 1] == '!') {
        line.erase(i + 1, 1);
        line.push_back(' ');
        ++i;
        continue;
      }
      for (size_t k = i; k < line.size(); ++k) line[k] = ' ';
      newlen = static_cast<int32_t>(i);
      return;
    }
    ++i;
  }
  size_t n = line.size();
  while (n > 0 && line[n - 1] == ' ') --n;
  newlen = static_cast<int32_t>(n);
}
