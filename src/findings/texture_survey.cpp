// SPDX-License-Identifier: GPL-2.0-or-later
#include "findings/texture_survey.h"

#include <algorithm>
#include <set>

#include "common/file_load.h"
#include "common/folder_walk.h"
#include "common/platform.h"
#include "common/size_limit.h"
#include "common/text_format.h"
#include "findings/animation_frames.h"
#include "findings/ini_findings.h"
#include "findings/replacement_images.h"
#include "findings/texture_names.h"
#include "wal/texture_info.h"
#include "wal/texture_tree.h"
#include "wal/wal_file.h"
#include "wal/wal_texture.h"

namespace walsmith {

namespace {

// Walks a textures folder into a list of TGA and WAL pairs and ini files, then turns that list
// into findings. survey_textures drives SurveyWalk, whose callbacks share two stacks with one
// level for each folder still open. survey_findings goes over the items in order with one
// NameBook, then runs the steps that look at the survey as a whole: the animation frames and the
// folding of missing-WAL findings. The findings of a single texture come in two halves, one about
// its name and one about its files; the second takes bytes that the caller has already loaded.
constexpr const char* kIniName = "textureinfo.ini";

// An entry without a status counts as no file, just as a folder does.
bool is_file(const std::optional<FileStatus>& status) {
    return status && !status->is_folder;
}

// The visitor that walk_tree calls. It relies on folder_listed coming before the files of that
// folder and folder_done after everything below it, so that back() of both stacks belongs to the
// folder at hand. It only refers to the survey and the folder path, which must outlive it.
struct SurveyWalk {
    TextureSurvey& survey;
    const std::string& textures_folder;
    // For each folder being walked, the WAL names its TGAs claim and the sections the
    // converter looks them up by.
    std::vector<std::set<std::string>> claimed;
    std::vector<std::set<std::string>> sections;

    // The claims are taken from the whole listing before any file is visited, so the result does
    // not depend on whether a TGA or its WAL comes first.
    void folder_listed(const std::string&, const std::vector<WalkEntry>& entries) {
        std::set<std::string>& wals = claimed.emplace_back();
        std::set<std::string>& applied = sections.emplace_back();
        for (const WalkEntry& entry : entries) {
            // A folder whose name ends like a TGA claims nothing, or it would hide a real WAL.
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
            // The WAL is looked up on disk by its derived path; a folder of that name leaves the
            // texture without a WAL.
            if (const auto status = file_status(wal); is_file(status)) {
                texture.wal = FoundFile{std::move(wal), wal_path(entry.relative), *status};
            }
            // A WAL gets an item of its own only when no TGA beside it claims its name; otherwise
            // it is already part of the TGA's item and would be reported twice.
            survey.items.emplace_back(std::move(texture));
        } else if (has_wal_extension(entry.name) && claimed.back().count(entry.name) == 0) {
            survey.items.emplace_back(
                FoundTexture{std::move(name), std::nullopt, std::move(found)});
        }
    }

