// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/export/export_run.h"

#include <map>
#include <set>
#include <vector>

#include "common/atomic_file.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/size_limit.h"
#include "common/text_format.h"
#include "common/write_failures.h"
#include "core/game/game_folder.h"
#include "core/game/output_folder.h"
#include "core/loading/wal_load.h"
#include "core/palette/nearest_color.h"
#include "core/palette/palette_choice.h"
#include "core/texture/sidecar.h"
#include "core/texture/texture_files.h"
#include "core/texture/texture_info.h"
#include "core/texture/texture_name.h"
#include "formats/wal/wal_header.h"
#include "runs/export/level_tga.h"
#include "runs/export/round_trip.h"
#include "runs/export/texture_ini.h"
#include "runs/export/texture_sources.h"

namespace walsmith {

namespace {

// Exports the WALs of a game, loose or inside PAK files, as TGAs below an output folder.
// run_export makes its checks, finds the textures and passes each to export_texture, which reads,
// parses, converts and writes one picture. The surface numbers of each written texture gather in
// the shared ExportRun by folder, and write_ini_files turns them into one textureinfo.ini per
// folder once the loop is over. Damaged textures and files that cannot be written are counted and
// passed over, so one bad texture does not end the run.
constexpr const char* kIniName = "textureinfo.ini";

struct ExportCounts {
    int exported = 0;
    int damaged = 0;
    int kept = 0;            // files that differ from what the export writes, left as they are
    int in_output = 0;       // textures whose TGA the output holds: written, or kept
    WriteFailures failures;  // files that could not be written
};

// What became of one file of the output.
enum class OutputFile { written, kept, failed };

// The textures of one output folder, for its textureinfo.ini.
struct FolderTextures {
    // Runs in step with shown: index i in both is the same texture, and the members of an IniGroup
    // are used as indices into both.
    std::vector<IniTexture> textures;
    std::vector<std::string> shown;  // each as the messages name it
};

// What every texture of a run shares.
struct ExportRun {
    const ExportSettings& settings;
    const ColorMatcher& matcher;  // of the palette, for the round trips
    GameTextures& game;
    MessageSink& sink;
    // Every texture exported, by its folder below the output folder.
    std::map<std::string, FolderTextures> folders = {};
    // Folders already created, so that each is created once however many textures it holds.
    std::set<std::string> folders_made = {};
    ExportCounts counts = {};
};

// Cuts at the last "/", so "textures/e1/wall.tga" gives "textures/e1". A name without "/" comes
// back whole, since substr then takes everything.
std::string folder_of(const std::string& name) {
    return name.substr(0, name.rfind('/'));
}

void skip_damaged(const std::string& shown, const std::string& reason, ExportRun& run) {
    run.sink.err(format_text("Skipping %s: %s\n", shown.c_str(), reason.c_str()));
    ++run.counts.damaged;
}

// Asked only when the parse gave no view. The faults with a fixed text return from the switch; the
// rest leave it for the message that names the level.
std::string wal_fault_text(const WalParse& parse) {
    switch (parse.fault) {
        case WalFault::short_header:
            return "shorter than a WAL header (100 bytes)";
        case WalFault::zero_size:
            return "the width or height is 0";
        case WalFault::too_large:
            return "level 0 is too large (2^31 pixels or more)";
        case WalFault::level_past_end:
        case WalFault::none:
            break;
    }
    return format_text("level %d lies past the end of the file", parse.level);
}

// The bytes of the texture's WAL; nothing after reporting why they cannot be read. No more
// is read than the file or the archive entry holds.
std::optional<std::vector<uint8_t>> read_source(const TextureSource& source,
                                                const std::string& shown, ExportRun& run) {
    // A loose path marks a texture that is a file of its own; when it is empty, the pak index and
    // the entry say where the bytes are.
    if (!source.loose_path.empty()) {
        WalLoad load = load_wal(source.loose_path);
        if (!load.opened) {
            skip_damaged(shown, "cannot open: " + system_error_text(load.error_number), run);
            return std::nullopt;
        }
        return std::move(load.bytes);
    }
    OpenPak& pak = run.game.paks[source.pak].pak;
    // The extent is checked against the size of the PAK before seeking, because the offset and
    // size come from the file itself and may point anywhere.
    const auto extent = pak_entry_extent(source.entry, pak.size);
    if (!extent) {
        skip_damaged(shown, "the entry's offset or size lies outside the PAK file", run);
        return std::nullopt;
    }
    if (!pak.file.seek(extent->offset)) {
        skip_damaged(shown, "the entry cannot be read", run);
        return std::nullopt;
    }
    return read_wal(pak.file, extent->size);
}

// Writes `parts` as the file at `path`, unless one is there already: a file that holds them
// is left as it is, and one that differs (a retextured TGA, an added section) is kept, with a
// line naming it, unless -overwrite replaces it. The export is for retexturing: an edit of an
// earlier one is work that a second run must not undo.
OutputFile write_output(const std::string& path,
                        std::initializer_list<std::span<const uint8_t>> parts, WriteMode mode,
                        ExportRun& run) {
    const TargetContents there = compare_target(path, parts, mode);
    if (there == TargetContents::same) {
        return OutputFile::written;
    }
    if (there == TargetContents::differs && !run.settings.overwrite) {
        run.sink.err(
            format_text("Warning: kept %s, which differs from what the export writes "
                        "there (-overwrite replaces it)\n",
                        path.c_str()));
        ++run.counts.kept;
        return OutputFile::kept;
    }
    if (const auto fault = write_file(path, parts, mode)) {
        run.sink.err(cannot_write_report(path, fault->error_number));
        note_write_failure(run.counts.failures, path, fault->error_number);
        return OutputFile::failed;
    }
    return OutputFile::written;
}

OutputFile write_output(const std::string& path, const std::string& text, ExportRun& run) {
    return write_output(path, {{reinterpret_cast<const uint8_t*>(text.data()), text.size()}},
                        WriteMode::text, run);
}

bool make_folder(const std::string& folder, ExportRun& run) {
    if (run.folders_made.count(folder) != 0) {
        return true;
    }
    // A failure is not remembered, so the next texture of the same folder tries again and is
    // counted as failed in its own right.
    if (!create_output_folder(run.settings.output + "/" + folder, run.sink)) {
        return false;
    }
    run.folders_made.insert(folder);
    return true;
}

// Keeps the texture's numbers and next frame for its folder's textureinfo.ini, under the
// section the converter will look the TGA up by, and writes the sidecar when asked. Textures
// without either are kept too: one may share its section with one that has them.
void keep_surface_numbers(const std::string& tga, const std::string& shown, TextureInfo info,
                          const std::string& output, ExportRun& run) {
    const std::string section = texture_section_name(derive_texture_name(tga, "textures"));
    if (!info.animation.empty() && !fits_ini_name(info.animation)) {
        run.sink.err(
            format_text("Warning: the next frame of %s cannot be written to "
                        "textureinfo.ini as it is stored; it is not kept\n",
                        shown.c_str()));
        info.animation.clear();
    }
    const bool numbered = has_surface_numbers(info);
    if (numbered && !fits_ini_section(section)) {
        run.sink.err(format_text(info.animation.empty()
                                     ? "Warning: the name of %s cannot head a textureinfo.ini "
                                       "section; its flags, contents and value are not kept\n"
                                     : "Warning: the name of %s cannot head a textureinfo.ini "
                                       "section; its flags, contents, value and next frame are "
                                       "not kept\n",
                                 shown.c_str()));
        return;
    }
    FolderTextures& folder = run.folders[folder_of(tga)];
    folder.textures.push_back({section, info});
    folder.shown.push_back(shown);
    if (numbered && run.settings.wal_json) {
        write_output(wal_json_path(output), wal_json_text(info), run);
    }
}

// Converted back with the same palette, the texture does not give its WAL again.
void warn_round_trip(const std::string& shown, const ExportedLevel& level, MessageSink& sink) {
    if (level.trip.whole()) {
        return;
    }
    sink.err(format_text("Warning: the TGA of %s does not convert back to the same WAL: %s%s\n",
                         shown.c_str(), round_trip_losses(level.trip).c_str(),
                         level.forced_loses ? "; without -opaque255 it does" : ""));
}

void export_texture(const std::string& tga, const TextureSource& source, ExportRun& run) {
    const bool loose = !source.loose_path.empty();
    const std::string pak_name = loose ? "" : run.game.paks[source.pak].name;
    const std::string shown = loose ? source.name : pak_name + ":" + source.name;
    const auto bytes = read_source(source, shown, run);
    if (!bytes) {
        return;
    }
    const WalParse parse = parse_wal(*bytes);
    if (!parse.view) {
        skip_damaged(shown, wal_fault_text(parse), run);
        return;
    }
    const WalHeader& header = parse.view->header;
    if (!fits_tga(header)) {
        skip_damaged(shown,
                     format_text("%ux%u is larger than a TGA can be (%u on a side)", header.width,
                                 header.height, kTgaMaxSide),
                     run);
        return;
    }
    const std::optional<CutoutMode> forced =
        run.settings.opaque255 ? std::optional(CutoutMode::opaque) : std::nullopt;
    // A TGA the converter would refuse is not written: it could not be made a WAL again.
    if (const PictureSize size =
            picture_size(header.width, header.height,
                         level0_pixel_size(*parse.view, forced.value_or(CutoutMode::alpha)));
        !within_size_limit(size)) {
        skip_damaged(shown, "too large for a TGA: " + size_limit_reason(size), run);
        return;
    }
    const auto level0 = export_level0(*parse.view, run.matcher, forced);
    const std::string output = run.settings.output + "/" + tga;
    if (!level0) {
        run.sink.err(format_text("Error: not enough memory to export %s\n", shown.c_str()));
        note_write_failure(run.counts.failures, output, std::string("not enough memory"));
        return;
    }
    if (!make_folder(folder_of(tga), run)) {
        note_write_failure(run.counts.failures, output,
                           std::string("its folder cannot be created"));
        return;
    }
    const TgaPicture& picture = level0->picture;
    const auto head = serialize_tga_header(picture.header);
    const OutputFile written = write_output(output, {head, picture.pixels}, WriteMode::binary, run);
    if (written == OutputFile::failed) {
        return;
    }
    ++run.counts.in_output;
    if (written == OutputFile::written) {
        const std::string from = loose ? "" : " (from " + pak_name + ")";
        run.sink.out(format_text("Exported %s -> %s%s\n", source.name.c_str(), output.c_str(),
                                 from.c_str()));
        ++run.counts.exported;
        // A kept TGA is the user's own, which converts to whatever it now holds.
        warn_round_trip(shown, *level0, run.sink);
    }
    TextureInfo info{header.flags, header.contents, header.value};
    info.animation = wal_name_text(header.anim_name);
    keep_surface_numbers(tga, shown, std::move(info), output, run);
}

std::string numbers_text(const TextureInfo& info) {
    std::string text =
        format_text("Flags=%u Contents=%u Value=%u", info.flags, info.contents, info.value);
    return info.animation.empty() ? text : text + " Animation=" + info.animation;
}

// The textures that one section gives numbers other than their own, named with the numbers
// they lose.
void warn_shared_section(const IniGroup& group, const FolderTextures& folder,
                         const std::string& ini_path, MessageSink& sink) {
    // The whole warning is gathered into one string and sent in a single call, which keeps the
    // list of textures under its heading.
    std::string text = format_text(
        "Warning: %d textures share the section [%s] of %s, since the converter looks a texture "
        "up by the last part of its name's first 31 characters; converted back, they all get "
        "%s:\n",
        static_cast<int>(group.members.size()), group.section.c_str(), ini_path.c_str(),
        numbers_text(group.info).c_str());
    for (const size_t member : group.members) {
        const TextureInfo& own = folder.textures[member].info;
        text += "  " + folder.shown[member];
        // Members whose numbers match the group's lose nothing and are listed by name alone; the
        // others also show what they had.
        if (!same_numbers(own, group.info)) {
            text += ", which has " + numbers_text(own);
        }
        text += "\n";
    }
    sink.err(text);
}

void write_ini_files(ExportRun& run) {
    for (const auto& [name, folder] : run.folders) {
        const std::string path = run.settings.output + "/" + name + "/" + kIniName;
        const std::vector<IniGroup> groups = group_ini_textures(folder.textures);
        const std::string text = texture_ini_text(groups);
        if (text.empty()) {
            continue;
        }
        for (const IniGroup& group : groups) {
            if (group.numbers_differ) {
                warn_shared_section(group, folder, path, run.sink);
            }
        }
        if (write_output(path, text, run) == OutputFile::written) {
            run.sink.out(format_text("Wrote %s\n", path.c_str()));
        }
    }
}

}  // namespace

int run_export(const ExportSettings& settings, const std::string& rootpath, MessageSink& sink) {
    const std::string& output = settings.output;
    if (!output_outside_game(output, rootpath, sink)) {
        return 1;
    }
    Palette palette{};
    if (!choose_palette(settings.palette, rootpath, palette, sink)) {
        return 1;
    }
    if (!create_output_folder(output, sink)) {
        return 1;
    }
    GameTextures game = find_game_textures(rootpath, sink);
    const ColorMatcher matcher(palette);
    ExportRun run{settings, matcher, game, sink};
    run.counts.damaged = game.damaged;
    for (const auto& [tga, texture] : game.textures) {
        export_texture(tga, texture, run);
    }
    write_ini_files(run);

    const ExportCounts& counts = run.counts;
    if (game.textures.empty() && counts.damaged == 0) {
        sink.err(format_text("Error: no WAL files in %s/textures or in its PAK files\n",
                             rootpath.c_str()));
    }
    std::string closing =
        format_text("Exported %d textures, skipped %d damaged", counts.exported, counts.damaged);
    if (counts.kept > 0) {
        closing += format_text(", kept %d files that differ from the export", counts.kept);
    }
    sink.out(closing + "\n");
    if (counts.failures.count > 0) {
        sink.err(write_failures_line(counts.failures));
        return kFilesNotWritten;
    }
    return counts.in_output > 0 ? 0 : 1;
}

}  // namespace walsmith
