// SPDX-License-Identifier: GPL-2.0-or-later
#include "memory_inputs.h"

#include <sys/stat.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <vector>

#include "formats/tga/tga_header.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds TGA and PNG files byte by byte, far smaller on disk than the pictures they declare.
// write_memory_inputs makes each case's folder before its files and stops at the first failure.
// The PNG writers start from png_head, add chunks through append_chunk and hold the whole file in
// memory until write_bytes stores it; write_run_length streams its packets out in pieces instead.
bool make_folders(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        if (mkdir(path.substr(0, at).c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

void append_be32(Bytes& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void append_chunk(Bytes& file, const char* type, const Bytes& data) {
    append_be32(file, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so its start is taken after
    // the length is written.
    const size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    append_be32(file, static_cast<uint32_t>(
                          crc32(0, file.data() + start, static_cast<uInt>(file.size() - start))));
}

Bytes png_head(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour_type) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    append_be32(header, width);
    append_be32(header, height);
    header.insert(header.end(), {depth, colour_type, 0, 0, 0});
    append_chunk(file, "IHDR", header);
    return file;
}

bool write_bytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool write_hostile_pngs(const std::string& folder) {
    Bytes file = png_head(23170, 23170, 1, 3);
    append_chunk(file, "PLTE", {0, 0, 0, 255, 255, 255});
    append_chunk(file, "tRNS", {0});
    // The chunk's checksum is correct, so only inflating it fails: a zlib stream's first byte must
    // have 8 in its low four bits, and 0xFF has 15.
    append_chunk(file, "IDAT", Bytes(64565, 0xFF));
    append_chunk(file, "IEND", {});
    bool written = make_folders(folder);
    for (int i = 0; i < 15 && written; ++i) {
        written = write_bytes(folder + "/claim" + std::to_string(i) + ".png", file);
    }
    return written;
}

// Runs of 128 pixels, one value each, the last run as long as what is left.
bool write_run_length(const std::string& path, uint16_t side, uint8_t depth, uint8_t descriptor,
                      const std::array<Bytes, 2>& values) {
    walsmith::TgaHeader header;
    header.image_type = walsmith::kTgaTrueColorRle;
    header.width = side;
    header.height = side;
    header.pixel_depth = depth;
    header.descriptor = descriptor;
    const auto head = walsmith::serialize_tga_header(header);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(head.data()), head.size());
    Bytes piece;
    // Pixels are counted over the whole picture, so runs pass over row ends: a row of 23170 is 181
    // full runs and 2 pixels more.
    uint64_t left = uint64_t{side} * side;
    for (uint64_t run = 0; left > 0; ++run) {
        const auto count = static_cast<unsigned>(left < 128 ? left : 128);
        // The high bit marks a run packet and the low seven bits hold the length less one: 128
        // pixels give 0xFF, and the last 4 of 23170 x 23170 give 0x83.
        piece.push_back(static_cast<uint8_t>(0x80 | (count - 1)));
        const Bytes& value = values[run % 2];
        // Each value must be depth / 8 bytes long, 3 for 24 and 4 for 32, or the packets would not
        // match the header.
        piece.insert(piece.end(), value.begin(), value.end());
        left -= count;
        // Writing out at about 1 MiB keeps the buffer small; the test for nothing left sends the
        // final, shorter piece.
        if (piece.size() > (1 << 20) || left == 0) {
            out.write(reinterpret_cast<const char*>(piece.data()),
                      static_cast<std::streamsize>(piece.size()));
            piece.clear();
        }
    }
    return static_cast<bool>(out);
}

// Rows of a shifting pattern with alpha, filter None, compressed a row at a time.
bool write_big_png(const std::string& path) {
    constexpr uint32_t kSide = 16384;
    Bytes file = png_head(kSide, kSide, 8, 6);
    z_stream z{};
    deflateInit(&z, 1);
    Bytes pattern(kSide * 4);
    for (size_t i = 0; i < pattern.size(); ++i) {
        pattern[i] = static_cast<uint8_t>(i * 7);
    }
    // Byte 0 is not written again and stays zero, the filter type that starts the row.
    Bytes row(1 + pattern.size());
    Bytes compressed;
    Bytes out(1 << 16);
    for (uint32_t y = 0; y < kSide; ++y) {
        // Turns the pattern left by y % 256 pixels: row 3 starts at pattern byte 12 and ends with
        // bytes 0 to 11.
        const size_t shift = (y % 256) * 4;
        std::copy(pattern.begin() + static_cast<std::ptrdiff_t>(shift), pattern.end(),
                  row.begin() + 1);
        std::copy(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(shift),
                  row.end() - static_cast<std::ptrdiff_t>(shift));
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == kSide ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        // A full output buffer may mean more is waiting, so deflate is called again; otherwise the
        // row has been consumed and its buffer can be refilled. The last row goes on until
        // Z_STREAM_END, which completes the zlib stream.
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            status = deflate(&z, flush);
            compressed.insert(compressed.end(), out.begin(),
                              out.end() - static_cast<std::ptrdiff_t>(z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }
    deflateEnd(&z);
    // A decoder joins consecutive IDAT chunks into one zlib stream, so the cuts can fall anywhere.
    for (size_t at = 0; at < compressed.size(); at += 1 << 20) {
        const size_t end = std::min(compressed.size(), at + (size_t{1} << 20));
        append_chunk(file, "IDAT",
                     Bytes(compressed.begin() + static_cast<std::ptrdiff_t>(at),
                           compressed.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    append_chunk(file, "IEND", {});
    return write_bytes(path, file);
}

}  // namespace

bool write_memory_inputs(const std::string& root) {
    const std::array<Bytes, 2> grey = {Bytes{90, 90, 90}, Bytes{200, 200, 200}};
    const std::array<Bytes, 2> halves = {Bytes{10, 20, 30, 128}, Bytes{10, 20, 30, 255}};
    // The sides lie close around 2^31 = 2,147,483,648 bytes of pixels: 26755 x 26755 x 3 is
    // 2,147,490,075, just above, and 23170 x 23170 x 4 is 2,147,395,600, just below.
    bool written = write_hostile_pngs(root + "/pngs/textures/claims") &&
                   make_folders(root + "/toolarge/textures/big") &&
                   write_run_length(root + "/toolarge/textures/big/huge.tga", 26755, 24, 0, grey) &&
                   make_folders(root + "/alpha/textures/big") &&
                   write_run_length(root + "/alpha/textures/big/big.tga", 23170, 32, 0, halves) &&
                   make_folders(root + "/topleft/textures/big") &&
                   write_run_length(root + "/topleft/textures/big/big.tga", 23170, 32,
                                    walsmith::kTgaTopLeft, halves) &&
                   make_folders(root + "/four/textures/big") &&
                   make_folders(root + "/bigpng/textures/big") &&
                   write_big_png(root + "/bigpng/textures/big/big.png");
    for (int i = 0; i < 4 && written; ++i) {
        written = write_run_length(root + "/four/textures/big/big" + std::to_string(i) + ".tga",
                                   23170, 32, 0, halves);
    }
    return written;
}
