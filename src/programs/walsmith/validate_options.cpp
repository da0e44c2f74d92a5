// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/walsmith/validate_options.h"

#include "common/message_sink.h"
#include "core/palette/palette_choice.h"
#include "programs/walsmith/option_table.h"

namespace walsmith {

// Looks for a forbidden combination and prints at most one message. The chain tests clashing pairs
// first, then deleted mode, scans and repair, so the order decides which message wins when several
// apply. It reads fields and roles that parsing has filled, and must run after it and before any
// work starts.
std::optional<int> validate_options(const RunOptions& o, MessageSink& sink) {
    // -png names what a texture is, which deleted mode reads too; the scans and the repair
    // deal with TGAs alone.
    const bool converting =
        any_option_given(o, OptionRole::conversion) || any_option_given(o, OptionRole::palette);
    const bool png_or_converting = converting || any_option_given(o, OptionRole::sources);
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
        // The `given` flags are tested because the thresholds have defaults, which look the same
        // as typed values.
        refusal =
            "Error: -skipalpha and -alphathresh / -alphathreshsemi cannot be used together.\n";
    } else if (deleting(o) && (o.fixtga || o.scan || converting)) {
        // `converting` leaves out -png, so "-deletedwal -png" passes while "-deletedwal -dither
        // 50" and "-deletedwal -q2palette" are refused.
        refusal =
            "Error: -deletedwal / -deletedwal_json are standalone modes. All conversion options "
            "are disabled in deleted modes.\n";
    } else if (!deleting(o) && o.scan && (o.fixtga || png_or_converting)) {
        // Here -png counts, so "-scantga -png" is refused.
        refusal =
            "Error: scan modes (-scantga / -scanini /-scanalpha) are standalone. All conversion "
            "options are disabled in scan modes.\n";
    } else if (!deleting(o) && !o.scan && o.fixtga && png_or_converting) {
        // "-fixtga -scantga" never gets this far: the scan branch above has refused it with its
        // own message.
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
