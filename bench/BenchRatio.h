#pragma once

#include <string>

// Asks the benchmark program to print, after the run, the real time of the
// benchmark `numerator` divided by that of `denominator`.
void RegisterRatio(const std::string& label, const std::string& numerator, const std::string& denominator);
