#pragma once
// The audit's findings in words and tables: a summary for people (report.md) and one line per
// program for tools (programs.tsv).

#include "ProgramAudit.h"

#include <string>
#include <vector>

namespace audit
{

// Writes report.md (the programs' findings, then `demo`, the demo's section) and programs.tsv
// into `directory`. False when a file cannot be written.
bool writeReport(const std::vector<ProgramFigures>& programs, const std::string& demo,
                 const std::string& directory);

// How far a variant's sound lies from its base's: the mean absolute difference in dB of their
// third-octave spectra and of their envelopes at notes 36, 60 and 96.
double variantDistanceDb(const ProgramFigures& variant, const ProgramFigures& base);

} // namespace audit
