// Failures of the object stream. The class tells the nature of the failure,
// the message is the stream's own text.
#pragma once

#include <stdexcept>
#include <string>

namespace nestseek::protocol {

// "Runtime I/O error.": the stream could not be read where a value began.
class runtime_io_error : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "I/O error.": the connection closed or failed inside a block, or a send failed.
class io_error : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "Retrieval error.": the bytes do not form a stream this reader accepts.
class retrieval_error : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr const char* text_no_kind = "Retrieve: unable to read type of storable.";
inline constexpr const char* text_invalid_kind = "invalid retrieve type";
inline constexpr const char* text_no_block_size = "Independent retrieve: unable to read buffer size.";
inline constexpr const char* text_unknown_type = "Independent retrieve: unknown type.";
inline constexpr const char* text_unsupported_attribute = "Recoverable retrieve: not a supported object.";
inline constexpr const char* text_unsupported_special = "Recoverable retrieve: unsupported object.";
inline constexpr const char* text_bit_unsupported = "BIT type unsupported";
inline constexpr const char* text_mismatch = "Mismatch: ";
// A stream that is or would be longer than stream_limit.
inline constexpr const char* text_over_limit = "Independent retrieve: stream over the limit of 1 MiB.";

}  // namespace nestseek::protocol
