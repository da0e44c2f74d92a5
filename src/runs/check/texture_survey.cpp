// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/check/texture_survey.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/file_load.h"
#include "common/folder_walk.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/size_limit.h"
#include "common/text_format.h"
#include "core/conversion/conversion_plan.h"
#include "core/conversion/texture_decision.h"
#include "core/findings/index255_findings.h"
#include "core/findings/ini_findings.h"
#include "core/findings/name_findings.h"
#include "core/findings/replacement_images.h"
#include "core/loading/wal_load.h"
#include "core/texture/texture_files.h"
#include "core/texture/texture_info.h"
#include "core/texture/texture_name.h"
#include "formats/jpeg/jpeg_size.h"
#include "formats/png/png_file.h"
#include "formats/wal/wal_file.h"
#include "runs/check/animation_frames.h"
#include "runs/conversion/texture_tree.h"

namespace walsmith {

namespace {

constexpr const char* kIniName = "textureinfo.ini";
// A JPEG's frame header comes after its APPn segments (64 KiB at most each); one further in
// is not looked for.
constexpr uint64_t kJpegHeadBytes = uint64_t{1} << 20;

// Colour-mapped images are read whole for the values -indexed checks, a byte a pixel, and
// 32-bit ones for their alpha.
bool wants_check_data(const TgaHeader& header) {
    return tga_check_reads_data(header, ColourMapped::accepted) || header.pixel_depth == 32;
}

bool is_file(const std::optional<FileStatus>& status) {
    return status && !status->is_folder;
}

// What the walk knows of a folder being walked.
struct ListedFolder {
    std::shared_ptr<const SurveyIni> ini;  // its textureinfo.ini, if it has one
    SourceFolder sources;
    std::set<std::string> claimed;   // the WALs its TGAs (and PNGs) write
    std::set<std::string> sections;  // the sections the converter looks them up by
    // With -png, the PNGs that a TGA's WAL passes over, by WAL, until the first TGA of the WAL
    // takes them.
    std::map<std::string, std::vector<FoundFile>> passed_over;
};

std::shared_ptr<const SurveyIni> read_survey_ini(const std::string& folder) {
    std::string path = folder + "/" + kIniName;
    const auto status = file_status(path);
    if (!is_file(status)) {
        return nullptr;
    }
    auto ini = std::make_shared<SurveyIni>();
    ini->path = std::move(path);
    ini->status = *status;
    if (const auto bytes = load_file(ini->path, kSizeLimit, ini->error_number)) {
        ini->file = parse_ini(*bytes);
    }
    return ini;
}

struct SurveyWalk {
    TextureSurvey& survey;
    const SourceRules rules;            // the conversion's, which never skips a texture
    std::vector<ListedFolder> folders;  // the folders being walked, innermost last

    TextureDecision decide(const ListedFolder& listed, const WalkEntry& entry) const {
        return decide_texture(listed.sources, entry, rules, path_exists);
    }

    void folder_listed(const std::string& folder, const std::vector<WalkEntry>& entries) {
        ListedFolder& listed = folders.emplace_back();
        listed.ini = read_survey_ini(folder);
        listed.sources = source_folder(folder, entries, rules);
        for (const WalkEntry& entry : entries) {
            const TextureDecision decision = decide(listed, entry);
            if (decision.verdict == TextureVerdict::not_source) {
                continue;
            }
            listed.claimed.insert(decision.wal_path);
            listed.sections.insert(decision.section);
            if (decision.verdict == TextureVerdict::passed_over) {
                listed.passed_over[decision.wal_path].push_back(
                    {entry.path, entry.relative, *entry.status});
            }
        }
    }

