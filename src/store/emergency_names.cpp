/*
 * Builds 100 candidate names from one base, shortening SA to S at 10 so that extensions stay at
 * three characters.
 */
#include "store/emergency_names.h"

#include "store/drives.h"

namespace quendal {

namespace {

constexpr std::string_view unnamed = "QUENDAL";

}  // namespace

std::vector<std::string> emergencyNames(std::string_view fileName) {
    DosName dos;
    std::string base(unnamed);
    // A:8806.mmm gives 8806; with no point, find yields npos and substr keeps the whole name.
    if (parseDosPath(fileName, dos)) base = dos.name.substr(0, dos.name.find('.'));
    std::vector<std::string> names{base + ".SAV"};
    for (int n = 1; n <= 9; ++n) names.push_back(base + ".SA" + std::to_string(n));
    for (int n = 10; n <= 99; ++n) names.push_back(base + ".S" + std::to_string(n));
    return names;
}

}  // namespace quendal
