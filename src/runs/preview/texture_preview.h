// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "common/memory_budget.h"
#include "common/message_sink.h"
#include "core/findings/file_findings.h"
#include "core/palette/palette.h"
#include "runs/check/texture_survey.h"
#include "runs/preview/mode_pictures.h"
#include "runs/preview/png_writer.h"
#include "runs/preview/preview_row.h"

namespace walsmith {

// What every texture of a preview run shares: read-only, but for the compressors it borrows.
struct PreviewSettings {
    std::string game_folder;
    std::string output_folder;
    const Palette& palette;
    CheckSettings checks;
    PngCompressors& compressors;
    const ModeMatchers* modes = nullptr;  // with -compare: level 0 in each mode as well
};

// What the preview of one texture came to.
struct TexturePreview {
    PreviewRow row;
    std::string html;                  // the row of the page's table
    std::vector<std::string> written;  // the files written into the output folder
    BufferSink messages;               // the pictures that could not be written
    int failed_writes = 0;
};

// Reads the texture's files once, for its findings and its pictures, and writes the pictures
// as PNG files into the output folder. `name_findings` are the findings of its name, made in
// walk order; those of its files are added. Nothing that goes wrong with one texture, memory
// included, ends more than its row: it becomes a note there. The pictures of the modes come
// last, when the TGA's and the WAL's are written and let go. What the texture holds is taken
// from `budget` (see MemoryBudget) once its source's header is read, or before its WAL is read
// when it has no source.
TexturePreview preview_texture(int number, const FoundTexture& texture,
                               std::vector<Finding> name_findings, const PreviewSettings& settings,
                               MemoryBudget& budget);

// The name of the texture's row: its source's path below the textures folder, or its WAL's.
std::string preview_row_name(const FoundTexture& texture);

// The pictures lie in this many folders of the output folder, the row's number choosing one:
// workers that write into one folder at once wait for one another (its every new name is
// made one at a time), as they seldom do across many.
inline constexpr int kPictureFolders = 16;
std::string picture_folder(int number);  // "00" to "15"

// The base of the row's PNG names: its folder, "/", its number, then its name without the
// extension and with everything but letters, digits, "-" and "_" made "_" (so the page needs
// no URL escaping).
std::string picture_stem(int number, const std::string& name);

}  // namespace walsmith
