// Services of the file layer's terminal reader that the Command-file reader uses and
// that the file layer is still completing. This header goes once the file layer's own
// header declares them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Removes an end-of-line comment from `line` in place: the first "!" that is not doubled
// starts it; "!!" stands for one "!". newlen is the length kept before the comment.
void qdisex(std::string& line, int32_t& newlen, std::string& errmes);

// File names (file layer): the name with its extension (from its last ".") replaced by
// newsuf, or newsuf appended when it has none.
void qdcfe(std::string_view origfn, std::string_view newsuf, std::string& newfn, std::string& errmes);
// A temporary name "qdxxx" with its end replaced by 1..99, followed by the suffix: the
// first that is not nothis and names no existing file; "qdxxx" + suffix when all exist.
void qdtmn2(std::string_view suffix, std::string_view nothis, std::string& fname, std::string& errmes);
// The file suffix of a codeword (".log" for "log") and its length.
void qdsuf(std::string_view code, std::string& suffix, int32_t& lsuf, std::string& errmes);
