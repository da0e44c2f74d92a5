// SPDX-License-Identifier: GPL-2.0-or-later
#include "findings/texture_survey.h"

#include <set>

#include "common/file_load.h"
#include "common/folder_walk.h"
#include "common/platform.h"
#include "common/size_limit.h"
#include "common/text_format.h"
#include "findings/ini_findings.h"
#include "findings/texture_names.h"
#include "wal/texture_info.h"
#include "wal/texture_tree.h"
#include "wal/wal_file.h"
#include "wal/wal_texture.h"

namespace walsmith {

namespace {

constexpr const char* kIniName = "textureinfo.ini";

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
                            format_text("has no WAL (%s): it is not converted yet",
                                        wal_path(texture.tga->path).c_str())});
    }
    if (texture.wal && !texture.tga) {
        findings.push_back({FindingCode::wal_without_tga, texture.wal->path, 0,
                            "has no TGA beside it: the converter cannot make it again"});
    }
    if (texture.tga && texture.wal && texture.wal->status.modified < texture.tga->status.modified) {
        findings.push_back({FindingCode::wal_stale, texture.wal->path, 0,
                            format_text("is older than its TGA %s: convert again to ship the "
                                        "current picture",
                                        texture.tga->path.c_str())});
    }
}

void check_wal_file(const FoundFile& wal, const WalLoad& load, const std::string& name,
                    const CheckSettings& settings, std::vector<Finding>& findings) {
    if (!load.opened) {
        findings.push_back({FindingCode::wal_unreadable, wal.path, 0,
                            "cannot be opened: " + system_error_text(load.error_number)});
        return;
    }
    check_wal(wal.path, load.bytes, stored_texture_name(name), settings, findings);
}

}  // namespace

TextureSurvey survey_textures(const std::string& textures_folder) {
    TextureSurvey survey;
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
    if (texture.tga) {
        const size_t before = findings.size();
        if (loads.tga != nullptr) {
            check_tga(texture.tga->path, *loads.tga, findings);
        } else {
            check_tga(texture.tga->path, load_tga_for_check(texture.tga->path), findings);
        }
        refused = findings.size() > before && findings[before].code == FindingCode::tga_refused;
    }
    check_pair(texture, refused, findings);
    if (texture.wal) {
        if (loads.wal != nullptr) {
            check_wal_file(*texture.wal, *loads.wal, texture.name, settings, findings);
        } else {
            check_wal_file(*texture.wal, load_wal(texture.wal->path), texture.name, settings,
                           findings);
        }
    }
}

std::vector<Finding> ini_file_findings(const FoundIni& ini, const CheckSettings& settings) {
    std::vector<Finding> findings;
    int error_number = 0;
    const auto bytes = load_file(ini.path, kSizeLimit, error_number);
    if (!bytes) {
        findings.push_back({FindingCode::ini_unreadable, ini.path, 0,
                            "cannot be opened: " + system_error_text(error_number)});
        return findings;
    }
    check_ini(ini.folder, ini.path, parse_ini(*bytes), ini.applied, settings, findings);
    return findings;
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
    return findings;
}

}  // namespace walsmith
