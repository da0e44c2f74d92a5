// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "common/file_system.h"
#include "core/findings/file_findings.h"
#include "core/findings/finding.h"
#include "core/findings/index255_findings.h"
#include "core/findings/name_findings.h"
#include "core/loading/wal_load.h"
#include "core/source/source_kind.h"
#include "core/texture/texture_info.h"
#include "formats/ini/ini_file.h"
#include "formats/wal/wal_file.h"

namespace walsmith {

// What one walk over a game's textures folder found, and the findings on it. The walk only
// lists and queries statuses; the findings read each file once, with the converter's own
// loaders and rules.

struct FoundFile {
    std::string path;      // as the walk names it: the folder walked, "/", the path below it
    std::string relative;  // the path below the textures folder, "/"-separated
    FileStatus status;
};

// A folder's textureinfo.ini, read once by the walk when it lists the folder: for the
// findings on the file and for its textures, whose WALs it may be newer than.
struct SurveyIni {
    std::string path;
    FileStatus status;
    std::optional<IniFile> file;  // nothing when it cannot be read
    int error_number = 0;         // why
};

// One texture: a source with the WAL the converter writes for it when that exists, or a WAL
// that belongs to no source beside it.
struct FoundTexture {
    std::string name;  // the converter's name of it (derive_texture_name), at full length
    std::optional<FoundFile> source;
    std::optional<FoundFile> wal;
    const SourceKind* kind = nullptr;  // the source's kind; null without a source
    // Sources beside it of later kinds that would write its WAL, which the converter passes
    // over (a PNG beside a TGA with -png).
    std::vector<FoundFile> passed_over;
    std::shared_ptr<const SurveyIni> ini;  // its folder's textureinfo.ini, if it has one
};

// Whether a texture's WAL is older than what a conversion makes it from: its source, or the
// textureinfo.ini section the converter applies to it (there by its name).
enum class WalAge { current, older_than_source, older_than_ini };
WalAge wal_age(const FoundTexture& texture);

// The texture's numbers and settings as the converter takes them from its folder's
// textureinfo.ini (nothing printed); nothing when no section there names it.
std::optional<TextureInfo> texture_section_info(const FoundTexture& texture);

// A folder's textureinfo.ini, met when the walk has finished the folder (as -scanini
// meets it).
struct FoundIni {
    std::string folder;
    std::string path;
    std::set<std::string> applied;  // the sections the converter looks the folder's TGAs up by
    std::shared_ptr<const SurveyIni> ini;
};

struct TextureSurvey {
    std::string textures_folder;                              // as given to the walk
    std::vector<std::variant<FoundTexture, FoundIni>> items;  // in walk order
    SourceOptions sources = {};                               // the kinds that are textures
};

// Loads a texture's source with everything the checks of file_findings.h read (a TGA: the
// stream its gate decodes, and the pixels of a 32-bit image); the whole file for the findings
// that match colours (with a matcher in `settings`). `before_rest` as for its kind's load.
SourceFile load_source_for_check(const FoundTexture& texture, const CheckSettings& settings,
                                 const BeforeRest& before_rest);

// Walks `textures_folder` (the converter's walk: entries whose status cannot be read are
// passed over), with the kinds of source of `sources` as a conversion with their options
// walks it.
TextureSurvey survey_textures(const std::string& textures_folder,
                              const SourceOptions& sources = {});

// Every finding of one texture, in the order name, TGA, WAL. Collisions with the textures
// before it are found when `names` is given (which the texture is then entered in).
std::vector<Finding> texture_findings(const FoundTexture& texture, const CheckSettings& settings,
                                      NameBook* names = nullptr);

// The same in two steps, for a caller that reads the files anyway and finds in parallel: the
// name's findings, which depend on the textures before it and so are made in walk order, then
// those of its files, appended. `loads` may hold the texture's files as the caller loaded them
// (a source with at least what load_source_for_check reads, a WAL by load_wal); a file not given is
// loaded here. Where `index255` is given, it gets how the texture's levels use index 255, as the
// opaque-index-255 finding counts them (nothing where that was not told: see index255_findings.h).
std::vector<Finding> texture_name_findings(const FoundTexture& texture, NameBook* names);
struct TextureLoads {
    const SourceFile* source = nullptr;
    const WalLoad* wal = nullptr;
    // What the caller's decoding of `source` tells its checks, read instead of decoding it
    // again.
    const SourceCheck* checked = nullptr;
    // Its picture as the conversion reads it, when the caller decoded it.
    const SourceImage* converted = nullptr;
};
void add_texture_file_findings(const FoundTexture& texture, const CheckSettings& settings,
                               const TextureLoads& loads, std::vector<Finding>& findings,
                               std::optional<Index255Use>* index255 = nullptr);

// The findings of one ini file, as the walk read it.
std::vector<Finding> ini_file_findings(const FoundIni& ini, const CheckSettings& settings);

// Before a first conversion, when no TGA of the survey has a WAL, the tga-without-wal findings
// (two or more) become one on the textures folder, at the end.
void fold_unconverted(const TextureSurvey& survey, std::vector<Finding>& findings);

// Every finding of the survey, in walk order, then those of its animation chains
// (check_animations), folded as above.
std::vector<Finding> survey_findings(const TextureSurvey& survey, const CheckSettings& settings);

}  // namespace walsmith
