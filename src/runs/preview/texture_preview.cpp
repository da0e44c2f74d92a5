// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/texture_preview.h"

#include <algorithm>
#include <new>

#include "common/text_format.h"
#include "core/conversion/conversion_memory.h"
#include "core/loading/png_load.h"
#include "core/loading/wal_load.h"
#include "runs/preview/picture_folder.h"
#include "runs/preview/preview_page.h"
#include "runs/preview/preview_source.h"
#include "runs/preview/source_picture.h"
#include "runs/preview/texture_measures.h"
#include "runs/preview/wal_picture.h"

namespace walsmith {

namespace {

// Keeps file names well below the usual 255-byte limit; the number keeps them apart.
constexpr size_t kStemNameLength = 80;

const char* const kOutOfMemory = "not enough memory";

// Moves the strings out, so the caller's notes are not to be read afterwards.
void add_notes(PreviewRow& row, std::vector<std::string>& notes) {
    row.notes.insert(row.notes.end(), std::make_move_iterator(notes.begin()),
                     std::make_move_iterator(notes.end()));
}

// A source and what was made of it to measure against it: the WAL's level 0 when it is
// measured, and each mode's.
struct ShownSource {
    const PreviewSource* source = nullptr;
    std::optional<SourcePicture> picture;
    std::optional<Level0> level0;  // the WAL's, when the picture measures it
};

// The WAL first: the source's colour difference is measured against its level 0.
ShownSource show_pictures(const PreviewSource* source, const WalLoad* wal, const std::string& stem,
                          const PreviewSettings& settings, PictureFolder& folder, PreviewRow& row) {
    ShownSource shown{source, std::nullopt, std::nullopt};
    std::optional<Level0> level0;
    if (wal != nullptr) {
        try {
            WalPictures levels = show_wal(*wal, stem + "-wal.png", settings.palette, folder);
            row.wal_header = levels.header;
            row.levels = levels.levels;
            row.cutout = levels.cutout;
            row.level0_pixels = levels.level0_pixels;
            level0 = levels.level0;
            add_notes(row, levels.notes);
        } catch (const std::bad_alloc&) {
            row.notes.push_back(std::string("WAL not shown: ") + kOutOfMemory);
        }
    }
    if (source == nullptr) {
        return shown;
    }
    try {
        // "<stem>-tga.png", "<stem>-png.png": the kind's name in small letters.
        std::string kind = source->kind;
        std::transform(kind.begin(), kind.end(), kind.begin(), ascii_lower);
        const std::string file = stem + "-" + kind + ".png";
        SourcePicture& picture = shown.picture.emplace(show_source(*source, file, level0, folder));
        row.tga_size = picture.size;
        row.source = picture.picture;
        row.indexed_source = picture.indexed;
        row.source_scale = picture.scale;
        add_notes(row, picture.notes);
        if (picture.measured) {
            shown.level0 = level0;
        }
    } catch (const std::bad_alloc&) {
        shown.picture.reset();
        row.notes.push_back(std::string(source->kind) + " not shown: " + kOutOfMemory);
    }
    return shown;
}

// The figures of levels against one source picture, taken together in one pass over it as
// the levels come, a few at a time: the levels held for one pass take at most
// kFigureBatchBytes, so that a texture holds little beyond the level it is making, as its
// conversion would (each level more in a pass holds a few of its rows as doubles, and the run's
// peak is that of all its workers at once), while the many small ones of a game (64 x 64 up to
// 128 x 128) are measured together.
class LevelFigures {
  public:
    LevelFigures(const ShownRows& source, const Palette& palette)
        : source_(source), palette_(palette) {}

    // Measures `level` into `figures` (which stays in place) before the pass ends: at once,
    // from the caller's bytes, when no other level of its size would fit beside it; else
    // from a copy, held with the others.
    void add(std::span<const uint8_t> level, PictureDifference& figures) {
        const uint64_t bytes = level.size();
        if (2 * bytes > kFigureBatchBytes) {
            figures = measure({level}).front();
            return;
        }
        held_ += bytes;
        levels_.emplace_back(level.begin(), level.end());
        figures_.push_back(&figures);
        if (held_ + bytes > kFigureBatchBytes) {
            finish();
        }
    }

