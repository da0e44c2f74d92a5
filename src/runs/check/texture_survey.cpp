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

// Walks a textures tree into a list of textures and ini files, then turns the list into findings.
// SurveyWalk keeps a stack of the folders being walked: folder_listed decides on the whole listing
// ahead, file records the textures, and folder_done adds the folder's ini and pops the entry. The
// finding functions work on the stored items, so they serve one texture at a time or the whole
// survey. survey_findings goes through all items and then adds what needs them together, the
// animation chains and the folding of missing-WAL findings.
constexpr const char* kIniName = "textureinfo.ini";
// A JPEG's frame header comes after its APPn segments (64 KiB at most each); one further in
// is not looked for.
constexpr uint64_t kJpegHeadBytes = uint64_t{1} << 20;

// A missing path and a folder both count as no file, so a folder that bears the name of an ini or
// a WAL is ignored.
bool is_file(const std::optional<FileStatus>& status) {
    return status && !status->is_folder;
}

// What the walk knows of a folder being walked.
struct ListedFolder {
    // Shared because the survey's items go on using it after this entry is popped.
    std::shared_ptr<const SurveyIni> ini;  // its textureinfo.ini, if it has one
    SourceFolder sources;
    std::set<std::string> claimed;   // the WALs its TGAs (and PNGs) write
    std::set<std::string> sections;  // the sections the converter looks them up by
    // With -png, the PNGs that a TGA's WAL passes over, by WAL, until the first TGA of the WAL
    // takes them.
    std::map<std::string, std::vector<FoundFile>> passed_over;
};

// Null means that the folder has no ini. One that exists but cannot be loaded still gives an
// object, with `file` empty and the error number kept, so that ini_file_findings can report it.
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

    // The listing and the visit of a single file both decide through here, so they apply the same
    // rules.
    TextureDecision decide(const ListedFolder& listed, const WalkEntry& entry) const {
        return decide_texture(listed.sources, entry, rules, path_exists);
    }

    // Goes through the whole listing before the files are visited, because what a WAL is depends
    // on its neighbours: `a.wal` may be visited before `a.tga`, and only the claims gathered here
    // tell that it has a source.
    void folder_listed(const std::string& folder, const std::vector<WalkEntry>& entries) {
        ListedFolder& listed = folders.emplace_back();
        listed.ini = read_survey_ini(folder);
        // Has to be filled before the loop, since decide reads it.
        listed.sources = source_folder(folder, entries, rules);
        for (const WalkEntry& entry : entries) {
            const TextureDecision decision = decide(listed, entry);
            if (decision.verdict == TextureVerdict::not_source) {
                continue;
            }
            // A passed-over source claims its WAL and section as well.
            listed.claimed.insert(decision.wal_path);
            listed.sections.insert(decision.section);
            if (decision.verdict == TextureVerdict::passed_over) {
                listed.passed_over[decision.wal_path].push_back(
                    {entry.path, entry.relative, *entry.status});
            }
        }
    }

    // Records an entry as a source with its WAL, as a WAL on its own, or not at all. It needs the
    // folder's entry from folder_listed.
    void file(const WalkEntry& entry) {
        if (!entry.status) {
            return;
        }
        // Subfolders that are finished have been popped, so the innermost entry is the folder of
        // this file.
        ListedFolder& listed = folders.back();
        FoundFile found{entry.path, entry.relative, *entry.status};
        TextureDecision decision = decide(listed, entry);
        switch (decision.verdict) {
            case TextureVerdict::passed_over:
                return;  // the first TGA of its WAL tells of it
            case TextureVerdict::not_source:
                // A claimed WAL gets no item here, because the item of its source looks it up;
                // recording it too would report the texture twice.
                if (has_wal_extension(entry.name) && listed.claimed.count(entry.path) == 0) {
                    survey.items.emplace_back(
                        FoundTexture{derive_texture_name(entry.path, rules.textures_folder),
                                     std::nullopt,
                                     std::move(found),
                                     nullptr,
                                     {},
                                     listed.ini});
                }
                return;
            // Both verdicts leave a texture to record; whether its WAL exists is looked up below.
            case TextureVerdict::skipped_existing:
            case TextureVerdict::converts:
                break;
        }
        // Only the name is moved out of the decision, whose wal_path is still needed below.
        FoundTexture texture{std::move(decision.name),
                             std::move(found),
                             std::nullopt,
                             decision.kind,
                             {},
                             listed.ini};
        // The PNGs are moved out and their entry erased, so a second source that writes the same
        // WAL does not report them again.
        if (const auto pngs = listed.passed_over.find(decision.wal_path);
            pngs != listed.passed_over.end()) {
            texture.passed_over = std::move(pngs->second);
            listed.passed_over.erase(pngs);
        }
        // Without a WAL on disk the field stays empty, which later means not converted yet.
        if (const auto status = file_status(decision.wal_path); is_file(status)) {
            texture.wal = FoundFile{decision.wal_path, wal_path(entry.relative), *status};
        }
        survey.items.emplace_back(std::move(texture));
    }

    // The ini's item comes after the folder's textures and takes the sections they are looked up
    // by. The set can be moved out because the entry is popped next, but that makes this the last
    // use of it.
    void folder_done(const std::string& folder) {
        ListedFolder& listed = folders.back();
        if (listed.ini) {
            survey.items.emplace_back(
                FoundIni{folder, listed.ini->path, std::move(listed.sections), listed.ini});
        }
        folders.pop_back();
    }
};

