// `kivdata check`: validates blobs with the full walk of each format and
// prints their figures. Files are told apart by their magic; a model given
// with its word index, dictionary or fuzzy index is also checked against
// them (ids agree, every word indexed).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <vector>

namespace kiv::data {

// Gives 0 when every file passes, 1 otherwise; one line of figures per
// file on `out`, one line per fault on `err`.
int check_files(const std::vector<std::filesystem::path>& files, std::ostream& out,
                std::ostream& err);

}  // namespace kiv::data