    void file(const WalkEntry& entry) {
        if (!entry.status) {
            return;
        }
        ListedFolder& listed = folders.back();
        FoundFile found{entry.path, entry.relative, *entry.status};
        TextureDecision decision = decide(listed, entry);
        switch (decision.verdict) {
            case TextureVerdict::passed_over:
                return;  // the first TGA of its WAL tells of it
            case TextureVerdict::not_source:
                if (has_wal_extension(entry.name) && listed.claimed.count(entry.path) == 0) {
                    survey.items.emplace_back(
                        FoundTexture{derive_texture_name(entry.path, rules.textures_folder),
                                     std::nullopt,
                                     std::move(found),
                                     false,
                                     {},
                                     listed.ini});
                }
                return;
            case TextureVerdict::skipped_existing:
            case TextureVerdict::converts:
                break;
        }
        FoundTexture texture{std::move(decision.name),
                             std::move(found),
                             std::nullopt,
                             decision.format == SourceFormat::png,
                             {},
                             listed.ini};
        if (const auto pngs = listed.passed_over.find(decision.wal_path);
            pngs != listed.passed_over.end()) {
            texture.passed_over = std::move(pngs->second);
            listed.passed_over.erase(pngs);
        }
        if (const auto status = file_status(decision.wal_path); is_file(status)) {
            texture.wal = FoundFile{decision.wal_path, wal_path(entry.relative), *status};
        }
        survey.items.emplace_back(std::move(texture));
    }

