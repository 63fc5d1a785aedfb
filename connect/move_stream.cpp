/*
 * Encodes a MOVE as a transmission and reads one back. move_content builds the content: a text
 * header naming the MOVE type, then one little-endian object record. transmission prefixes a kind
 * byte and cuts the content into blocks of at most block_buffer_size bytes, each stored or
 * bit-packed by reduce and framed by block_bytes. read_move reverses this through CONTENT_READER,
 * which pulls and expands blocks from the BYTE_SOURCE on demand, so header lines and fields may
 * cross block boundaries; malformed or short input throws RETRIEVE_FAILURE.
 */
#include "connect/move_stream.hpp"

#include <charconv>
#include <cstring>
#include <vector>

namespace rowfall::move_stream {
namespace {

// Packs bits most significant first, starting a new zero byte whenever the previous one is full.
class BIT_WRITER {
public:
    void put(bool bit) {
        if (used_ == 0) bytes_.push_back('\0');
        if (bit) bytes_.back() = static_cast<char>(static_cast<unsigned char>(bytes_.back()) | (0x80u >> used_));
        used_ = (used_ + 1) % 8;
    }
    // Unused low bits of the last byte: 10 bits give 2 bytes with slack 6; the slack is 0 when the
    // bits filled the last byte exactly.
    std::uint8_t slack() const { return static_cast<std::uint8_t>(used_ == 0 ? 0 : 8 - used_); }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
    int used_ = 0;
};

// Writes the low `width` bytes of value, least significant first: 1 with width 4 gives 01 00 00
// 00.
void put_le(std::string& out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

}  // namespace

// A zero byte becomes a single 0 bit and every other byte a 1 bit followed by its eight bits, so
// zero-heavy content shrinks: ten zero bytes take 10 bits, 2 bytes with slack 6.
BLOCK reduce(const std::string& content) {
    BIT_WRITER bits;
    for (const char c : content) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            bits.put(false);
        } else {
            bits.put(true);
            for (int i = 7; i >= 0; --i) bits.put(((byte >> i) & 1u) != 0);
        }
    }
    BLOCK block;
    // Compression is kept only if payload plus header is no longer than the content; otherwise the
    // block stays stored, with method and slack left at their defaults. Two nonzero bytes take 18
    // bits, 3 bytes, and are stored; empty content also ends up stored, with an empty payload.
    if (bits.bytes().size() + block_header_size <= content.size()) {
        block.method = method_compressed;
        block.slack = bits.slack();
        block.payload = std::move(bits.bytes());
    } else {
        block.payload = content;
    }
    return block;
}

std::string expand(const BLOCK& block) {
    if (block.method == method_stored) return block.payload;
    const std::size_t total_bits = block.payload.size() * 8;
    // With slack no larger than the payload's bit count, the subtraction below cannot wrap.
    if (block.slack > 7 || block.slack > total_bits) throw RETRIEVE_FAILURE("Retrieve: compression header mismatch.");
    const std::size_t bit_count = total_bits - block.slack;
    auto bit = [&](std::size_t i) {
        return ((static_cast<unsigned char>(block.payload[i / 8]) >> (7 - i % 8)) & 1u) != 0;
    };
    std::string content;
    std::size_t i = 0;
    while (i < bit_count) {
        // Checked before each byte, so a block decodes to at most block_buffer_size bytes.
        if (content.size() >= block_buffer_size) throw RETRIEVE_FAILURE("Retrieve: block decodes beyond its buffer.");
        if (!bit(i)) {
            content.push_back('\0');
            ++i;
            continue;
        }
        // A 1 bit needs its eight data bits inside bit_count; fewer means the payload was cut
        // short.
        if (i + 9 > bit_count) throw RETRIEVE_FAILURE("Retrieve: compressed block ends inside a byte.");
        unsigned value = 0;
        for (std::size_t k = 1; k <= 8; ++k) value = (value << 1) | (bit(i + k) ? 1u : 0u);
        content.push_back(static_cast<char>(value));
        i += 9;
    }
    return content;
}

