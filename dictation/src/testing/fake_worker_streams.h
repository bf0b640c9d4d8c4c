// What the fake worker program (fake_kiv_dictation.cc) needs of the
// operating system: its standard streams as raw bytes, a read of its input
// that gives up at a time limit, and a process of its own that holds its
// output open. fake_worker_streams_posix.cc implements it on Linux,
// win32/fake_worker_streams_win32.cc on Windows. The program's one thread
// calls it.
#pragma once

#include <optional>
#include <string_view>

namespace kiv::dictation::testing {

// The argument that makes the program the holder start_output_holder()
// starts, whatever else it was asked.
inline constexpr std::string_view kHoldOutputArgument = "--hold-output";

// Puts the standard streams in binary mode (Windows would turn "\n" into
// "\r\n" and stop at a ^Z).
void prepare_streams();

enum class Stream { kOutput, kErrors };
// Writes all of `bytes`, through interrupted and partial writes; gives up
// silently once nobody reads.
void write_stream(Stream stream, std::string_view bytes);

enum class InputRead { kByte, kEnd, kTimeout };
// Reads one byte of standard input, waiting at most `limit_ms` for it
// (none when negative). kEnd at its end, or when it cannot be read.
InputRead read_input_byte(char& byte, long limit_ms);

// Starts this program again with kHoldOutputArgument: a process that holds
// standard output and sleeps for ever, in this one's group (process group
// or job). Its process id, or nullopt when it did not start.
std::optional<long> start_output_holder();

// What the holder does: never returns.
[[noreturn]] void hold_output();

}  // namespace kiv::dictation::testing
