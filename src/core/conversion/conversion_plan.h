// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/message_sink.h"
#include "core/conversion/conversion_settings.h"
#include "core/mips/mip_chain.h"
#include "core/palette/nearest_color.h"
#include "core/perceptual/perceptual_matcher.h"
#include "core/quantise/dither_plans.h"
#include "core/source/alpha_rule.h"
#include "core/source/source_image.h"
#include "core/source/source_kind.h"
#include "formats/ini/ini_file.h"
#include "formats/wal/wal_header.h"

namespace walsmith {

// The conversion of one texture, decided without a file system: from the bytes of a source
// that the gate has passed, the run's settings and matchers and its folder's parsed
// textureinfo.ini, a plan of everything that is to be written and printed, in the order it
// must happen. A run carries it out (runs/conversion/texture_writer.h): it checks where the
// files land, writes them and prints.

// A source as read: its path (which names it in the messages and places its outputs beside
// it), its kind (never null) and its bytes, handed over and let go as soon as its pixels are
// matched.
struct LoadedSource {
    std::string path;
    const SourceKind* kind = nullptr;
    std::vector<uint8_t> bytes;
};

// A folder's textureinfo.ini, read once for all its textures.
struct FolderIni {
    std::string folder;
    std::optional<IniFile> ini;  // nothing when the folder has none (or it cannot be opened)
};

// What the plans of one run share, made once by the run.
struct ConversionContext {
    const ConversionSettings& settings;
    const ColorMatcher& matcher;
    const std::string& textures_folder;  // texture names are taken below it
    // The matcher of a run that may match by perceived difference (-perceptual), made once;
    // a plan that needs one and is given none makes its own.
    const PerceptualMatcher* perceptual = nullptr;
    // The run's mix plans for dithering; a plan that needs them and is given none makes its
    // own.
    const RunDitherPlans* dither_plans = nullptr;
};

// A file the plan writes whole.
struct PlannedText {
    std::string path;
    std::string text;
};

struct ConversionPlan {
    // What deciding printed (textureinfo.ini matches and keys, alpha notes, refusals), to be
    // printed before any file is written.
    BufferSink messages;
    // The folder's textureinfo.ini was consulted (a run warns when -onlyini or -wal_json found
    // none).
    bool ini_read = false;
    // The texture converts: what follows is to be carried out. Otherwise nothing is written.
    bool converts = false;
    // How its pixels were read, once that was decided: where index 255 is a hole.
    std::optional<PixelRule> rule;
    // -wal_json for a texture its folder's ini lists: written first, and a failure only warns.
    std::optional<PlannedText> sidecar;
    std::string wal_path;
    WalHeader header;
    // The four levels in WAL order; nothing when their memory could not be had, which fails
    // the texture without a message once the sidecar is written.
    std::optional<MipChain> levels;
    // Printed once the WAL is written: the warnings of names cut to 31 characters, then the
    // "Converted" line.
    BufferSink converted;
};

// The plan of the source at `source.path` becoming the WAL at `wal_path`, once its kind's gate
// has passed it: decoded by its kind (a file the decoder refuses gets one message naming it
// and the reason), then made a WAL by the run's rules. `ini` is the source's folder's.
ConversionPlan plan_conversion(LoadedSource source, const std::string& wal_path,
                               const FolderIni& ini, const ConversionContext& context);

// The same plan of a source whose bytes the caller keeps, for a check that converts in
// memory and writes nothing (no WAL path).
ConversionPlan plan_conversion(const std::string& path, const SourceKind& kind,
                               std::span<const uint8_t> bytes, const FolderIni& ini,
                               const ConversionContext& context);

// The same plan of a source the caller has decoded already: `image` as its kind's decoder
// gives it, whose pixels stay the caller's.
ConversionPlan plan_conversion(const std::string& path, const SourceImage& image,
                               const FolderIni& ini, const ConversionContext& context);

}  // namespace walsmith
