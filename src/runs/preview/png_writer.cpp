// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/atomic_file.h"
#include "formats/png/png_format.h"

namespace walsmith {

namespace {

// Compressed data leaves in IDAT chunks of this size (PNG allows up to 2^31 - 1 bytes).
constexpr size_t kIdatChunk = size_t{64} << 10;
// Filtered rows are handed to the compressor about this many bytes at a time: each call of
// it costs more than a short row is worth.
constexpr size_t kBatch = size_t{64} << 10;
// zlib's fastest level, looking for runs only: on filtered texture rows and on palette
// indices it finds about what level 1 finds, sooner (measured on the benchmark textures: the
// sources in 10% less time and 15% fewer bytes than level 1's default strategy, a quarter of
// the default level's time).
constexpr int kCompressionLevel = 1;
constexpr int kStrategy = Z_RLE;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;

constexpr std::array<uint8_t, 256> kIndex255Clear = [] {
    std::array<uint8_t, 256> alpha{};
    for (auto& entry : alpha) {
        entry = 255;
    }
    alpha[255] = 0;
    return alpha;
}();
constexpr uint8_t kColourTypes[] = {kPngRgb, kPngRgba, kPngPalette};  // by PngColour
// At most the system's page size, so that each page is written.
constexpr size_t kPageBytes = 4096;

// out[i] = row[i] - above[i] for every byte, eight at a time: each byte's difference in
// its own lane, no borrow crossing into the next (a compiler at -O2 does not vectorise it).
void subtract_bytes(const uint8_t* row, const uint8_t* above, size_t count, uint8_t* out) {
    constexpr uint64_t kHigh = 0x8080808080808080u;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t a = 0;
        uint64_t b = 0;
        std::memcpy(&a, row + i, 8);
        std::memcpy(&b, above + i, 8);
        const uint64_t difference = ((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh);
        std::memcpy(out + i, &difference, 8);
    }
    for (; i < count; ++i) {
        out[i] = static_cast<uint8_t>(row[i] - above[i]);
    }
}

void put_u32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

}  // namespace

struct PngCompressor::Zlib {
    z_stream stream{};
    bool ready = false;
    ~Zlib() {
        if (ready) {
            deflateEnd(&stream);
        }
    }
};

PngCompressor::PngCompressor() : zlib_(std::make_unique<Zlib>()) {
    // zlib reads some of its tables before it writes them; memory handed to it already
    // written is not remapped, with every other worker stopped, on the first write.
    zlib_->stream.zalloc = [](voidpf, uInt items, uInt size) -> voidpf {
        const size_t bytes = size_t{items} * size;
        void* memory = std::malloc(bytes);
        // A write to each page; through volatile, so that the compiler cannot make it a calloc
        // (which leaves fresh pages unwritten).
        auto* pages = static_cast<volatile uint8_t*>(memory);
        for (size_t at = 0; memory != nullptr && at < bytes; at += kPageBytes) {
            pages[at] = 0;
        }
        return memory;
    };
    zlib_->stream.zfree = [](voidpf, voidpf memory) { std::free(memory); };
}

PngCompressor::~PngCompressor() = default;

PngCompressors::Lease::Lease(PngCompressors& pool) : pool_(pool) {
    {
        std::lock_guard lock(pool.mutex_);
        if (!pool.idle_.empty()) {
            compressor_ = std::move(pool.idle_.back());
            pool.idle_.pop_back();
        }
    }
    if (!compressor_) {
        compressor_ = std::make_unique<PngCompressor>();
    }
}

PngCompressors::Lease::~Lease() {
    std::lock_guard lock(pool_.mutex_);
    try {
        pool_.idle_.push_back(std::move(compressor_));
    } catch (const std::bad_alloc&) {
        // Not kept, then: the next texture makes its own.
    }
}

unsigned png_channels(PngColour colour) {
    return colour == PngColour::rgba ? 4 : colour == PngColour::rgb ? 3 : 1;
}

PngFilter png_filter_for(PngColour colour) {
    return colour == PngColour::indexed ? PngFilter::none : PngFilter::up;
}

std::span<const uint8_t> index_255_clear() {
    return kIndex255Clear;
}

PngStream::PngStream(const PngLayout& layout, PngOutput output, PngCompressor& compressor)
    : layout_(layout),
      output_(std::move(output)),
      compressor_(compressor),
      row_bytes_(size_t{layout.width} * png_channels(layout.colour)),
      filter_(png_filter_for(layout.colour)) {
    if (filter_ == PngFilter::up) {
        compressor.previous_.assign(row_bytes_, 0);
    }
    compressor.filtered_.resize(std::max(kBatch, row_bytes_ + 1) + row_bytes_ + 1);
    compressor.compressed_.resize(kIdatChunk);
    PngCompressor::Zlib& zlib = *compressor.zlib_;
    int status = Z_OK;
    if (zlib.ready) {
        status = deflateReset(&zlib.stream);
    } else {
        status = deflateInit2(&zlib.stream, kCompressionLevel, Z_DEFLATED, kWindowBits,
                              kMemoryLevel, kStrategy);
        if (status == Z_MEM_ERROR) {
            throw std::bad_alloc();
        }
        zlib.ready = status == Z_OK;
    }
    failed_ = status != Z_OK;
    zlib.stream.next_out = compressor.compressed_.data();
    zlib.stream.avail_out = static_cast<uInt>(compressor.compressed_.size());

    output_(kPngSignature.data(), kPngSignature.size());
    uint8_t header[13] = {};
    put_u32(header, layout.width);
    put_u32(header + 4, layout.height);
    // Bit depth 8, the colour type, then deflate compression, adaptive filtering, no
    // interlace.
    header[8] = 8;
    header[9] = kColourTypes[static_cast<int>(layout.colour)];
    put_chunk("IHDR", header, sizeof header);
    if (layout.colour == PngColour::indexed) {
        put_chunk("PLTE", layout.palette.data(), layout.palette.size());
        if (!layout.alpha.empty()) {
            put_chunk("tRNS", layout.alpha.data(), layout.alpha.size());
        }
    }
}

void PngStream::put_chunk(const char type[4], const uint8_t* data, size_t size) {
    uint8_t head[8];
    put_u32(head, static_cast<uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, head + 4, 4);
    if (size > 0) {
        crc = crc32(crc, data, static_cast<uInt>(size));
    }
    uint8_t tail[4];
    put_u32(tail, static_cast<uint32_t>(crc));
    output_(head, sizeof head);
    if (size > 0) {
        output_(data, size);
    }
    output_(tail, sizeof tail);
}

void PngStream::drain(bool finishing) {
    z_stream& z = compressor_.zlib_->stream;
    std::vector<uint8_t>& compressed = compressor_.compressed_;
    for (;;) {
        const int status = deflate(&z, finishing ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR) {
            failed_ = true;
            return;
        }
        const bool full = z.avail_out == 0;
        if (full || (finishing && status == Z_STREAM_END)) {
            const size_t filled = compressed.size() - z.avail_out;
            if (filled > 0) {
                put_chunk("IDAT", compressed.data(), filled);
            }
            z.next_out = compressed.data();
            z.avail_out = static_cast<uInt>(compressed.size());
        }
        if (finishing ? status == Z_STREAM_END : (z.avail_in == 0 && !full)) {
            return;
        }
    }
}

void PngStream::compress_batch(bool finishing) {
    z_stream& z = compressor_.zlib_->stream;
    z.next_in = compressor_.filtered_.data();
    z.avail_in = static_cast<uInt>(filled_);
    drain(finishing);
    filled_ = 0;
}

void PngStream::add_row(const uint8_t* samples) {
    if (failed_ || rows_ == layout_.height) {
        failed_ = true;
        return;
    }
    const size_t at = filled_;
    filled_ += 1 + row_bytes_;
    uint8_t* filtered = compressor_.filtered_.data();
    uint8_t* __restrict out = filtered + at + 1;
    if (filter_ == PngFilter::up) {
        filtered[at] = 2;
        uint8_t* above = compressor_.previous_.data();
        subtract_bytes(samples, above, row_bytes_, out);
        std::memcpy(above, samples, row_bytes_);
    } else {
        filtered[at] = 0;
        std::memcpy(out, samples, row_bytes_);
    }
    ++rows_;
    if (filled_ >= kBatch) {
        compress_batch(false);
    }
}

bool PngStream::finish() {
    if (failed_ || rows_ != layout_.height) {
        return false;
    }
    compress_batch(true);
    if (failed_) {
        return false;
    }
    put_chunk("IEND", nullptr, 0);
    return true;
}

namespace {

PngLayout layout_of(const RgbaImage& image) {
    return {image.width,
            image.height,
            has_transparency(image) ? PngColour::rgba : PngColour::rgb,
            {},
            {}};
}

// The rows of `image` in the layout's channels, one reused row buffer for RGB.
PngRows rows_of(const RgbaImage& image, PngColour colour, std::vector<uint8_t>& row) {
    if (colour == PngColour::rgba) {
        return [&image](uint32_t y) { return &image.pixels[size_t{y} * image.width * 4]; };
    }
    row.resize(size_t{image.width} * 3);
    return [&image, &row](uint32_t y) {
        const uint8_t* from = &image.pixels[size_t{y} * image.width * 4];
        for (uint32_t x = 0; x < image.width; ++x) {
            std::memcpy(&row[size_t{x} * 3], from + size_t{x} * 4, 3);
        }
        return row.data();
    };
}

bool fits(const RgbaImage& image) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() == rgba_pixel_count(image) * 4;
}

}  // namespace

