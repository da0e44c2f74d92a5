// SPDX-License-Identifier: GPL-2.0-or-later
#include "findings/file_findings.h"

#include <algorithm>

#include "common/message_sink.h"
#include "common/text_format.h"
#include "tga/tga_validate.h"
#include "wal/surface_bits.h"
#include "wal/wal_file.h"

namespace walsmith {

namespace {

// Checks single TGA and WAL files and appends what it finds to a list that the caller owns. A TGA
// first passes the converter's own gate, and only an accepted one has its transparent pixels
// counted. A WAL is parsed once, and the kind of parse fault decides which later checks still make
// sense. Bits outside Quake II's masks are tested by a function that can also be called on its own
// with a line number.
constexpr unsigned kAlphaPixelSize = 4;
// The converter's default threshold: alpha below it becomes palette index 255.
constexpr uint8_t kDefaultAlphaThreshold = 255;

bool has_alpha_bytes(const TgaHeader& header) {
    return header.pixel_depth == 32;
}

// Given to load_tga as the test for reading pixel data. Alpha images are added to those the gate
// needs data for, because check_alpha has to walk their pixels.
bool wants_check_data(const TgaHeader& header) {
    return tga_check_reads_data(header) || has_alpha_bytes(header);
}

// The gate's message for a refusal, without its line end.
std::string gate_message(const TgaVerdict& verdict, const TgaLoad& load, const std::string& path) {
    // The gate's report is caught in a buffer instead of being printed, so a finding carries the
    // same wording as the converter. Trailing line ends are then dropped, since the message
    // becomes part of a longer one.
    BufferSink sink;
    report_tga_verdict(verdict, load, path, sink);
    std::string message = sink.text(Stream::err);
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    return message;
}

// Adds a finding when more than half of a 32-bit image would turn transparent in a default
// conversion. Images of other depths return at once.
void check_alpha(const std::string& path, const TgaView& tga, std::vector<Finding>& findings) {
    if (!has_alpha_bytes(tga.header)) {
        return;
    }
    // Counted as the pixels stream by: a huge run-length image is never held in memory.
    uint64_t transparent = 0;
    // A repeated stretch holds one pixel's bytes that stand for `count` pixels, so a single alpha
    // test settles all of them: a run of 100 with alpha 0 adds 100. Otherwise `values` holds four
    // bytes for each pixel, with alpha as the fourth.
    const auto count_stretch = [&transparent](const PixelStretch& stretch) {
        if (stretch.repeated) {
            transparent += stretch.values[3] < kDefaultAlphaThreshold ? stretch.count : 0;
            return true;
        }
        for (uint64_t i = 0; i < stretch.count; ++i) {
            transparent += stretch.values[i * kAlphaPixelSize + 3] < kDefaultAlphaThreshold ? 1 : 0;
        }
        return true;
    };
    // When the pixel data breaks off with a fault, the count covers just part of the image, so no
    // share is reported.
    if (visit_tga_pixels(tga, count_stretch).fault != RleFault::none) {
        return;
    }
    const uint64_t count = tga_pixel_count(tga.header);
    // Exactly half is not enough: of 4096 pixels, 2048 transparent ones give no finding and 2049
    // do. Doubling the count avoids the rounding of a division.
    if (transparent * 2 > count) {
        findings.push_back(
            {FindingCode::alpha_mostly_transparent, path, 0,
             format_text("%llu of %llu pixels have alpha below 255 and become transparent "
                         "(index 255) in a default conversion",
                         static_cast<unsigned long long>(transparent),
                         static_cast<unsigned long long>(count))});
    }
}

// The name field up to its terminator, and whether it has one.
struct StoredName {
    std::string text;
    bool terminated = false;
};

StoredName stored_name(const WalHeader& header) {
    // Without a NUL, std::find returns the end of the field, so the text is then the whole field
    // and `terminated` is false.
    const auto end = std::find(header.name.begin(), header.name.end(), '\0');
    return {std::string(header.name.begin(), end), end != header.name.end()};
}

// The name field as a finding shows it: control bytes as "\xNN", so that it stays one line.
std::string shown_name(const std::string& name) {
    std::string shown;
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the "below 0x20"
        // test. The cast keeps them out of the escapes, so they are shown as stored.
        const auto byte = static_cast<unsigned char>(c);
        shown += byte < 0x20 || byte == 0x7F ? format_text("\\x%02X", byte) : std::string(1, c);
    }
    return shown;
}

// Levels that start inside the header, before the level above them, or inside it.
void check_level_order(const std::string& path, const WalHeader& header,
                       std::vector<Finding>& findings) {
    // Each level is compared with the one just above it, and the first problem ends the check, so
    // a file gets at most one order finding. Gaps between levels are accepted.
    for (int level = 0; level < kMipLevels; ++level) {
        const uint64_t offset = header.mip_offsets[static_cast<size_t>(level)];
        std::string problem;
        if (offset < kWalHeaderSize) {
            problem =
                format_text("lies inside the %d-byte header", static_cast<int>(kWalHeaderSize));
        } else if (level > 0) {
            const uint64_t above = header.mip_offsets[static_cast<size_t>(level - 1)];
            // A level takes one byte per pixel, and the sum is made in 64 bits so that a large
            // offset cannot wrap. With level 0 at 100 and 64x64 pixels, its end is 4196: level 1
            // may start at 4196, but 4195 overlaps.
            const uint64_t above_end = above + wal_level_pixels(header, level - 1);
            if (offset < above) {
                problem = format_text("comes before level %d (offset %llu)", level - 1,
                                      static_cast<unsigned long long>(above));
            } else if (offset < above_end) {
                problem = format_text("overlaps level %d (offset %llu, %llu bytes)", level - 1,
                                      static_cast<unsigned long long>(above),
                                      static_cast<unsigned long long>(above_end - above));
            }
        }
        if (!problem.empty()) {
            findings.push_back(
                {FindingCode::wal_mip_order, path, 0,
                 format_text("level %d at offset %llu %s", level,
                             static_cast<unsigned long long>(offset), problem.c_str())});
            return;
        }
    }
}

}  // namespace

