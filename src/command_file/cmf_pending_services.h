// Services of the file layer's terminal reader that the Command-file reader uses and
// that the file layer is still completing. This header goes once the file layer's own
// header declares them.
#pragma once
#include <cstdint>
#include <string>

// Removes an end-of-line comment from `line` in place: the first "!" that is not doubled
// starts it; "!!" stands for one "!". newlen is the length kept before the comment.
void qdisex(std::string& line, int32_t& newlen, std::string& errmes);
