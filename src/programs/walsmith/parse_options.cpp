// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/walsmith/parse_options.h"

#include <climits>
#include <cstring>
#include <string_view>

#include "common/message_sink.h"
#include "common/text_format.h"
#include "programs/command_line/program_options.h"

namespace walsmith {

namespace {

bool is_help(std::string_view arg) {
    return arg == "-h" || arg == "--help" || arg == "?" || arg == "/?" || arg == "help";
}

bool starts_with_digit(const char* text) {
    return *text >= '0' && *text <= '9';
}

// The value of the leading digits; a number too large for 32 bits saturates.
int32_t leading_number(const char* text) {
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT32_MAX) {
            return INT32_MAX;
        }
    }
    return static_cast<int32_t>(value);
}

// The leading number of the value after `option`; nothing after the error line when there is
// no value or it does not start with a digit. `wanted` says what the option takes.
std::optional<int32_t> option_number(std::string_view option, const char* value, const char* wanted,
                                     MessageSink& sink) {
    const int length = static_cast<int>(option.size());
    if (value == nullptr) {
        sink.err(format_text("Error: %.*s requires %s.\n", length, option.data(), wanted));
        return std::nullopt;
    }
    if (!starts_with_digit(value)) {
        sink.err(format_text("Error: %.*s requires %s, got '%s'.\n", length, option.data(), wanted,
                             value));
        return std::nullopt;
    }
    return leading_number(value);
}

// The two options that take a value; `arg` names one of them.
std::optional<int> take_threshold(std::string_view arg, const char* value, RunOptions& options,
                                  MessageSink& sink) {
    const bool semi = arg == "-alphathreshsemi";
    const auto given =
        option_number(arg, value, semi ? "a numeric value 1-255" : "a numeric value 0-255", sink);
    if (!given) {
        return 1;
    }
    const int32_t number = *given;
    if (semi) {
        options.semi_threshold = (number < 1 || number > 255) ? 127 : number;
        options.alphathreshsemi_given = true;
        sink.out(
            format_text("Semi-alpha detection enabled: textures with alpha in (0..%d) will "
                        "ignore -alphathresh\n",
                        options.semi_threshold));
        return std::nullopt;
    }
    options.alpha_threshold = number;
    options.alphathresh_given = true;
    sink.out(format_text("Alpha threshold set to %d\n", number));
    if (number < 0 || number > 255) {
        sink.err(
            format_text("Warning: alpha threshold %d out of range 0-255. Clamping.\n", number));
        options.alpha_threshold = number < 0 ? 0 : 255;
    }
    return std::nullopt;
}

std::optional<int> take_scan(std::string_view arg, RunOptions& options, MessageSink& sink) {
    struct Scan {
        std::string_view option;
        ScanMode mode;
        const char* refusal;
    };
    static constexpr Scan kScans[] = {
        {"-scantga", ScanMode::tga,
         "Error -scantga cannot be combined with -scanini or -scanalpha.\n"},
        {"-scanini", ScanMode::ini,
         "Error -scanini cannot be combined with -scantga or -scanalpha.\n"},
        {"-scanalpha", ScanMode::alpha,
         "Error -scanalpha cannot be combined with -scantga or -scanini.\n"},
    };
    for (const Scan& scan : kScans) {
        if (arg == scan.option) {
            if (options.scan) {
                sink.err(scan.refusal);
                return 1;
            }
            options.scan = scan.mode;
        }
    }
    return std::nullopt;
}