    void folder_done(const std::string& folder) {
        ListedFolder& listed = folders.back();
        if (listed.ini) {
            survey.items.emplace_back(
                FoundIni{folder, listed.ini->path, std::move(listed.sections), listed.ini});
        }
        folders.pop_back();
    }
};

void check_pair(const FoundTexture& texture, bool refused, std::vector<Finding>& findings) {
    if (texture.tga && !texture.wal && !refused) {
        findings.push_back({FindingCode::tga_without_wal, texture.tga->path, 0,
                            texture.png ? "has no WAL yet: a conversion with walsmith -png makes it"
                                        : "has no WAL yet: a conversion with walsmith makes it"});
    }
    if (texture.wal && !texture.tga) {
        findings.push_back({FindingCode::wal_without_tga, texture.wal->path, 0,
                            "has no TGA beside it: the converter cannot make it again "
                            "(walsmith-export makes a TGA of it)"});
    }
    switch (wal_age(texture)) {
        case WalAge::current:
            break;
        case WalAge::older_than_source:
            findings.push_back({FindingCode::wal_stale, texture.wal->path, 0,
                                format_text("is older than its %s: convert it again to ship the "
                                            "current picture",
                                            texture.png ? "PNG" : "TGA")});
            break;
        case WalAge::older_than_ini:
            findings.push_back(
                {FindingCode::wal_stale, texture.wal->path, 0,
                 "is older than its folder's textureinfo.ini, whose section gives it its "
                 "numbers: convert it again to ship the current ones"});
            break;
    }
}

// The last part of a path, which the text of a finding on a file beside it names.
std::string file_name(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void check_passed_over(const FoundTexture& texture, std::vector<Finding>& findings) {
    for (const FoundFile& png : texture.passed_over) {
        findings.push_back({FindingCode::png_beside_tga, png.path, 0,
                            format_text("the converter makes %s of %s and passes this PNG over "
                                        "(a TGA wins); remove the one that is not the texture",
                                        file_name(wal_path(png.path)).c_str(),
                                        file_name(texture.tga->path).c_str())});
    }
}

// The images beside the WAL at `wal_path` that engines draw in place of it: the texture's TGA
// at `tga_path` (null when it has none) from the bytes it was loaded with, and "<name>.png"
// and "<name>.jpg", whose first bytes are read here (a JPEG's frame header within its first
// MiB), unless the PNG is the texture's source loaded as `source_png` (at `source_png_path`).
// Nothing is read for a WAL whose sides cannot be drawn.
void check_images_beside(const std::string& wal_path, std::span<const uint8_t> wal_bytes,
                         const std::string* tga_path, std::span<const uint8_t> tga_bytes,
                         const std::string& source_png_path, const std::vector<uint8_t>* source_png,
                         std::vector<Finding>& findings) {
    const auto wal = drawable_wal_header(wal_bytes);
    if (!wal) {
        return;
    }
    if (tga_path != nullptr) {
        if (const auto tga = parse_tga(tga_bytes)) {
            check_replacement_image(*tga_path, tga->header.width, tga->header.height, *wal,
                                    findings);
        }
    }
    const std::string base = wal_path.substr(0, wal_path.size() - std::string_view(".wal").size());
    int error_number = 0;
    const std::string png_path = base + ".png";
    std::optional<std::vector<uint8_t>> head;
    if (source_png == nullptr || png_path != source_png_path) {
        head = load_file(png_path, kPngInspectedBytes, error_number);
        source_png = head ? &*head : nullptr;
    }
    if (source_png != nullptr) {
        if (const PngInspection png = inspect_png(*source_png); png.header) {
            check_replacement_image(png_path, png.header->width, png.header->height, *wal,
                                    findings);
        }
    }
    const std::string jpeg_path = base + ".jpg";
    if (const auto head = load_file(jpeg_path, kJpegHeadBytes, error_number)) {
        if (const JpegSize jpeg = read_jpeg_size(*head); jpeg.fault == JpegFault::none) {
            check_replacement_image(jpeg_path, jpeg.width, jpeg.height, *wal, findings);
        }
    }
}

// A PNG source's findings, from its file as loaded (and decoded, when `decoded` is given).
void check_png_file(const FoundFile& png, const PngLoad& load, const PngSourceRead* decoded,
                    const CheckSettings& settings, std::vector<Finding>& findings) {
    if (!load.bytes) {
        findings.push_back({FindingCode::png_refused, png.path, 0,
                            "the converter cannot open it: " +
                                (load.error_number != 0 ? system_error_text(load.error_number)
                                                        : std::string("not enough memory"))});
        return;
    }
    if (decoded != nullptr) {
        check_png(png.path, *decoded, findings);
        return;
    }
    check_png(png.path, *load.bytes, settings.indexed, findings);
}

void check_wal_file(const FoundFile& wal, const WalLoad& load, const std::string& name,
                    const CheckSettings& settings, std::vector<Finding>& findings) {
    if (!load.opened) {
        findings.push_back({FindingCode::wal_unreadable, wal.path, 0,
                            "cannot be opened: " + system_error_text(load.error_number) +
                                "; an engine running as this user cannot load it either"});
        return;
    }
    check_wal(wal.path, load.bytes, stored_texture_name(name), settings, findings);
}

// The folder of a texture's textureinfo.ini, as a conversion reads it.
std::string ini_folder(const SurveyIni& ini) {
    return ini.path.substr(0, ini.path.size() - std::string_view(kIniName).size() - 1);
}

// How the texture's levels use index 255: from its WAL, or before a first conversion from
// its source as a conversion makes them. `source` holds the whole file of a source the
// converter accepts, `converted` its picture when the caller decoded it; `wal` the WAL's
// bytes, when it has one.
std::optional<Index255Use> index255_use(const FoundTexture& texture,
                                        std::span<const uint8_t> source,
                                        const std::vector<uint8_t>* wal,
                                        const CheckSettings& settings,
                                        const SourceImage* converted) {
    std::optional<WalView> view;
    if (wal != nullptr) {
        view = parse_wal(*wal).view;
        if (!view) {
            return std::nullopt;
        }
    }
    const FoundFile& file = *texture.tga;
    const std::string textures_folder =
        file.path.substr(0, file.path.size() - file.relative.size() - 1);
    FolderIni ini;
    if (texture.ini && texture.ini->file) {
        ini = FolderIni{ini_folder(*texture.ini), texture.ini->file};
    }
    ConversionSettings conversion;
    conversion.png = settings.png;
    conversion.indexed = settings.indexed;
    conversion.scale = settings.scale;
    const ConversionContext context{conversion, *settings.matcher, textures_folder, nullptr,
                                    settings.dither_plans};
    const CheckedSource checked{file.path, texture.png ? SourceFormat::png : SourceFormat::tga,
                                source, ini, converted};
    return view ? wal_index255_use(*view, checked, context)
                : converted_index255_use(checked, context);
}

}  // namespace

TgaLoad load_tga_for_check(const std::string& path, const CheckSettings& settings) {
    // The findings that match colours convert the picture.
    return settings.matcher != nullptr ? load_tga(path) : load_tga(path, wants_check_data);
}

TextureSurvey survey_textures(const std::string& textures_folder, bool png) {
    TextureSurvey survey{textures_folder, {}, png};
    SurveyWalk walk{survey, {textures_folder, png, false}, {}};
    walk_tree(textures_folder, walk);
    return survey;
}

std::vector<Finding> texture_findings(const FoundTexture& texture, const CheckSettings& settings,
                                      NameBook* names) {
    std::vector<Finding> findings = texture_name_findings(texture, names);
    add_texture_file_findings(texture, settings, {}, findings);
    return findings;
}

std::vector<Finding> texture_name_findings(const FoundTexture& texture, NameBook* names) {
    std::vector<Finding> findings;
    const FoundFile& named = texture.tga ? *texture.tga : *texture.wal;
    check_texture_name(texture.name, named.relative, named.path, findings);
    if (names != nullptr) {
        if (auto collision = names->enter(texture.name, named.path)) {
            findings.push_back(std::move(*collision));
        }
    }
    return findings;
}

void add_texture_file_findings(const FoundTexture& texture, const CheckSettings& settings,
                               const TextureLoads& loads, std::vector<Finding>& findings,
                               std::optional<Index255Use>* index255) {
    bool refused = false;
    std::optional<TgaLoad> own_tga;
    // The source's own load when it is a TGA; a PNG source is measured beside the WAL as any
    // image there is.
    const TgaLoad* tga = texture.png ? nullptr : loads.tga;
    std::optional<PngLoad> own_png;
    const PngLoad* png = texture.png ? loads.png : nullptr;
    if (texture.tga) {
        const size_t before = findings.size();
        const ColourMapped mapped =
            settings.indexed ? ColourMapped::accepted : ColourMapped::refused;
        if (texture.png) {
            if (png == nullptr) {
                png = &own_png.emplace(load_png(texture.tga->path));
            }
            check_png_file(*texture.tga, *png, loads.decoded_png, settings, findings);
        } else if (tga != nullptr && loads.decoded_tga != nullptr) {
            check_tga(texture.tga->path, *tga, *loads.decoded_tga, findings);
        } else {
            if (tga == nullptr) {
                tga = &own_tga.emplace(load_tga_for_check(texture.tga->path, settings));
            }
            check_tga(texture.tga->path, *tga, findings, mapped);
        }
        refused = findings.size() > before && (findings[before].code == FindingCode::tga_refused ||
                                               findings[before].code == FindingCode::png_refused);
        check_passed_over(texture, findings);
    }
    std::span<const uint8_t> source;
    if (texture.tga && !refused && settings.matcher != nullptr) {
        source = tga != nullptr ? std::span<const uint8_t>(tga->bytes) : *png->bytes;
    }
    std::optional<Index255Use> own_use;
    std::optional<Index255Use>& use = index255 != nullptr ? *index255 : own_use;
    const Index255Origin origin{!texture.wal, texture.png ? "walsmith -png" : "walsmith",
                                texture.png ? "PNG" : "TGA"};
    if (!source.empty() && !texture.wal) {
        use = index255_use(texture, source, nullptr, settings, loads.converted);
        if (use) {
            check_index255(texture.tga->path, *use, origin, findings);
        }
    }
    check_pair(texture, refused, findings);
    if (texture.wal) {
        std::optional<WalLoad> own_wal;
        const WalLoad& wal =
            loads.wal != nullptr ? *loads.wal : own_wal.emplace(load_wal(texture.wal->path));
        check_wal_file(*texture.wal, wal, texture.name, settings, findings);
        if (!source.empty() && wal.opened) {
            use = index255_use(texture, source, &wal.bytes, settings, loads.converted);
            if (use) {
                check_index255(texture.wal->path, *use, origin, findings);
            }
        }
        if (wal.opened) {
            check_images_beside(texture.wal->path, wal.bytes,
                                tga != nullptr ? &texture.tga->path : nullptr,
                                tga != nullptr ? tga->bytes : std::span<const uint8_t>{},
                                png != nullptr ? texture.tga->path : std::string(),
                                png != nullptr && png->bytes ? &*png->bytes : nullptr, findings);
        }
    }
}

std::vector<Finding> ini_file_findings(const FoundIni& ini, const CheckSettings& settings) {
    std::vector<Finding> findings;
    if (!ini.ini->file) {
        findings.push_back({FindingCode::ini_unreadable, ini.path, 0,
                            "cannot be opened: " + system_error_text(ini.ini->error_number) +
                                "; the converter gives the folder's textures no numbers"});
        return findings;
    }
    check_ini(ini.folder, ini.path, *ini.ini->file, ini.applied, path_exists, settings, findings);
    return findings;
}

std::optional<TextureInfo> texture_section_info(const FoundTexture& texture) {
    if (!texture.ini || !texture.ini->file) {
        return std::nullopt;
    }
    TextureInfo info;
    BufferSink unprinted;
    if (!lookup_texture_info(*texture.ini->file, ini_folder(*texture.ini),
                             stored_texture_name(texture.name), info, unprinted)) {
        return std::nullopt;
    }
    return info;
}

WalAge wal_age(const FoundTexture& texture) {
    if (!texture.tga || !texture.wal) {
        return WalAge::current;
    }
    const int64_t made = texture.wal->status.modified;
    if (made < texture.tga->status.modified) {
        return WalAge::older_than_source;
    }
    if (texture.ini && made < texture.ini->status.modified && texture_section_info(texture)) {
        return WalAge::older_than_ini;
    }
    return WalAge::current;
}

// Findings that say of each TGA that it lacks its WAL would hide the others.
void fold_unconverted(const TextureSurvey& survey, std::vector<Finding>& findings) {
    const bool converted =
        std::any_of(survey.items.begin(), survey.items.end(), [](const auto& item) {
            const auto* texture = std::get_if<FoundTexture>(&item);
            return texture != nullptr && texture->tga && texture->wal;
        });
    const auto unconverted = std::count_if(findings.begin(), findings.end(), [](const Finding& f) {
        return f.code == FindingCode::tga_without_wal;
    });
    if (converted || unconverted < 2) {
        return;
    }
    std::erase_if(findings,
                  [](const Finding& f) { return f.code == FindingCode::tga_without_wal; });
    findings.push_back(
        {FindingCode::tga_without_wal, survey.textures_folder, 0,
         format_text(survey.png ? "no TGA or PNG has a WAL yet: a conversion with walsmith -png "
                                  "makes the WALs of the %d that it accepts"
                                : "no TGA has a WAL yet: a conversion with walsmith makes the "
                                  "WALs of the %d that it accepts",
                     static_cast<int>(unconverted))});
}

std::vector<Finding> survey_findings(const TextureSurvey& survey, const CheckSettings& settings) {
    std::vector<Finding> findings;
    NameBook names;
    for (const auto& item : survey.items) {
        std::vector<Finding> found;
        if (const auto* texture = std::get_if<FoundTexture>(&item)) {
            found = texture_findings(*texture, settings, &names);
        } else {
            found = ini_file_findings(std::get<FoundIni>(item), settings);
        }
        findings.insert(findings.end(), std::make_move_iterator(found.begin()),
                        std::make_move_iterator(found.end()));
    }
    check_animations(animation_frames(survey, settings.scale), findings);
    fold_unconverted(survey, findings);
    return findings;
}

}  // namespace walsmith
