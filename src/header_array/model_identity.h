// The identity of the model that produced a file (MODL), the time-and-date text written
// under a header of the writer's choice, and the count of set-element names an Equations
// file holds. Forms: "ha" header-array file, "4b" sequential binary file.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Writes MODL in form writetype ("ha" or "4b"); any other form writes nothing.
void wmodel(int32_t thisunit, std::string_view writetype, std::string_view model, int32_t modelversion,
            std::string_view modelidentifier, std::string& errmes);
// Reads MODL; without knowreadtype the form is read from the file. model and modeli keep
// their lengths (a 4b file holds them at those lengths).
// Returns its status in errmes.
void rmodel(int32_t unit, bool knowreadtype, std::string_view readtype, std::string& model, int32_t& versio,
            std::string& modeli, std::string& errmes);
// Prints the model identity to unit (0: the terminal).
void tmodel(int32_t unit, std::string_view model, int32_t versio, std::string_view modeli, std::string& errmes);

// The 40-character time-and-date text under `header`: filtyp "unformatted" (a
// header-array file) or "formatted" (a line with the header, then a line with the text).
void wrtmdt(int32_t outun, std::string_view filtyp, std::string_view tmdate, std::string_view header,
            std::string_view lname, std::string& errmes);
// tmdate (40 characters) is "??" and found false when the header is absent; lname "?".
// Returns its status in errmes.
void rdtmdt(int32_t rdunit, std::string_view filtyp, std::string_view header, bool& found, std::string& tmdate,
            std::string& lname, std::string& errmes);

// Whether the Equations file on rduni holds set-element information and how many names:
// from STEL, or from the per-set statuses ELST (into stelst, room mmnst) and the sizes ssz
// of the numst sets.
// Returns its status in errmes.
void qdhmel(int32_t rduni, std::string_view thisreadtype, int32_t mmnst, int32_t numst, std::span<const int32_t> ssz,
            bool& stelav, std::span<char> stelst, int32_t& sizestel, std::string& errmes);
