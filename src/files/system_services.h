// Operating-system services: file existence, pauses, the operating-system word,
// environment variables and the installation folder.
//
// Text results follow the file layer's rule: a non-empty result string is a fixed field
// (blank-padded or cut to its length); an empty one receives the text at its own length.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qdjobs {

// knowresult is always true; fileexists is true when the trimmed name is an existing
// file (a folder is no file).
void qdfileexists(std::string_view thisfile, bool& knowresult, bool& fileexists, std::string& errmes);
// Pauses whole seconds: the milliseconds rounded to seconds, at least one.
void qdsleep(int32_t waitmilliseconds);
// Called with a file name before the file is used; does nothing here.
void ic_filename(std::string_view fname);

}  // namespace qdjobs

// The operating-system word, seven characters: "windows" or "unix" and three blanks.
void qdwopsys(std::string& opsystem, std::string& errmes);
// The value of an environment variable (trailing blanks removed) and its length; an
// unset or empty variable gives a blank value and length -1.
void qdgetenv(std::string_view envtoget, std::string& env, int32_t& lenv, std::string& errmes);
// The installation folder: QDDIR, worked out once per run. Under "windows" an unset
// QDDIR gives "C:\QD"; elsewhere the folder stays blank (unknown).
void getqddir(std::string& env, int32_t& lenv, std::string& errmes);
