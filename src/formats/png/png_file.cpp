// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/png/png_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "common/byte_order.h"
#include "common/size_limit.h"
#include "formats/png/png_rows.h"

namespace walsmith {

namespace {

// Decodes a PNG held in memory by going over its chunks more than once. The header is read first,
// since its colour type and bit depth decide what later chunks may hold. A walk over the remaining
// chunks then checks them and notes in a ChunkSummary where the palette, the transparency and the
// first IDAT lie. Only after that does ImageStream go back to the IDAT chunks and inflate them row
// by row for unfiltering and storing. Each step reports a PngFault, and the first one other than
// none ends the work.
constexpr uint32_t chunk_type(const char (&name)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[3]));
}

// The first letter lands in the highest byte, as load_be32 reads a type from the file, so "IHDR"
// is 0x49484452 and types compare as plain integers.
constexpr uint32_t kIhdr = chunk_type("IHDR");
constexpr uint32_t kPlte = chunk_type("PLTE");
constexpr uint32_t kIdat = chunk_type("IDAT");
constexpr uint32_t kIend = chunk_type("IEND");
constexpr uint32_t kTrns = chunk_type("tRNS");

// Deflate's densest code spends two bits on a 258-byte match, so no stream inflates to more
// than 1032 times its size; the bound leaves some room above that.
constexpr uint64_t kLargestInflateRatio = 1040;

// A view into the caller's bytes, not a copy, so those bytes must outlive it. Once read_chunk has
// filled it, end() is at most the size of the bytes and can be passed back as the next `at`.
struct Chunk {
    uint64_t offset = 0;  // of its length field
    uint32_t type = 0;
    std::span<const uint8_t> data;
    uint64_t end() const { return offset + kPngChunkExtra + data.size(); }
};

bool is_letter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The chunk at `at`, whose head, data and CRC must all lie within the bytes.
PngFault read_chunk(std::span<const uint8_t> bytes, uint64_t at, Chunk& chunk) {
    // `at` must not exceed the size, or this unsigned subtraction would wrap. Callers keep to that
    // by passing the offset just after a verified signature, or the start or end of a chunk that
    // was already read.
    const uint64_t left = bytes.size() - at;
    // Ending exactly between two chunks is told apart from ending inside one: no bytes left is
    // no_end, a partial head is truncated.
    if (left == 0) {
        return PngFault::no_end;
    }
    if (left < kPngChunkHead) {
        return PngFault::truncated;
    }
    const uint32_t length = load_be32(bytes, static_cast<size_t>(at));
    if (length > kPngLargestValue) {
        return PngFault::chunk_too_long;
    }
    // The 4 is the CRC after the data. With 20 bytes left, 12 remain after the 8-byte head: a
    // length of 8 needs exactly 12 and passes, a length of 9 needs 13 and is truncated.
    if (left - kPngChunkHead < uint64_t{length} + 4) {
        return PngFault::truncated;
    }
    for (size_t i = 4; i < kPngChunkHead; ++i) {
        if (!is_letter(bytes[static_cast<size_t>(at) + i])) {
            return PngFault::bad_chunk_type;
        }
    }
    chunk.offset = at;
    chunk.type = load_be32(bytes, static_cast<size_t>(at) + 4);
    chunk.data = bytes.subspan(static_cast<size_t>(at) + kPngChunkHead, length);
    return PngFault::none;
}

// The case of a type's first letter is bit 0x20 of its top byte: clear in an upper-case letter,
// which marks a critical chunk, and set in a lower-case one. 'I' is 0x49, so IDAT is critical; 't'
// is 0x74, so tRNS is not.
bool is_critical(uint32_t type) {
    return (type & 0x20000000u) == 0;
}

bool crc_matches(std::span<const uint8_t> bytes, const Chunk& chunk) {
    // The CRC leaves out the length field, hence the 4 bytes skipped. The chunk must come from
    // read_chunk, which has made sure that the stored CRC lies within the bytes.
    const size_t at = static_cast<size_t>(chunk.offset) + 4;
    // Type and data: at most 2^31 + 3 bytes, within zlib's 32-bit count.
    const uLong crc = crc32(0L, bytes.data() + at, static_cast<uInt>(4 + chunk.data.size()));
    return crc == load_be32(bytes, at + 4 + chunk.data.size());
}

