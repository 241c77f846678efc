// Copies of whole text files (the model's source, the Command file, the Stored-input
// file) between a line-oriented file (a text file, or a direct-access file of
// fixed-length line records) and a binary data file: a character header on a
// header-array file or a block of records on a 4b file.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// action: dto4b, dtoha, tto4b, ttoha, 4btod, 4btot, hatod, hatot, 4bto4b (d direct-access
// file on drtun, t text file on drtun, 4b or ha binary file on unfun; 4bto4b copies from
// drtun to unfun). lldaf is the record length of the direct-access file (at most 512).
// header is the 4-character header or record name; headfd tells whether it was found
// when a 4b file is read; totlin is the line count (given for a direct-access source,
// returned otherwise).
void qddt4b(std::string_view action, int32_t drtun, int32_t unfun, int32_t lldaf, std::string_view header,
            bool& headfd, int32_t& totlin, std::string& errmes);
