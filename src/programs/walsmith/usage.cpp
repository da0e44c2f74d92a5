// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/walsmith/parse_options.h"

#include "common/message_sink.h"
#include "common/text_format.h"

namespace walsmith {

namespace {

constexpr const char* kOptionLines =
    "Options:\n"
    "  -alphathresh <N>      : set alpha threshold (default 255).\n"
    "                          Pixels with alpha < N map to palette index 255 (transparent).\n"
    "  -alphathreshsemi <N>  : detect semi-transparent 32-bit TGAs.\n"
    "                          If any alpha in (0..N), ignore alpha for that texture (no pink "
    "cutout).\n"
    "  -onlyalpha            : use alpha channel only (ignore RGB images)\n"
    "  -skipalpha            : ignore alpha channel (RGB images only)\n"
    "  -skipini              : ignore textureinfo.ini completely\n"
    "  -onlyini              : convert only TGAs listed in textureinfo.ini (apply INI "
    "flags/contents)\n"
    "  -powerof2             : skip textures that are not power-of-two (e.g. 64x64, 128x256)\n"
    "  -q2flags              : only apply Quake II-compatible flags\n"
    "  -q2palette            : Use hardcoded Quake II palette\n"
    "  -kppalette            : Use hardcoded Kingpin palette\n"
    "  -deletedwal           : delete WALs corresponding to TGAs\n"
    "  -deletedwal_json      : delete .wal_json files corresponding to TGAs\n"
    "  -wal_json             : write per-texture .wal_json files next to the TGA\n"
    "  -scantga              : scan TGA header and report issues (no conversion)\n"
    "  -scanini              : scan textureinfo.ini for entries with no matching .tga (no "
    "conversion)\n"
    "  -scanalpha            : scan TGAs that have alpha and report whether alpha is "
    "semi-transparent\n"
    "  -fixtga               : attempt to repair TGA and overwrite file.\n"
    "  -skipoverwrite        : skip if .wal exists (default: overwrite existing .wal files)\n"
    "  -h, --help            : show this help message\n"
    "  -perceptual           : match colours by perceived difference (CIEDE2000), not RGB "
    "distance\n"
    "  -dither <N>           : error diffusion: carry N% (1-100) of each pixel's colour error "
    "on\n"
    "  -png                  : also convert .png files (a .tga of the same name wins)\n"
    "  -indexed              : convert 8-bit indexed TGAs and PNGs, keeping their palette "
    "indices\n"
    "  -scale <N>            : make each WAL 1/N (2, 4 or 8) of its source's width and "
    "height\n"
    "\n"
    "By default, the tool auto-detects the textures folder:\n"
    "      Kingpin   main/textures\n"
    "      Quake II  baseq2/textures\n"
    "If run inside kingpin/main or quake2/baseq2, it will look for the local 'textures' "
    "subfolder.\n"
    "If no textures folder is found, the tool exits with an error.\n";

}  // namespace

void print_usage(const std::string& program_name, const std::string& run_date, MessageSink& sink) {
    sink.out(format_text("Usage: %s [options] [directory]\n", program_name.c_str()));
    sink.out("If no directory is given, current directory is used.\n\n");
    sink.out(kOptionLines);
    sink.out(format_text("\nCreated by MILOR on %s\n", run_date.c_str()));
}

}  // namespace walsmith
