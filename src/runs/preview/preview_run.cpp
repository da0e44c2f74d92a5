// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/preview_run.h"

#include <algorithm>

#include "common/atomic_file.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "common/write_failures.h"
#include "core/game/game_folder.h"
#include "core/game/output_folder.h"
#include "core/palette/palette_choice.h"
#include "runs/preview/preview_manifest.h"
#include "runs/preview/preview_page.h"
#include "runs/preview/preview_tree.h"

namespace walsmith {

namespace {

// Runs one preview from the folder checks to the closing line. The checks and the palette come
// first and end the run with 1; then the matchers and settings are built, the tree is walked into
// rows, and the page is written from them. The list of written files is read before the walk,
// written back unchanged as a test, and replaced only after the page is on disk. A follow-up gets
// the settings and rows last, while the locals they point to are still alive.
constexpr const char* kPageName = "index.html";

// Rewrites the earlier run's list as it is before any picture is made: that proves the folder
// can be written, and a run stopped half-way leaves the list for the next run to clean by.
bool probe_output_folder(const std::string& output, const std::vector<std::string>& earlier,
                         MessageSink& sink) {
    int error_number = 0;
    if (write_manifest(output, earlier, error_number)) {
        return true;
    }
    sink.err(format_text("Error: cannot write into output folder %s: %s\n", output.c_str(),
                         system_error_text(error_number).c_str()));
    return false;
}

}  // namespace

bool write_page(const std::string& path, const std::string& page, MessageSink& sink) {
    int error_number = 0;
    if (write_whole_file(path, page, WriteMode::binary, error_number)) {
        return true;
    }
    sink.err(cannot_write_report(path, error_number));
    return false;
}

int run_preview(const PreviewRunSettings& options, const std::string& rootpath, MessageSink& sink,
                const PreviewFollowUp& follow_up) {
    const std::string textures = rootpath + "/textures";
    const auto status = file_status(textures);
    if (!status || !status->is_folder) {
        sink.err(format_text("Error: no textures folder in %s\n", rootpath.c_str()));
        return 1;
    }
    if (!output_outside_game(options.output, rootpath, sink)) {
        return 1;
    }
    Palette palette{};
    if (!choose_palette(options.palette, rootpath, palette, sink)) {
        return 1;
    }
    if (!create_output_folder(options.output, sink)) {
        return 1;
    }
    // Read before the probe, which writes these same names back. After the walk they are what the
    // clean-up compares this run's files with.
    const std::vector<std::string> earlier = read_manifest(options.output);
    if (!probe_output_folder(options.output, earlier, sink)) {
        return 1;
    }
    PngCompressors compressors;
    // The matchers and mix plans of the findings and of -compare, shared by the workers as a
    // conversion run shares its own; the plans are made when a texture first dithers.
    const ColorMatcher rgb(palette);
    const RunDitherPlans dither_plans(palette);
    // Declared outside the branch because `emplace` returns a reference to the matcher held here,
    // which has to last as long as `modes`.
    std::optional<PerceptualMatcher> perceptual;
    std::optional<ModeMatchers> modes;
    if (!options.compare.empty()) {
        modes.emplace(
            ModeMatchers{rgb, perceptual.emplace(palette), options.compare, &dither_plans});
    }
    // Holds the addresses of `rgb`, `dither_plans` and `modes`, so those must outlive each use of
    // the settings, the follow-up's included. The pointer to the modes is null without -compare.
    const PreviewSettings settings{
        rootpath,
        options.output,
        palette,
        {is_quake2_folder(rootpath), options.sources, options.indexed, 1, &rgb, &dither_plans},
        compressors,
        modes ? &*modes : nullptr};
    // Comes after the checks that can refuse the run, so a refused run never reaches it, and
    // before the first texture is read.
    if (follow_up.before_walk) {
        follow_up.before_walk(textures);
    }
    std::optional<PreviewRows> rows =
        preview_tree(textures, settings, start_workers(options.jobs, sink), options.progress, sink);
    // No page is written here, and the earlier list stays on disk as the probe left it.
    if (!rows) {
        return 1;
    }
    PreviewRows& done = *rows;

    const PreviewPage page{options.output + "/" + kPageName,
                           modes ? PageKind::compare : PageKind::plain, options.compare};
    const std::string& page_path = page.path;
    const std::string rendered = render_page(rootpath, done.rows, done.html, page.kind, page.modes);
    // Returning before the clean-up leaves the earlier run's files and list in place, and the
    // follow-up is not called.
    if (!write_page(page_path, rendered, sink)) {
        return kFilesNotWritten;
    }
    // The page and the follow-up's files must be counted as written before the clean-up: an
    // earlier run has listed index.html too, so it would otherwise look stale.
    done.written.push_back(kPageName);
    done.written.insert(done.written.end(), follow_up.own_files.begin(), follow_up.own_files.end());
    std::vector<std::string> listed =
        remove_stale_files(options.output, earlier, done.written, sink);
    // Names the clean-up hands back stay in the list behind this run's own, so the next run reads
    // them as earlier files again.
    listed.insert(listed.begin(), done.written.begin(), done.written.end());
    int error_number = 0;
    if (!write_manifest(options.output, listed, error_number)) {
        sink.err(
            cannot_write_report(options.output + "/" + std::string(kManifestName), error_number));
        return kFilesNotWritten;
    }
    sink.out(format_text("Wrote %s: %d textures\n", page_path.c_str(),
                         static_cast<int>(done.rows.size())));
    int result = 0;
    // Lost pictures do not stop the page. With 40 textures and 2 failed writes, the line above
    // still says 40, the warning says 2, and the status is kFilesNotWritten.
    if (done.failed_writes > 0) {
        sink.err(format_text("Warning: %d pictures could not be written.\n", done.failed_writes));
        result = kFilesNotWritten;
    }
    return follow_up.after ? follow_up.after(settings, page, done, result) : result;
}

}  // namespace walsmith
