// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/findings/file_findings.h"

#include <algorithm>
#include <utility>

#include "common/platform.h"
#include "common/text_format.h"
#include "core/source/tga_gate.h"
#include "formats/wal/surface_bits.h"
#include "formats/wal/wal_file.h"

namespace walsmith {

namespace {

// The converter's default threshold: alpha below it becomes palette index 255.
constexpr uint8_t kDefaultAlphaThreshold = 255;

// Why the TGA gate refuses the file, in the checker's words: the path is the finding's own,
// and the converter's "Error:" line is not repeated inside it.
std::string gate_refusal_text(const TgaVerdict& verdict, const LoadedFile& load) {
    // Parsed again for the image type and pixel depth that some messages quote. Bytes too short to
    // parse leave both at 0, and the colour map below falls back to an empty one in the same way.
    const auto tga = parse_tga(load.bytes);
    const unsigned type = tga ? tga->header.image_type : 0;
    const unsigned depth = tga ? tga->header.pixel_depth : 0;
    constexpr const char* kSaveAgain = "save it again from the image editor";
    constexpr const char* kTrueColour =
        "save it as a 24- or 32-bit true-colour TGA (walsmith -fixtga rewrites 8-bit "
        "colour-mapped and greyscale files)";
    // Cases that return have a complete message of their own. A broken stream leaves the switch
    // instead, because its wording depends on which packet fault ended the data.
    switch (verdict.check) {
        case TgaCheck::accepted:
            break;
        case TgaCheck::cannot_open:
            return "the converter cannot open it: " + system_error_text(load.error_number);
        case TgaCheck::no_header:
            return format_text("the converter refuses it: shorter than a TGA header (%d bytes); %s",
                               static_cast<int>(kTgaHeaderSize), kSaveAgain);
        case TgaCheck::unsupported_type:
            return format_text("the converter refuses image type %u; %s", type, kTrueColour);
        case TgaCheck::unsupported_depth:
            return format_text("the converter refuses %u bits a pixel; %s", depth, kTrueColour);
        case TgaCheck::top_left:
            return "the converter refuses it: stored top row first (top-left origin), it would "
                   "come out upside down; walsmith -fixtga turns it round";
        case TgaCheck::right_to_left:
            return "the converter refuses it: stored right to left, it would come out "
                   "mirrored; walsmith -fixtga turns it round";
        // Quotes the size the header calls for beside the size on disk, so that the reader sees
        // how much is lost. A load without a known file size is shown as 0 bytes.
        case TgaCheck::truncated:
            return format_text(
                "the converter refuses it: cut short, the header calls for %llu bytes and the "
                "file has %lld; %s",
                static_cast<unsigned long long>(verdict.expected_size),
                static_cast<long long>(load.file_size.value_or(0)), kSaveAgain);
        case TgaCheck::unsupported_colour_map: {
            const DeclaredColourMap map =
                tga ? declared_colour_map(tga->header) : DeclaredColourMap{};
            return format_text(
                "the converter refuses its colour map (%d entries of %d bits): -indexed reads "
                "8-bit pixels over a map of 24- or 32-bit entries; %s",
                map.entries, map.bits, kTrueColour);
        }
        case TgaCheck::value_outside_map:
            return format_text(
                "the converter refuses it: a pixel value names no entry of its colour map; %s",
                kSaveAgain);
        case TgaCheck::too_large:
            return "the converter refuses it: " + size_limit_reason(verdict.size) +
                   ", past its size limit for a picture; make it smaller";
        case TgaCheck::broken_stream:
            break;
    }
    const char* fault = "";
    // Picks only the middle of the sentence; the return below wraps it in the same opening and the
    // same advice for each fault.
    switch (verdict.stream.fault) {
        case RleFault::no_packet_byte:
            fault = "its run-length data ends before the last pixel";
            break;
        case RleFault::run_past_end:
            fault = "a run-length packet runs past the last pixel";
            break;
        case RleFault::short_run_value:
        case RleFault::short_raw_data:
        case RleFault::none:
            fault = "its run-length data is cut short";
            break;
    }
    return format_text("the converter refuses it: %s; %s", fault, kSaveAgain);
}

// Why the converter refuses a source, in the checker's words.
std::string refusal_text(const SourceRefusal& refusal, const LoadedFile& load) {
    // A file that could not be read and a gate refusal are worded here, since the load error and
    // the verdict hold the details. Decoder and pixel memory faults leave the switch and use the
    // reason that came with the refusal.
    switch (refusal.fault) {
        case SourceFault::none:
            break;
        case SourceFault::cannot_open:
            return "the converter cannot open it: " + system_error_text(load.error_number);
        case SourceFault::file_memory:
            return "the converter cannot open it: not enough memory";
        case SourceFault::gate:
            return gate_refusal_text(refusal.verdict, load);
        case SourceFault::decoder:
        case SourceFault::pixel_memory:
            break;
    }
    // Saving again is advised only for a damaged file: for an intact one that is refused on other
    // grounds, a fresh copy would be refused too.
    return format_text("the converter refuses it: %s%s", refusal.reason,
                       refusal.damaged ? "; save it again from the image editor" : "");
}

// A cutout (alpha only 0 and 255) may well be mostly holes; alpha with values in between is
// meant as translucency, which a default conversion turns into holes instead. `kind` names
// the file ("TGA", "PNG").
struct AlphaCount {
    uint64_t transparent = 0;  // below the default threshold
    uint64_t between = 0;      // neither 0 nor 255
    // Adds `count` pixels that share one alpha value. The two totals overlap: alpha 0 counts as
    // transparent only, 128 as both, and 255 as neither. With the threshold at 255, everything but
    // fully opaque is transparent.
    void add(uint8_t alpha, uint64_t count) {
        transparent += alpha < kDefaultAlphaThreshold ? count : 0;
        between += alpha != 0 && alpha != 255 ? count : 0;
    }
};

void report_alpha(const std::string& path, const char* kind, const AlphaCount& alpha,
                  uint64_t count, std::vector<Finding>& findings) {
    // Both conditions are needed. Of 100 pixels, 90 at alpha 0 and 10 at 255 are a cutout and give
    // no finding, while 51 at alpha 128 give one; exactly 50 do not, as the test is for more than
    // half. Doubling the count instead of halving the total keeps odd totals exact.
    if (alpha.between > 0 && alpha.transparent * 2 > count) {
        findings.push_back(
            {FindingCode::alpha_mostly_transparent, path, 0,
             format_text("%llu of %llu pixels have alpha below 255 (%llu between 1 and 254) and "
                         "become transparent (index 255) in a default conversion; for glass or "
                         "water make the %s opaque and set Flags=16 (TRANS33) or Flags=32 "
                         "(TRANS66) in textureinfo.ini, or convert with -alphathreshsemi 255, "
                         "which ignores the alpha of such a %s",
                         static_cast<unsigned long long>(alpha.transparent),
                         static_cast<unsigned long long>(count),
                         static_cast<unsigned long long>(alpha.between), kind, kind)});
    }
}

// The name field up to its terminator, and whether it has one.
struct StoredName {
    std::string text;
    bool terminated = false;
};

StoredName stored_name(const WalHeader& header) {
    std::string text = wal_name_text(header.name);
    // The text stops at the first zero, so it is shorter than the field exactly when there is one:
    // in a field of 32 bytes, 31 characters are terminated and 32 are not. The length is taken
    // before the text is moved from on the next line.
    const bool terminated = text.size() < header.name.size();
    return {std::move(text), terminated};
}

// The name field as a finding shows it: control bytes as "\xNN", so that it stays one line.
std::string shown_name(const std::string& name) {
    std::string shown;
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20.
        // Cast first, they are shown as they are, while a line feed becomes \x0A.
        const auto byte = static_cast<unsigned char>(c);
        shown += byte < 0x20 || byte == 0x7F ? format_text("\\x%02X", byte) : std::string(1, c);
    }
    return shown;
}

// Levels that start inside the header, before the level above them, or inside it.
void check_level_order(const std::string& path, const WalHeader& header,
                       std::vector<Finding>& findings) {
    // Levels are compared only with the one directly above. With a 64x64 level 0 at offset 200,
    // its end is 200 + 4096 = 4296: level 1 may start at 4296 or later, overlaps at 4000 and comes
    // before at 150. Gaps between levels are allowed. The caller must have ruled out zero and
    // oversized dimensions, as the ends are computed from them.
    for (int level = 0; level < kMipLevels; ++level) {
        // Held in 64 bits so that an offset near 2^32 plus a level's size does not wrap round and
        // look like a small end.
        const uint64_t offset = header.mip_offsets[static_cast<size_t>(level)];
        std::string problem;
        // Tested first and for level 0 too, which has no level above it to be compared with.
        if (offset < kWalHeaderSize) {
            problem =
                format_text("lies inside the %d-byte header", static_cast<int>(kWalHeaderSize));
        } else if (level > 0) {
            const uint64_t above = header.mip_offsets[static_cast<size_t>(level - 1)];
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
                 format_text("level %d at offset %llu %s: an engine draws it from the wrong "
                             "bytes; convert it again",
                             level, static_cast<unsigned long long>(offset), problem.c_str())});
            // Stops at the first misplaced level, so a file gets at most one finding of this code
            // however many of its offsets are wrong.
            return;
        }
    }
}

}  // namespace

