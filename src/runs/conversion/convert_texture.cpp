// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/conversion/convert_texture.h"

#include <utility>

#include "common/memory_budget.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "core/conversion/conversion_memory.h"
#include "core/loading/ini_load.h"
#include "core/loading/tga_load.h"
#include "runs/conversion/texture_writer.h"

namespace walsmith {

namespace {

// The folder that holds the TGA: the path up to its last "/", or its last backslash.
std::string texture_folder(const std::string& tga_path) {
    // A backslash counts only in a path without any "/": "textures/e1/a.tga" gives "textures/e1",
    // and "e1\a.tga" gives "e1".
    auto cut = tga_path.rfind('/');
    if (cut == std::string::npos) {
        cut = tga_path.rfind('\\');
    }
    return cut == std::string::npos ? tga_path : tga_path.substr(0, cut);
}

// Takes the texture's share of the run's budget, into `share`, once its file's first bytes
// tell what converting it holds; nothing for a conversion without a budget.
BeforeRest take_share(const SourceKind& kind, const ConversionRun& run,
                      MemoryBudget::Share& share) {
    if (run.budget == nullptr) {
        return {};
    }
    // The references are kept until the loader calls this, so the kind, the run and the share must
    // live through the load.
    return [&kind, &run, &share](std::span<const uint8_t> head, uint64_t total) {
        share = run.budget->take(conversion_memory(kind, head, total, run.settings.indexed));
    };
}

}  // namespace

FolderIni read_folder_ini(const std::string& folder, const ConversionSettings& settings) {
    // The folder is named even when its ini is skipped; only the file is left out.
    if (settings.skip_ini) {
        return {folder, std::nullopt};
    }
    return {folder, load_texture_ini(folder)};
}

bool convert_source(LoadedSource source, const std::string& wal_path, const FolderIni& ini,
                    ConversionRun& run) {
    const ConversionContext context{run.settings, run.matcher, run.game.textures, run.perceptual,
                                    run.dither_plans};
    const ConversionPlan plan = plan_conversion(std::move(source), wal_path, ini, context);
    // Joined with the earlier value so that a texture without an ini doesn't clear the flag, and
    // set before the plan is carried out so that a failed write doesn't lose it.
    run.ini_found = run.ini_found || plan.ini_read;
    return carry_out_plan(plan, run.game.real_path, run.sink, run.write_failures);
}

bool convert_source_file(const SourceKind& kind, const std::string& path,
                         const std::string& wal_path, const FolderIni& ini, ConversionRun& run) {
    // Declared before the file and held to the end of the function, so the share covers the
    // conversion as well as the load.
    MemoryBudget::Share share;
    SourceFile file =
        load_source(kind, path, SourceReading::conversion, take_share(kind, run, share));
    // The gate has to come first: it reads the bytes that the conversion then takes over by move.
    // When it refuses, nothing is planned or written and the result is false.
    return kind.gate(file, run.settings.indexed, run.sink) &&
           convert_source({path, &kind, std::move(file.load.bytes)}, wal_path, ini, run);
}

bool convert_texture(const std::string& tga_path, const std::string& wal_path, ConversionRun& run) {
    TgaLoad load = load_tga(tga_path);
    if (!load.opened) {
        run.sink.err(errno_report("open TGA", tga_path, load.error_number));
        return false;
    }
    // The ini is read anew on each call here, while a tree walk reads it once per folder and
    // shares it. No budget is taken by this path either.
    return convert_source({tga_path, &default_source_kind(), std::move(load.bytes)}, wal_path,
                          read_folder_ini(texture_folder(tga_path), run.settings), run);
}

}  // namespace walsmith