std::optional<std::vector<uint8_t>> encode_png(const RgbaImage& image) {
    if (!fits(image)) {
        return std::nullopt;
    }
    try {
        std::vector<uint8_t> png;
        const PngLayout layout = layout_of(image);
        PngCompressor compressor;
        PngStream stream(
            layout,
            [&png](const uint8_t* data, size_t size) { png.insert(png.end(), data, data + size); },
            compressor);
        std::vector<uint8_t> row;
        const PngRows rows = rows_of(image, layout.colour, row);
        for (uint32_t y = 0; y < image.height; ++y) {
            stream.add_row(rows(y));
        }
        if (!stream.finish()) {
            return std::nullopt;
        }
        return png;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool write_png_rows(const std::string& path, const PngLayout& layout, const PngRows& rows,
                    PngCompressor& compressor, int& error_number) {
    error_number = 0;
    if (layout.width == 0 || layout.height == 0) {
        return false;
    }
    auto file = AtomicFile::create(path, error_number);
    if (!file) {
        return false;
    }
    PngStream stream(
        layout, [&file](const uint8_t* data, size_t size) { file->write(data, size); }, compressor);
    for (uint32_t y = 0; y < layout.height; ++y) {
        stream.add_row(rows(y));
    }
    if (!stream.finish()) {
        return false;  // the temporary goes with `file`
    }
    return file->commit(error_number);
}

bool write_png(const std::string& path, const RgbaImage& image, PngCompressor& compressor,
               int& error_number) {
    error_number = 0;
    if (!fits(image)) {
        return false;
    }
    const PngLayout layout = layout_of(image);
    std::vector<uint8_t> row;
    return write_png_rows(path, layout, rows_of(image, layout.colour, row), compressor,
                          error_number);
}

}  // namespace walsmith