// An unknown colour type allows no depth at all, so check_header reports it as bad_depth too.
// Later shifts by the bit depth rely on the limits set here.
bool depth_allowed(uint8_t colour_type, uint8_t depth) {
    switch (colour_type) {
        case kPngGrey:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case kPngPalette:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case kPngRgb:
        case kPngGreyAlpha:
        case kPngRgba:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

PngFault check_header(const PngHeader& header) {
    if (header.width == 0 || header.height == 0 || header.width > kPngLargestValue ||
        header.height > kPngLargestValue) {
        return PngFault::bad_size;
    }
    if (!depth_allowed(header.colour_type, header.bit_depth)) {
        return PngFault::bad_depth;
    }
    if (header.compression_method != 0) {
        return PngFault::unknown_compression;
    }
    if (header.filter_method != 0) {
        return PngFault::unknown_filter_method;
    }
    if (header.interlace_method > 1) {
        return PngFault::unknown_interlace;
    }
    return PngFault::none;
}

// The signature and the IHDR chunk, which must come first; `chunk` is left on it.
PngFault read_header(std::span<const uint8_t> bytes, PngHeader& header, Chunk& chunk) {
    // The size is tested first because std::equal reads as many bytes as the signature has,
    // whatever `bytes` holds.
    if (bytes.size() < kPngSignature.size() ||
        !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
        return PngFault::bad_signature;
    }
    if (const PngFault fault = read_chunk(bytes, kPngSignature.size(), chunk);
        fault != PngFault::none) {
        // A file that stops right after its signature has no IHDR to end after, so it counts as
        // truncated rather than as lacking IEND.
        return fault == PngFault::no_end ? PngFault::truncated : fault;
    }
    if (chunk.type != kIhdr) {
        return PngFault::no_header;
    }
    // The length must be settled before the fields are read, since the fixed offsets up to 12
    // below are valid only in 13 bytes of data.
    if (chunk.data.size() != kPngHeaderLength) {
        return PngFault::bad_header_length;
    }
    if (!crc_matches(bytes, chunk)) {
        return PngFault::bad_crc;
    }
    // The fields are filled in before they are checked, so `header` may hold refused values when a
    // fault comes back; callers use it only after none.
    header.width = load_be32(chunk.data, 0);
    header.height = load_be32(chunk.data, 4);
    header.bit_depth = chunk.data[8];
    header.colour_type = chunk.data[9];
    header.compression_method = chunk.data[10];
    header.filter_method = chunk.data[11];
    header.interlace_method = chunk.data[12];
    return check_header(header);
}

// What the walk over the chunks found besides the header.
struct ChunkSummary {
    // Empty means that no PLTE has been seen, which is unambiguous because check_palette refuses a
    // PLTE without entries. Like the transparency, it points into the file's bytes.
    std::span<const uint8_t> palette;  // PLTE data
    std::optional<std::span<const uint8_t>> transparency;
    uint64_t first_image_data = 0;  // offset of the first IDAT chunk
    uint64_t image_data_bytes = 0;  // in all IDAT chunks
};

// A palette image may have fewer entries than its depth can index, but not more: at depth 2 the
// limit is 4 entries, so 12 bytes of data pass and 15 are refused. For other colour types only the
// general limit of 256 applies.
PngFault check_palette(const PngHeader& header, std::span<const uint8_t> data) {
    const size_t entries = data.size() / 3;
    if (data.size() % 3 != 0 || entries == 0 || entries > 256 ||
        (header.colour_type == kPngPalette && entries > (size_t{1} << header.bit_depth))) {
        return PngFault::bad_palette;
    }
    return PngFault::none;
}

PngFault check_transparency(const PngHeader& header, const ChunkSummary& summary,
                            std::span<const uint8_t> data) {
    // The largest sample the depth can store, which bounds a colour key: at depth 4 it is 15, so a
    // grey key of 16 could match no pixel and is refused.
    const uint32_t largest = header.bit_depth == 16 ? 0xFFFFu : (1u << header.bit_depth) - 1;
    size_t keys = 0;
    switch (header.colour_type) {
        case kPngPalette:
            // One alpha byte per palette entry, and fewer than the palette has are accepted. The
            // comparison needs the palette's size, so a tRNS that comes before PLTE is refused
            // here.
            return !summary.palette.empty() && !data.empty() &&
                           data.size() <= summary.palette.size() / 3
                       ? PngFault::none
                       : PngFault::bad_transparency;
        case kPngGrey:
            keys = 1;
            break;
        case kPngRgb:
            keys = 3;
            break;
        default:
            return PngFault::bad_transparency;  // the pixels have alpha of their own
    }
    // Each key sample takes two bytes, high byte first, whatever the bit depth: 2 bytes for grey,
    // 6 for RGB.
    if (data.size() != keys * 2) {
        return PngFault::bad_transparency;
    }
    for (size_t k = 0; k < keys; ++k) {
        if ((uint32_t{data[2 * k]} << 8 | data[2 * k + 1]) > largest) {
            return PngFault::bad_transparency;
        }
    }
    return PngFault::none;
}

// Every chunk after IHDR up to IEND: lengths, CRCs, order and the fields that decoding needs.
PngFault walk_chunks(std::span<const uint8_t> bytes, const PngHeader& header, uint64_t at,
                     ChunkSummary& summary) {
    // Moves only forward: before the first IDAT, inside the unbroken run of them, after the first
    // other chunk that follows. PLTE and tRNS are accepted only in `before`.
    enum class ImageData { before, inside, after } image_data = ImageData::before;
    for (;;) {
        // The loop always ends, because every chunk read moves `at` forward and read_chunk returns
        // a fault once the bytes run out.
        Chunk chunk;
        if (const PngFault fault = read_chunk(bytes, at, chunk); fault != PngFault::none) {
            return fault;
        }
        at = chunk.end();
        // The CRC is tested before the type is acted on, so a damaged critical chunk is reported
        // as bad_crc and not as whatever fault its contents would suggest.
        if ((is_critical(chunk.type) || chunk.type == kTrns) && !crc_matches(bytes, chunk)) {
            return PngFault::bad_crc;
        }
        if (chunk.type == kIdat) {
            if (image_data == ImageData::after) {
                return PngFault::scattered_image_data;
            }
            if (image_data == ImageData::before) {
                // Only the first IDAT needs this test, since a PLTE that came later would be
                // refused as misplaced.
                if (header.colour_type == kPngPalette && summary.palette.empty()) {
                    return PngFault::missing_palette;
                }
                summary.first_image_data = chunk.offset;
                image_data = ImageData::inside;
            }
            summary.image_data_bytes += chunk.data.size();
            continue;
        }
        // Any chunk that is not IDAT closes the run, even an ancillary one that is otherwise
        // skipped. ImageStream depends on this, as it stops at the first chunk of another type.
        if (image_data == ImageData::inside) {
            image_data = ImageData::after;
        }
        if (chunk.type == kIend) {
            return image_data == ImageData::before ? PngFault::no_image_data : PngFault::none;
        }
        if (chunk.type == kIhdr) {
            return PngFault::duplicate_header;
        }
        if (chunk.type == kPlte) {
            if (!summary.palette.empty() || image_data != ImageData::before) {
                return PngFault::bad_palette;
            }
            if (const PngFault fault = check_palette(header, chunk.data); fault != PngFault::none) {
                return fault;
            }
            summary.palette = chunk.data;
        } else if (chunk.type == kTrns) {
            if (summary.transparency || image_data != ImageData::before) {
                return PngFault::bad_transparency;
            }
            if (const PngFault fault = check_transparency(header, summary, chunk.data);
                fault != PngFault::none) {
                return fault;
            }
            // An ancillary chunk other than tRNS matches none of these branches and is passed
            // over.
            summary.transparency = chunk.data;
        } else if (is_critical(chunk.type)) {
            return PngFault::unknown_critical_chunk;
        }
    }
}

// The zlib stream of the IDAT chunks, inflated into exactly the buffers asked for.
class ImageStream {
  public:
    ImageStream(std::span<const uint8_t> bytes, uint64_t first_chunk)
        : bytes_(bytes), next_chunk_(first_chunk) {}
    ~ImageStream() {
        // inflateEnd is due only when inflateInit succeeded; after a failed start there is no zlib
        // state to release.
        if (ready_) {
            inflateEnd(&z_);
        }
    }
    // A copy would share the zlib state, and both destructors would then release it.
    ImageStream(const ImageStream&) = delete;
    ImageStream& operator=(const ImageStream&) = delete;

    PngFault start() {
        const int status = inflateInit(&z_);
        if (status != Z_OK) {
            return status == Z_MEM_ERROR ? PngFault::out_of_memory : PngFault::damaged_stream;
        }
        ready_ = true;
        return PngFault::none;
    }

    // Exactly `count` bytes of the stream.
    PngFault read(uint8_t* out, size_t count) {
        z_.next_out = out;
        z_.avail_out = static_cast<uInt>(count);
        // Input that inflate has not used stays in z_ between calls, so the next row continues in
        // the middle of a chunk. A new chunk is fetched only when the current one is used up.
        while (z_.avail_out > 0) {
            // A stream that has ended while output is still wanted is too short, even if more IDAT
            // data follows.
            if (ended_ || (z_.avail_in == 0 && !next_input())) {
                return PngFault::short_stream;
            }
            if (const PngFault fault = inflate_some(); fault != PngFault::none) {
                return fault;
            }
        }
        return PngFault::none;
    }

    // The stream must end here, its Adler-32 checked, with no data after it in any IDAT.
    PngFault finish() {
        // The last row can be complete before zlib has read the end of the stream and its
        // checksum. Inflating goes on with room for one byte: a sound stream ends without writing
        // it, and one that fills it holds more than the image.
        uint8_t spare = 0;
        while (!ended_) {
            z_.next_out = &spare;
            z_.avail_out = 1;
            if (z_.avail_in == 0 && !next_input()) {
                return PngFault::short_stream;
            }
            if (const PngFault fault = inflate_some(); fault != PngFault::none) {
                return fault;
            }
            if (z_.avail_out == 0) {
                return PngFault::too_much_data;
            }
        }
        // Bytes after the end of the stream count as excess, whether in the current chunk or a
        // later one. Empty IDAT chunks do not, because next_input passes over them.
        if (z_.avail_in > 0 || next_input()) {
            return PngFault::too_much_data;
        }
        return PngFault::none;
    }

  private:
    PngFault inflate_some() {
        const int status = inflate(&z_, Z_NO_FLUSH);
        switch (status) {
            case Z_OK:
                return PngFault::none;
            case Z_STREAM_END:
                // Not a fault by itself: the final bytes may have come with this very call. read()
                // and finish() decide from `ended_` and the room left whether the end came at the
                // right place.
                ended_ = true;
                return PngFault::none;
            case Z_MEM_ERROR:
                return PngFault::out_of_memory;
            default:
                // Z_BUF_ERROR cannot come with input and room both left; any other is damage.
                return PngFault::damaged_stream;
        }
    }

    // Points the stream at the next IDAT chunk that has data; false when none is left.
    bool next_input() {
        Chunk chunk;
        // Empty chunks must be skipped, because inflate would make no progress without input. At a
        // chunk of another type next_chunk_ stays where it is, so later calls return false as
        // well.
        while (read_chunk(bytes_, next_chunk_, chunk) == PngFault::none && chunk.type == kIdat) {
            next_chunk_ = chunk.end();
            if (!chunk.data.empty()) {
                // zlib declares next_in without const by default, but inflate only reads through
                // it.
                z_.next_in = const_cast<Bytef*>(chunk.data.data());
                z_.avail_in = static_cast<uInt>(chunk.data.size());
                return true;
            }
        }
        return false;
    }

    std::span<const uint8_t> bytes_;
    uint64_t next_chunk_;
    // Zeroed because inflateInit reads the allocator fields, where null selects zlib's own
    // allocator, and the input fields.
    z_stream z_{};
    bool ready_ = false;
    bool ended_ = false;
};

// The image's rows from its stream, pass by pass and row by row, each unfiltered and handed
// to `store(row, pass, pass_width, pass_row)`.
template <typename Store>
PngFault decode_rows(ImageStream& stream, const PngHeader& header, Store&& store) {
    const unsigned bits = png_bits_per_pixel(header);
    // The filters look back by whole bytes: one pixel's worth, or 1 when a pixel is smaller than a
    // byte. 16-bit RGB has 48 bits and steps by 6; 1-bit grey gives 0 and is raised to 1.
    const size_t filter_step = std::max(1u, bits / 8);
    std::vector<uint8_t> row;
    std::vector<uint8_t> above;
    for (const PngPass& pass : png_passes(header)) {
        const PassSize size = png_pass_size(header, pass);
        // A small interlaced image leaves some passes without pixels, and these have no bytes in
        // the stream, not even filter types. Reading a row for one would take bytes from the next
        // pass.
        if (size.width == 0 || size.height == 0) {
            continue;
        }
        const size_t row_bytes = static_cast<size_t>(png_row_bytes(size.width, bits));
        // The extra byte in front is the row's filter type, which the stream holds before the
        // pixel data.
        row.resize(row_bytes + 1);
        // The first row of each pass is filtered against a row of zeros, not against the last row
        // of the pass before.
        above.assign(row_bytes, 0);
        for (uint32_t y = 0; y < size.height; ++y) {
            if (const PngFault fault = stream.read(row.data(), row.size());
                fault != PngFault::none) {
                return fault;
            }
            if (!unfilter_row(row[0], row.data() + 1, above.data(), row_bytes, filter_step)) {
                return PngFault::bad_filter_type;
            }
            store(row.data() + 1, pass, size.width, y);
            // Must come after unfiltering, since the next row's filter refers to the restored
            // bytes of this one.
            std::memcpy(above.data(), row.data() + 1, row_bytes);
        }
    }
    return stream.finish();
}

// The image's buffers made to hold its first `rows` rows. Each grows by a factor of four when
// it must, never past the whole image, so that a stream that stops early has cost no more
// than a few times what it gave, and the copies of growing add up to a third of the image.
void hold_rows(PngImage& image, uint32_t rows) {
    const auto grow = [](std::vector<uint8_t>& buffer, uint64_t row_bytes, uint64_t rows_held,
                         uint64_t all_rows) {
        // For a 100 by 100 RGB image a row is 300 bytes and the whole 30000. When reserve grants
        // just what is asked, the capacity goes 300, 1200, 4800 and 19200; row 65 needs 19500, and
        // the cap makes the last step 30000 instead of 76800.
        const uint64_t needed = rows_held * row_bytes;
        if (needed > buffer.capacity()) {
            buffer.reserve(static_cast<size_t>(
                std::min(all_rows * row_bytes, std::max<uint64_t>(needed, buffer.capacity() * 4))));
        }
        buffer.resize(static_cast<size_t>(needed));
    };
    grow(image.pixels, uint64_t{image.width} * image.channels, rows, image.height);
    if (image.header.colour_type == kPngPalette) {
        grow(image.indices, image.width, rows, image.height);
    }
}

// The rows of the image's stream handed to `store`, as decode_rows does, from a stream of
// its own.
template <typename Store>
PngFault inflate_rows(std::span<const uint8_t> bytes, const ChunkSummary& summary,
                      const PngHeader& header, Store&& store) {
    // Each call starts again at the first IDAT with fresh zlib state, which is what lets
    // decode_pixels go through an interlaced image twice.
    ImageStream stream(bytes, summary.first_image_data);
    const PngFault fault = stream.start();
    return fault != PngFault::none ? fault : decode_rows(stream, header, store);
}

// The pixels of the image into its buffers. A plain image's rows come in order, so its
// buffers grow with them; an interlaced image's first pass already reaches its last row, so
// its stream is inflated once without keeping anything, to prove it holds the whole image,
// before the buffers are had in full.
PngFault decode_pixels(std::span<const uint8_t> bytes, const ChunkSummary& summary,
                       PngImage& image) {
    const PngHeader& header = image.header;
    PixelStore store = make_pixel_store(image, summary.transparency);
    if (header.interlace_method == 0) {
        return inflate_rows(
            bytes, summary, header,
            [&](const uint8_t* row, const PngPass& pass, uint32_t width, uint32_t y) {
                hold_rows(image, y + 1);
                // hold_rows may have moved the buffers to new memory, so the pointers are taken
                // again for every row before store_row writes through them.
                store.pixels = image.pixels.data();
                store.indices = image.indices.data();
                store_row(store, row, pass, width, y);
            });
    }
    const auto unkept = [](const uint8_t*, const PngPass&, uint32_t, uint32_t) {};
    // This run also reaches finish(), so missing data, excess data and a wrong checksum are all
    // found before the full buffers are allocated.
    if (const PngFault fault = inflate_rows(bytes, summary, header, unkept);
        fault != PngFault::none) {
        return fault;
    }
    hold_rows(image, image.height);
    // The pointers can be set once here, because the buffers already have their final size and do
    // not move during the second run.
    store.pixels = image.pixels.data();
    store.indices = image.indices.data();
    return inflate_rows(bytes, summary, header,
                        [&](const uint8_t* row, const PngPass& pass, uint32_t width, uint32_t y) {
                            store_row(store, row, pass, width, y);
                        });
}

// `index` must be below the number of PLTE entries. tRNS may be shorter: with 4 colours and 2
// alpha bytes, entries 2 and 3 keep 255.
PngPaletteEntry palette_entry(const ChunkSummary& summary, size_t index) {
    const auto& plte = summary.palette;
    PngPaletteEntry entry{plte[3 * index], plte[3 * index + 1], plte[3 * index + 2], 255};
    if (summary.transparency && index < summary.transparency->size()) {
        entry.alpha = (*summary.transparency)[index];
    }
    return entry;
}

PngDecode fault_of(PngFault fault) {
    PngDecode decode;
    decode.fault = fault;
    return decode;
}

}  // namespace

const char* png_fault_reason(PngFault fault) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point to
    // a new fault without a phrase. The return at the end serves values outside the enum.
    switch (fault) {
        case PngFault::none:
            return "";
        case PngFault::bad_signature:
            return "not a PNG file (no PNG signature)";
        case PngFault::truncated:
            return "truncated: a chunk runs past the end of the file";
        case PngFault::no_end:
            return "truncated: the file ends before its IEND chunk";
        case PngFault::chunk_too_long:
            return "a chunk length of 2^31 bytes or more";
        case PngFault::bad_chunk_type:
            return "a chunk type that is not four letters";
        case PngFault::bad_crc:
            return "a chunk whose CRC does not match its data";
        case PngFault::no_header:
            return "the first chunk is not IHDR";
        case PngFault::bad_header_length:
            return "an IHDR chunk that is not 13 bytes long";
        case PngFault::duplicate_header:
            return "more than one IHDR chunk";
        case PngFault::bad_size:
            return "a width or height of 0 or above 2147483647";
        case PngFault::bad_depth:
            return "an unknown colour type or a bit depth it does not allow";
        case PngFault::unknown_compression:
            return "an unknown compression method";
        case PngFault::unknown_filter_method:
            return "an unknown filter method";
        case PngFault::unknown_interlace:
            return "an unknown interlace method";
        case PngFault::unknown_critical_chunk:
            return "an unknown critical chunk";
        case PngFault::missing_palette:
            return "a palette image without a PLTE chunk before its image data";
        case PngFault::bad_palette:
            return "a PLTE chunk of a wrong size, repeated or after the image data";
        case PngFault::bad_transparency:
            return "an invalid tRNS chunk (wrong size or value, misplaced or repeated)";
        case PngFault::no_image_data:
            return "no IDAT chunk";
        case PngFault::scattered_image_data:
            return "IDAT chunks with other chunks between them";
        case PngFault::damaged_stream:
            return "damaged compressed image data";
        case PngFault::short_stream:
            return "the compressed image data ends before the image";
        case PngFault::too_much_data:
            return "more image data than the image holds";
        case PngFault::bad_filter_type:
            return "a row with an unknown filter type";
        case PngFault::too_large:
            return "an image too large to hold (2 GiB or more)";
        case PngFault::out_of_memory:
            return "not enough memory for the image";
    }
    return "";
}

