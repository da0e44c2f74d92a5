// SPDX-License-Identifier: GPL-2.0-or-later
#include "findings/texture_survey.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/file_load.h"
#include "common/folder_walk.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/size_limit.h"
#include "common/text_format.h"
#include "findings/animation_findings.h"
#include "findings/ini_findings.h"
#include "findings/texture_names.h"
#include "jpeg/jpeg_size.h"
#include "png/png_file.h"
#include "wal/texture_info.h"
#include "wal/texture_tree.h"
#include "wal/wal_file.h"
#include "wal/wal_texture.h"

namespace walsmith {

namespace {

constexpr const char* kIniName = "textureinfo.ini";
// The signature and the IHDR chunk.
constexpr uint64_t kPngHeadBytes = 33;
// A JPEG's frame header comes after its APPn segments (64 KiB at most each); one further in
// is not looked for.
constexpr uint64_t kJpegHeadBytes = uint64_t{1} << 20;

bool is_file(const std::optional<FileStatus>& status) {
    return status && !status->is_folder;
}

struct SurveyWalk {
    TextureSurvey& survey;
    const std::string& textures_folder;
    // For each folder being walked, the WAL names its TGAs claim and the sections the
    // converter looks them up by.
    std::vector<std::set<std::string>> claimed;
    std::vector<std::set<std::string>> sections;

    void folder_listed(const std::string&, const std::vector<WalkEntry>& entries) {
        std::set<std::string>& wals = claimed.emplace_back();
        std::set<std::string>& applied = sections.emplace_back();
        for (const WalkEntry& entry : entries) {
            if (is_file(entry.status) && has_tga_extension(entry.name)) {
                wals.insert(wal_path(entry.name));
                applied.insert(
                    texture_section_name(derive_texture_name(entry.path, textures_folder)));
            }
        }
    }

    void file(const WalkEntry& entry) {
        if (!entry.status) {
            return;
        }
        FoundFile found{entry.path, entry.relative, *entry.status};
        std::string name = derive_texture_name(entry.path, textures_folder);
        if (has_tga_extension(entry.name)) {
            FoundTexture texture{std::move(name), std::move(found), std::nullopt};
            std::string wal = wal_path(entry.path);
            if (const auto status = file_status(wal); is_file(status)) {
                texture.wal = FoundFile{std::move(wal), wal_path(entry.relative), *status};
            }
            survey.items.emplace_back(std::move(texture));
        } else if (has_wal_extension(entry.name) && claimed.back().count(entry.name) == 0) {
            survey.items.emplace_back(
                FoundTexture{std::move(name), std::nullopt, std::move(found)});
        }
    }

