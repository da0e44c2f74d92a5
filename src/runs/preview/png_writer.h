// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runs/preview/rgba_image.h"

namespace walsmith {

// PNG files written as their rows arrive: each row is filtered and compressed at once, and
// the compressed data leaves in IDAT chunks as it fills a small buffer, so no picture is
// held whole, neither raw nor compressed.

enum class PngColour {
    rgb,      // 3 bytes per pixel
    rgba,     // 4 bytes per pixel
    indexed,  // 1 byte per pixel, an index into `palette`
};

struct PngLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    PngColour colour = PngColour::rgb;
    std::span<const uint8_t> palette;  // indexed: red, green, blue of each entry (at most 256)
    std::span<const uint8_t> alpha;    // indexed: the alpha of the first entries (tRNS), if any
};

unsigned png_channels(PngColour colour);

// One filter for every row, chosen for speed as much as size (measured on game textures at
// zlib level 1): Up for true colour, whose gradients it flattens, None for palette indices,
// which no filter predicts.
enum class PngFilter { none, up };
PngFilter png_filter_for(PngColour colour);

// The alpha entries that make palette index 255 transparent and every other index opaque.
std::span<const uint8_t> index_255_clear();

// Receives the file's bytes in order.
using PngOutput = std::function<void(const uint8_t* data, size_t size)>;

// What a PNG stream needs besides its rows: zlib's state and the buffers, some 400 KiB, kept
// for the next picture. Memory fresh from the system would cost a run of many workers dearly:
// zlib reads some of it before writing it, and each such page, once written, stops every
// other worker while the system remaps it.
class PngCompressor {
  public:
    PngCompressor();
    ~PngCompressor();
    PngCompressor(const PngCompressor&) = delete;
    PngCompressor& operator=(const PngCompressor&) = delete;

  private:
    friend class PngStream;
    struct Zlib;
    std::unique_ptr<Zlib> zlib_;
    std::vector<uint8_t> previous_;  // the row above, unfiltered
    std::vector<uint8_t>
        filtered_;  // filtered rows, each after its filter byte, not yet compressed
    std::vector<uint8_t> compressed_;
};

// Compressors lent to one texture at a time and taken back, so that a run makes no more of
// them than it has workers.
class PngCompressors {
  public:
    class Lease {
      public:
        explicit Lease(PngCompressors& pool);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PngCompressor& compressor() { return *compressor_; }

      private:
        PngCompressors& pool_;
        std::unique_ptr<PngCompressor> compressor_;
    };

  private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<PngCompressor>> idle_;
};

class PngStream {
  public:
    // Writes the signature and the header chunks. Throws std::bad_alloc when the
    // compressor's memory cannot be had.
    PngStream(const PngLayout& layout, PngOutput output, PngCompressor& compressor);
    PngStream(const PngStream&) = delete;
    PngStream& operator=(const PngStream&) = delete;

    // The next row, top first: width * png_channels bytes.
    void add_row(const uint8_t* samples);
    // Ends the data and the file; false when the compressor failed or the rows were not all
    // given.
    bool finish();

  private:
    void drain(bool finishing);
    void compress_batch(bool finishing);
    void put_chunk(const char type[4], const uint8_t* data, size_t size);

    PngLayout layout_;
    PngOutput output_;
    PngCompressor& compressor_;
    size_t row_bytes_;
    PngFilter filter_;
    size_t filled_ = 0;
    uint32_t rows_ = 0;
    bool failed_ = false;
};

// The bytes of an 8-bit PNG file of `image`: RGB when every pixel is opaque, RGBA
// otherwise. Nothing for an image with a side of 0 (PNG has no empty pictures) or when
// memory or the compressor fails.
std::optional<std::vector<uint8_t>> encode_png(const RgbaImage& image);

// Gives row `y` of a picture (rows are asked for in order, top first).
using PngRows = std::function<const uint8_t*(uint32_t y)>;

// Writes a PNG of `layout` through a temporary file beside `path`. False on failure, with
// the reason in `error_number` (0 when the picture itself could not be encoded).
bool write_png_rows(const std::string& path, const PngLayout& layout, const PngRows& rows,
                    PngCompressor& compressor, int& error_number);
bool write_png(const std::string& path, const RgbaImage& image, PngCompressor& compressor,
               int& error_number);

}  // namespace walsmith
