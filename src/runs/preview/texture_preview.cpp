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
#include "runs/preview/source_picture.h"
#include "runs/preview/tga_picture.h"
#include "runs/preview/wal_picture.h"

namespace walsmith {

namespace {

// Keeps file names well below the usual 255-byte limit; the number keeps them apart.
constexpr size_t kStemNameLength = 80;

const char* const kOutOfMemory = "not enough memory";

void add_notes(PreviewRow& row, std::vector<std::string>& notes) {
    row.notes.insert(row.notes.end(), std::make_move_iterator(notes.begin()),
                     std::make_move_iterator(notes.end()));
}

const char* source_kind(const SourceLoad& source) {
    return source.png != nullptr ? "PNG" : "TGA";
}

// The WAL first: the source's colour difference is measured against its level 0.
void show_pictures(const SourceLoad* source, const WalLoad* wal, const std::string& stem,
                   const PreviewSettings& settings, PictureFolder& folder, PreviewRow& row) {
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
    if (source != nullptr) {
        try {
            SourcePicture shown =
                source->png != nullptr
                    ? show_png(*source->png, stem + "-png.png", level0, source->indexed,
                               settings.palette, folder)
                    : show_tga(*source->tga, stem + "-tga.png", level0, settings.palette, folder,
                               kLargestFullPicture, source->indexed);
            row.tga_size = shown.size;
            row.source = shown.picture;
            row.difference = shown.difference;
            row.indexed_source = shown.indexed;
            row.source_scale = shown.scale;
            add_notes(row, shown.notes);
        } catch (const std::bad_alloc&) {
            row.notes.push_back(std::string(source_kind(*source)) + " not shown: " + kOutOfMemory);
        }
    }
}

void show_mode_pictures(const SourceLoad* source, const std::string& stem,
                        const PreviewSettings& settings, PictureFolder& folder, PreviewRow& row) {
    if (source == nullptr) {
        row.modes_note = settings.checks.png ? "no TGA or PNG" : "no TGA";
        return;
    }
    try {
        ModePictures modes = show_modes(*source, row.source_scale, stem, *settings.modes, folder);
        row.modes = std::move(modes.levels);
        row.modes_note = std::move(modes.note);
    } catch (const std::bad_alloc&) {
        row.modes.clear();
        row.modes_note = kOutOfMemory;
    }
}

}  // namespace

std::string picture_stem(int number, const std::string& name) {
    const auto dot = name.rfind('.');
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
    return format_text("%02d", number % kPictureFolders);
}

TexturePreview preview_texture(int number, const FoundTexture& texture,
                               std::vector<Finding> name_findings, const PreviewSettings& settings,
                               MemoryBudget& budget) {
    TexturePreview preview;
    PreviewRow& row = preview.row;
    row.number = number;
    row.name = texture.tga ? texture.tga->relative : texture.wal->relative;
    row.findings = std::move(name_findings);
    PngCompressors::Lease compressor(settings.compressors);
    PictureFolder folder(settings.output_folder, preview.messages, compressor.compressor());
    try {
        // Each file is read once: the findings and the pictures share the bytes.
        std::optional<TgaLoad> tga;
        std::optional<PngLoad> png;
        std::optional<WalLoad> wal;
        std::optional<SourceLoad> source;
        MemoryBudget::Share share;
        // The WAL's pictures: its levels painted, four bytes for each of its bytes at most.
        const uint64_t wal_memory = texture.wal ? texture.wal->status.size * 5 : 0;
        const auto take_share = [&](SourceFormat format) -> BeforeRest {
            return [&, format](std::span<const uint8_t> head, uint64_t total) {
                share = budget.take(
                    conversion_memory(format, head, total, settings.checks.indexed) + wal_memory);
            };
        };
        if (texture.tga && texture.png) {
            source = SourceLoad{
                nullptr, &png.emplace(load_png(texture.tga->path, take_share(SourceFormat::png))),
                settings.checks.indexed};
        } else if (texture.tga) {
            source = SourceLoad{
                &tga.emplace(load_tga(texture.tga->path, nullptr, take_share(SourceFormat::tga))),
                nullptr, settings.checks.indexed};
        } else {
            share = budget.take(wal_memory);
        }
        if (texture.wal) {
            wal = load_wal(texture.wal->path);
        }
        add_texture_file_findings(
            texture, settings.checks,
            {tga ? &*tga : nullptr, wal ? &*wal : nullptr, png ? &*png : nullptr}, row.findings,
            &row.index255);
        row.png_source = texture.png;
        const std::string stem = picture_stem(number, row.name);
        show_pictures(source ? &*source : nullptr, wal ? &*wal : nullptr, stem, settings, folder,
                      row);
        if (settings.modes != nullptr) {
            wal.reset();
            show_mode_pictures(source ? &*source : nullptr, stem, settings, folder, row);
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

}  // namespace walsmith
