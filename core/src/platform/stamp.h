// Change stamps of the user files: a file's last-write time, or the time the
// companion program copied the file into the registry mirror. Stamps are
// only compared for equality.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace kiv::core {

// Nanoseconds since 1970-01-01 UTC, which holds file times to their full
// precision from 1678 to 2262.
using Stamp = std::chrono::sys_time<std::chrono::nanoseconds>;

// 1970-01-01 UTC plus `millis`; none past the end of Stamp's range.
std::optional<Stamp> stamp_from_unix_millis(uint64_t millis);

}  // namespace kiv::core