// The options without a value that only set a flag; gives false for any other argument.
bool take_flag(std::string_view arg, RunOptions& options, MessageSink& sink) {
    struct Flag {
        std::string_view option;
        bool RunOptions::*field;
        const char* message;
    };
    static constexpr Flag kFlags[] = {
        {"-skipalpha", &RunOptions::skipalpha, "Alpha channel will be ignored (RGB only)\n"},
        {"-onlyalpha", &RunOptions::onlyalpha, "Using alpha channel only (ignoring RGB)\n"},
        {"-skipini", &RunOptions::skipini, "Skipping textureinfo.ini\n"},
        {"-onlyini", &RunOptions::onlyini,
         "INI-only mode: textures will be generated from textureinfo.ini without pixel "
         "conversion\n"},
        {"-powerof2", &RunOptions::powerof2, nullptr},
        {"-q2flags", &RunOptions::q2flags, nullptr},
        {"-q2palette", &RunOptions::q2palette, nullptr},
        {"-kppalette", &RunOptions::kppalette, nullptr},
        {"-fixtga", &RunOptions::fixtga, nullptr},
        {"-wal_json", &RunOptions::wal_json,
         "wal_json mode: will write per-texture .wal_json files for textures with "
         "textureinfo.ini metadata\n"},
        {"-skipoverwrite", &RunOptions::skipoverwrite, nullptr},
        {"-perceptual", &RunOptions::perceptual,
         "Perceptual mode: each colour takes the palette entry it looks nearest to (CIEDE2000)\n"},
        {"-png", &RunOptions::png,
         "PNG mode: .png files are textures too (a .tga of the same name wins)\n"},
        {"-indexed", &RunOptions::indexed,
         "Indexed mode: 8-bit indexed TGAs and palette PNGs keep each index whose colour the "
         "palette has there\n"},
    };
    for (const Flag& flag : kFlags) {
        if (arg == flag.option) {
            options.*flag.field = true;
            if (flag.message != nullptr) {
                sink.out(flag.message);
            }
            return true;
        }
    }
    if (arg == "-deletedwal") {
        options.deleted.wal = true;
        sink.out("Deleted mode: WALs corresponding to TGAs will be removed\n");
        return true;
    }
    if (arg == "-deletedwal_json") {
        options.deleted.wal_json = true;
        sink.out("Deleted mode: .wal_json sidecars corresponding to TGAs will be removed\n");
        return true;
    }
    return false;
}

// -dither N: the share of each pixel's colour error carried on, in percent.
std::optional<int> take_dither(const char* value, RunOptions& options, MessageSink& sink) {
    const auto given = option_number("-dither", value, "a numeric value 1-100", sink);
    if (!given) {
        return 1;
    }
    const int32_t number = *given;
    if (number < 1 || number > 100) {
        sink.err(format_text("Error: -dither value %d is out of range 1-100.\n", number));
        return 1;
    }
    options.dither = number;
    sink.out(format_text("Dithering: %d%% of each pixel's colour error is carried on\n", number));
    return std::nullopt;
}

// -scale N: each WAL is its source reduced N times in each direction.
std::optional<int> take_scale(const char* value, RunOptions& options, MessageSink& sink) {
    const auto given = option_number("-scale", value, "a value 2, 4 or 8", sink);
    if (!given) {
        return 1;
    }
    const int32_t number = *given;
    if (number != 2 && number != 4 && number != 8) {
        sink.err(format_text("Error: -scale value %d is not 2, 4 or 8.\n", number));
        return 1;
    }
    options.scale = number;
    sink.out(format_text(
        "Scale mode: each WAL is its source reduced %d times in width and height\n", number));
    return std::nullopt;
}

bool is_scan(std::string_view arg) {
    return arg == "-scantga" || arg == "-scanini" || arg == "-scanalpha";
}

bool takes_value(std::string_view arg) {
    return arg == "-alphathresh" || arg == "-alphathreshsemi" || arg == "-dither" ||
           arg == "-scale";
}

}  // namespace

std::optional<int> parse_options(int argc, const char* const* argv, const std::string& run_date,
                                 RunOptions& options, MessageSink& sink) {
    const std::string program_name = argc > 0 ? argv[0] : "";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (takes_value(arg)) {
            const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
            if (auto status = arg == "-dither"  ? take_dither(value, options, sink)
                              : arg == "-scale" ? take_scale(value, options, sink)
                                                : take_threshold(arg, value, options, sink)) {
                return status;
            }
            ++i;
        } else if (is_scan(arg)) {
            if (auto status = take_scan(arg, options, sink)) {
                return status;
            }
        } else if (take_flag(arg, options, sink)) {
            continue;
        } else if (is_help(arg)) {
            print_usage(program_name, run_date, sink);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            report_unknown_option(program_name, argv[i], sink);
            return 1;
        }
    }
    return std::nullopt;
}

std::optional<int> find_folder_argument(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (takes_value(arg)) {
            ++i;
        } else if (arg.empty() || arg[0] != '-') {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace walsmith