std::string block_bytes(const BLOCK& block) {
    std::string out;
    // The header holds the method byte, the payload length as four bytes most significant first
    // (unlike the little-endian fields of the content), then the slack byte.
    out.push_back(static_cast<char>(block.method));
    const auto length = static_cast<std::uint32_t>(block.payload.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((length >> shift) & 0xFFu));
    out.push_back(static_cast<char>(block.slack));
    out += block.payload;
    return out;
}

std::string move_content(const MOVE& move, std::uint32_t identity) {
    // A text header of three lines: the type count, the number of type lines (1), and the MOVE
    // type line with its number, data size and 0.
    std::string out = std::to_string(type_count) + "\n1\n" + std::to_string(move_type_number) + " MOVE " +
                      std::to_string(move_data_size) + " 0\n";
    put_le(out, 1, 4);                                   // object count
    put_le(out, identity, 4);                            // identity
    put_le(out, static_cast<std::uint32_t>(move_type_number), 4);  // flags 0, type
    put_le(out, 1, 2);                                   // type list: the type alone
    // y comes before x, the order in which read_move reads them back.
    put_le(out, static_cast<std::uint32_t>(move.y), 4);  // attributes, last first
    put_le(out, static_cast<std::uint32_t>(move.x), 4);
    put_le(out, move.valid ? 1 : 0, 1);
    return out;
}

std::string transmission(const MOVE& move) {
    const std::string content = move_content(move);
    std::string out(1, static_cast<char>(general_kind));
    // Each slice of at most block_buffer_size bytes is reduced on its own, so one block may be
    // stored and the next compressed.
    for (std::size_t start = 0; start < content.size(); start += block_buffer_size) {
        out += block_bytes(reduce(content.substr(start, block_buffer_size)));
    }
    return out;
}

namespace {

// Decoded content of one transmission, block by block, on demand.
class CONTENT_READER {
public:
    explicit CONTENT_READER(BYTE_SOURCE& source) : source_(source) {}

    // Loops because read_some may return fewer bytes than asked; a return of 0 counts as the end
    // of input and throws the given text.
    void read_exact(char* buffer, std::size_t size, const char* short_text) {
        std::size_t done = 0;
        while (done < size) {
            const std::size_t got = source_.read_some(buffer + done, size - done);
            if (got == 0) throw RETRIEVE_FAILURE(short_text);
            done += got;
        }
    }

    void next_block() {
        unsigned char header[block_header_size];
        read_exact(reinterpret_cast<char*>(header), sizeof header, "Retrieve: compression header mismatch.");
        BLOCK block;
        block.method = header[0];
        const std::uint32_t length = (std::uint32_t{header[1]} << 24) | (std::uint32_t{header[2]} << 16) |
                                     (std::uint32_t{header[3]} << 8) | std::uint32_t{header[4]};
        block.slack = header[5];
        const bool method_known = block.method == method_stored || block.method == method_compressed;
        // A stored block must carry slack 0, and a length of 0 or above block_buffer_size is
        // refused before anything is allocated.
        const bool slack_fits = block.method == method_compressed ? block.slack <= 7 : block.slack == 0;
        if (!method_known || !slack_fits || length < 1 || length > block_buffer_size) {
            throw RETRIEVE_FAILURE("Retrieve: compression header mismatch.");
        }
        block.payload.resize(length);
        read_exact(block.payload.data(), length, "Retrieve: connection closed in the middle of a transmission.");
        content_ = expand(block);
        position_ = 0;
        // byte() indexes content_ right after this call, so a block that decodes to nothing must
        // not pass.
        if (content_.empty()) throw RETRIEVE_FAILURE("Retrieve: empty block.");
    }

    char byte() {
        // content_ starts empty, so the first call reads the first block; later calls move on when
        // a block is used up, which lets a value span two blocks.
        if (position_ == content_.size()) next_block();
        return content_[position_++];
    }

    std::uint32_t le(int width) {
        std::uint32_t value = 0;
        // Bytes combine least significant first, matching put_le.
        for (int i = 0; i < width; ++i) value |= std::uint32_t{static_cast<unsigned char>(byte())} << (8 * i);
        return value;
    }

