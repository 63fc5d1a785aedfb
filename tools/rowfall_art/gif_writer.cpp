#include "gif_writer.hpp"

#include <algorithm>

namespace rowfall_art {
namespace {

class CODE_PACKER {
public:
    void put(unsigned code, int bits) {
        buffer_ |= code << filled_;
        filled_ += bits;
        while (filled_ >= 8) {
            bytes_.push_back(static_cast<char>(buffer_ & 0xFFu));
            buffer_ >>= 8;
            filled_ -= 8;
        }
    }
    std::string finish() {
        if (filled_ > 0) bytes_.push_back(static_cast<char>(buffer_ & 0xFFu));
        return bytes_;
    }

private:
    std::string bytes_;
    unsigned buffer_ = 0;
    int filled_ = 0;
};

void put16(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace

std::string gif_bytes(const INDEXED_PICTURE& picture) {
    std::string out = "GIF89a";
    put16(out, picture.width);
    put16(out, picture.height);
    out.push_back(static_cast<char>(0xF7));  // global table of 256 colours
    out.push_back(0);                        // background index
    out.push_back(0);                        // aspect
    for (const std::uint32_t rgb : picture.palette) {
        out.push_back(static_cast<char>((rgb >> 16) & 0xFF));
        out.push_back(static_cast<char>((rgb >> 8) & 0xFF));
        out.push_back(static_cast<char>(rgb & 0xFF));
    }
    out.push_back(0x2C);
    put16(out, 0);
    put16(out, 0);
    put16(out, picture.width);
    put16(out, picture.height);
    out.push_back(0);  // no local table, not interlaced
    out.push_back(8);  // minimum code size

    constexpr unsigned clear_code = 256, end_code = 257;
    // After a clear the decoder's table grows by one entry per code from the
    // second code on; 254 codes keep it below 512, so codes stay 9 bits.
    constexpr int codes_per_clear = 254;
    CODE_PACKER packer;
    int since_clear = codes_per_clear;
    for (const std::uint8_t index : picture.pixels) {
        if (since_clear == codes_per_clear) {
            packer.put(clear_code, 9);
            since_clear = 0;
        }
        packer.put(index, 9);
        ++since_clear;
    }
    packer.put(end_code, 9);
    const std::string data = packer.finish();
    for (std::size_t start = 0; start < data.size(); start += 255) {
        const std::size_t length = std::min<std::size_t>(255, data.size() - start);
        out.push_back(static_cast<char>(length));
        out.append(data, start, length);
    }
    out.push_back(0);     // end of the image data
    out.push_back(0x3B);  // trailer
    return out;
}

}  // namespace rowfall_art
