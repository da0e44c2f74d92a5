// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runs/preview/texture_preview.h"

namespace walsmith {

class MessageSink;

// What the preview of a textures tree came to.
struct PreviewRows {
    std::vector<PreviewRow> rows;      // in walk order
    std::vector<std::string> html;     // each row of the page's table
    std::vector<std::string> written;  // every file written into the output folder
    int failed_writes = 0;
};

// A row for every TGA below `textures` in the conversion run's walk order (and, with the
// checks' -png, every PNG that a conversion with -png converts), and one for every WAL that
// belongs to no source beside it, at the WAL's own place in that order: the textures of the
// checker's survey. They are previewed on `workers` threads (one: in the caller's), while
// rows, messages and progress lines ("Preview <n>: <name>" on standard error when `progress`)
// come out in walk order whatever the number of workers. Nothing, after the error, when the
// folders for the pictures cannot be made in the output folder.
std::optional<PreviewRows> preview_tree(const std::string& textures,
                                        const PreviewSettings& settings, unsigned workers,
                                        bool progress, MessageSink& sink);

// The textures of a survey that preview_tree gives rows, in its order (row n is element n-1).
std::vector<const FoundTexture*> survey_rows(const TextureSurvey& survey);

// The numbers of the rows (from 1) that have a source or a WAL at one of `paths` (named as the
// survey's walk names them).
std::vector<int> rows_with_files(const std::vector<const FoundTexture*>& rows,
                                 const std::vector<std::string>& paths);

// Row `number` of `rows` previewed again, as preview_tree previews it (its name's findings
// made from the names before it), for a preview that follows the files (-watch).
TexturePreview preview_row_again(const std::vector<const FoundTexture*>& rows, int number,
                                 const PreviewSettings& settings, MemoryBudget& budget);

}  // namespace walsmith
