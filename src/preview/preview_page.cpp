// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/preview_page.h"

#include <algorithm>

#include "common/text_format.h"
#include "preview/surface_bits.h"

namespace walsmith {

namespace {

// Small textures are enlarged to about this size, so a 16 x 16 texture can be seen.
constexpr uint32_t kEnlargedSide = 128;
// Both bounds apply to the longest side over the row's TGA and WAL. Sides of 65 to 256 fall
// between them and are shown at their own size.
constexpr uint32_t kEnlargeBelow = 64;
constexpr uint32_t kLargestShown = 256;

// Goes through format_text, so a literal percent sign has to be doubled, as in the checkerboard
// gradient. The conversions are filled in order: folder for the title, folder for the text, number
// of rows.
constexpr const char* kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>walsmith preview: %s</title>
<style>
body { font: 14px/1.4 sans-serif; margin: 16px; background: #eee; color: #222; }
table { border-collapse: collapse; background: #fff; }
th, td { border: 1px solid #bbb; padding: 4px 6px; vertical-align: top; text-align: left; }
td.pic { text-align: center; }
td.num, td.measure, td.count { text-align: right; white-space: nowrap; }
td.surface { white-space: nowrap; }
td.name { min-width: 12em; max-width: 22em; overflow-wrap: anywhere; word-break: break-word; }
tr.has-error td.num { border-left: 4px solid #c00; }
tr.has-warning td.num { border-left: 4px solid #e90; }
img { display: block; margin: 0 auto; image-rendering: pixelated; max-width: none;
      background: repeating-conic-gradient(#bbb 0 25%%, #fff 0 50%%) 0 0 / 16px 16px; }
img.smooth { image-rendering: auto; }
.part { display: block; overflow: hidden; margin: 0 auto; }
.small { font-size: 12px; color: #555; }
.note { font-size: 12px; color: #a30; }
.finding { font-size: 12px; margin-top: 2px; }
.finding .level { font-weight: bold; }
.error .level { color: #c00; }
.warning .level { color: #b60; }
.bits { font-family: monospace; }
#summary { margin-bottom: 12px; }
#summary table { margin-top: 4px; }
</style>
</head>
<body>
<h1>walsmith preview</h1>
<p>Game folder <code>%s</code>, %d rows. Sort by <a href="#sort=walk">walk order</a>,
<a href="#sort=name">name</a>, <a href="#sort=error">colour error</a> (worst first) or
<a href="#sort=findings">findings</a> (errors first). Index 255 shows the checkerboard.</p>
)";

// Appended without formatting. The eleven headings follow the order in which row_html writes its
// cells, and the four WAL headings are fixed here, so a change to kMipLevels or to the cells needs
// a change here too.
constexpr const char* kTableHead = R"(<table id="textures">
<thead><tr><th>#</th><th>Texture</th><th>Size</th><th>Surface</th><th>TGA</th>
<th>WAL 0</th><th>WAL 1</th><th>WAL 2</th><th>WAL 3</th><th>Index 255</th><th>Colour error</th></tr></thead>
<tbody>
)";

// Appended without formatting, so a percent sign here would stay single. The script reads the data
// attributes that row_html writes; they are strings, and the subtractions turn them into numbers.
// An empty data-error counts as -1, which puts unmeasured rows after those with a mean of 0. Every
// order falls back to walk order on a tie, and an unknown name after "sort=" gives walk order.
// Appending a row that is already in the table moves it, so sorting makes no copies.
constexpr const char* kTail = R"(</tbody>
</table>
<script>
(function () {
  var body = document.querySelector('#textures tbody');
  function walk(a, b) { return a.dataset.walk - b.dataset.walk; }
  function error(row) { return row.dataset.error === '' ? -1 : Number(row.dataset.error); }
  var orders = {
    walk: walk,
    name: function (a, b) {
      return a.dataset.name < b.dataset.name ? -1 : a.dataset.name > b.dataset.name ? 1 : walk(a, b);
    },
    error: function (a, b) {
      return error(b) - error(a) || Number(b.dataset.max || 0) - Number(a.dataset.max || 0) || walk(a, b);
    },
    findings: function (a, b) {
      return b.dataset.errors - a.dataset.errors || b.dataset.warnings - a.dataset.warnings || walk(a, b);
    }
  };
  function sort() {
    var match = /sort=(\w+)/.exec(location.hash);
    var how = match && orders[match[1]] ? match[1] : 'walk';
    Array.prototype.slice.call(body.rows).sort(orders[how]).forEach(function (row) {
      body.appendChild(row);
    });
    document.body.dataset.sorted = how;
  }
  window.addEventListener('hashchange', sort);
  sort();
  window.addEventListener('load', function () {
    document.querySelectorAll('img').forEach(function (img) {
      img.dataset.naturalWidth = img.naturalWidth;
    });
    document.body.dataset.loaded = 'yes';
  });
})();
</script>
</body>
</html>
)";

// A picture at the row's scale: its whole file, or its part of the file cut out by a frame
// the size of the picture. Reduced pictures are drawn smooth, enlarged ones with their
// pixels as squares.
std::string picture_cell(const std::optional<PictureLink>& picture, const char* label,
                         const RowScale& scale) {
    // An absent picture still gets a cell, or the later cells of the row would slide under the
    // wrong headings.
    if (!picture) {
        return "<td class=\"pic\">&mdash;</td>";
    }
    const char* drawn = scale.shown < scale.full ? " class=\"smooth\"" : "";
    const uint32_t width = shown_side(picture->width, scale);
    const uint32_t height = shown_side(picture->height, scale);
    // The frame is left out only when the picture starts at the file's corner and fills it on both
    // sides; a file that also holds other levels fails this test.
    const bool whole = picture->x == 0 && picture->y == 0 &&
                       picture->file_width == picture->width &&
                       picture->file_height == picture->height;
    std::string shown;
    if (whole) {
        shown = format_text("<img src=\"%s\" width=\"%u\" height=\"%u\" alt=\"%s\"%s>",
                            picture->file.c_str(), width, height, label, drawn);
    } else {
        // The image is the whole file at the row's scale, pulled left and up by negative margins
        // until the wanted part lies in the frame, which hides the rest. With a scale of 256 to
        // 512, a 256 x 256 picture at x 512 in a 960 x 512 file gets a 128 x 128 frame, an image
        // of 480 x 256 and a left margin of -256 pixels.
        shown = format_text(
            "<span class=\"part\" style=\"width:%upx;height:%upx\"><img src=\"%s\" "
            "width=\"%u\" height=\"%u\" alt=\"%s\" style=\"margin:-%upx 0 0 -%upx\"%s></span>",
            width, height, picture->file.c_str(), shown_side(picture->file_width, scale),
            shown_side(picture->file_height, scale), label, shown_offset(picture->y, scale),
            shown_offset(picture->x, scale), drawn);
    }
    // The caption gives the picture's own size, not the scaled one, and the link opens the file
    // itself.
    return format_text("<td class=\"pic\"><a href=\"%s\">", picture->file.c_str()) + shown +
           format_text("</a><div class=\"small\">%ux%u</div></td>", picture->width,
                       picture->height);
}

// The number is printed even when names are given, so bits without a name can still be read from
// it. An empty list leaves the number alone.
std::string bits_line(const char* label, uint32_t value, const std::vector<std::string>& names) {
    std::string line = format_text("<div>%s %u", label, value);
    if (!names.empty()) {
        std::string joined;
        for (const std::string& name : names) {
            // The blank goes before each name but the first, so the line has none at its end.
            joined += (joined.empty() ? "" : " ") + name;
        }
        line += " <span class=\"bits\">" + joined + "</span>";
    }
    return line + "</div>";
}

std::string surface_cell(const PreviewRow& row) {
    // Without a header there is nothing to decode, and the dash tells that apart from a header
    // whose fields are all 0.
    if (!row.wal_header) {
        return "<td>&mdash;</td>";
    }
    const WalHeader& h = *row.wal_header;
    return "<td class=\"surface\">" + bits_line("flags", h.flags, surface_flag_names(h.flags)) +
           bits_line("contents", h.contents, content_names(h.contents)) +
           format_text("<div>value %u</div>", h.value) + "</td>";
}

std::string size_cell(const PreviewRow& row) {
    const auto& tga = row.tga_size;
    const auto& wal = row.wal_header;
    // Equal sizes are shown once, without a label. If the TGA is 64 x 64 and the WAL 64 x 32, the
    // cell gets two labelled lines instead, which makes the mismatch visible.
    if (tga && wal && (*tga)[0] == wal->width && (*tga)[1] == wal->height) {
        return format_text("<td>%ux%u</td>", (*tga)[0], (*tga)[1]);
    }
    if (!tga && !wal) {
        return "<td>&mdash;</td>";
    }
    // At least one size is known from here on. A single one is labelled as well, so it is clear
    // which file it came from.
    std::string cell = "<td>";
    if (tga) {
        cell += format_text("<div>TGA %ux%u</div>", (*tga)[0], (*tga)[1]);
    }
    if (wal) {
        cell += format_text("<div>WAL %ux%u</div>", wal->width, wal->height);
    }
    return cell + "</td>";
}

// A finding's file below the textures folder, as the row's name is shown.
std::string finding_file(const std::string& path, const std::string& textures_prefix) {
    // With the prefix "/game/textures/", the path "/game/textures/e1/a.tga" becomes "e1/a.tga". A
    // path that does not start with the prefix is kept whole.
    return path.starts_with(textures_prefix) ? path.substr(textures_prefix.size()) : path;
}

std::string finding_line(const Finding& finding, const std::string& textures_prefix) {
    const FindingKind& kind = finding_kind(finding.code);
    const char* level = level_name(kind.level);
    // The level serves both as the visible word and as a CSS class, so the stylesheet's .error and
    // .warning rules depend on the exact words level_name gives. Path and text are escaped because
    // they can hold characters that HTML would read as markup.
    return format_text("<div class=\"finding %s\"><span class=\"level\">%s</span> <code>%s</code> ",
                       level, level, kind.name) +
           escape_html(finding_file(finding.path, textures_prefix)) + ": " +
           escape_html(finding.text) + "</div>";
}

std::string name_cell(const PreviewRow& row, const std::string& textures_prefix) {
    std::string cell = "<td class=\"name\"><b>" + escape_html(row.name) + "</b>";
    if (row.wal_header) {
        const auto& name = row.wal_header->name;
        // The stored name ends at its first NUL. A name that fills the whole field has none; the
        // search then gives the field's end, and no byte past it is read.
        const std::string stored(name.data(), std::find(name.begin(), name.end(), '\0'));
        cell += "<div class=\"small\">WAL name " + escape_html(stored) + "</div>";
    }
    for (const Finding& finding : row.findings) {
        cell += finding_line(finding, textures_prefix);
    }
    for (const std::string& note : row.notes) {
        cell += "<div class=\"note\">" + escape_html(note) + "</div>";
    }
    return cell + "</td>";
}

std::string cutout_cell(const PreviewRow& row) {
    // No value means level 0 was not read, which is not the same as a count of 0, shown as 0.0%.
    if (!row.cutout) {
        return "<td class=\"measure\">&mdash;</td>";
    }
    // An empty level would divide by zero, so its share is set to 0. Otherwise 1024 cutout pixels
    // of 4096 give 25.0%.
    const double share =
        row.level0_pixels == 0 ? 0.0 : 100.0 * static_cast<double>(*row.cutout) / row.level0_pixels;
    return format_text("<td class=\"measure\">%.1f%%<div class=\"small\">%llu of %llu</div></td>",
                       share, static_cast<unsigned long long>(*row.cutout),
                       static_cast<unsigned long long>(row.level0_pixels));
}

std::string error_cell(const PreviewRow& row) {
    if (!row.error) {
        return "<td class=\"measure\">&mdash;</td>";
    }
    // A result with nothing compared has a mean of 0 that would look like a perfect match, so the
    // reason is shown instead. If level 0 has pixels, they were all left out as cutout: index 255
    // where the source is not fully opaque.
    if (row.error->compared == 0) {
        const char* why = row.level0_pixels == 0 ? "empty picture" : "all cut out";
        return format_text("<td class=\"measure\">none compared<div class=\"small\">%s</div></td>",
                           why);
    }
    return format_text("<td class=\"measure\">mean %.1f<div class=\"small\">max %.1f</div></td>",
                       row.error->mean, row.error->max);
}

std::string row_html(const PreviewRow& row, const std::string& textures_prefix) {
    const RowScale scale = row_scale(row);
    // Guards the sort keys below: a row whose pixels were all left out gets empty ones, as a row
    // without any measurement does.
    const bool measured = row.error && row.error->compared > 0;
    const FindingCounts counts = count_findings(row.findings);
    // One class at most: a row with both errors and warnings is marked as an error.
    const char* marked = counts.errors > 0     ? " class=\"has-error\""
                         : counts.warnings > 0 ? " class=\"has-warning\""
                                               : "";
    // The attributes are the script's sort keys. The name is escaped for the attribute, but the
    // browser decodes it again, so the script compares the real names. Four decimals keep rows
    // apart that look the same in the cell: means of 3.12 and 3.14 both show as 3.1 but still sort
    // by size.
    std::string html = format_text(
        "<tr data-walk=\"%d\" data-name=\"%s\" data-error=\"%s\" data-max=\"%s\" "
        "data-errors=\"%d\" data-warnings=\"%d\"%s>",
        row.number, escape_html(row.name).c_str(),
        measured ? format_text("%.4f", row.error->mean).c_str() : "",
        measured ? format_text("%.4f", row.error->max).c_str() : "", counts.errors, counts.warnings,
        marked);
    html += format_text("<td class=\"num\">%d</td>", row.number);
    html += name_cell(row, textures_prefix) + size_cell(row) + surface_cell(row);
    html += picture_cell(row.source, "TGA", scale);
    // Every level gets a cell, filled or dashed, at the scale of the whole row, so each level
    // appears smaller than the one before it in proportion.
    for (int level = 0; level < kMipLevels; ++level) {
        const std::string label = format_text("WAL level %d", level);
        html += picture_cell(row.levels[static_cast<size_t>(level)], label.c_str(), scale);
    }
    html += cutout_cell(row) + error_cell(row) + "</tr>\n";
    return html;
}

// Only a count of 1 goes without the "s": "0 errors", "1 error", "2 errors".
std::string plural(int count, const char* noun) {
    return format_text("%d %s%s", count, noun, count == 1 ? "" : "s");
}

// The findings of every row counted by kind, the checker's own kinds in its order.
std::string summary_html(const std::vector<PreviewRow>& rows) {
    // Indexed by the finding's code, so the codes must run from 0 without gaps and stay below the
    // number of kinds.
    std::vector<int> by_kind(finding_kinds().size(), 0);
    FindingCounts total;
    int flagged = 0;
    int noted = 0;
    for (const PreviewRow& row : rows) {
        for (const Finding& finding : row.findings) {
            ++by_kind[static_cast<size_t>(finding.code)];
        }
        const FindingCounts counts = count_findings(row.findings);
        total.errors += counts.errors;
        total.warnings += counts.warnings;
        // Counts textures, not findings: a row with three findings adds 3 to the totals but 1
        // here.
        flagged += row.findings.empty() ? 0 : 1;
        noted += row.notes.empty() ? 0 : 1;
    }
    std::string html = "<div id=\"summary\">\n";
    if (flagged == 0) {
        html += "<p>No findings.</p>\n";
    } else {
        html += "<p>Findings: " + plural(total.errors, "error") + " and " +
                plural(total.warnings, "warning") + " in " +
                format_text("%d of %d textures", flagged, static_cast<int>(rows.size())) +
                ", as <code>walsmith-check</code> reports them; each is shown in its row.</p>\n";
        html +=
            "<table class=\"counts\">\n<thead><tr><th>Level</th><th>Code</th>"
            "<th>Findings</th></tr></thead>\n<tbody>\n";
        // Kinds that did not occur are left out of the table.
        for (const FindingKind& kind : finding_kinds()) {
            const int count = by_kind[static_cast<size_t>(kind.code)];
            if (count > 0) {
                const char* level = level_name(kind.level);
                html += format_text(
                    "<tr class=\"%s\"><td class=\"level\">%s</td><td><code>%s</code></td>"
                    "<td class=\"count\">%d</td></tr>\n",
                    level, level, kind.name, count);
            }
        }
        html += "</tbody>\n</table>\n";
    }
    // Notes are counted apart from findings, so this line can also follow "No findings."
    if (noted > 0) {
        html += "<p class=\"note\">" + plural(noted, "texture") +
                " with notes on what could not be shown.</p>\n";
    }
    return html + "</div>\n";
}

}  // namespace

// Each input character is looked at once and the output is never read again, so the ampersands
// added here are not escaped a second time: "a<b&c" gives "a&lt;b&amp;c". Both kinds of quote are
// replaced because the result is also used inside attributes. Other bytes pass unchanged, which
// keeps UTF-8 names whole.
std::string escape_html(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// One scale serves all pictures of a row, taken from the longest side of either file, so TGA and
// WAL can be compared by eye even when their sizes differ.
RowScale row_scale(const PreviewRow& row) {
    uint32_t longest = 0;
    if (row.tga_size) {
        longest = std::max({longest, (*row.tga_size)[0], (*row.tga_size)[1]});
    }
    if (row.wal_header) {
        longest = std::max({longest, row.wal_header->width, row.wal_header->height});
    }
    // With no size known the defaults of 1 to 1 are returned; a full side of 0 would make
    // shown_offset divide by zero.
    if (longest == 0) {
        return {};
    }
    if (longest <= kEnlargeBelow) {
        // The integer division comes first, so the factor is whole and each pixel becomes an even
        // square: 16 gives 16 * 8 = 128, while 48 gives 48 * 2 = 96 rather than 128.
        return {longest * (kEnlargedSide / longest), longest};
    }
    return {std::min(longest, kLargestShown), longest};
}

uint32_t shown_side(uint32_t side, const RowScale& scale) {
    // A side never vanishes: at 256 to 1024 a side of 1 rounds to 0 and is raised to 1. Offsets
    // lack this minimum, since 0 is a proper place for them.
    return static_cast<uint32_t>(std::max<uint64_t>(shown_offset(side, scale), 1));
}

uint32_t shown_offset(uint32_t distance, const RowScale& scale) {
    // Adding half the divisor rounds to the nearest pixel: at 256 to 1024, 5 gives (1280 + 512) /
    // 1024 = 1 and 6 gives (1536 + 512) / 1024 = 2. The product is made in 64 bits because it can
    // exceed 32.
    return static_cast<uint32_t>((static_cast<uint64_t>(distance) * scale.shown + scale.full / 2) /
                                 scale.full);
}

std::string render_row(const PreviewRow& row, const std::string& game_folder) {
    // The prefix only matches if `game_folder` is spelled as it is in the findings' paths;
    // otherwise the rows show those paths whole.
    return row_html(row, game_folder + "/textures/");
}

// `rows` supplies only the count and the summary. The strings in `rendered` are already HTML and
// are appended unchanged, so they must come from render_row.
std::string render_page(const std::string& game_folder, const std::vector<PreviewRow>& rows,
                        const std::vector<std::string>& rendered) {
    const std::string folder = escape_html(game_folder);
    // The folder goes in as an argument, not as part of the format, so a percent sign in its name
    // is printed as it stands.
    std::string page =
        format_text(kHead, folder.c_str(), folder.c_str(), static_cast<int>(rows.size()));
    page += summary_html(rows) + kTableHead;
    for (const std::string& row : rendered) {
        page += row;
    }
    return page + kTail;
}

// Renders the rows one after another with the same two steps, so it gives the same page as
// rendering them apart.
std::string render_page(const std::string& game_folder, const std::vector<PreviewRow>& rows) {
    std::vector<std::string> rendered;
    for (const PreviewRow& row : rows) {
        rendered.push_back(render_row(row, game_folder));
    }
    return render_page(game_folder, rows, rendered);
}

}  // namespace walsmith
