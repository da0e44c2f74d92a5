// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/preview_page.h"

#include <algorithm>

#include "common/json_text.h"
#include "common/text_format.h"
#include "core/texture/texture_name.h"
#include "formats/wal/surface_bits.h"

namespace walsmith {

namespace {

// Small textures are enlarged to about this size, so a 16 x 16 texture can be seen.
constexpr uint32_t kEnlargedSide = 128;
// The limit is inclusive: a row whose longest side is 64 is still enlarged, to 128, while 65 is
// drawn at its own size. It must not exceed kEnlargedSide, or the whole-number factor in row_scale
// would become 0.
constexpr uint32_t kEnlargeBelow = 64;
// Longer sides are reduced to this many screen pixels; sides from 65 to 256 keep their own size.
constexpr uint32_t kLargestShown = 256;

// This is a format string: render_page fills in the folder, the folder again and the number of
// rows, in that order. A literal percent sign in the style must therefore be doubled, as in the
// checkerboard's gradient. The folder goes into the title and the text as it is given, so it has
// to be escaped beforehand.
constexpr const char* kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>walsmith preview: %s</title>
<style>
body { font: 14px/1.4 sans-serif; margin: 8px; background: #eee; color: #222; }
table { border-collapse: collapse; background: #fff; }
th, td { border: 1px solid #bbb; padding: 4px 5px; vertical-align: top; text-align: left; }
td.pic { text-align: center; }
td.num, td.measure, td.count { text-align: right; }
td.name { overflow-wrap: anywhere; }
td.name > div { max-width: 26em; }
.name-text { min-width: 11em; }
.bits { overflow-wrap: anywhere; }
.levels { display: flex; flex-wrap: wrap; gap: 4px 6px; justify-content: center;
          align-items: flex-start; }
.levels.modes { justify-content: flex-start; gap: 4px 16px; }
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
#totals { margin-bottom: 8px; }
</style>
</head>
<body>
<h1>walsmith preview</h1>
<p>Game folder <code>%s</code>, %d rows. Sort by <a href="#sort=walk">walk order</a>,
<a href="#sort=name">name</a>, <a href="#sort=deltae">&Delta;E2000</a> or
<a href="#sort=blurred">blurred &Delta;E2000</a> (worst first), or
<a href="#sort=findings">findings</a> (errors first). Index 255 shows the checkerboard.</p>
)";

// Appended as it stands, not formatted, so percent signs here would be single. The script reads
// the data attributes that row_html writes: an empty figure counts as -1 and so sorts after a
// measured 0, and ties fall back to walk order. A line of modes is found as the next sibling of
// its row and moved with it. The last two lines must stay as they are, because watched_page cuts
// the page by their length.
constexpr const char* kTail = R"(</tbody>
</table>
<script>
(function () {
  var body = document.querySelector('#textures tbody');
  // Each texture's row, with the line of its modes below it on a page of -compare.
  var textures = Array.prototype.slice.call(body.querySelectorAll('tr[data-walk]')).map(
    function (row) {
      var next = row.nextElementSibling;
      return { row: row, modes: next && next.classList.contains('modes') ? next : null };
    });
  function walk(a, b) { return a.dataset.walk - b.dataset.walk; }
  function figure(row, key) { return row.dataset[key] === '' ? -1 : Number(row.dataset[key]); }
  function worst(first, second) {
    return function (a, b) {
      return figure(b, first) - figure(a, first) || figure(b, second) - figure(a, second) ||
        walk(a, b);
    };
  }
  var orders = {
    walk: walk,
    name: function (a, b) {
      return a.dataset.name < b.dataset.name ? -1 : a.dataset.name > b.dataset.name ? 1 : walk(a, b);
    },
    deltae: worst('deltae', 'blurred'),
    blurred: worst('blurred', 'deltae'),
    findings: function (a, b) {
      return b.dataset.errors - a.dataset.errors || b.dataset.warnings - a.dataset.warnings || walk(a, b);
    }
  };
  function sort() {
    var match = /sort=(\w+)/.exec(location.hash);
    var how = match && orders[match[1]] ? match[1] : 'walk';
    textures.sort(function (a, b) { return orders[how](a.row, b.row); });
    textures.forEach(function (texture) {
      body.appendChild(texture.row);
      if (texture.modes) {
        body.appendChild(texture.modes);
      }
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

// Before the end of a page of -watch. The rows keep their elements, so that the sorting
// script's list of them holds; the sort is run again for the new figures.
constexpr const char* kWatchPart = R"(<script>
(function () {
  var shown = %d, layout = %d;
  var body = document.querySelector('#textures tbody');
  document.body.dataset.watchShown = shown;
  // The pictures keep their names: the version in their address makes the browser load the
  // new ones.
  function adopt(row, fresh, version) {
    Array.prototype.slice.call(row.attributes).forEach(function (a) { row.removeAttribute(a.name); });
    Array.prototype.slice.call(fresh.attributes).forEach(function (a) { row.setAttribute(a.name, a.value); });
    row.innerHTML = fresh.innerHTML;
    row.querySelectorAll('img[src]').forEach(function (e) { e.src = e.getAttribute('src') + '?' + version; });
    row.querySelectorAll('a[href$=".png"]').forEach(function (e) { e.href = e.getAttribute('href') + '?' + version; });
  }
  window.walsmithWatch = function (version, now, summary, rows) {
    if (now !== layout) {
      location.reload();
      return;
    }
    if (version <= shown) {
      return;
    }
    rows.forEach(function (entry) {
      var row = body.querySelector('tr[data-walk="' + entry[0] + '"]');
      if (entry[1] <= shown || !row) {
        return;
      }
      var fresh = document.createElement('tbody');
      fresh.innerHTML = entry[2];
      var modes = row.nextElementSibling;
      adopt(row, fresh.children[0], entry[1]);
      if (fresh.children[1] && modes && modes.classList.contains('modes')) {
        adopt(modes, fresh.children[1], entry[1]);
      }
    });
    document.getElementById('summary').innerHTML = summary;
    shown = version;
    document.body.dataset.watchShown = shown;
    window.dispatchEvent(new HashChangeEvent('hashchange'));
  };
  setInterval(function () {
    var script = document.createElement('script');
    script.src = '%s?' + Date.now();
    script.onload = script.onerror = function () { script.remove(); };
    document.head.appendChild(script);
  }, 500);
})();
</script>
)";

// A picture at the row's scale, linked to its file: the whole file, or its part of the file
// cut out by a frame the size of the picture. Reduced pictures are drawn smooth, enlarged
// ones with their pixels as squares.
std::string picture_link(const PictureLink& picture, const char* label, const RowScale& scale) {
    const char* drawn = scale.shown < scale.full ? " class=\"smooth\"" : "";
    const uint32_t width = shown_side(picture.width, scale);
    const uint32_t height = shown_side(picture.height, scale);
    // A picture that fills its file needs no frame; one that starts elsewhere or is smaller than
    // the file is cut out below.
    const bool whole = picture.x == 0 && picture.y == 0 && picture.file_width == picture.width &&
                       picture.file_height == picture.height;
    std::string shown;
    if (whole) {
        shown = format_text("<img src=\"%s\" width=\"%u\" height=\"%u\" alt=\"%s\"%s>",
                            picture.file.c_str(), width, height, label, drawn);
    } else {
        // The whole file is drawn at the row's scale and shifted up and left by negative margins,
        // and the span hides the rest. With 64 pixels shown as 128, a 64 x 64 picture at x = 64 in
        // a file 128 wide gets a frame of 128px, an image 256px wide and a left margin of -128px.
        // The margin takes top before left, so y is passed before x.
        shown = format_text(
            "<span class=\"part\" style=\"width:%upx;height:%upx\"><img src=\"%s\" "
            "width=\"%u\" height=\"%u\" alt=\"%s\" style=\"margin:-%upx 0 0 -%upx\"%s></span>",
            width, height, picture.file.c_str(), shown_side(picture.file_width, scale),
            shown_side(picture.file_height, scale), label, shown_offset(picture.y, scale),
            shown_offset(picture.x, scale), drawn);
    }
    return format_text("<a href=\"%s\">", picture.file.c_str()) + shown + "</a>";
}

// The same with its size below.
std::string picture_html(const PictureLink& picture, const char* label, const RowScale& scale) {
    // The size printed is the picture's own in pixels, not the size it is drawn at.
    return picture_link(picture, label, scale) +
           format_text("<div class=\"small\">%ux%u</div>", picture.width, picture.height);
}

// A missing picture still gives a cell, so that the cells after it stay under their headings.
std::string picture_cell(const std::optional<PictureLink>& picture, const char* label,
                         const RowScale& scale) {
    if (!picture) {
        return "<td class=\"pic\">&mdash;</td>";
    }
    return "<td class=\"pic\">" + picture_html(*picture, label, scale) + "</td>";
}

// The number is printed even when no names belong to it; the names follow in one span, separated
// by spaces, so that a long list can wrap.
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

// The numbers come from the WAL's header, so a row without one gets a dash instead of zeros, which
// would look like real values.
std::string surface_cell(const PreviewRow& row) {
    if (!row.wal_header) {
        return "<td>&mdash;</td>";
    }
    const WalHeader& h = *row.wal_header;
    return "<td class=\"surface\">" + bits_line("flags", h.flags, surface_flag_names(h.flags)) +
           bits_line("contents", h.contents, content_names(h.contents)) +
           format_text("<div>value %u</div>", h.value) + "</td>";
}

// The kind of the row's source file, as the page names it.
const char* source_kind(const PreviewRow& row) {
    // A null source_kind stands for the default kind, so the pointer is tested before it is used.
    return (row.source_kind != nullptr ? *row.source_kind : default_source_kind()).name;
}

// A source of a kind besides the default one, which an option makes a source.
bool has_optional_kind(const PreviewRow& row) {
    // Both pointers are tested because converter_options appends the option's text on the strength
    // of this answer.
    return row.source_kind != nullptr && row.source_kind->option != nullptr;
}

// The texture's size, or the source's and the WAL's where they differ.
std::string size_line(const PreviewRow& row) {
    const auto& tga = row.tga_size;
    const auto& wal = row.wal_header;
    // When both sizes are known and equal, one is printed without a label. Otherwise each known
    // size is labelled, for example the source's 128x128 followed by "WAL 64x64", and with neither
    // known the line is left out altogether.
    if (tga && wal && (*tga)[0] == wal->width && (*tga)[1] == wal->height) {
        return format_text("<div class=\"small\">%ux%u</div>", (*tga)[0], (*tga)[1]);
    }
    std::string sizes;
    if (tga) {
        sizes += format_text("%s %ux%u", source_kind(row), (*tga)[0], (*tga)[1]);
    }
    if (wal) {
        sizes += format_text("%sWAL %ux%u", tga ? ", " : "", wal->width, wal->height);
    }
    return sizes.empty() ? "" : "<div class=\"small\">" + sizes + "</div>";
}

// A dot counts as the start of an extension only after the last slash: "e1/wall.tga" gives
// "e1/wall", but "set.1/wall" is returned unchanged.
std::string without_extension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash)
               ? path
               : path.substr(0, dot);
}

// A finding's file below the textures folder, as the row's name is shown; nothing for the
// row's own source or WAL, which the row names already.
std::string finding_file(const std::string& path, const std::string& textures_prefix,
                         const PreviewRow& row) {
    // A path outside the textures folder is kept in full. The comparison ignores extensions, so
    // for the row "e1/wall" a finding on "e1/wall.wal" or "e1/wall.tga" names no file, while one
    // on "e1/other.wal" does.
    const std::string file =
        path.starts_with(textures_prefix) ? path.substr(textures_prefix.size()) : path;
    return without_extension(file) == without_extension(row.name) ? "" : file;
}

// The level's name serves both as the word shown and as the class of the div, which is how the
// style's colours for "error" and "warning" reach it.
std::string finding_line(const Finding& finding, const std::string& textures_prefix,
                         const PreviewRow& row) {
    const FindingKind& kind = finding_kind(finding.code);
    const char* level = level_name(kind.level);
    const std::string file = finding_file(finding.path, textures_prefix, row);
    return format_text("<div class=\"finding %s\"><span class=\"level\">%s</span> <code>%s</code> ",
                       level, level, kind.name) +
           (file.empty() ? "" : escape_html(file) + ": ") + escape_html(finding.text) + "</div>";
}

// The anchor of the row of a texture by its stored name, which a next frame names: the
// name's bytes in hexadecimal, which any id and any link take as they are.
std::string frame_anchor(const std::string& stored_name) {
    // The name "+0a" becomes "frame-2b3061". The loop variable is an unsigned char so that a byte
    // of 0x80 or more still gives two digits; a negative char would be widened to a long run of
    // f's.
    std::string anchor = "frame-";
    for (const unsigned char c : stored_name) {
        anchor += format_text("%02x", c);
    }
    return anchor;
}

// The row's texture name as the converter stores it (the row's name is its path below the
// textures folder).
std::string stored_name_of(const PreviewRow& row) {
    // The row's id is made from this name and a next-frame link from the name in a WAL's header.
    // Both pass through frame_anchor, so the link finds its row only when the two names agree byte
    // for byte.
    return stored_texture_name(derive_texture_name(row.name, ""));
}

// The name with what belongs to it: its size, the name in the WAL's header and its next
// frame (a link to that frame's row), the findings and the notes.
std::string name_cell(const PreviewRow& row, const std::string& textures_prefix) {
    // Names, findings and notes are plain text and are escaped here or in finding_line; size_line
    // and finding_line return finished HTML and must not be escaped again.
    std::string cell = "<td class=\"name\"><div class=\"name-text\"><b>" + escape_html(row.name) +
                       "</b></div>" + size_line(row);
    if (row.wal_header) {
        cell += "<div class=\"small\">WAL name " +
                escape_html(wal_name_text(row.wal_header->name)) + "</div>";
        // An empty name means that the header gives no next frame, and then no link is written.
        if (const std::string next = wal_name_text(row.wal_header->anim_name); !next.empty()) {
            cell += "<div class=\"small\">next frame <a href=\"#" + frame_anchor(next) + "\">" +
                    escape_html(next) + "</a></div>";
        }
    }
    for (const Finding& finding : row.findings) {
        cell += finding_line(finding, textures_prefix, row);
    }
    for (const std::string& note : row.notes) {
        cell += "<div class=\"note\">" + escape_html(note) + "</div>";
    }
    return cell + "</td>";
}

// Levels 1 to 3 in one cell, side by side where the page has room and below each other
// where it has not.
std::string mip_cell(const PreviewRow& row, const RowScale& scale) {
    std::string levels;
    // The loop starts at 1 because level 0 has a column of its own. Missing levels are skipped
    // without a trace, and the dash appears only when none of them has a picture.
    for (int level = 1; level < kMipLevels; ++level) {
        const auto& picture = row.levels[static_cast<size_t>(level)];
        if (picture) {
            const std::string label = format_text("WAL level %d", level);
            levels += "<div>" + picture_html(*picture, label.c_str(), scale) + "</div>";
        }
    }
    return levels.empty() ? "<td class=\"pic\">&mdash;</td>"
                          : "<td class=\"pic\"><div class=\"levels\">" + levels + "</div></td>";
}

// The share of level 0 at index 255; where the source tells them apart, its holes and its
// colour (opaque pixels, which a GL engine draws as holes all the same).
std::string cutout_cell(const PreviewRow& row) {
    if (!row.cutout) {
        return "<td class=\"measure\">&mdash;</td>";
    }
    // The test for 0 keeps an empty picture from dividing by zero. As an example, 1024 of 4096
    // pixels gives 25.0.
    const auto share = [&](uint64_t pixels) {
        return row.level0_pixels == 0 ? 0.0
                                      : 100.0 * static_cast<double>(pixels) / row.level0_pixels;
    };
    // The format uses %llu, and uint64_t is not the same type as unsigned long long on every
    // platform, so counts are converted before they are passed.
    const auto count = [](uint64_t pixels) { return static_cast<unsigned long long>(pixels); };
    const unsigned long long all = count(row.level0_pixels);
    // The single figure is used when the source gives no split, or when nothing in level 0 is cut
    // out and has_colour() is false as well. A cutout of 0 with has_colour() true goes on to the
    // split below, where the note on levels 1 to 3 can still appear.
    if (!row.index255 || (*row.cutout == 0 && !row.index255->has_colour())) {
        return format_text(
            "<td class=\"measure\">%.1f%%<div class=\"small\">%llu of&nbsp;%llu%s</div></td>",
            share(*row.cutout), count(*row.cutout), all,
            *row.cutout == 0 ? "" : ", holes and colour not told apart");
    }
    // From here holes and colour are reported apart; element 0 of each is level 0, and the share
    // of both is taken of the same level0_pixels.
    const Index255Use& use = *row.index255;
    std::string cell = format_text("<td class=\"measure\">%.1f%%&nbsp;holes", share(use.holes[0]));
    if (use.colour[0] == 0) {
        cell +=
            format_text("<div class=\"small\">%llu of&nbsp;%llu</div>", count(use.holes[0]), all);
    } else {
        cell +=
            format_text(", %.1f%%&nbsp;colour<div class=\"small\">%llu and %llu of&nbsp;%llu</div>",
                        share(use.colour[0]), count(use.holes[0]), count(use.colour[0]), all);
    }
    // "12% holes, 3% colour (opaque pixels a GL engine draws as holes)", in the cell's lines.
    const unsigned long long mips = count(use.mip_colour());
    // The note on colour has three outcomes: colour in level 0 is explained, with the count for
    // the smaller levels added if there is any; colour in the smaller levels alone gets a sentence
    // with its own count; with neither there is no note.
    if (use.colour[0] > 0) {
        cell += "<div class=\"note\">colour: opaque pixels a GL engine draws as holes";
        cell += mips > 0 ? format_text("; %llu more in levels 1&ndash;3</div>", mips) : "</div>";
    } else if (mips > 0) {
        cell += format_text(
            "<div class=\"note\">colour in levels 1&ndash;3: %llu opaque pixels a GL engine draws "
            "as holes</div>",
            mips);
    }
    return cell + "</td>";
}

// A difference's two figures, or that there are none and why.
std::string figures_html(const PictureDifference& difference, const char* why_none) {
    // With no pixel compared the two means have no meaning, and a printed 0.00 would read as a
    // perfect match, so the caller's reason is shown instead.
    if (difference.compared == 0) {
        return format_text("none&nbsp;compared<div class=\"small\">%s</div>", why_none);
    }
    return format_text("mean&nbsp;%.2f<div class=\"small\">blurred&nbsp;%.2f</div>",
                       difference.delta_e, difference.blurred_delta_e);
}

// A dash means that there is no comparison for the row at all; "none compared" means there is one
// that covered no pixels. The reason then depends on whether level 0 had any pixels to begin with.
std::string difference_cell(const PreviewRow& row) {
    if (!row.difference) {
        return "<td class=\"measure\">&mdash;</td>";
    }
    const char* why = row.level0_pixels == 0 ? "empty picture" : "all cut out";
    return "<td class=\"measure\">" + figures_html(*row.difference, why) + "</td>";
}

// What every cell of a row is drawn with.
struct RowContext {
    // The row and the prefix are references, so a context must not outlive them; row_html makes
    // one for each row and uses it up before it returns.
    const PreviewRow& row;
    // Worked out once per row, so that the source, the levels and the modes are drawn at one scale
    // and can be compared by eye.
    RowScale scale;
    const std::string& textures_prefix;
    PageKind kind;
};

// The table's columns, left to right: a new one is a line here.
struct Column {
    const char* head;  // the header cell's text, HTML
    // A plain function pointer: the lambdas in kColumns must capture nothing, so whatever a cell
    // needs has to come through RowContext.
    std::string (*cell)(const RowContext& context);
    // Left null where the heading is the same on both kinds of page; table_head then falls back to
    // head.
    const char* png_head = nullptr;  // the text instead on a page that shows PNG sources
};
// The heading and the rows both walk this table, so their order cannot drift apart. The number has
// to stay first, because the line of modes counts its own columns from the one after it.
constexpr Column kColumns[] = {
    // On a page of -compare the number spans the line of the modes too.
    {"#",
     [](const RowContext& c) {
         return format_text("<td class=\"num\"%s>%d</td>",
                            c.kind == PageKind::compare ? " rowspan=\"2\"" : "", c.row.number);
     }},
    {"Texture", [](const RowContext& c) { return name_cell(c.row, c.textures_prefix); }},
    {"Surface", [](const RowContext& c) { return surface_cell(c.row); }},
    {"TGA",
     [](const RowContext& c) { return picture_cell(c.row.source, source_kind(c.row), c.scale); },
     "Source"},
    {"WAL 0",
     [](const RowContext& c) { return picture_cell(c.row.levels[0], "WAL level 0", c.scale); }},
    {"WAL 1&ndash;3", [](const RowContext& c) { return mip_cell(c.row, c.scale); }},
    {"Index 255", [](const RowContext& c) { return cutout_cell(c.row); }},
    {"&Delta;E2000", [](const RowContext& c) { return difference_cell(c.row); }},
};
// The line of the modes below a row: a label under these first columns after the number,
// the pictures under the rest.
constexpr int kModesLabelColumns = 2;
// With the 8 columns above this is 8 - 1 - 2 = 5. The number's cell reaches down into the line of
// modes, so the label's 2 and these 5 fill the remaining width; the value follows when a column is
// added.
constexpr int kModesColumns = static_cast<int>(std::size(kColumns)) - 1 - kModesLabelColumns;

// The converter's options that make level 0 from the row's source as the modes show it.
std::string converter_options(const PreviewRow& row) {
    // Each option brings its own leading space, so the result can be put straight after the
    // command's name: an indexed source at scale 2 gives " -indexed -scale 2", and a plain one
    // gives an empty string.
    std::string options;
    if (has_optional_kind(row)) {
        options += std::string(" ") + row.source_kind->option;
    }
    if (row.indexed_source) {
        options += " -indexed";
    }
    if (row.source_scale > 1) {
        options += format_text(" -scale %u", row.source_scale);
    }
    return options;
}

// Level 0 in each mode side by side, each with its figures; or why there is none.
std::string modes_line(const RowContext& context) {
    // A line is returned even when there are no modes. The number's cell on a page of -compare
    // spans two lines, and without the second one it would reach into the next texture's row.
    const PreviewRow& row = context.row;
    std::string line = format_text(
        "<tr class=\"modes\"><td colspan=\"%d\" class=\"small\">Level 0 as "
        "<code>walsmith%s</code> makes it from the %s:</td>",
        kModesLabelColumns, converter_options(row).c_str(), source_kind(row));
    // The reason comes from modes_note; without one the text after the colon is empty.
    if (row.modes.empty()) {
        return line + format_text("<td colspan=\"%d\" class=\"note\">not compared: %s</td></tr>\n",
                                  kModesColumns, escape_html(row.modes_note.value_or("")).c_str());
    }
    line +=
        format_text("<td colspan=\"%d\" class=\"pic\"><div class=\"levels modes\">", kModesColumns);
    // A mode without a picture keeps its name and figures and shows a dash in the picture's place.
    // The pictures use picture_link, so no size is printed below them.
    for (const ModeLevel& level : row.modes) {
        const std::string label = std::string("level 0, ") + level.mode->name;
        line += format_text("<div><div class=\"small\"><b>%s</b></div>", level.mode->name) +
                (level.picture ? picture_link(*level.picture, label.c_str(), context.scale)
                               : std::string("&mdash;")) +
                "<div class=\"small\">" + figures_html(level.difference, "all cut out") +
                "</div></div>";
    }
    return line + "</div></td></tr>\n";
}

// One such row is enough to change the wording for the whole page: the column's heading in
// table_head and the sentence in totals_html.
bool any_optional_kind(const std::vector<PreviewRow>& rows) {
    return std::any_of(rows.begin(), rows.end(), has_optional_kind);
}

// The table and its body are left open here; the rows follow, and kTail closes both.
std::string table_head(const std::vector<PreviewRow>& rows) {
    const bool png = any_optional_kind(rows);
    std::string head = "<table id=\"textures\">\n<thead><tr>";
    for (const Column& column : kColumns) {
        head += std::string("<th>") + (png && column.png_head ? column.png_head : column.head) +
                "</th>";
    }
    return head + "</tr></thead>\n<tbody>\n";
}

// The attributes are what the page's scripts work from: data-walk identifies the row when a
// watched page replaces it, the other data attributes are sorting keys, and the id is the target
// of next-frame links.
std::string row_html(const PreviewRow& row, const std::string& textures_prefix, PageKind kind) {
    const FindingCounts counts = count_findings(row.findings);
    // Errors take precedence: a row with both errors and warnings is marked as an error.
    const char* marked = counts.errors > 0     ? " class=\"has-error\""
                         : counts.warnings > 0 ? " class=\"has-warning\""
                                               : "";
    // The sorting script's figures: empty when nothing was compared.
    const bool measured = row.difference && row.difference->compared > 0;
    // The sorting figures have four decimals where the cell shows two, so rows that look equal can
    // still be put in order. The temporary strings behind the c_str() calls live until the end of
    // this statement, long enough for format_text to read them.
    std::string html = format_text(
        "<tr data-walk=\"%d\" data-name=\"%s\" data-deltae=\"%s\" data-blurred=\"%s\" "
        "data-errors=\"%d\" data-warnings=\"%d\"%s id=\"%s\">",
        row.number, escape_html(row.name).c_str(),
        measured ? format_text("%.4f", row.difference->delta_e).c_str() : "",
        measured ? format_text("%.4f", row.difference->blurred_delta_e).c_str() : "", counts.errors,
        counts.warnings, marked, frame_anchor(stored_name_of(row)).c_str());
    const RowContext context{row, row_scale(row), textures_prefix, kind};
    for (const Column& column : kColumns) {
        html += column.cell(context);
    }
    html += "</tr>\n";
    // On a page of -compare both table rows travel in one string. The watch script relies on this
    // order: it takes the first element as the texture's row and the second as its line of modes.
    return kind == PageKind::compare ? html + modes_line(context) : html;
}

// Gives "1 error", "0 errors" and "2 errors"; it suits nouns that take a plain "s".
std::string plural(int count, const char* noun) {
    return format_text("%d %s%s", count, noun, count == 1 ? "" : "s");
}

// The mean of the textures' figures, over those that have them.
struct FigureTotal {
    // The members below are sums until total_line divides them by this count. Each texture weighs
    // the same whatever its size, so the result is a mean of means and not a mean over pixels.
    int textures = 0;
    double delta_e = 0.0;
    double blurred_delta_e = 0.0;
};

void add_figures(const PictureDifference& difference, FigureTotal& total) {
    // A texture with no compared pixels is left out of the count as well as the sums; otherwise it
    // would pull the mean towards 0.
    if (difference.compared > 0) {
        ++total.textures;
        total.delta_e += difference.delta_e;
        total.blurred_delta_e += difference.blurred_delta_e;
    }
}

// The label is inserted as HTML, so callers may pass tags and must escape anything else
// themselves.
std::string total_line(const std::string& label, const FigureTotal& total) {
    // Dashes stand in for the means, which would otherwise be a division by 0.
    if (total.textures == 0) {
        return "<tr><td>" + label +
               "</td><td class=\"count\">0</td><td class=\"count\">&mdash;</td><td "
               "class=\"count\">&mdash;</td></tr>\n";
    }
    // Two textures with differences of 1.0 and 3.0 give a count of 2 and a mean of 2.00.
    return "<tr><td>" + label +
           format_text(
               "</td><td class=\"count\">%d</td><td class=\"count\">%.2f</td><td "
               "class=\"count\">%.2f</td></tr>\n",
               total.textures, total.delta_e / total.textures,
               total.blurred_delta_e / total.textures);
}

// The run's total of the colour differences: the WAL's, and on a page of -compare each mode's.
std::string totals_html(const std::vector<PreviewRow>& rows, PageKind kind,
                        const LevelModes& shown) {
    FigureTotal wal;
    // There is one total for each entry of kLevelModes, shown or not, so that a mode's position in
    // that array is its index here.
    std::vector<FigureTotal> modes(std::size(kLevelModes));
    for (const PreviewRow& row : rows) {
        if (row.difference) {
            add_figures(*row.difference, wal);
        }
        for (const ModeLevel& level : row.modes) {
            // The index is the distance of the pointer from the start of kLevelModes, so
            // level.mode must point into that array and not at a copy of an entry.
            add_figures(level.difference,
                        modes[static_cast<size_t>(level.mode - std::begin(kLevelModes))]);
        }
    }
    std::string html =
        std::string("<p>How far level 0 lies from its ") +
        (any_optional_kind(rows) ? "source" : "TGA") +
        ", the mean over the textures measured: the "
        "CIEDE2000 colour difference per pixel, and after a blur of 1 pixel (as seen from a "
        "distance, where dithering's dots merge); cut-out pixels are left out.</p>\n"
        "<table id=\"totals\">\n<thead><tr><th>Level 0</th><th>Textures</th>"
        "<th>&Delta;E2000</th><th>Blurred</th></tr></thead>\n<tbody>\n" +
        total_line("the WAL", wal);
    // The order and choice of lines come from `shown`, not from the rows. A mode that no row was
    // measured in still gets its line, with a count of 0.
    if (kind == PageKind::compare) {
        for (const LevelMode* mode : shown) {
            html += total_line(std::string("<code>walsmith</code> ") + mode->name,
                               modes[static_cast<size_t>(mode - std::begin(kLevelModes))]);
        }
    }
    return html + "</tbody>\n</table>\n";
}

// The findings of every row counted by kind, the checker's own kinds in its order.
std::string findings_html(const std::vector<PreviewRow>& rows) {
    // Indexed by the finding's code, so the numeric value of every code must be below the number
    // of kinds.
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
        // This counts textures, not findings: a row with three findings adds 1 here and 3 in
        // by_kind.
        flagged += row.findings.empty() ? 0 : 1;
        noted += row.notes.empty() ? 0 : 1;
    }
    std::string html;
    // The choice depends on the rows with findings alone; the paragraph about notes further down
    // is written independently and can follow "No findings."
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
        // Walking the kinds instead of the rows gives the checker's order, and kinds that did not
        // occur are left out of the table.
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
    if (noted > 0) {
        html += "<p class=\"note\">" + plural(noted, "texture") +
                " with notes on what could not be shown.</p>\n";
    }
    return html;
}

}  // namespace

// Both quote characters are replaced, so the result fits inside an attribute as well as between
// tags. Bytes outside these five characters, UTF-8 included, pass unchanged. Text must be escaped
// once only: a second pass would turn "&lt;" into "&amp;lt;".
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

// The scale follows the longest side of the source and the WAL together. Where they differ, both
// are drawn by the same factor and the smaller one looks smaller: a source of 128 beside a WAL of
// 64 gives sides of 128 and 64 on the page.
RowScale row_scale(const PreviewRow& row) {
    uint32_t longest = 0;
    if (row.tga_size) {
        longest = std::max({longest, (*row.tga_size)[0], (*row.tga_size)[1]});
    }
    if (row.wal_header) {
        longest = std::max({longest, row.wal_header->width, row.wal_header->height});
    }
    // Without any known size the default scale is returned, which also keeps the division below
    // from dividing by 0.
    if (longest == 0) {
        return {};
    }
    if (longest <= kEnlargeBelow) {
        // The integer division makes the factor whole, so that each pixel becomes a square of
        // equal size: 16 is enlarged 8 times to 128, while 48 is enlarged only 2 times, to 96.
        return {longest * (kEnlargedSide / longest), longest};
    }
    // A side of 100 stays 100 and one of 512 becomes 256, so this branch never enlarges.
    return {std::min(longest, kLargestShown), longest};
}

// At least 1, so that a tiny level of a large texture does not vanish: a side of 1 with 1024 shown
// as 256 would round to 0.
uint32_t shown_side(uint32_t side, const RowScale& scale) {
    return static_cast<uint32_t>(std::max<uint64_t>(shown_offset(side, scale), 1));
}

// Rounds to the nearest pixel, halves upwards: 3 with 512 shown as 256 is (768 + 256) / 512 = 2.
// The product is taken in 64 bits because it can exceed 32. scale.full must not be 0.
uint32_t shown_offset(uint32_t distance, const RowScale& scale) {
    return static_cast<uint32_t>((static_cast<uint64_t>(distance) * scale.shown + scale.full / 2) /
                                 scale.full);
}

// The folder is expected without a slash at its end. The prefix made from it serves only to
// shorten the paths of findings; with a different spelling of the folder they would be shown in
// full.
std::string render_row(const PreviewRow& row, const std::string& game_folder, PageKind kind) {
    return row_html(row, game_folder + "/textures/", kind);
}

// `rendered` holds the finished HTML of the rows, so a caller can reuse rows that have not
// changed. `rows` is still needed for the count, the summary and the headings; nothing here checks
// that the two agree, so they must describe the same textures and the same kind of page.
std::string render_page(const std::string& game_folder, const std::vector<PreviewRow>& rows,
                        const std::vector<std::string>& rendered, PageKind kind,
                        const LevelModes& modes) {
    const std::string folder = escape_html(game_folder);
    std::string page =
        format_text(kHead, folder.c_str(), folder.c_str(), static_cast<int>(rows.size()));
    // The id "summary" is where the watch script puts a new summary, so the wrapper belongs to the
    // page and not to render_summary.
    page += "<div id=\"summary\">\n" + render_summary(rows, kind, modes) + "</div>\n" +
            table_head(rows);
    for (const std::string& row : rendered) {
        page += row;
    }
    return page + kTail;
}

// Returns the contents without the surrounding div, because the watch script replaces what is
// inside that element.
std::string render_summary(const std::vector<PreviewRow>& rows, PageKind kind,
                           const LevelModes& modes) {
    return totals_html(rows, kind, modes) + findings_html(rows);
}

// The page must end exactly as kTail does: the cut is made by length, without comparing the text.
// The two numbers become the script's starting state. An update with another layout number reloads
// the page, and one whose version is not above the page's is ignored.
std::string watched_page(const std::string& page, int version, int layout) {
    constexpr std::string_view kEnd = "</body>\n</html>\n";
    // The smaller of the two lengths keeps the subtraction from wrapping round on a page shorter
    // than the ending.
    const size_t end = page.size() - std::min(page.size(), kEnd.size());
    return page.substr(0, end) + format_text(kWatchPart, version, layout, kWatchScriptName) +
           page.substr(end);
}

// The result is a script that calls the function defined by kWatchPart, so the order of the
// arguments must match there: version, layout, summary, rows. The HTML is passed as JSON strings,
// and each entry holds the number found in data-walk, the row's own version and its HTML. The page
// skips entries it has already shown.
std::string watch_script(int version, int layout, const std::string& summary,
                         const std::vector<WatchedRow>& rows) {
    std::string script =
        format_text("walsmithWatch(%d, %d, %s, [", version, layout, json_string(summary).c_str());
    for (const WatchedRow& row : rows) {
        // The first element is recognised by its address, which works because the loop variable is
        // a reference; a copy would have an address of its own and put a comma before the first
        // entry.
        script += format_text("%s\n[%d, %d, %s]", &row == rows.data() ? "" : ",", row.number,
                              row.version, json_string(row.html).c_str());
    }
    return script + "]);\n";
}

// Renders every row afresh and passes the result on. The same kind goes to both steps, so the rows
// have their lines of modes exactly when the summary lists the modes.
std::string render_page(const std::string& game_folder, const std::vector<PreviewRow>& rows,
                        PageKind kind, const LevelModes& modes) {
    std::vector<std::string> rendered;
    for (const PreviewRow& row : rows) {
        rendered.push_back(render_row(row, game_folder, kind));
    }
    return render_page(game_folder, rows, rendered, kind, modes);
}

}  // namespace walsmith
