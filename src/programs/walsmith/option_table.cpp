// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/walsmith/option_table.h"

#include "common/message_sink.h"
#include "common/text_format.h"

namespace walsmith {

namespace {

// A switch that sets the field `Field`, and tells whether it is set.
template <bool RunOptions::*Field>
void set_field(RunOptions& options) {
    // The field is a template argument, not a captured value, so each instance is a plain function
    // whose address fits the function pointer in the table row.
    options.*Field = true;
}
template <bool RunOptions::*Field>
bool field_set(const RunOptions& options) {
    // Reads the same field that set_field writes for this argument.
    return options.*Field;
}

// Makes the row of a switch without a value. `set` and `given` must use the same state, or a given
// switch would go unnoticed by any_option_given. `message` stays null for a switch that announces
// nothing, such as "-powerof2".
constexpr WalsmithOption flag(std::string_view names, std::string_view usage, std::string_view help,
                              OptionRole role, void (*set)(RunOptions&),
                              bool (*given)(const RunOptions&), const char* message = nullptr) {
    // Only the first four members are named here; the others keep their defaults unless set below,
    // which is how the kinds of row differ.
    WalsmithOption option{names, usage, help, role};
    option.set = set;
    option.message = message;
    option.given = given;
    return option;
}

// Takes `set` and `given` from one field, so they cannot disagree. It serves direct bool members
// of RunOptions only: a member pointer cannot name deleted.wal inside a nested struct, so the
// "-deletedwal" rows call flag with two lambdas.
template <bool RunOptions::*Field>
constexpr WalsmithOption field(std::string_view names, std::string_view usage,
                               std::string_view help, OptionRole role,
                               const char* message = nullptr) {
    return flag(names, usage, help, role, set_field<Field>, field_set<Field>, message);
}

// Makes the row of an option with a number after it. `take` checks and stores the number, and
// returns an exit status to refuse it or nullopt to accept it. The role is fixed to conversion, so
// a numeric option of another role would need a parameter for it.
constexpr WalsmithOption number(std::string_view names, std::string_view usage,
                                std::string_view help, const char* wanted,
                                std::optional<int> (*take)(int32_t, RunOptions&, MessageSink&),
                                bool (*given)(const RunOptions&)) {
    WalsmithOption option{names, usage, help, OptionRole::conversion};
    option.wanted = wanted;
    option.take = take;
    option.given = given;
    option.takes_value = true;
    return option;
}

// Makes the row of a scan option, whose one name serves as usage too. It holds the mode as data
// and has no `set`; `refusal` is the text against combining it with the other two modes.
constexpr WalsmithOption scan_mode(std::string_view name, std::string_view help, ScanMode mode,
                                   const char* refusal) {
    WalsmithOption option{name, name, help, OptionRole::scan};
    option.scan = mode;
    option.refusal = refusal;
    // True once any scan mode is chosen, not just this row's: after "-scantga" the "-scanini" row
    // reports itself given too. any_option_given asks by role, so its answer is the same.
    option.given = [](const RunOptions& options) { return options.scan.has_value(); };
    return option;
}

// A number out of range is brought to the nearest bound, not refused: -5 is stored as 0 and 300 as
// 255. The first message shows the number as typed, so for 300 it says 300 and the warning
// follows.
std::optional<int> take_threshold(int32_t number, RunOptions& options, MessageSink& sink) {
    options.alpha_threshold = number;
    // Kept apart from the number, because "-alphathresh 255" stores the same value as the default
    // the help names.
    options.alphathresh_given = true;
    sink.out(format_text("Alpha threshold set to %d\n", number));
    if (number < 0 || number > 255) {
        sink.err(
            format_text("Warning: alpha threshold %d out of range 0-255. Clamping.\n", number));
        options.alpha_threshold = number < 0 ? 0 : 255;
    }
    return std::nullopt;
}

std::optional<int> take_semi_threshold(int32_t number, RunOptions& options, MessageSink& sink) {
    // Unlike take_threshold, a number out of range becomes 127, not the nearest bound: 0 and 300
    // both give 127. No warning is printed, but the message below shows the stored value.
    options.semi_threshold = (number < 1 || number > 255) ? 127 : number;
    options.alphathreshsemi_given = true;
    sink.out(
        format_text("Semi-alpha detection enabled: textures with alpha in (0..%d) will "
                    "ignore -alphathresh\n",
                    options.semi_threshold));
    return std::nullopt;
}

// The share of each pixel's colour error carried on, in percent.
std::optional<int> take_dither(int32_t number, RunOptions& options, MessageSink& sink) {
    // Refused before anything is stored, so 0 is an error and not a way to turn dithering off;
    // that is done by leaving the option out.
    if (number < 1 || number > 100) {
        sink.err(format_text("Error: -dither value %d is out of range 1-100.\n", number));
        return 1;
    }
    options.dither = number;
    sink.out(format_text("Dithering: %d%% of each pixel's colour error is carried on\n", number));
    return std::nullopt;
}

// Each WAL is its source reduced that many times in each direction.
std::optional<int> take_scale(int32_t number, RunOptions& options, MessageSink& sink) {
    // A range test would let 3, 5, 6 and 7 through. 1 is refused too: an unreduced WAL is had by
    // leaving "-scale" out.
    if (number != 2 && number != 4 && number != 8) {
        sink.err(format_text("Error: -scale value %d is not 2, 4 or 8.\n", number));
        return 1;
    }
    // Having a value is itself the sign that the option was given, so no separate mark is needed
    // as for the thresholds.
    options.scale = number;
    sink.out(format_text(
        "Scale mode: each WAL is its source reduced %d times in width and height\n", number));
    return std::nullopt;
}

using enum OptionRole;
using R = RunOptions;

// The lookup and the role query below both read this table, so a new option needs a row with the
// right role: any_option_given counts it under that role alone. The lambdas must capture nothing,
// since they are stored as function pointers. Names must not repeat between rows, as the first
// match wins.
constexpr WalsmithOption kOptions[] = {
    number("-alphathresh", "-alphathresh <N>",
           "set alpha threshold (default 255).\n"
           "Pixels with alpha < N map to palette index 255 (transparent).",
           "a numeric value 0-255", take_threshold, [](const R& o) { return o.alphathresh_given; }),
    number("-alphathreshsemi", "-alphathreshsemi <N>",
           "detect semi-transparent 32-bit TGAs.\n"
           "If any alpha in (0..N), ignore alpha for that texture (no pink cutout).",
           "a numeric value 1-255", take_semi_threshold,
           [](const R& o) { return o.alphathreshsemi_given; }),
    field<&R::onlyalpha>("-onlyalpha", "-onlyalpha", "use alpha channel only (ignore RGB images)",
                         conversion, "Using alpha channel only (ignoring RGB)\n"),
    field<&R::skipalpha>("-skipalpha", "-skipalpha", "ignore alpha channel (RGB images only)",
                         conversion, "Alpha channel will be ignored (RGB only)\n"),
    field<&R::skipini>("-skipini", "-skipini", "ignore textureinfo.ini completely", conversion,
                       "Skipping textureinfo.ini\n"),
    field<&R::onlyini>(
        "-onlyini", "-onlyini",
        "convert only TGAs listed in textureinfo.ini (apply INI flags/contents)", conversion,
        "INI-only mode: textures will be generated from textureinfo.ini without pixel "
        "conversion\n"),
    field<&R::powerof2>("-powerof2", "-powerof2",
                        "skip textures that are not power-of-two (e.g. 64x64, 128x256)",
                        conversion),
    field<&R::q2flags>("-q2flags", "-q2flags", "only apply Quake II-compatible flags", conversion),
    field<&R::q2palette>("-q2palette", "-q2palette", "Use hardcoded Quake II palette", palette),
    field<&R::kppalette>("-kppalette", "-kppalette", "Use hardcoded Kingpin palette", palette),
    flag(
        "-deletedwal", "-deletedwal", "delete WALs corresponding to TGAs", deleted,
        [](R& o) { o.deleted.wal = true; }, [](const R& o) { return o.deleted.wal; },
        "Deleted mode: WALs corresponding to TGAs will be removed\n"),
    flag(
        "-deletedwal_json", "-deletedwal_json", "delete .wal_json files corresponding to TGAs",
        deleted, [](R& o) { o.deleted.wal_json = true; },
        [](const R& o) { return o.deleted.wal_json; },
        "Deleted mode: .wal_json sidecars corresponding to TGAs will be removed\n"),
    field<&R::wal_json>("-wal_json", "-wal_json",
                        "write per-texture .wal_json files next to the TGA", conversion,
                        "wal_json mode: will write per-texture .wal_json files for textures with "
                        "textureinfo.ini metadata\n"),
    scan_mode("-scantga", "scan TGA header and report issues (no conversion)", ScanMode::tga,
              "Error -scantga cannot be combined with -scanini or -scanalpha.\n"),
    scan_mode("-scanini", "scan textureinfo.ini for entries with no matching .tga (no conversion)",
              ScanMode::ini, "Error -scanini cannot be combined with -scantga or -scanalpha.\n"),
    scan_mode("-scanalpha",
              "scan TGAs that have alpha and report whether alpha is semi-transparent",
              ScanMode::alpha, "Error -scanalpha cannot be combined with -scantga or -scanini.\n"),
    field<&R::fixtga>("-fixtga", "-fixtga", "attempt to repair TGA and overwrite file.", repair),
    field<&R::skipoverwrite>("-skipoverwrite", "-skipoverwrite",
                             "skip if .wal exists (default: overwrite existing .wal files)",
                             conversion),
    WalsmithOption{"-h --help ? /? help", "-h, --help", "show this help message", help},
    field<&R::perceptual>(
        "-perceptual", "-perceptual",
        "match colours by perceived difference (CIEDE2000), not RGB distance", conversion,
        "Perceptual mode: each colour takes the palette entry it looks nearest to (CIEDE2000)\n"),
    number("-dither", "-dither <N>",
           "error diffusion: carry N% (1-100) of each pixel's colour error on",
           "a numeric value 1-100", take_dither, [](const R& o) { return o.dither.has_value(); }),
    field<&R::png>("-png", "-png", "also convert .png files (a .tga of the same name wins)",
                   sources,
                   "PNG mode: .png files are textures too (a .tga of the same name wins)\n"),
    field<&R::indexed>("-indexed", "-indexed",
                       "convert 8-bit indexed TGAs and PNGs, keeping their palette indices",
                       conversion,
                       "Indexed mode: 8-bit indexed TGAs and palette PNGs keep each index whose "
                       "colour the palette has there\n"),
    number("-scale", "-scale <N>", "make each WAL 1/N (2, 4 or 8) of its source's width and height",
           "a value 2, 4 or 8", take_scale, [](const R& o) { return o.scale.has_value(); }),
    field<&R::reserve255>("-reserve255", "-reserve255",
                          "keep index 255 for transparent pixels (GL engines draw it as a\n"
                          "hole): an opaque pixel takes the nearest of entries 0-254",
                          conversion,
                          "Reserve-255 mode: index 255 is for transparent pixels alone\n"),
    field<&R::watch>("-watch", "-watch",
                     "after the run, stay and convert each texture again when its\n"
                     "source is saved or its textureinfo.ini section changes (also\n"
                     "with -skipoverwrite), until Ctrl+C",
                     conversion),
    WalsmithOption{"--version", "", "", version},
};

// Compares `argument` with each space-separated name as a whole and with case: in "-h --help ? /?
// help", "?" matches on the third pass, while "--hel" and "-H" match nothing.
bool named(std::string_view names, std::string_view argument) {
    while (!names.empty()) {
        const size_t space = names.find(' ');
        // When no space is left, `space` is npos and substr takes all the rest, so the last name
        // needs no case of its own.
        if (names.substr(0, space) == argument) {
            return true;
        }
        // The npos case must be apart: npos + 1 wraps to 0, which would give the same text again
        // and never end the loop.
        names = space == std::string_view::npos ? std::string_view() : names.substr(space + 1);
    }
    return false;
}

}  // namespace

// The span views a constant array of static lifetime, so it stays valid for the whole run.
std::span<const WalsmithOption> walsmith_options() {
    return kOptions;
}

// Gives a pointer into the table, which the caller does not own, or nullptr when no row has that
// name, as for a folder path. Whole names are compared, so "-deletedwal_json" does not stop at the
// "-deletedwal" row before it.
const WalsmithOption* find_walsmith_option(std::string_view argument) {
    for (const WalsmithOption& option : kOptions) {
        if (named(option.names, argument)) {
            return &option;
        }
    }
    return nullptr;
}

// Looks at the stored options, not at the arguments, so it tells of what has been parsed so far.
// With "-dither 50" taken, the conversion role gives true through options.dither.
bool any_option_given(const RunOptions& options, OptionRole role) {
    for (const WalsmithOption& option : kOptions) {
        // The null test must come before the call: a row built without `given`, as the help row
        // is, is passed over.
        if (option.role == role && option.given != nullptr && option.given(options)) {
            return true;
        }
    }
    return false;
}

}  // namespace walsmith
