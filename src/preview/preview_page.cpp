// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/preview_page.h"

#include <algorithm>

#include "common/text_format.h"
#include "preview/surface_bits.h"

namespace walsmith {

namespace {

// Small textures are enlarged to about this size, so a 16 x 16 texture can be seen.
constexpr uint32_t kEnlargedSide = 128;
constexpr uint32_t kEnlargeBelow = 64;
constexpr uint32_t kLargestShown = 256;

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
td.num, td.measure { text-align: right; white-space: nowrap; }
td.surface { white-space: nowrap; }
img { display: block; margin: 0 auto; image-rendering: pixelated;
      background: repeating-conic-gradient(#bbb 0 25%%, #fff 0 50%%) 0 0 / 16px 16px; }
.small { font-size: 12px; color: #555; }
.note { font-size: 12px; color: #a30; }
.bits { font-family: monospace; }
</style>
</head>
<body>
<h1>walsmith preview</h1>
<p>Game folder <code>%s</code>, %d rows. Sort by <a href="#sort=walk">walk order</a>,
<a href="#sort=name">name</a> or <a href="#sort=error">colour error</a> (worst first).
Index 255 shows the checkerboard.</p>
<table id="textures">
<thead><tr><th>#</th><th>Texture</th><th>Size</th><th>Surface</th><th>TGA</th>
<th>WAL 0</th><th>WAL 1</th><th>WAL 2</th><th>WAL 3</th><th>Index 255</th><th>Colour error</th></tr></thead>
<tbody>
)";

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

std::string picture_cell(const std::optional<PictureLink>& picture, const char* label,
                         const RowScale& scale) {
    if (!picture) {
        return "<td class=\"pic\">&mdash;</td>";
    }
    return format_text(
        "<td class=\"pic\"><a href=\"%s\"><img src=\"%s\" width=\"%u\" height=\"%u\" "
        "alt=\"%s\"></a><div class=\"small\">%ux%u</div></td>",
        picture->file.c_str(), picture->thumbnail.c_str(), shown_side(picture->width, scale),
        shown_side(picture->height, scale), label, picture->width, picture->height);
}

std::string bits_line(const char* label, uint32_t value, const std::vector<std::string>& names) {
    std::string line = format_text("<div>%s %u", label, value);
    if (!names.empty()) {
        std::string joined;
        for (const std::string& name : names) {
            joined += (joined.empty() ? "" : " ") + name;
        }
        line += " <span class=\"bits\">" + joined + "</span>";
    }
    return line + "</div>";
}

std::string surface_cell(const PreviewRow& row) {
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
    if (tga && wal && (*tga)[0] == wal->width && (*tga)[1] == wal->height) {
        return format_text("<td>%ux%u</td>", (*tga)[0], (*tga)[1]);
    }
    if (!tga && !wal) {
        return "<td>&mdash;</td>";
    }
    std::string cell = "<td>";
    if (tga) {
        cell += format_text("<div>TGA %ux%u</div>", (*tga)[0], (*tga)[1]);
    }
    if (wal) {
        cell += format_text("<div>WAL %ux%u</div>", wal->width, wal->height);
    }
    return cell + "</td>";
}

std::string name_cell(const PreviewRow& row) {
    std::string cell = "<td><b>" + escape_html(row.name) + "</b>";
    if (row.wal_header) {
        const auto& name = row.wal_header->name;
        const std::string stored(name.data(), std::find(name.begin(), name.end(), '\0'));
        cell += "<div class=\"small\">WAL name " + escape_html(stored) + "</div>";
    }
    for (const std::string& note : row.notes) {
        cell += "<div class=\"note\">" + escape_html(note) + "</div>";
    }
    return cell + "</td>";
}

std::string cutout_cell(const PreviewRow& row) {
    if (!row.cutout) {
        return "<td class=\"measure\">&mdash;</td>";
    }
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
    if (row.error->compared == 0) {
        const char* why = row.level0_pixels == 0 ? "empty picture" : "all cut out";
        return format_text("<td class=\"measure\">none compared<div class=\"small\">%s</div></td>",
                           why);
    }
    return format_text("<td class=\"measure\">mean %.1f<div class=\"small\">max %.1f</div></td>",
                       row.error->mean, row.error->max);
}

std::string row_html(const PreviewRow& row) {
    const RowScale scale = row_scale(row);
    const bool measured = row.error && row.error->compared > 0;
    std::string html = format_text(
        "<tr data-walk=\"%d\" data-name=\"%s\" data-error=\"%s\" data-max=\"%s\">", row.number,
        escape_html(row.name).c_str(), measured ? format_text("%.4f", row.error->mean).c_str() : "",
        measured ? format_text("%.4f", row.error->max).c_str() : "");
    html += format_text("<td class=\"num\">%d</td>", row.number);
    html += name_cell(row) + size_cell(row) + surface_cell(row);
    html += picture_cell(row.source, "TGA", scale);
    for (int level = 0; level < kMipLevels; ++level) {
        const std::string label = format_text("WAL level %d", level);
        html += picture_cell(row.levels[static_cast<size_t>(level)], label.c_str(), scale);
    }
    html += cutout_cell(row) + error_cell(row) + "</tr>\n";
    return html;
}

}  // namespace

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

RowScale row_scale(const PreviewRow& row) {
    uint32_t longest = 0;
    if (row.tga_size) {
        longest = std::max({longest, (*row.tga_size)[0], (*row.tga_size)[1]});
    }
    if (row.wal_header) {
        longest = std::max({longest, row.wal_header->width, row.wal_header->height});
    }
    if (longest == 0) {
        return {};
    }
    if (longest <= kEnlargeBelow) {
        return {longest * (kEnlargedSide / longest), longest};
    }
    return {std::min(longest, kLargestShown), longest};
}

uint32_t shown_side(uint32_t side, const RowScale& scale) {
    const uint64_t shown =
        (static_cast<uint64_t>(side) * scale.shown + scale.full / 2) / scale.full;
    return static_cast<uint32_t>(std::max<uint64_t>(shown, 1));
}

std::string render_page(const std::string& game_folder, const std::vector<PreviewRow>& rows) {
    const std::string folder = escape_html(game_folder);
    std::string page =
        format_text(kHead, folder.c_str(), folder.c_str(), static_cast<int>(rows.size()));
    for (const PreviewRow& row : rows) {
        page += row_html(row);
    }
    return page + kTail;
}

}  // namespace walsmith