    // Takes the figures of the levels held.
    void finish() {
        if (levels_.empty()) {
            return;
        }
        const std::vector<PictureDifference> found =
            measure(std::vector<std::span<const uint8_t>>(levels_.begin(), levels_.end()));
        for (size_t i = 0; i < found.size(); ++i) {
            *figures_[i] = found[i];
        }
        levels_.clear();
        figures_.clear();
        held_ = 0;
    }

  private:
    static constexpr uint64_t kFigureBatchBytes = uint64_t{1} << 16;

    std::vector<PictureDifference> measure(const std::vector<std::span<const uint8_t>>& levels) {
        const ShownRows& rows = source_;
        return level_differences([&rows](uint32_t y, uint8_t* rgba) { rows.row(y, 4, rgba); },
                                 rows.transparent, levels, rows.width, rows.height, palette_);
    }

    const ShownRows& source_;
    const Palette& palette_;
    std::vector<std::vector<uint8_t>> levels_;
    std::vector<PictureDifference*> figures_;
    uint64_t held_ = 0;
};

// What the WAL's level 0 and the modes' are measured against: the source as shown (or reduced,
// for a high-resolution source) when the WAL's level 0 is measured, else as the converter reads
// it, for the modes; null for neither.
const ShownRows* measured_rows(const ShownSource& shown, std::optional<ShownRows>& converted_rows) {
    if (shown.picture && shown.picture->measured) {
        return &shown.picture->measured->rows;
    }
    if (shown.source != nullptr) {
        if (const SourceImage* converted = converted_picture(*shown.source)) {
            return &converted_rows.emplace(image_rows(*converted));
        }
    }
    return nullptr;
}

// Level 0 in each mode, from the source as the converter reads it (reduced as the WAL's
// figures measure it, for a high-resolution source), each measured as it comes.
ModePictures show_modes(const ShownSource& shown, const std::string& stem,
                        const PreviewSettings& settings, PictureFolder& folder,
                        LevelFigures* figures, std::vector<PictureDifference>& mode_figures) {
    const SourceImage* converted = converted_picture(*shown.source);
    if (converted == nullptr || figures == nullptr) {
        return {{}, shown.source->unconverted};
    }
    mode_figures.resize(settings.modes->modes.size());
    const MadeLevel made = [&](size_t mode, std::span<const uint8_t> level0) {
        figures->add(level0, mode_figures[mode]);
    };
    const SourcePicture* picture = shown.picture ? &*shown.picture : nullptr;
    if (picture != nullptr && picture->scale > 1) {
        const MeasuredSource& reduced = *picture->measured;
        return make_mode_pictures(*reduced.reduced, reduced.rule, shown.source->kind, stem,
                                  *settings.modes, folder, made);
    }
    return make_mode_pictures(*converted, std::nullopt, shown.source->kind, stem, *settings.modes,
                              folder, made);
}

}  // namespace

// Number 37 with the name "base/metal 4.tga" gives "05/0037-base_metal_4": 37 leaves 5 when
// divided by 16, and the slash and the space become "_".
std::string picture_stem(int number, const std::string& name) {
    const auto dot = name.rfind('.');
    // For a name without a dot rfind returns npos, the largest value, so the minimum falls back to
    // the length limit.
    std::string cleaned = name.substr(0, std::min(dot, kStemNameLength));
    for (char& c : cleaned) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!keep) {
            c = '_';
        }
    }
    return picture_folder(number) + format_text("/%04d-", number) + cleaned;
}

std::string picture_folder(int number) {
    // Numbers 1 to 15 give "01" to "15", 16 gives "00" and 17 "01" again. The first sixteen
    // numbers therefore name every folder there is, which is why preview_tree makes folders for no
    // more than those.
    return format_text("%02d", number % kPictureFolders);
}

