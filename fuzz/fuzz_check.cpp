// SPDX-License-Identifier: GPL-2.0-or-later
// The checker's findings on arbitrary bytes taken as a TGA (refusing and taking indexed ones),
// a PNG (by its colours and by its indices), a WAL and a textureinfo.ini of a Quake II folder,
// the index-255 finding of the bytes as a TGA the gate passes (and as its WAL),
// and every text of them as JSON; and the sizes it reads of a PNG or a JPEG beside a WAL. The
// ini's folder does not exist, so no section finds its TGA.
#include <cstdint>
#include <span>
#include <vector>

#include "common/json_text.h"
#include "core/findings/file_findings.h"
#include "core/findings/index255_findings.h"
#include "core/findings/ini_findings.h"
#include "core/source/tga_gate.h"
#include "dense_png.h"
#include "formats/jpeg/jpeg_size.h"
#include "formats/png/png_file.h"

using namespace walsmith;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const CheckSettings quake2{true};
    std::vector<Finding> findings;
    SourceFile file;
    file.load.opened = true;
    file.load.bytes.assign(bytes.begin(), bytes.end());
    file.load.file_size = size;
    const LoadedFile& tga = file.load;
    for (const SourceKind& kind : source_kinds()) {
        // A PNG that inflates too far is the decoder's own limit, not the checker's.
        if (kind.extension == std::string_view(".png") && inflates_past(bytes, kFuzzInflateLimit)) {
            continue;
        }
        file.kind = &kind;
        file.path = std::string("textures/base/wall") + kind.extension;
        check_source(file, false, findings);
        check_source(file, true, findings);
    }
    check_wal("textures/base/wall.wal", bytes, "base/wall", quake2, findings);
    // The index-255 finding: the bytes as a source the gate passes, converted, and as a WAL
    // told apart by that source.
    if (gate_verdict(tga).check == TgaCheck::accepted) {
        static const ColorMatcher matcher(builtin_q2_palette);
        const ConversionSettings settings;
        const std::string textures = "textures";
        const ConversionContext context{settings, matcher, textures};
        const FolderIni ini;
        const CheckedSource source{"textures/base/wall.tga", kind_of_file(".tga"), bytes, ini};
        if (const auto use = converted_index255_use(source, context)) {
            check_index255("textures/base/wall.tga", *use, {true}, findings);
        }
        if (const WalParse wal = parse_wal(bytes); wal.view) {
            wal_index255_use(*wal.view, source, context);
        }
    }
    check_ini(
        "no-such-folder", "textures/base/textureinfo.ini", parse_ini(bytes), {"wall"},
        [](const std::string&) { return false; }, quake2, findings);
    for (const Finding& finding : findings) {
        json_string(finding.text);
    }
    inspect_png(bytes);
    const JpegSize jpeg = read_jpeg_size(bytes);
    if (jpeg.fault == JpegFault::none && (jpeg.width == 0 || jpeg.height == 0)) {
        __builtin_trap();
    }
    return 0;
}