// Runs the kind's own check and hands the result to the overload below, which a caller that
// already has a SourceCheck can use directly. The file's kind must not be null.
bool check_source(const SourceFile& file, bool indexed, std::vector<Finding>& findings) {
    return check_source(file, file.kind->check(file, indexed), findings);
}

// Returns false only when the converter refuses the source, which also ends the checks on it. An
// alpha finding still returns true, since such a file converts.
bool check_source(const SourceFile& file, const SourceCheck& check,
                  std::vector<Finding>& findings) {
    const SourceKind& kind = *file.kind;
    if (check.refusal.fault != SourceFault::none) {
        // A kind's refused_code must be the name of an existing finding code, because the result
        // of the lookup is dereferenced at once.
        findings.push_back({*finding_code_named(kind.refused_code), file.path, 0,
                            refusal_text(check.refusal, file.load)});
        return false;
    }
    if (check.alpha) {
        AlphaCount alpha;
        uint64_t count = 0;
        // The index is the alpha value and the element is the number of pixels that have it, so
        // the sum of the elements is the picture's pixel count. With 60 pixels at 128 and 40 at
        // 255, transparent and between are both 60 and count is 100; 120 > 100, so the finding is
        // made.
        for (size_t value = 0; value < check.alpha->size(); ++value) {
            alpha.add(static_cast<uint8_t>(value), (*check.alpha)[value]);
            count += (*check.alpha)[value];
        }
        report_alpha(file.path, kind.name, alpha, count, findings);
    }
    return true;
}

