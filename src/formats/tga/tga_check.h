// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "common/size_limit.h"
#include "formats/tga/rle_stream.h"
#include "formats/tga/tga_file.h"
#include "formats/tga/tga_header.h"

namespace walsmith {

// The verdict of the gate before conversion, a rule over the header, the file's size and the
// run-length decoder's outcome. Each mode turns it into its own text.
enum class TgaCheck {
    accepted,
    cannot_open,
    no_header,
    unsupported_type,
    unsupported_depth,
    top_left,
    right_to_left,
    truncated,
    broken_stream,           // a run-length stream that ends early, and why
    unsupported_colour_map,  // an indexed image without a map of 24- or 32-bit entries
    value_outside_map,       // an indexed image with a pixel value that names no entry
    too_large,               // a picture past the size limit (within_size_limit)
};

struct TgaVerdict {
    TgaCheck check = TgaCheck::accepted;
    uint64_t expected_size = 0;  // truncated: the size the header calls for
    RleOutcome stream;           // broken_stream: the decoder's outcome
    PictureSize size;            // too_large: the picture as the limit measures it
};

inline TgaVerdict verdict_of(TgaCheck check) {
    TgaVerdict verdict;
    verdict.check = check;
    return verdict;
}

// The colour map a header declares, as a refusal of it names it: its number of entries and
// their bits, both 0 when the header declares none.
struct DeclaredColourMap {
    int entries = 0;
    int bits = 0;
};
inline DeclaredColourMap declared_colour_map(const TgaHeader& header) {
    if (header.colormap_type != 1) {
        return {};
    }
    return {header.colormap_length, header.colormap_entry_size};
}

// Whether the gate takes 8-bit colour-mapped images (types 1 and 9), which a conversion
// with -indexed reads by their indices; otherwise they are unsupported types.
enum class ColourMapped { refused, accepted };

// The picture of a TGA as a conversion holds it: its stored pixels, or a colour-mapped one's
// colours of four bytes each (read with ColourMapped::accepted).
PictureSize tga_picture_size(const TgaHeader& header, ColourMapped mapped = ColourMapped::refused);

// `file_size` is the size of the whole file when the system could tell it (the size test is
// then left out); `tga` is nothing when the bytes held no header. A picture past the size
// limit is refused once its type and depth are known, before its origin, size or stream are
// looked at. An accepted colour-mapped image has 8-bit pixel values, a colour map of 24- or
// 32-bit entries and no value outside it (of the values the bytes hold).
TgaVerdict check_tga(const std::optional<TgaView>& tga, std::optional<uint64_t> file_size,
                     ColourMapped mapped = ColourMapped::refused);

// Whether `check_tga` reads past the header: the stream of a run-length image, and with
// `mapped` accepted the colour map and values of a colour-mapped one.
bool tga_check_reads_data(const TgaHeader& header, ColourMapped mapped);

}  // namespace walsmith
