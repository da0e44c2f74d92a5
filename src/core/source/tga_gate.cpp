// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/source/tga_gate.h"

#include "common/message_sink.h"
#include "common/text_format.h"

namespace walsmith {

namespace {

// Filled by position, so the order has to follow the fields of RleFaultTexts; the "Skipping" texts
// of the TGA decoder keep the same order. Only the run text takes a count.
constexpr RleFaultTexts kStreamTexts = {
    "Error %s: truncated RLE packet header\n",
    "Error %s: invalid RLE packet run (count=%d)\n",
    "Error %s: truncated RLE pixel data\n",
    "Error: %s truncated: cannot skip raw RLE data\n",
};

}  // namespace

std::string too_large_report(const std::string& path, const PictureSize& size) {
    return format_text("Error: %s is too large: %s\n", path.c_str(),
                       size_limit_reason(size).c_str());
}

void report_tga_verdict(const TgaVerdict& verdict, const TgaLoad& load, const std::string& path,
                        MessageSink& sink) {
    const char* p = path.c_str();
    // The verdict carries neither type nor depth, so the header is parsed again from the loaded
    // bytes. These may be too short to hold one, hence the zeros in place of a dereference.
    const auto tga = parse_tga(load.bytes);
    const int type = tga ? tga->header.image_type : 0;
    const int depth = tga ? tga->header.pixel_depth : 0;
    switch (verdict.check) {
        // Silent, so validate_tga can pass on its verdict without looking at it first.
        case TgaCheck::accepted:
            return;
        case TgaCheck::cannot_open:
            return sink.err(format_text("Error: cannot open %s\n", p));
        case TgaCheck::no_header:
            return sink.err(format_text("Error: %s truncated (cannot read header)\n", p));
        case TgaCheck::unsupported_type:
            return sink.err(format_text("Error: %s has unsupported TGA type (%d)\n", p, type));
        case TgaCheck::unsupported_depth:
            return sink.err(format_text("Error: %s has unsupported pixel depth (%d)\n", p, depth));
        // The converter keeps rows bottom row first and columns left to right as stored, so
        // any other order would come out flipped or mirrored.
        case TgaCheck::top_left:
            return sink.err(format_text(
                "Error: %s has top-left origin. Only bottom-left origin supported.\n", p));
        case TgaCheck::right_to_left:
            return sink.err(format_text(
                "Error: %s has right-to-left origin. Only left-to-right origin supported.\n", p));
        case TgaCheck::truncated:
            // A file size that is not known prints as 0. The casts give %llu and %lld the exact
            // types they expect.
            return sink.err(format_text("Error: %s truncated: expected %llu bytes, got %lld\n", p,
                                        static_cast<unsigned long long>(verdict.expected_size),
                                        static_cast<long long>(load.file_size.value_or(0))));
        case TgaCheck::broken_stream:
            return sink.err(rle_fault_text(kStreamTexts, verdict.stream, path));
        // Only a conversion with -indexed takes colour-mapped images this far.
        case TgaCheck::unsupported_colour_map: {
            const DeclaredColourMap map =
                tga ? declared_colour_map(tga->header) : DeclaredColourMap{};
            return sink.err(
                format_text("Error: %s has unsupported colour map (%d entries of %d bits)\n", p,
                            map.entries, map.bits));
        }
        case TgaCheck::value_outside_map:
            return sink.err(format_text("Error: %s has a pixel value outside its colour map\n", p));
        case TgaCheck::too_large:
            // The size comes with the verdict because it is worked out for a given ColourMapped
            // value, which this function is not told.
            return sink.err(too_large_report(path, verdict.size));
    }
}

TgaVerdict gate_verdict(const TgaLoad& load, ColourMapped mapped) {
    // Testing `opened` first tells a file that could not be opened from one too short for a
    // header, which reaches check_tga as an empty parse. Nothing is printed here, so
    // check_tga_source can use the verdict alone.
    return load.opened ? check_tga(parse_tga(load.bytes), load.file_size, mapped)
                       : verdict_of(TgaCheck::cannot_open);
}

bool validate_tga(const TgaLoad& load, const std::string& path, MessageSink& sink,
                  ColourMapped mapped) {
    const TgaVerdict verdict = gate_verdict(load, mapped);
    report_tga_verdict(verdict, load, path, sink);
    return verdict.check == TgaCheck::accepted;
}

bool validate_tga(const std::string& path, MessageSink& sink) {
    // Passed to the loader to decide from the header whether the pixel data is needed. It has to
    // name the same ColourMapped value as the check below, here the default `refused`, or the
    // check could lack data it reads.
    const auto reads_data = [](const TgaHeader& header) {
        return tga_check_reads_data(header, ColourMapped::refused);
    };
    return validate_tga(load_tga(path, reads_data), path, sink);
}

}  // namespace walsmith