TexturePreview preview_texture(int number, const FoundTexture& texture,
                               std::vector<Finding> name_findings, const PreviewSettings& settings,
                               MemoryBudget& budget) {
    TexturePreview preview;
    PreviewRow& row = preview.row;
    row.number = number;
    row.name = preview_row_name(texture);
    row.findings = std::move(name_findings);
    PngCompressors::Lease compressor(settings.compressors);
    PictureFolder folder(settings.output_folder, preview.messages, compressor.compressor());
    try {
        // Each file is read once, and the source decoded once: the findings, the pictures,
        // the figures and the modes share them.
        std::optional<SourceFile> file;
        std::optional<WalLoad> wal;
        std::optional<PreviewSource> source;
        MemoryBudget::Share share;
        // The WAL's pictures: its levels painted, four bytes for each of its bytes at most.
        const uint64_t wal_memory = texture.wal ? texture.wal->status.size * 5 : 0;
        const bool indexed = settings.checks.indexed;
        if (texture.source) {
            const SourceKind& kind = *texture.kind;
            const auto take_share = [&](std::span<const uint8_t> head, uint64_t total) {
                share = budget.take(conversion_memory(kind, head, total, indexed) + wal_memory);
            };
            file = load_source(kind, texture.source->path, SourceReading::conversion, take_share);
            source = read_preview_source(*file, indexed);
        } else {
            share = budget.take(wal_memory);
        }
        if (texture.wal) {
            wal = load_wal(texture.wal->path);
        }
        const std::optional<SourceCheck> checked =
            file ? source_checks(*file, *source) : std::nullopt;
        add_texture_file_findings(
            texture, settings.checks,
            {file ? &*file : nullptr, wal ? &*wal : nullptr, checked ? &*checked : nullptr,
             source ? converted_picture(*source) : nullptr},
            row.findings, &row.index255);
        row.source_kind = texture.kind;
        const std::string stem = picture_stem(number, row.name);
        const ShownSource shown = show_pictures(source ? &*source : nullptr, wal ? &*wal : nullptr,
                                                stem, settings, folder, row);
        std::optional<ShownRows> converted_rows;
        const ShownRows* rows = measured_rows(shown, converted_rows);
        std::optional<LevelFigures> figures;
        if (rows != nullptr) {
            figures.emplace(*rows, settings.palette);
        }
        PictureDifference wal_figures;
        if (shown.level0) {
            figures->add(shown.level0->indices, wal_figures);
        }
        if (settings.modes != nullptr) {
            // The WAL goes before the modes are made: its level 0 is measured or held by now.
            wal.reset();
            ModePictures modes;
            std::vector<PictureDifference> mode_figures;
            if (!source) {
                modes.note = "no " + source_kind_names(settings.checks.sources);
            } else {
                try {
                    modes = show_modes(shown, stem, settings, folder, figures ? &*figures : nullptr,
                                       mode_figures);
                } catch (const std::bad_alloc&) {
                    modes = {{}, kOutOfMemory};
                }
            }
            if (figures) {
                figures->finish();
            }
            row.modes = std::move(modes.levels);
            row.modes_note = std::move(modes.note);
            for (size_t i = 0; i < row.modes.size(); ++i) {
                row.modes[i].difference = mode_figures[i];
            }
        } else if (figures) {
            figures->finish();
        }
        if (shown.level0) {
            row.difference = wal_figures;
        }
    } catch (const std::bad_alloc&) {
        row.notes.push_back(std::string("not shown: ") + kOutOfMemory);
    }
    preview.html = render_row(row, settings.game_folder,
                              settings.modes != nullptr ? PageKind::compare : PageKind::plain);
    preview.written = std::move(folder.written());
    preview.failed_writes = folder.failures();
    return preview;
}

std::string preview_row_name(const FoundTexture& texture) {
    return texture.source ? texture.source->relative : texture.wal->relative;
}

}  // namespace walsmith