// The load to hand to check_tga: its predicate makes sure that the pixel bytes of a 32-bit image
// are read as well.
TgaLoad load_tga_for_check(const std::string& path) {
    return load_tga(path, wants_check_data);
}

void check_tga(const std::string& path, const TgaLoad& load, std::vector<Finding>& findings) {
    const TgaVerdict verdict = gate_verdict(load);
    if (verdict.check != TgaCheck::accepted) {
        findings.push_back({FindingCode::tga_refused, path, 0,
                            "the converter refuses it: " + gate_message(verdict, load, path)});
        return;
    }
    // The parse result is dereferenced without a test, which relies on the accepted verdict above:
    // a load that the gate refuses has already returned.
    check_alpha(path, *parse_tga(load.bytes), findings);
}

// Checks run from the header outwards: length, name, size, level layout, then the Quake II bits if
// `settings` asks for them. Only a short header stops everything, as no field can be read from it.
// After any other fault the remaining checks go on, so one file may get several findings.
void check_wal(const std::string& path, std::span<const uint8_t> bytes,
               const std::string& expected_name, const CheckSettings& settings,
               std::vector<Finding>& findings) {
    const WalParse parse = parse_wal(bytes);
    if (parse.fault == WalFault::short_header) {
        findings.push_back(
            {FindingCode::wal_short, path, 0,
             format_text("only %d bytes, fewer than the %d of a WAL header",
                         static_cast<int>(bytes.size()), static_cast<int>(kWalHeaderSize))});
        return;
    }
    std::array<uint8_t, kWalHeaderSize> raw{};
    // Copies a full header without a length test, which holds because the short_header case has
    // returned.
    std::copy_n(bytes.begin(), raw.size(), raw.begin());
    const WalHeader header = parse_wal_header(raw);

    const StoredName name = stored_name(header);
    // An unterminated name is reported as that alone and is not compared with `expected_name` too.
    if (!name.terminated) {
        findings.push_back(
            {FindingCode::wal_name_unterminated, path, 0,
             format_text("name field \"%s\" fills all %d bytes: no terminating "
                         "zero",
                         shown_name(name.text).c_str(), static_cast<int>(header.name.size()))});
    } else if (name.text != expected_name) {
        findings.push_back({FindingCode::wal_name_mismatch, path, 0,
                            format_text("name field \"%s\" is not \"%s\", the name the converter "
                                        "stores for this path",
                                        shown_name(name.text).c_str(), expected_name.c_str())});
    }
    // Level extents are computed from width and height, so with an unusable size the level checks
    // are skipped and only the size is reported.
    if (parse.fault == WalFault::zero_size || parse.fault == WalFault::too_large) {
        findings.push_back(
            {FindingCode::wal_dimensions, path, 0,
             format_text(parse.fault == WalFault::zero_size
                             ? "size %ux%u: a texture needs both sides above 0"
                             : "size %ux%u: 2^31 pixels or more, past what a WAL can hold",
                         header.width, header.height)});
    } else {
        check_level_order(path, header, findings);
        // Independent of the order check, so both findings can appear for one file. A level at
        // offset 4000 with 256 pixels needs bytes up to 4256, and a file of 4200 bytes is
        // reported.
        if (parse.fault == WalFault::level_past_end) {
            const uint64_t offset = header.mip_offsets[static_cast<size_t>(parse.level)];
            findings.push_back(
                {FindingCode::wal_size, path, 0,
                 format_text("level %d at offset %llu runs past the end of the file: it needs "
                             "bytes up to %llu, the file has %llu",
                             parse.level, static_cast<unsigned long long>(offset),
                             static_cast<unsigned long long>(offset +
                                                             wal_level_pixels(header, parse.level)),
                             static_cast<unsigned long long>(bytes.size()))});
        }
    }
    // Reached even when the size or the levels are faulty, since both numbers come straight from
    // the header. The line is 0 because a WAL has no text lines.
    if (settings.quake2) {
        check_quake2_bits(path, 0, format_text("header flags %u", header.flags),
                          SurfaceField::flags, header.flags, findings);
        check_quake2_bits(path, 0, format_text("header contents %u", header.contents),
                          SurfaceField::contents, header.contents, findings);
    }
}

// Reports all the stray bits of `value` in a single finding. Were the mask 0xFF, a value of 0x1FF
// would be reported as 0x100, the part that the mask does not cover.
void check_quake2_bits(const std::string& path, uint32_t line, const std::string& subject,
                       SurfaceField field, uint32_t value, std::vector<Finding>& findings) {
    const bool contents = field == SurfaceField::contents;
    const uint32_t mask = contents ? kQuake2Contents : kQuake2SurfaceFlags;
    if ((value & ~mask) == 0) {
        return;
    }
    findings.push_back({FindingCode::q2_flags, path, line,
                        format_text("%s: 0x%X is outside Quake II's %s (0x%X)", subject.c_str(),
                                    value & ~mask, contents ? "contents" : "surface flags", mask)});
}

}  // namespace walsmith
