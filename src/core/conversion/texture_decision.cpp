// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/conversion/texture_decision.h"

#include "common/text_format.h"
#include "core/texture/texture_files.h"
#include "core/texture/texture_name.h"

namespace walsmith {

// Settles what becomes of each entry of a textures folder from its name and status alone, opening
// no file. source_folder goes through the listing first and notes, per WAL name, the source that
// wins it; decide_texture then compares a single entry with those winners and, if it still stands,
// with the WAL already there. Both must be given the same rules, or the winners would not match
// the kinds being decided. enter_stored_name comes last, for textures that did convert.
SourceRules source_rules(const ConversionSettings& settings, const std::string& textures_folder) {
    return {textures_folder, settings.sources, settings.skip_overwrite};
}

SourceFolder source_folder(const std::string& folder, const std::vector<WalkEntry>& entries,
                           const SourceRules& rules) {
    SourceFolder listed{folder, {}};
    // With one kind of source no file is passed over: nothing to gather.
    if (enabled_kind_count(rules.sources) < 2) {
        return listed;
    }
    for (const WalkEntry& entry : entries) {
        const SourceKind* kind = source_kind(entry, rules);
        if (kind == nullptr) {
            continue;
        }
        const size_t precedence = source_precedence(*kind);
        const auto [winner, first] = listed.wal_winners.try_emplace(
            wal_path(entry.name), SourceFolder::Winner{precedence, entry.path});
        // Strictly less, so that between two sources of equal precedence the one listed first
        // stays the winner.
        if (!first && precedence < winner->second.precedence) {
            winner->second = {precedence, entry.path};
        }
    }
    return listed;
}

const SourceKind* source_kind(const WalkEntry& file, const SourceRules& rules) {
    if (!file.status || file.status->is_folder) {
        return nullptr;
    }
    return source_kind_of(file.name, rules.sources);
}

TextureDecision decide_texture(const SourceFolder& folder, const WalkEntry& file,
                               const SourceRules& rules, const PathCheck& wal_exists) {
    TextureDecision decision;
    decision.kind = source_kind(file, rules);
    if (decision.kind == nullptr) {
        return decision;
    }
    decision.wal_path = wal_path(file.path);
    decision.folder = folder.path;
    decision.name = derive_texture_name(file.path, rules.textures_folder);
    decision.stored_name = stored_texture_name(decision.name);
    decision.section = texture_section_name(decision.name);
    // Both pointers look into strings that must stay unchanged until the messages below are
    // formatted.
    const char* path = file.path.c_str();
    const char* wal = decision.wal_path.c_str();
    // Looked up by bare file name, the key source_folder used. The winner itself has equal
    // precedence, not lower, so it passes this test; a folder with no winners gathered passes over
    // nothing.
    if (const auto winner = folder.wal_winners.find(wal_path(file.name));
        winner != folder.wal_winners.end() &&
        winner->second.precedence < source_precedence(*decision.kind)) {
        decision.verdict = TextureVerdict::passed_over;
        decision.winner = winner->second.path;
        const char* won = decision.winner.c_str();
        decision.messages.err(
            format_text("Warning: %s and %s both make %s; converting %s\n", path, won, wal, won));
        return decision;
    }
    // The flag is tested first, so wal_exists may be empty when the rules do not skip; calling an
    // empty std::function throws.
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
    // try_emplace leaves an earlier entry alone, so a third texture of the same name is warned
    // about against the first, not the second.
    const auto [earlier, first] = names.try_emplace(stored_name, source_path);
    if (first) {
        return std::nullopt;
    }
    return format_text("Warning: %s and %s are both stored as texture name '%s'\n",
                       earlier->second.c_str(), source_path.c_str(), stored_name.c_str());
}

}  // namespace walsmith