PngInspection inspect_png(std::span<const uint8_t> bytes) {
    PngInspection inspection;
    PngHeader header;
    Chunk chunk;
    inspection.fault = read_header(bytes, header, chunk);
    // The header is handed out only when every check passed, so a caller that finds one can rely
    // on its ranges.
    if (inspection.fault == PngFault::none) {
        inspection.header = header;
    }
    return inspection;
}

PngDecode decode_png(std::span<const uint8_t> bytes) {
    PngHeader header;
    Chunk ihdr;
    if (const PngFault fault = read_header(bytes, header, ihdr); fault != PngFault::none) {
        return fault_of(fault);
    }
    ChunkSummary summary;
    if (const PngFault fault = walk_chunks(bytes, header, ihdr.end(), summary);
        fault != PngFault::none) {
        return fault_of(fault);
    }
    const bool palette = header.colour_type == kPngPalette;
    const bool alpha = header.colour_type == kPngGreyAlpha || header.colour_type == kPngRgba ||
                       summary.transparency.has_value();
    const unsigned channels = alpha ? 4 : 3;
    // Sides below 2^31 keep the products below 2^64; the filtered size, up to 8 bytes a
    // pixel, is computed only for fewer than 2^31 pixels.
    const uint64_t pixel_count = uint64_t{header.width} * header.height;
    // This comes before png_filtered_bytes, whose arithmetic relies on the bounded pixel count.
    if (pixel_count * channels >= kSizeLimit) {
        return fault_of(PngFault::too_large);
    }
    const uint64_t filtered = png_filtered_bytes(header);
    // The stream can be larger than the pixels made from it: 16-bit RGBA takes 8 bytes a pixel
    // there and 4 in the result, so passing the first limit does not imply passing this one.
    if (filtered >= kSizeLimit) {
        return fault_of(PngFault::too_large);
    }
    // An 8-bit RGB image of 1000 by 1000 has 1000 rows of 3001 bytes, 3001000 in all. 2885 bytes
    // of IDAT data allow at most 3000400 and are refused; 2886 allow 3001440 and go on to be
    // inflated.
    if (filtered > summary.image_data_bytes * kLargestInflateRatio) {
        return fault_of(PngFault::short_stream);
    }
    // Both the vectors and the copies made while they grow can throw, so the whole build-up of the
    // image lies inside the try and running out of memory becomes an ordinary fault.
    try {
        PngDecode decode;
        PngImage& image = decode.image.emplace();
        image.header = header;
        image.width = header.width;
        image.height = header.height;
        image.channels = channels;
        if (palette) {
            for (size_t i = 0; i < summary.palette.size() / 3; ++i) {
                image.palette.push_back(palette_entry(summary, i));
            }
        }
        if (const PngFault fault = decode_pixels(bytes, summary, image); fault != PngFault::none) {
            // Returns a new result without an image, so rows decoded before the fault are dropped
            // and a caller never gets a partial picture.
            return fault_of(fault);
        }
        return decode;
    } catch (const std::bad_alloc&) {
        return fault_of(PngFault::out_of_memory);
    }
}

}  // namespace walsmith
