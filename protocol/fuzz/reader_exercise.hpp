// What the fuzzer and the corpus replay do with one input: read it as a
// whole stream, in one pass when it is in our own layout, and through the
// assembler in small pieces. Either may fail with a stream error; a message
// read must survive a store and a second read, and one read in one pass
// must be what the general reader reads. False when a property breaks.
#pragma once

#include "protocol/socket_stream.hpp"
#include "protocol/stream_reader.hpp"
#include "protocol/stream_test_support.hpp"
#include "protocol/stream_writer.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

namespace nestseek_fuzz {

inline bool same(const nestseek::MESSAGE& a, const nestseek::MESSAGE& b) {
    using nestseek::text_of;
    return text_of(a.client_name()) == text_of(b.client_name()) && text_of(a.text()) == text_of(b.text()) &&
           a.over() == b.over() && a.my_turn() == b.my_turn() &&
           (a.client_name() == nullptr) == (b.client_name() == nullptr) &&
           (a.text() == nullptr) == (b.text() == nullptr);
}

inline bool exercise_reader(const std::uint8_t* data, std::size_t size) {
    namespace p = nestseek::protocol;
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        const p::retrieved r = p::retrieve_bytes(bytes);
        if (r.message) {
            const p::retrieved again = p::retrieve_bytes(p::store(*r.message));
            if (!again.message || !same(*r.message, *again.message)) return false;
        }
    } catch (const std::exception&) {
    }
    // A stream taken in one pass as ours is read the same by the general
    // reader, and is what the writer writes for its message.
    if (const auto quick = p::retrieve_stored(bytes)) {
        try {
            p::buffer_input in(bytes);
            const p::retrieved r = p::retrieve(in);
            const auto& kept = quick->stored->bytes;
            if (!r.message || in.consumed() != kept.size() ||
                !nestseek_test::graph_difference(*quick->message, *r.message).empty() ||
                p::store(*r.message) != std::vector<std::uint8_t>(kept.begin(), kept.end()))
                return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    // Pieces of 7 bytes, a little longer for long inputs (a stream of
    // 1 MiB comes in some thousand pieces), so the cuts fall anywhere in
    // values, block lengths and blocks.
    const std::size_t piece = 7 + size / 1024;
    try {
        p::stream_assembler a;
        for (std::size_t at = 0; at < size; at += piece) {
            a.feed(bytes.subspan(at, std::min(piece, size - at)));
            while (a.take()) {
            }
        }
    } catch (const std::exception&) {
    }
    return true;
}

}  // namespace nestseek_fuzz