    std::string line(const char* failure_text) {
        std::string text;
        for (;;) {
            const char c = byte();
            if (c == '\n') return text;
            // The newline itself is dropped; a line longer than max_line_length characters throws
            // the given text.
            if (text.size() >= max_line_length) throw RETRIEVE_FAILURE(failure_text);
            text.push_back(c);
        }
    }

    bool block_used_up() const { return position_ == content_.size(); }

private:
    BYTE_SOURCE& source_;
    std::string content_;
    std::size_t position_ = 0;
};

// Space-separated decimal fields of a header line.
bool parse_number(const std::string& text, long& value) {
    // Accepts up to ten characters that from_chars must consume entirely as a non-negative value,
    // so signs, spaces and out-of-range numbers fail.
    if (text.empty() || text.size() > 10) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    std::size_t start = 0;
    // Splits at every single space, so "a  b" gives "a", "", "b" and an empty line gives one empty
    // field; read_move's field checks then reject such lines.
    while (start <= line.size()) {
        const std::size_t space = line.find(' ', start);
        const std::size_t end = space == std::string::npos ? line.size() : space;
        result.push_back(line.substr(start, end - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return result;
}

}  // namespace

MOVE read_move(BYTE_SOURCE& source) {
    CONTENT_READER in(source);
    char kind = 0;
    // The kind byte comes before the first block, so it is read straight from the source.
    in.read_exact(&kind, 1, "Retrieve: unable to read type of storable.");
    if (static_cast<unsigned char>(kind) != general_kind) throw RETRIEVE_FAILURE("invalid retrieve type");

    long count = 0;
    // The type count only has to be a number; its value is not used.
    if (!parse_number(in.line("General retrieve: unable to read number of header lines."), count)) {
        throw RETRIEVE_FAILURE("General retrieve: unable to read number of header lines.");
    }
    long header_lines = 0;
    if (!parse_number(in.line("General retrieve: unable to read number of header lines."), header_lines) ||
        header_lines != 1) {
        throw RETRIEVE_FAILURE("General retrieve: unable to read number of header lines.");
    }
    const std::vector<std::string> type = fields(in.line("General retrieve: unable to read current header line."));
    long type_number = 0, data_size = 0, generics = 0;
    // type_number must fit the low 16 bits it is compared with in the object record.
    if (type.size() != 4 || type[1].empty() || !parse_number(type[0], type_number) || type_number > 0xFFFF ||
        !parse_number(type[2], data_size) || !parse_number(type[3], generics)) {
        throw RETRIEVE_FAILURE("General retrieve: unable to read type description.");
    }
    if (type[1] != "MOVE" || generics != 0) throw RETRIEVE_FAILURE("Retrieve: class " + type[1] + " is not known here.");
    if (data_size != move_data_size) throw RETRIEVE_FAILURE("Retrieve: size mismatch for class MOVE.");

    if (in.le(4) != 1) throw RETRIEVE_FAILURE("Retrieve: a move transmission holds exactly one object.");
    in.le(4);  // identity: one object, nothing refers to it
    // The low 16 bits must repeat the type number from the received header line, not
    // move_type_number, and bits 24 and 30 must be clear.
    const std::uint32_t flags_and_type = in.le(4);
    if ((flags_and_type & 0xFFFFu) != static_cast<std::uint32_t>(type_number) ||
        (flags_and_type & ((1u << 24) | (1u << 30))) != 0) {
        throw RETRIEVE_FAILURE("Retrieve: object record of an unexpected type.");
    }
    // A type list of length 1: the type alone, as move_content writes it.
    if (in.le(2) != 1) throw RETRIEVE_FAILURE("Retrieve: object record of an unexpected type.");
    MOVE move;
    // The casts reinterpret the unsigned field, so 0xFFFFFFFF reads as -1.
    move.y = static_cast<std::int32_t>(in.le(4));
    move.x = static_cast<std::int32_t>(in.le(4));
    const std::uint32_t valid = in.le(1);
    if (valid > 1) throw RETRIEVE_FAILURE("Retrieve: a boolean is neither 0 nor 1.");
    move.valid = valid == 1;
    // Only the current block is checked: its content must end exactly with the valid byte.
    if (!in.block_used_up()) throw RETRIEVE_FAILURE("Retrieve: bytes after the last object.");
    return move;
}

}  // namespace rowfall::move_stream