    void folder_done(const std::string& folder) {
        claimed.pop_back();
        std::set<std::string> applied = std::move(sections.back());
        sections.pop_back();
        std::string path = folder + "/" + kIniName;
        if (is_file(file_status(path))) {
            survey.items.emplace_back(FoundIni{folder, std::move(path), std::move(applied)});
        }
    }
};

void check_pair(const FoundTexture& texture, bool refused, std::vector<Finding>& findings) {
    if (texture.tga && !texture.wal && !refused) {
        findings.push_back({FindingCode::tga_without_wal, texture.tga->path, 0,
                            "has no WAL yet: a conversion with walsmith makes it"});
    }
    if (texture.wal && !texture.tga) {
        findings.push_back({FindingCode::wal_without_tga, texture.wal->path, 0,
                            "has no TGA beside it: the converter cannot make it again "
                            "(walsmith-export makes a TGA of it)"});
    }
    if (texture.tga && texture.wal && texture.wal->status.modified < texture.tga->status.modified) {
        findings.push_back({FindingCode::wal_stale, texture.wal->path, 0,
                            "is older than its TGA: convert it again to ship the current "
                            "picture"});
    }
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

// The header of a WAL whose sides can be drawn; nothing for one too short or of side 0.
std::optional<WalHeader> drawable_header(std::span<const uint8_t> bytes) {
    const WalParse parse = parse_wal(bytes);
    if (parse.fault == WalFault::short_header || parse.fault == WalFault::zero_size ||
        parse.fault == WalFault::too_large) {
        return std::nullopt;
    }
    std::array<uint8_t, kWalHeaderSize> raw{};
    std::copy_n(bytes.begin(), raw.size(), raw.begin());
    return parse_wal_header(raw);
}

std::optional<FrameSize> tga_size(std::span<const uint8_t> bytes) {
    const auto tga = parse_tga(bytes);
    if (!tga || tga->header.width == 0 || tga->header.height == 0) {
        return std::nullopt;
    }
    return FrameSize{tga->header.width, tga->header.height};
}

// The first bytes of the file at `path`, when it is a file.
std::optional<std::vector<uint8_t>> file_head(const std::string& path, uint64_t count) {
    if (!is_file(file_status(path))) {
        return std::nullopt;
    }
    int error_number = 0;
    return load_file(path, count, error_number);
}

// An image an engine draws in place of the WAL, at `path`: one smaller than the WAL is
// ignored, one of other proportions is stretched over the WAL's texture coordinates.
void check_replacement(const std::string& path, const FrameSize& image, const WalHeader& wal,
                       std::vector<Finding>& findings) {
    const std::string sizes =
        format_text("is %ux%u, its WAL %ux%u", image.width, image.height, wal.width, wal.height);
    if (image.width < wal.width || image.height < wal.height) {
        findings.push_back(
            {FindingCode::image_smaller, path, 0,
             sizes + ": engines draw an image in place of its WAL only when it is at least as "
                     "large, so they ignore this one"});
    } else if (uint64_t{image.width} * wal.height != uint64_t{image.height} * wal.width) {
        findings.push_back(
            {FindingCode::image_aspect, path, 0,
             sizes + ": engines stretch an image drawn in place of its WAL over the WAL's "
                     "texture coordinates, so this one shows out of proportion; give it the "
                     "WAL's proportions"});
    }
}

// The TGA, PNG and JPEG beside a WAL, of its name.
void check_replacements(const FoundTexture& texture, const TgaLoad* tga, const WalLoad& wal,
                        std::vector<Finding>& findings) {
    const auto header = drawable_header(wal.bytes);
    if (!header) {
        return;
    }
    if (tga != nullptr) {
        if (const auto size = tga_size(tga->bytes)) {
            check_replacement(texture.tga->path, *size, *header, findings);
        }
    }
    const std::string& path = texture.wal->path;
    const std::string base = path.substr(0, path.size() - std::string_view(".wal").size());
    if (const auto head = file_head(base + ".png", kPngHeadBytes)) {
        if (const PngInspection png = inspect_png(*head); png.header) {
            check_replacement(base + ".png", {png.header->width, png.header->height}, *header,
                              findings);
        }
    }
    if (const auto head = file_head(base + ".jpg", kJpegHeadBytes)) {
        if (const JpegSize jpeg = read_jpeg_size(*head); jpeg.fault == JpegFault::none) {
            check_replacement(base + ".jpg", {jpeg.width, jpeg.height}, *header, findings);
        }
    }
}

std::string folder_of(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// The folders' textureinfo.ini files, parsed, by folder.
std::map<std::string, IniFile> survey_ini_files(const TextureSurvey& survey) {
    std::map<std::string, IniFile> files;
    for (const auto& item : survey.items) {
        if (const auto* ini = std::get_if<FoundIni>(&item)) {
            int error_number = 0;
            if (const auto bytes = load_file(ini->path, kSizeLimit, error_number)) {
                files.emplace(ini->folder, parse_ini(*bytes));
            }
        }
    }
    return files;
}

// A texture as a frame: a TGA's next frame and size as the converter will write them (its
// section's Animation= and Scale=; a run's -scale divides every frame alike), unless its WAL
// exists, whose size the game has; a WAL without a TGA as its header says.
AnimationFrame survey_frame(const FoundTexture& texture,
                            const std::map<std::string, IniFile>& ini_files) {
    AnimationFrame frame;
    frame.name = stored_texture_name(texture.name);
    std::optional<WalHeader> wal;
    if (texture.wal) {
        if (const auto head = file_head(texture.wal->path, kWalHeaderSize)) {
            if (head->size() == kWalHeaderSize) {
                std::array<uint8_t, kWalHeaderSize> raw{};
                std::copy_n(head->begin(), raw.size(), raw.begin());
                wal = parse_wal_header(raw);
            }
        }
    }
    if (wal && wal->width > 0 && wal->height > 0) {
        frame.size = FrameSize{wal->width, wal->height};
    }
    if (!texture.tga) {
        frame.path = texture.wal->path;
        frame.origin = NextFrameOrigin::header;
        if (wal) {
            frame.next = next_frame_name(*wal);
            frame.unterminated = frame.next.size() == wal->anim_name.size();
        }
        return frame;
    }
    frame.path = texture.tga->path;
    TextureInfo info;
    if (const auto ini = ini_files.find(folder_of(texture.tga->path)); ini != ini_files.end()) {
        BufferSink unprinted;
        lookup_texture_info(ini->second, ini->first, frame.name, info, unprinted);
    }
    frame.next = stored_texture_name(info.animation);
    if (!frame.size && !frame.next.empty()) {
        const uint32_t scale = info.scale.value_or(1);
        const auto head = file_head(texture.tga->path, kTgaHeaderSize);
        if (const auto size = head ? tga_size(*head) : std::nullopt;
            size && size->width % scale == 0 && size->height % scale == 0) {
            frame.size = FrameSize{size->width / scale, size->height / scale};
        }
    }
    return frame;
}

}  // namespace

TextureSurvey survey_textures(const std::string& textures_folder) {
    TextureSurvey survey{textures_folder, {}};
    SurveyWalk walk{survey, textures_folder, {}, {}};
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
                               const TextureLoads& loads, std::vector<Finding>& findings) {
    bool refused = false;
    std::optional<TgaLoad> own_tga;
    const TgaLoad* tga = loads.tga;
    if (texture.tga) {
        if (tga == nullptr) {
            tga = &own_tga.emplace(load_tga_for_check(texture.tga->path));
        }
        const size_t before = findings.size();
        check_tga(texture.tga->path, *tga, findings);
        refused = findings.size() > before && findings[before].code == FindingCode::tga_refused;
    }
    check_pair(texture, refused, findings);
    if (texture.wal) {
        std::optional<WalLoad> own_wal;
        const WalLoad& wal =
            loads.wal != nullptr ? *loads.wal : own_wal.emplace(load_wal(texture.wal->path));
        check_wal_file(*texture.wal, wal, texture.name, settings, findings);
        if (wal.opened) {
            check_replacements(texture, tga, wal, findings);
        }
    }
}

std::vector<Finding> ini_file_findings(const FoundIni& ini, const CheckSettings& settings) {
    std::vector<Finding> findings;
    int error_number = 0;
    const auto bytes = load_file(ini.path, kSizeLimit, error_number);
    if (!bytes) {
        findings.push_back({FindingCode::ini_unreadable, ini.path, 0,
                            "cannot be opened: " + system_error_text(error_number) +
                                "; the converter gives the folder's textures no numbers"});
        return findings;
    }
    check_ini(ini.folder, ini.path, parse_ini(*bytes), ini.applied, settings, findings);
    return findings;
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
    findings.push_back({FindingCode::tga_without_wal, survey.textures_folder, 0,
                        format_text("no TGA has a WAL yet: a conversion with walsmith makes the "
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
    std::vector<AnimationFrame> frames;
    const auto ini_files = survey_ini_files(survey);
    for (const auto& item : survey.items) {
        if (const auto* texture = std::get_if<FoundTexture>(&item)) {
            frames.push_back(survey_frame(*texture, ini_files));
        }
    }
    check_animations(frames, findings);
    fold_unconverted(survey, findings);
    return findings;
}

}  // namespace walsmith