// Compares the two halves of a texture and adds at most one finding: the first two tests each need
// one half to be absent, and wal_age answers current unless both are there.
void check_pair(const FoundTexture& texture, bool refused, std::vector<Finding>& findings) {
    // A refused source is not told to convert, since the converter would not accept it.
    if (texture.source && !texture.wal && !refused) {
        findings.push_back({FindingCode::tga_without_wal, texture.source->path, 0,
                            "has no WAL yet: a conversion with " +
                                converter_command(*texture.kind) + " makes it"});
    }
    if (texture.wal && !texture.source) {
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
                                            texture.kind->name)});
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
    // `e1/wall.tga` gives `wall.tga`; a path without a slash is returned whole.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Each finding is placed on the file that loses, while its text names the winner: for `wall.png`
// beside `wall.tga` it says that wall.wal is made of wall.tga. It needs a texture with a source,
// and kind_of_file must know each passed-over file, as both are followed without a test.
void check_passed_over(const FoundTexture& texture, std::vector<Finding>& findings) {
    for (const FoundFile& other : texture.passed_over) {
        findings.push_back({FindingCode::png_beside_tga, other.path, 0,
                            format_text("the converter makes %s of %s and passes this %s over "
                                        "(a %s wins); remove the one that is not the texture",
                                        file_name(wal_path(other.path)).c_str(),
                                        file_name(texture.source->path).c_str(),
                                        kind_of_file(other.path)->name, texture.kind->name)});
    }
}

// The images beside the WAL at `wal_path` that engines draw in place of it: the texture's
// source (null when it has none) from the bytes it was loaded with, when it is a TGA or the
// PNG "<name>.png", else "<name>.png" and "<name>.jpg", whose first bytes are read here (a
// JPEG's frame header within its first MiB). Nothing is read for a WAL whose sides cannot be
// drawn.
void check_images_beside(const std::string& wal_path, std::span<const uint8_t> wal_bytes,
                         const SourceFile* source, std::vector<Finding>& findings) {
    const auto wal = drawable_wal_header(wal_bytes);
    if (!wal) {
        return;
    }
    // Cuts by length, not by content, so `wall.WAL` gives `wall` too.
    const std::string base = wal_path.substr(0, wal_path.size() - std::string_view(".wal").size());
    const std::string png_path = base + ".png";
    // A TGA source is drawn by the name it has; a PNG only by the one engines look for.
    const bool source_beside =
        source != nullptr && (source->kind == &default_source_kind() || source->path == png_path);
    if (source_beside) {
        if (const auto sides = source->kind->sides(source->load.bytes)) {
            check_replacement_image(source->path, sides->width, sides->height, *wal, findings);
        }
    }
    int error_number = 0;
    // The PNG is read here unless it is the source itself and is held, in which case the branch
    // above has dealt with it. A TGA source therefore still has the PNG beside it examined.
    if (!source_beside || source->path != png_path || !source->held) {
        if (const auto head = load_file(png_path, kPngInspectedBytes, error_number)) {
            if (const PngInspection png = inspect_png(*head); png.header) {
                check_replacement_image(png_path, png.header->width, png.header->height, *wal,
                                        findings);
            }
        }
    }
    const std::string jpeg_path = base + ".jpg";
    // A JPEG that is absent, or whose size cannot be read from these bytes, adds no finding.
    if (const auto head = load_file(jpeg_path, kJpegHeadBytes, error_number)) {
        if (const JpegSize jpeg = read_jpeg_size(*head); jpeg.fault == JpegFault::none) {
            check_replacement_image(jpeg_path, jpeg.width, jpeg.height, *wal, findings);
        }
    }
}

