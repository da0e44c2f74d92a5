// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/conversion/texture_decision.h"

#include "common/text_format.h"
#include "core/texture/texture_files.h"
#include "core/texture/texture_name.h"

namespace walsmith {

SourceRules source_rules(const ConversionSettings& settings, const std::string& textures_folder) {
    return {textures_folder, settings.png, settings.skip_overwrite};
}

SourceFolder source_folder(const std::string& folder, const std::vector<WalkEntry>& entries,
                           const SourceRules& rules) {
    SourceFolder listed{folder, {}};
    // Without PNG sources no file is passed over: nothing to gather.
    if (!rules.png) {
        return listed;
    }
    for (const WalkEntry& entry : entries) {
        if (source_format(entry, rules) == SourceFormat::tga) {
            listed.tga_wals.try_emplace(wal_path(entry.name), entry.path);
        }
    }
    return listed;
}

std::optional<SourceFormat> source_format(const WalkEntry& file, const SourceRules& rules) {
    if (!file.status || file.status->is_folder) {
        return std::nullopt;
    }
    if (has_tga_extension(file.name)) {
        return SourceFormat::tga;
    }
    if (rules.png && has_png_extension(file.name)) {
        return SourceFormat::png;
    }
    return std::nullopt;
}

TextureDecision decide_texture(const SourceFolder& folder, const WalkEntry& file,
                               const SourceRules& rules, const PathCheck& wal_exists) {
    TextureDecision decision;
    const auto format = source_format(file, rules);
    if (!format) {
        return decision;
    }
    decision.format = *format;
    decision.wal_path = wal_path(file.path);
    decision.folder = folder.path;
    decision.name = derive_texture_name(file.path, rules.textures_folder);
    decision.stored_name = stored_texture_name(decision.name);
    decision.section = texture_section_name(decision.name);
    const char* path = file.path.c_str();
    const char* wal = decision.wal_path.c_str();
    if (*format == SourceFormat::png) {
        if (const auto tga = folder.tga_wals.find(wal_path(file.name));
            tga != folder.tga_wals.end()) {
            decision.verdict = TextureVerdict::passed_over;
            decision.winner = tga->second;
            decision.messages.err(format_text("Warning: %s and %s both make %s; converting %s\n",
                                              path, tga->second.c_str(), wal, tga->second.c_str()));
            return decision;
        }
    }
    if (rules.skip_overwrite && wal_exists(decision.wal_path)) {
        decision.verdict = TextureVerdict::skipped_existing;
        decision.messages.err(format_text("Skipping %s (WAL exists: %s)\n", path, wal));
        return decision;
    }
    decision.verdict = TextureVerdict::converts;
    return decision;
}

std::optional<std::string> enter_stored_name(StoredNames& names, const std::string& stored_name,
                                             const std::string& source_path) {
    const auto [earlier, first] = names.try_emplace(stored_name, source_path);
    if (first) {
        return std::nullopt;
    }
    return format_text("Warning: %s and %s are both stored as texture name '%s'\n",
                       earlier->second.c_str(), source_path.c_str(), stored_name.c_str());
}

}  // namespace walsmith
