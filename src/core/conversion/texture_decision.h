// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/folder_walk.h"
#include "common/message_sink.h"
#include "core/conversion/conversion_plan.h"
#include "core/conversion/conversion_settings.h"

namespace walsmith {

// What a conversion decides of one file of a textures tree before it reads it: whether it is
// a source, which WAL it writes, whether another source of its folder wins that WAL, whether
// an existing WAL makes it skip, and what it is named and looked up under. Decided from the
// listing of the file's folder, so that a walk over the tree and a run that meets one file
// (given a fresh listing of its folder) decide alike.

// What decides which files are sources, made once for a run.
struct SourceRules {
    std::string textures_folder;  // texture names are taken below it
    SourceOptions sources = {};   // which kinds of file are sources besides TGAs
    bool skip_overwrite = false;  // a source whose WAL exists is left as it is
};

SourceRules source_rules(const ConversionSettings& settings, const std::string& textures_folder);

// What the decisions on a folder's files read from its listing, gathered once for them all.
struct SourceFolder {
    std::string path;  // the folder as listed: its textureinfo.ini is read once for its textures
    // With more than one kind of source, the WAL names its sources write, each with the first
    // source of the earliest kind that writes it: the one that wins it.
    struct Winner {
        size_t precedence = 0;  // of its kind (source_precedence)
        std::string path;
    };
    std::map<std::string, Winner> wal_winners;
};

SourceFolder source_folder(const std::string& folder, const std::vector<WalkEntry>& entries,
                           const SourceRules& rules);

// The kind of source a file is, or null when it is none (a folder, an entry whose status
// could not be read, another extension, a kind whose option the rules lack).
const SourceKind* source_kind(const WalkEntry& file, const SourceRules& rules);

enum class TextureVerdict {
    not_source,        // no texture: nothing is said of it
    passed_over,       // another source of its folder, of an earlier kind, writes its WAL and wins
    skipped_existing,  // its WAL exists and the rules leave it as it is
    converts,
};

struct TextureDecision {
    TextureVerdict verdict = TextureVerdict::not_source;
    // The rest is given for every source, whatever its verdict.
    const SourceKind* kind = nullptr;  // never null but for not_source
    std::string wal_path;              // the WAL it writes, beside it
    std::string folder;                // its folder, whose textureinfo.ini gives it its numbers
    std::string name;                  // its texture name at full length (derive_texture_name)
    std::string stored_name;           // the name as its WAL's header holds it
    std::string section;               // the textureinfo.ini section it is looked up under
    std::string winner;                // passed_over: the source that makes its WAL
    BufferSink messages;               // passed_over, skipped_existing: what the run says of it
};

// Whether a file is at a path now.
using PathCheck = std::function<bool(const std::string& path)>;

// The decision on `file`, an entry of the folder whose listing gave `folder`. `wal_exists` is
// asked only of a source that would otherwise convert, when the rules skip existing WALs; a
// walk that has a source of the same WAL still being converted answers once it is written.
TextureDecision decide_texture(const SourceFolder& folder, const WalkEntry& file,
                               const SourceRules& rules, const PathCheck& wal_exists);

// The stored names of a run's converted textures, each with the first source converted
// under it.
using StoredNames = std::unordered_map<std::string, std::string>;

// Enters the texture converted from `source_path` under `stored_name`: the warning when an
// earlier one has that name. Entered in walk order, so that the warnings do not depend on the
// number of workers.
std::optional<std::string> enter_stored_name(StoredNames& names, const std::string& stored_name,
                                             const std::string& source_path);

}  // namespace walsmith