// A WAL that did not open gives one finding and returns, as there is no content to check.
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
    // Takes off the file name and the slash before it: `t/e1/textureinfo.ini` gives `t/e1`. This
    // relies on read_survey_ini having built the path with that very name.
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
        // A WAL that is given but cannot be parsed means no answer; the source is not judged in
        // its place.
        if (!view) {
            return std::nullopt;
        }
    }
    const FoundFile& file = *texture.source;
    // Takes the relative path and its slash off the end: `g/textures/e1/a.tga` with `e1/a.tga`
    // leaves `g/textures`. The relative path must be the tail of the full one.
    const std::string textures_folder =
        file.path.substr(0, file.path.size() - file.relative.size() - 1);
    FolderIni ini;
    // An ini that could not be loaded leaves the default FolderIni, the same as a folder without
    // one.
    if (texture.ini && texture.ini->file) {
        ini = FolderIni{ini_folder(*texture.ini), texture.ini->file};
    }
    ConversionSettings conversion;
    conversion.sources = settings.sources;
    conversion.indexed = settings.indexed;
    conversion.scale = settings.scale;
    // The matcher is dereferenced, so callers must have one; add_texture_file_findings ensures
    // this by keeping source_bytes empty when there is none.
    const ConversionContext context{conversion, *settings.matcher, textures_folder, nullptr,
                                    settings.dither_plans};
    const CheckedSource checked{file.path, texture.kind, source, ini, converted};
    // With a WAL the answer describes the levels it holds, and otherwise those a conversion would
    // make.
    return view ? wal_index255_use(*view, checked, context)
                : converted_index255_use(checked, context);
}

}  // namespace

// Needs a texture with a source, since its path and kind are followed without a test.
SourceFile load_source_for_check(const FoundTexture& texture, const CheckSettings& settings,
                                 const BeforeRest& before_rest) {
    // The findings that match colours convert the picture.
    const SourceReading reading =
        settings.matcher != nullptr ? SourceReading::conversion : SourceReading::findings;
    return load_source(*texture.kind, texture.source->path, reading, before_rest);
}

// The walk fills `survey` through a reference, so the list is complete when walk_tree returns.
TextureSurvey survey_textures(const std::string& textures_folder, const SourceOptions& sources) {
    TextureSurvey survey{textures_folder, {}, sources};
    SurveyWalk walk{survey, {textures_folder, sources, false}, {}};
    walk_tree(textures_folder, walk);
    return survey;
}

// Joins the name and file findings of one texture. No loads are handed over, so the files are
// loaded within the call.
std::vector<Finding> texture_findings(const FoundTexture& texture, const CheckSettings& settings,
                                      NameBook* names) {
    std::vector<Finding> findings = texture_name_findings(texture, names);
    add_texture_file_findings(texture, settings, {}, findings);
    return findings;
}

std::vector<Finding> texture_name_findings(const FoundTexture& texture, NameBook* names) {
    std::vector<Finding> findings;
    // With both files present the source gives the name its path, so findings on the name fall on
    // the file the texture is made from. One of the two must exist.
    const FoundFile& named = texture.source ? *texture.source : *texture.wal;
    check_texture_name(texture.name, named.relative, named.path, findings);
    // Collisions show only among textures entered in the same book, which is why survey_findings
    // keeps one for its whole loop; a null book leaves the check out.
    if (names != nullptr) {
        if (auto collision = names->enter(texture.name, named.path)) {
            findings.push_back(std::move(*collision));
        }
    }
    return findings;
}

// The source comes first because its verdict steers the rest: a refused one gets neither the
// missing-WAL finding nor the index 255 checks. Files the caller has loaded come in `loads`, and a
// null one is loaded here. When `index255` is given, the use that was found is stored there.
void add_texture_file_findings(const FoundTexture& texture, const CheckSettings& settings,
                               const TextureLoads& loads, std::vector<Finding>& findings,
                               std::optional<Index255Use>* index255) {
    bool refused = false;
    // Keeps a source loaded here alive to the end of the function, where check_images_beside still
    // reads it through the pointer.
    std::optional<SourceFile> own_source;
    const SourceFile* source = nullptr;
    if (texture.source) {
        source = loads.source != nullptr
                     ? loads.source
                     : &own_source.emplace(load_source_for_check(texture, settings, {}));
        refused = loads.checked != nullptr ? !check_source(*source, *loads.checked, findings)
                                           : !check_source(*source, settings.indexed, findings);
        check_passed_over(texture, findings);
    }
    std::span<const uint8_t> source_bytes;
    // The span stays empty for a refused source or without a matcher, and that emptiness is what
    // turns off both index 255 branches below.
    if (texture.source && !refused && settings.matcher != nullptr) {
        source_bytes = source->load.bytes;
    }
    std::optional<Index255Use> own_use;
    std::optional<Index255Use>& use = index255 != nullptr ? *index255 : own_use;
    const std::string converter = texture.kind != nullptr ? converter_command(*texture.kind) : "";
    const Index255Origin origin{!texture.wal, converter.c_str(),
                                texture.kind != nullptr ? texture.kind->name : ""};
    // Before a first conversion the finding is placed on the source; once there is a WAL, the
    // later branch places it on the WAL. The tests exclude each other, so only one of them sets
    // `use`.
    if (!source_bytes.empty() && !texture.wal) {
        use = index255_use(texture, source_bytes, nullptr, settings, loads.converted);
        if (use) {
            check_index255(texture.source->path, *use, origin, findings);
        }
    }
    check_pair(texture, refused, findings);
    if (texture.wal) {
        std::optional<WalLoad> own_wal;
        const WalLoad& wal =
            loads.wal != nullptr ? *loads.wal : own_wal.emplace(load_wal(texture.wal->path));
        check_wal_file(*texture.wal, wal, texture.name, settings, findings);
        if (!source_bytes.empty() && wal.opened) {
            use = index255_use(texture, source_bytes, &wal.bytes, settings, loads.converted);
            if (use) {
                check_index255(texture.wal->path, *use, origin, findings);
            }
        }
        // For a WAL without a source the pointer is null, and the images beside it are then sought
        // by name alone.
        if (wal.opened) {
            check_images_beside(texture.wal->path, wal.bytes, source, findings);
        }
    }
}

