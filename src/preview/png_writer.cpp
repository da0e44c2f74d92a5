// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "common/atomic_file.h"

namespace walsmith {

namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// IDAT data is split into chunks of this size; PNG allows up to 2^31 - 1 bytes per chunk.
constexpr size_t kIdatChunk = size_t{1} << 20;
constexpr uint8_t kColourRgb = 2;
constexpr uint8_t kColourRgba = 6;

// Appends the value most significant byte first, as PNG stores its integers: 258 becomes 0, 0, 1,
// 2.
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// Appends length, type, data and CRC, in that order. The length counts the data alone while the
// CRC covers type and data, so `start` is taken after the length has been written.
void put_chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    put_u32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(size + 4));
    put_u32(out, static_cast<uint32_t>(crc));
}

// Picks the neighbour closest to left + up - up_left, ties going to left, then up. A decoder makes
// the same choice, so the order of the tests is part of the format. For 10, 20 and 12 the estimate
// is 18, the distances are 8, 2 and 6, and up (20) is returned.
uint8_t paeth(int left, int up, int up_left) {
    const int estimate = left + up - up_left;
    const int to_left = std::abs(estimate - left);
    const int to_up = std::abs(estimate - up);
    const int to_up_left = std::abs(estimate - up_left);
    if (to_left <= to_up && to_left <= to_up_left) {
        return static_cast<uint8_t>(left);
    }
    return static_cast<uint8_t>(to_up <= to_up_left ? up : up_left);
}

// One row filtered with `type` (0 None .. 4 Paeth) into `out`, filter byte first.
void filter_row(int type, const uint8_t* row, const uint8_t* above, size_t length, size_t step,
                uint8_t* out) {
    out[0] = static_cast<uint8_t>(type);
    for (size_t i = 0; i < length; ++i) {
        // Neighbours are taken one whole pixel back, so red is predicted from red; those outside
        // the picture count as 0.
        const int left = i >= step ? row[i - step] : 0;
        const int up = above != nullptr ? above[i] : 0;
        const int up_left = (above != nullptr && i >= step) ? above[i - step] : 0;
        int predicted = 0;
        switch (type) {
            case 1:
                predicted = left;
                break;
            case 2:
                predicted = up;
                break;
            case 3:
                // The sum is made in int, so it does not wrap at 256: 200 and 101 give 150.
                predicted = (left + up) / 2;
                break;
            case 4:
                predicted = paeth(left, up, up_left);
                break;
            default:
                break;
        }
        // The difference wraps modulo 256 and the decoder's addition undoes it: a sample of 5
        // predicted as 10 is stored as 251.
        out[i + 1] = static_cast<uint8_t>(row[i] - predicted);
    }
}

// The usual heuristic: per row, the filter whose output bytes, read as signed, sum smallest.
std::vector<uint8_t> filtered_rows(const std::vector<uint8_t>& samples, uint32_t width,
                                   uint32_t height, size_t step) {
    const size_t length = static_cast<size_t>(width) * step;
    std::vector<uint8_t> out((length + 1) * height);
    std::vector<uint8_t> trial(length + 1);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = &samples[y * length];
        // Prediction uses the unfiltered row above, which is why the filtered rows go to a
        // separate buffer.
        const uint8_t* above = y > 0 ? row - length : nullptr;
        uint8_t* target = &out[y * (length + 1)];
        uint64_t best = UINT64_MAX;
        for (int type = 0; type <= 4; ++type) {
            filter_row(type, row, above, length, step, trial.data());
            uint64_t cost = 0;
            for (size_t i = 1; i <= length; ++i) {
                // A stored 251 reads as -5 and costs 5, so small errors in either direction count
                // alike.
                cost += static_cast<uint64_t>(std::abs(static_cast<int8_t>(trial[i])));
            }
            // Type 0 is always copied first, since `best` starts at the maximum; on equal costs
            // the lower filter type stays.
            if (cost < best) {
                best = cost;
                std::copy(trial.begin(), trial.end(), target);
            }
        }
    }
    return out;
}

std::vector<uint8_t> samples_of(const RgbaImage& image, bool alpha) {
    if (alpha) {
        return image.pixels;
    }
    std::vector<uint8_t> rgb;
    rgb.reserve(image.pixels.size() / 4 * 3);
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        rgb.insert(rgb.end(), image.pixels.begin() + static_cast<long>(i),
                   image.pixels.begin() + static_cast<long>(i + 3));
    }
    return rgb;
}

std::optional<std::vector<uint8_t>> compress_all(const std::vector<uint8_t>& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        return std::nullopt;
    }
    // compress2 has replaced the bound in `size` with the length really written, so the unused
    // tail is cut off.
    out.resize(size);
    return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> encode_png(const RgbaImage& image) {
    // filtered_rows indexes the samples by width and height without checking, so an empty picture
    // or a pixel buffer of another size has to be turned away here.
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != rgba_pixel_count(image) * 4) {
        return std::nullopt;
    }
    try {
        // One answer sets the sample layout, the filter step and the colour type in IHDR; the
        // three must agree or the rows would be decoded wrongly.
        const bool alpha = has_transparency(image);
        const size_t step = alpha ? 4 : 3;
        const auto compressed =
            compress_all(filtered_rows(samples_of(image, alpha), image.width, image.height, step));
        if (!compressed) {
            return std::nullopt;
        }
        std::vector<uint8_t> png(kSignature.begin(), kSignature.end());
        std::vector<uint8_t> ihdr;
        put_u32(ihdr, image.width);
        put_u32(ihdr, image.height);
        // Bit depth 8, the colour type, then deflate compression, adaptive filtering, no
        // interlace.
        ihdr.insert(ihdr.end(), {8, alpha ? kColourRgba : kColourRgb, 0, 0, 0});
        put_chunk(png, "IHDR", ihdr.data(), ihdr.size());
        // The IDAT chunks together carry one zlib stream, so it can be cut at any byte: 2.5 MiB
        // gives chunks of 1, 1 and 0.5 MiB.
        for (size_t at = 0; at < compressed->size(); at += kIdatChunk) {
            const size_t size = std::min(kIdatChunk, compressed->size() - at);
            put_chunk(png, "IDAT", compressed->data() + at, size);
        }
        put_chunk(png, "IEND", nullptr, 0);
        return png;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool write_png(const std::string& path, const RgbaImage& image, int& error_number) {
    // Cleared first, so that a failed encoding returns false with 0 and can be told from a file
    // error.
    error_number = 0;
    const auto bytes = encode_png(image);
    if (!bytes) {
        return false;
    }
    auto file = AtomicFile::create(path, error_number);
    if (!file) {
        return false;
    }
    file->write(bytes->data(), bytes->size());
    return file->commit(error_number);
}

}  // namespace walsmith
