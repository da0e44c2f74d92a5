// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/walsmith/parse_options.h"

#include "common/message_sink.h"
#include "core/palette/palette_choice.h"

namespace walsmith {

namespace {

bool any_conversion_option(const RunOptions& o) {
    return o.skipini || o.onlyini || o.wal_json || o.onlyalpha || o.skipalpha || o.powerof2 ||
           o.q2flags || o.skipoverwrite || o.alphathresh_given || o.alphathreshsemi_given ||
           o.perceptual || o.dither || o.indexed || o.scale;
}

bool any_palette_option(const RunOptions& o) {
    return o.q2palette || o.kppalette;
}

}  // namespace

std::optional<int> validate_options(const RunOptions& o, MessageSink& sink) {
    // -png names what a texture is, which deleted mode reads too; the scans and the repair
    // deal with TGAs alone.
    const bool converting = any_conversion_option(o) || any_palette_option(o);
    const bool png_or_converting = converting || o.png;
    const char* refusal = nullptr;
    if (o.q2palette && o.kppalette) {
        refusal = kPaletteClashText;
    } else if (o.skipini && o.wal_json) {
        refusal =
            "Error: -wal_json and -skipini cannot be used together. wal_json needs "
            "textureinfo.ini.\n";
    } else if (o.skipini && o.onlyini) {
        refusal =
            "Error: -skipini and -onlyini cannot be used together.\n"
            "Choose either to skip ini or to use ini-only mode.\n";
    } else if (o.skipalpha && o.onlyalpha) {
        refusal =
            "Error: -skipalpha and -onlyalpha cannot be used together.\n"
            "Choose either to ignore alpha (RGB only) or to use alpha only.\n";
    } else if (o.skipalpha && (o.alphathresh_given || o.alphathreshsemi_given)) {
        refusal =
            "Error: -skipalpha and -alphathresh / -alphathreshsemi cannot be used together.\n";
    } else if (deleting(o) && (o.fixtga || o.scan || converting)) {
        refusal =
            "Error: -deletedwal / -deletedwal_json are standalone modes. All conversion options "
            "are disabled in deleted modes.\n";
    } else if (!deleting(o) && o.scan && (o.fixtga || png_or_converting)) {
        refusal =
            "Error: scan modes (-scantga / -scanini /-scanalpha) are standalone. All conversion "
            "options are disabled in scan modes.\n";
    } else if (!deleting(o) && !o.scan && o.fixtga && png_or_converting) {
        refusal =
            "Error: -fixtga is a standalone mode. All conversion options are disabled in fix "
            "mode.\n";
    }
    if (refusal == nullptr) {
        return std::nullopt;
    }
    sink.err(refusal);
    return 1;
}

}  // namespace walsmith