void check_wal(const std::string& path, std::span<const uint8_t> bytes,
               const std::string& expected_name, const CheckSettings& settings,
               std::vector<Finding>& findings) {
    const WalParse parse = parse_wal(bytes);
    if (parse.fault == WalFault::short_header) {
        findings.push_back(
            {FindingCode::wal_short, path, 0,
             format_text("only %d bytes, fewer than the %d of a WAL header: an engine cannot "
                         "load it; convert it again",
                         static_cast<int>(bytes.size()), static_cast<int>(kWalHeaderSize))});
        // Nothing further can be said without a whole header: each later check reads its fields.
        return;
    }
    const WalHeader header = *wal_header_of(bytes);

    const StoredName name = stored_name(header);
    // An unterminated name is reported as that alone and not compared with the expected one, so a
    // file gets one finding about its name at most.
    if (!name.terminated) {
        findings.push_back(
            {FindingCode::wal_name_unterminated, path, 0,
             format_text("name field \"%s\" fills all %d bytes: no terminating zero, so an "
                         "engine reads on past it; convert it again",
                         shown_name(name.text).c_str(), static_cast<int>(header.name.size()))});
    } else if (name.text != expected_name) {
        findings.push_back({FindingCode::wal_name_mismatch, path, 0,
                            format_text("name field \"%s\" is not \"%s\", the name the converter "
                                        "stores for this path: tools that go by the header show "
                                        "it under the wrong name; convert it again",
                                        shown_name(name.text).c_str(), expected_name.c_str())});
    }
    // With no usable size, the levels have no meaningful extents, so the checks on multiples of 8,
    // level order and file end are left out. The name above and the flags below do not depend on
    // the size and are checked all the same.
    if (parse.fault == WalFault::zero_size || parse.fault == WalFault::too_large) {
        findings.push_back(
            {FindingCode::wal_dimensions, path, 0,
             format_text(parse.fault == WalFault::zero_size
                             ? "size %ux%u: a texture needs both sides above 0; convert it again"
                             : "size %ux%u: 2^31 pixels or more, past what a WAL can hold; "
                               "convert it again",
                         header.width, header.height)});
    } else {
        // Either side is enough: 64x100 is reported, because 100 leaves a remainder of 4.
        if (header.width % 8 != 0 || header.height % 8 != 0) {
            findings.push_back(
                {FindingCode::wal_not_multiple_of_8, path, 0,
                 format_text("size %ux%u: the software renderer needs sides that are multiples "
                             "of 8 (its smallest mip level is an eighth of each side) and draws "
                             "this one wrongly; give the source such sides",
                             header.width, header.height)});
        }
        check_level_order(path, header, findings);
        // Separate from the order of the levels, so one file can get both findings. A 32x32
        // texture has a level 1 of 16x16, or 256 bytes; at offset 1200 it needs bytes up to 1456,
        // and a file of 1400 is reported.
        if (parse.fault == WalFault::level_past_end) {
            const uint64_t offset = header.mip_offsets[static_cast<size_t>(parse.level)];
            findings.push_back(
                {FindingCode::wal_size, path, 0,
                 format_text("level %d at offset %llu runs past the end of the file: it needs "
                             "bytes up to %llu, the file has %llu; convert it again",
                             parse.level, static_cast<unsigned long long>(offset),
                             static_cast<unsigned long long>(offset +
                                                             wal_level_pixels(header, parse.level)),
                             static_cast<unsigned long long>(bytes.size()))});
        }
    }
    // Reached whatever the name, size and level checks found. Flags and contents are tested
    // separately, each giving its own finding; the line is 0 because a value in a header has no
    // text line.
    if (settings.quake2) {
        check_quake2_bits(path, 0, format_text("header flags %u", header.flags),
                          SurfaceField::flags, header.flags, findings);
        check_quake2_bits(path, 0, format_text("header contents %u", header.contents),
                          SurfaceField::contents, header.contents, findings);
    }
}

void check_quake2_bits(const std::string& path, uint32_t line, const std::string& subject,
                       SurfaceField field, uint32_t value, std::vector<Finding>& findings) {
    const bool contents = field == SurfaceField::contents;
    const uint32_t mask = contents ? kQuake2Contents : kQuake2SurfaceFlags;
    // Only bits outside the mask matter, and the finding shows those alone. If the mask were 0xFF,
    // a value of 0x110 would be reported as 0x100, and one of 0x10 would pass.
    if ((value & ~mask) == 0) {
        return;
    }
    findings.push_back({FindingCode::q2_flags, path, line,
                        format_text("%s: 0x%X is outside Quake II's %s (0x%X), which Quake II "
                                    "ignores or misreads; a conversion with -q2flags clears it",
                                    subject.c_str(), value & ~mask,
                                    contents ? "contents" : "surface flags", mask)});
}

}  // namespace walsmith