std::vector<Finding> ini_file_findings(const FoundIni& ini, const CheckSettings& settings) {
    std::vector<Finding> findings;
    // An ini that could not be loaded gives this one finding, since there are no sections to
    // check.
    if (!ini.ini->file) {
        findings.push_back({FindingCode::ini_unreadable, ini.path, 0,
                            "cannot be opened: " + system_error_text(ini.ini->error_number) +
                                "; the converter gives the folder's textures no numbers"});
        return findings;
    }
    check_ini(ini.folder, ini.path, *ini.ini->file, ini.applied, path_exists, settings, findings);
    return findings;
}

// Empty when there is no readable ini and also when the ini has no section for the texture;
// callers cannot tell these apart. survey_frame then uses a default TextureInfo, and wal_age lets
// the ini's date pass.
std::optional<TextureInfo> texture_section_info(const FoundTexture& texture) {
    if (!texture.ini || !texture.ini->file) {
        return std::nullopt;
    }
    TextureInfo info;
    // Takes the lines the lookup would print and is dropped on return, so they do not reach the
    // report.
    BufferSink unprinted;
    if (!lookup_texture_info(*texture.ini->file, ini_folder(*texture.ini),
                             stored_texture_name(texture.name), info, unprinted)) {
        return std::nullopt;
    }
    return info;
}

// Compares modification times strictly: a WAL of time 100 is current beside a source of 100 and
// stale beside one of 101. A texture with only one half has nothing to compare and is current.
WalAge wal_age(const FoundTexture& texture) {
    if (!texture.source || !texture.wal) {
        return WalAge::current;
    }
    const int64_t made = texture.wal->status.modified;
    if (made < texture.source->status.modified) {
        return WalAge::older_than_source;
    }
    // Reached only when the source is not newer, so a WAL older than both is reported for its
    // source. An ini without a section for this texture does not age the WAL, and comparing the
    // times first spares the section lookup in most cases where it cannot matter.
    if (texture.ini && made < texture.ini->status.modified && texture_section_info(texture)) {
        return WalAge::older_than_ini;
    }
    return WalAge::current;
}

// Findings that say of each TGA that it lacks its WAL would hide the others.
void fold_unconverted(const TextureSurvey& survey, std::vector<Finding>& findings) {
    // One texture with both halves shows that the tree is at least partly converted, and then the
    // separate findings stay.
    const bool converted =
        std::any_of(survey.items.begin(), survey.items.end(), [](const auto& item) {
            const auto* texture = std::get_if<FoundTexture>(&item);
            return texture != nullptr && texture->source && texture->wal;
        });
    const auto unconverted = std::count_if(findings.begin(), findings.end(), [](const Finding& f) {
        return f.code == FindingCode::tga_without_wal;
    });
    // A single finding is left as it is, since it names its own file; 40 of them become one that
    // gives the number 40.
    if (converted || unconverted < 2) {
        return;
    }
    std::erase_if(findings,
                  [](const Finding& f) { return f.code == FindingCode::tga_without_wal; });
    // Placed on the textures folder because it speaks for many files. Refused sources never had
    // such a finding, so they are not in the number.
    findings.push_back(
        {FindingCode::tga_without_wal, survey.textures_folder, 0,
         format_text("no %s has a WAL yet: a conversion with %s makes the WALs of the %d that it "
                     "accepts",
                     source_kind_names(survey.sources).c_str(),
                     converter_command(survey.sources).c_str(), static_cast<int>(unconverted))});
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
    // Runs after the loop because a chain links textures to one another and needs all the frames.
    // It gets the run's scale for sources whose section gives none.
    check_animations(animation_frames(survey, settings.scale), findings);
    // Has to follow the loop, as it counts the missing-WAL findings gathered there.
    fold_unconverted(survey, findings);
    return findings;
}

}  // namespace walsmith