    // Both levels are popped even when the folder has no ini, or the parent folder would be judged
    // by the claims of its child.
    void folder_done(const std::string& folder) {
        claimed.pop_back();
        // The set is moved out first because pop_back destroys it, and the ini item still needs
        // it.
        std::set<std::string> applied = std::move(sections.back());
        sections.pop_back();
        std::string path = folder + "/" + kIniName;
        if (is_file(file_status(path))) {
            survey.items.emplace_back(FoundIni{folder, std::move(path), std::move(applied)});
        }
    }
};

void check_pair(const FoundTexture& texture, bool refused, std::vector<Finding>& findings) {
    // A refused TGA gets no advice to convert it, since the conversion would not accept it.
    if (texture.tga && !texture.wal && !refused) {
        findings.push_back({FindingCode::tga_without_wal, texture.tga->path, 0,
                            "has no WAL yet: a conversion with walsmith makes it"});
    }
    if (texture.wal && !texture.tga) {
        findings.push_back({FindingCode::wal_without_tga, texture.wal->path, 0,
                            "has no TGA beside it: the converter cannot make it again "
                            "(walsmith-export makes a TGA of it)"});
    }
    // Only a strictly older WAL is stale; equal times count as current.
    if (texture.tga && texture.wal && texture.wal->status.modified < texture.tga->status.modified) {
        findings.push_back({FindingCode::wal_stale, texture.wal->path, 0,
                            "is older than its TGA: convert it again to ship the current "
                            "picture"});
    }
}

void check_wal_file(const FoundFile& wal, const WalLoad& load, const std::string& name,
                    const CheckSettings& settings, std::vector<Finding>& findings) {
    // Without bytes there is nothing to check, so an unopened WAL yields this one finding and no
    // others.
    if (!load.opened) {
        findings.push_back({FindingCode::wal_unreadable, wal.path, 0,
                            "cannot be opened: " + system_error_text(load.error_number) +
                                "; an engine running as this user cannot load it either"});
        return;
    }
    check_wal(wal.path, load.bytes, stored_texture_name(name), settings, findings);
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
    // The name half comes first, and with empty loads the second half reads the files itself.
    std::vector<Finding> findings = texture_name_findings(texture, names);
    add_texture_file_findings(texture, settings, {}, findings);
    return findings;
}

std::vector<Finding> texture_name_findings(const FoundTexture& texture, NameBook* names) {
    std::vector<Finding> findings;
    // At least one of the two files must be set, as it is in every item the survey makes. The TGA
    // stands for the texture when both exist.
    const FoundFile& named = texture.tga ? *texture.tga : *texture.wal;
    check_texture_name(texture.name, named.relative, named.path, findings);
    // A null book skips the collision check, for a caller that looks at one texture alone.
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
    // Bytes passed in are used as they are; otherwise own_tga holds the loaded ones until the
    // function ends. A caller may pass a TGA load only for a texture that has a TGA, because a
    // non-null pointer leads to its path being taken below.
    const TgaLoad* tga = loads.tga;
    if (texture.tga) {
        if (tga == nullptr) {
            tga = &own_tga.emplace(load_tga_for_check(texture.tga->path));
        }
        // The list may already hold findings, so only what check_tga adds is looked at. With 3
        // findings beforehand, findings[3] is the one tested, which means a refusal must be the
        // first finding that check_tga adds.
        const size_t before = findings.size();
        check_tga(texture.tga->path, *tga, findings);
        refused = findings.size() > before && findings[before].code == FindingCode::tga_refused;
    }
    check_pair(texture, refused, findings);
    if (texture.wal) {
        // Declared outside the choice below so that loaded bytes live as long as the reference to
        // them.
        std::optional<WalLoad> own_wal;
        const WalLoad& wal =
            loads.wal != nullptr ? *loads.wal : own_wal.emplace(load_wal(texture.wal->path));
        check_wal_file(*texture.wal, wal, texture.name, settings, findings);
        // The comparison needs the WAL's bytes; a missing TGA is passed on as a null path and an
        // empty span.
        if (wal.opened) {
            check_replacement_images(
                texture.wal->path, wal.bytes, tga != nullptr ? &texture.tga->path : nullptr,
                tga != nullptr ? tga->bytes : std::span<const uint8_t>{}, findings);
        }
    }
}

std::vector<Finding> ini_file_findings(const FoundIni& ini, const CheckSettings& settings) {
    std::vector<Finding> findings;
    int error_number = 0;
    const auto bytes = load_file(ini.path, kSizeLimit, error_number);
    // A failed load ends here with one finding, so an unreadable ini is never judged as an empty
    // one.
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
    // One texture with both files is enough to keep the findings separate, since the folder has
    // then been converted at least in part.
    const bool converted =
        std::any_of(survey.items.begin(), survey.items.end(), [](const auto& item) {
            const auto* texture = std::get_if<FoundTexture>(&item);
            return texture != nullptr && texture->tga && texture->wal;
        });
    const auto unconverted = std::count_if(findings.begin(), findings.end(), [](const Finding& f) {
        return f.code == FindingCode::tga_without_wal;
    });
    // A single finding stays as it is. Five TGAs and no pair become one finding on the folder with
    // the count 5; refused TGAs are not in the count because check_pair added nothing for them.
    if (converted || unconverted < 2) {
        return;
    }
    // The old findings go before the summary is added, because it carries the same code and would
    // be erased with them.
    std::erase_if(findings,
                  [](const Finding& f) { return f.code == FindingCode::tga_without_wal; });
    findings.push_back({FindingCode::tga_without_wal, survey.textures_folder, 0,
                        format_text("no TGA has a WAL yet: a conversion with walsmith makes the "
                                    "WALs of the %d that it accepts",
                                    static_cast<int>(unconverted))});
}

std::vector<Finding> survey_findings(const TextureSurvey& survey, const CheckSettings& settings) {
    std::vector<Finding> findings;
    // One book serves the whole survey, so that names collide across folders too.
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
    check_animations(animation_frames(survey), findings);
    // Folding comes last because it counts over the complete list.
    fold_unconverted(survey, findings);
    return findings;
}

}  // namespace walsmith
