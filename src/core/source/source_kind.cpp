// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/source/source_kind.h"

#include <algorithm>
#include <iterator>

#include "common/text_format.h"
#include "core/source/png_source.h"
#include "core/source/tga_source.h"
#include "formats/png/png_file.h"
#include "formats/tga/tga_header.h"

namespace walsmith {

namespace {

// The table of kinds. A new kind is a row here, its decoder under formats/ and its option.
constexpr SourceKind kSourceKinds[] = {
    {.name = "TGA",
     .extension = ".tga",
     .option = nullptr,
     .enabled = nullptr,
     .refused_code = "tga-refused",
     .head_bytes = kTgaHeaderSize,
     .sides = tga_sides,
     .memory = tga_memory,
     .load = load_tga_source,
     .gate = gate_tga_source,
     .decode = decode_tga_source,
     .check = check_tga_source},
    {.name = "PNG",
     .extension = ".png",
     .option = "-png",
     .enabled = &SourceOptions::png,
     .refused_code = "png-refused",
     .head_bytes = kPngInspectedBytes,
     .sides = png_sides,
     .memory = png_memory,
     .load = load_png_source,
     .gate = gate_png_source,
     .decode = decode_png_source,
     .check = check_png_source},
};

// "A", "A or B", "A, B or C".
std::string listed(const std::vector<const char*>& words) {
    std::string list;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            // The word about to be added is the last when i + 1 equals the size: of three words
            // the second gets ", " before it (2 of 3) and the third " or ". A single word gets no
            // separator, and no words give an empty string.
            list += i + 1 == words.size() ? " or " : ", ";
        }
        list += words[i];
    }
    return list;
}

}  // namespace

SourceCheck decoded_check(const SourceDecode& decoded) {
    // The alpha is empty both for a refusal, which has no image, and for an image of three bytes a
    // pixel; the refusal's fault tells the two apart.
    return {decoded.refusal, decoded.image ? alpha_counts(*decoded.image) : std::nullopt};
}

std::span<const SourceKind> source_kinds() {
    return kSourceKinds;
}

SourceFile load_source(const SourceKind& kind, const std::string& path, SourceReading reading,
                       const BeforeRest& before_rest) {
    SourceFile file = kind.load(path, reading, before_rest);
    // The row is recorded here because a loader such as load_tga_source leaves `kind` null. The
    // pointer is to the caller's object, which has to outlive the file, as the table's rows do.
    file.kind = &kind;
    return file;
}

const SourceKind& default_source_kind() {
    return kSourceKinds[0];
}

size_t source_precedence(const SourceKind& kind) {
    // The distance from the first row: 0 for TGA, 1 for PNG. `kind` has to be a row of the table
    // itself, since a copy lies outside the array and the subtraction would be undefined.
    return static_cast<size_t>(&kind - std::begin(kSourceKinds));
}

bool source_enabled(const SourceKind& kind, const SourceOptions& options) {
    return kind.enabled == nullptr || options.*kind.enabled;
}

size_t enabled_kind_count(const SourceOptions& options) {
    return static_cast<size_t>(
        std::count_if(std::begin(kSourceKinds), std::end(kSourceKinds),
                      [&](const SourceKind& kind) { return source_enabled(kind, options); }));
}

const SourceKind* kind_of_file(const std::string& name) {
    const auto kind =
        std::find_if(std::begin(kSourceKinds), std::end(kSourceKinds),
                     [&](const SourceKind& k) { return has_extension(name, k.extension); });
    return kind != std::end(kSourceKinds) ? &*kind : nullptr;
}

const SourceKind* source_kind_of(const std::string& name, const SourceOptions& options) {
    const SourceKind* kind = kind_of_file(name);
    // Null stands for both an unknown extension and a kind switched off; a caller that must tell
    // them apart asks kind_of_file.
    return kind != nullptr && source_enabled(*kind, options) ? kind : nullptr;
}

std::string converter_command(const SourceKind& kind) {
    return kind.option != nullptr ? std::string("walsmith ") + kind.option : "walsmith";
}

std::string converter_command(const SourceOptions& options) {
    std::string command = "walsmith";
    for (const SourceKind& kind : kSourceKinds) {
        // TGA is enabled but has no option word, so the null test keeps it out of the command;
        // appending a null pointer to a string is undefined.
        if (kind.option != nullptr && source_enabled(kind, options)) {
            command += std::string(" ") + kind.option;
        }
    }
    return command;
}

std::string source_kind_names(const SourceOptions& options) {
    std::vector<const char*> names;
    for (const SourceKind& kind : kSourceKinds) {
        if (source_enabled(kind, options)) {
            names.push_back(kind.name);
        }
    }
    return listed(names);
}

}  // namespace walsmith
