// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/file_load.h"
#include "core/source/source_image.h"
#include "formats/tga/tga_check.h"

namespace walsmith {

class MessageSink;

// The kinds of file a texture is made from, each one row of one table (source_kinds()): the
// extension that makes a file one, the option that makes it a source, its name in texts, how
// its file is loaded and checked, and how it is decoded into the one source picture
// (SourceImage). TGA and PNG are its rows. Every run asks a file's row rather than its
// extension; where sources of one folder would write the same WAL, one of the earliest row
// wins it.

// The options that make kinds of file sources besides TGA, as a run's settings hold them.
struct SourceOptions {
    bool png = false;  // -png
};

// How much of a source file a use reads.
enum class SourceReading {
    conversion,  // all that converting it reads
    findings,    // what the checker's findings on the file read when they convert nothing
};

struct SourceKind;

// A source file as its kind's loader read it.
struct SourceFile {
    const SourceKind* kind = nullptr;
    std::string path;
    LoadedFile load;   // not opened: `load.error_number` says why
    bool held = true;  // false: the bytes a kind reads whole could not be had in memory
};

// Why the converter refuses a source, for each mode to word in its own texts.
enum class SourceFault {
    none,
    cannot_open,   // the file cannot be opened: its load's error number says why
    file_memory,   // the file's bytes cannot be had in memory
    gate,          // the TGA gate refuses it: `verdict` says why
    decoder,       // its decoder refuses it: `reason` says why
    pixel_memory,  // its pixels cannot be had in memory: `reason` says so
};

struct SourceRefusal {
    SourceFault fault = SourceFault::none;
    TgaVerdict verdict;       // gate
    const char* reason = "";  // decoder, pixel_memory: a phrase without the file's name
    bool damaged = false;     // decoder: saving the file again from its editor mends it
};

// A source decoded as the conversion reads it, or why it is not.
struct SourceDecode {
    std::optional<SourceImage> image;
    SourceRefusal refusal;
};

// What the checker's findings on a source file read of it: why the converter refuses it, or,
// for a picture with alpha, how its alpha is spread as the conversion reads its pixels.
struct SourceCheck {
    SourceRefusal refusal;
    std::optional<AlphaCounts> alpha;
};

// The same of a source as its kind decoded it.
SourceCheck decoded_check(const SourceDecode& decoded);

struct PictureSides {
    uint32_t width = 0;
    uint32_t height = 0;
};

// A picture's memory as converting it holds it, besides its file's bytes: its pixels, and the
// bytes of the picture decoded from the file (none where the pixels are read where they lie).
struct PictureMemory {
    uint64_t pixels = 0;
    uint64_t picture_bytes = 0;
};

struct SourceKind {
    const char* name;       // "TGA": how texts name the kind and its files
    const char* extension;  // ".tga", told in any letter case
    // The option that makes its files sources ("-png") and its switch; none for a kind whose
    // files are always sources.
    const char* option;
    bool SourceOptions::*enabled;
    const char* refused_code;  // the checker's code for one the converter refuses

    // Its first bytes, which tell its sides and the memory converting it holds; nothing from
    // bytes that do not tell them (or, for the memory, a picture its header refuses).
    size_t head_bytes;
    std::optional<PictureSides> (*sides)(std::span<const uint8_t> head);
    std::optional<PictureMemory> (*memory)(std::span<const uint8_t> head, bool indexed);

    // Loads the file at `path` as much as `reading` needs; `before_rest` (when given) is
    // called once its first bytes are read (see BeforeRest).
    SourceFile (*load)(const std::string& path, SourceReading reading,
                       const BeforeRest& before_rest);
    // The conversion gate on a file loaded for the conversion: true when it is to be decoded,
    // else false after its one message into `sink`. `indexed`: as with -indexed.
    bool (*gate)(const SourceFile& file, bool indexed, MessageSink& sink);
    // The picture as the conversion reads it from the file's `bytes`, after the gate, with the
    // conversion's message of a refusal into `sink`. Where the caller hands the bytes over in
    // `owned`, they are let go as soon as the picture no longer needs them.
    SourceDecode (*decode)(const std::string& path, std::span<const uint8_t> bytes,
                           std::vector<uint8_t>* owned, bool indexed, MessageSink& sink);
    // What the checker's findings read of a file loaded for them.
    SourceCheck (*check)(const SourceFile& file, bool indexed);
};

// The file at `path` loaded by its kind (`kind.load`), knowing its kind.
SourceFile load_source(const SourceKind& kind, const std::string& path, SourceReading reading,
                       const BeforeRest& before_rest = {});

// Every kind, the earliest winning a WAL over the later ones.
std::span<const SourceKind> source_kinds();

// The kind whose files are always sources, the first row: TGA.
const SourceKind& default_source_kind();

// The place of `kind` in source_kinds(): a WAL goes to the source of the lowest.
size_t source_precedence(const SourceKind& kind);

// Whether the options make files of `kind` sources.
bool source_enabled(const SourceKind& kind, const SourceOptions& options);

// How many kinds the options make sources.
size_t enabled_kind_count(const SourceOptions& options);

// The kind of the file `name` by its extension, whether or not it is enabled; nothing for
// another extension.
const SourceKind* kind_of_file(const std::string& name);

// The kind of the file `name` when the options make it a source; else nothing.
const SourceKind* source_kind_of(const std::string& name, const SourceOptions& options);

// The converter's command that converts files of `kind`: "walsmith", "walsmith -png".
std::string converter_command(const SourceKind& kind);

// The same for every kind the options enable.
std::string converter_command(const SourceOptions& options);

// The names of the kinds the options enable, as texts list them: "TGA", "TGA or PNG".
std::string source_kind_names(const SourceOptions& options);

}  // namespace walsmith
