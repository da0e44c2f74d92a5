// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/platform.h"

namespace walsmith {

// The prefix of every temporary file name, so that walks can recognise leftovers.
inline constexpr std::string_view kTemporaryPrefix = ".walsmith-tmp-";

// Bytes as they are, or text whose line feeds become the platform's line ends.
enum class WriteMode { binary, text };

// Writes a file beside its target under a temporary name and renames it over the
// target only when every write and the close succeeded, so the target is either as
// it was or complete. A writer that is not committed removes its temporary file.
// A target reached through a symbolic link is replaced where the link points. A read-only
// target (one the process may not write) is not replaced: `create` refuses it with EACCES.
//
// A process killed outright (SIGKILL) runs no destructor: it can leave its temporary
// behind, but never a cut target, since the rename is the only step that touches the target.
// Such leftovers are left alone, not removed by later runs (one may belong to a run still
// going); their names never end in ".tga", so no walk takes them for textures.
class AtomicFile {
  public:
    // Creates the temporary file; on failure gives nothing, with the reason in `error_number`.
    static std::optional<AtomicFile> create(const std::string& target, int& error_number,
                                            WriteMode mode = WriteMode::binary);
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Appends bytes; a failure is remembered and reported by `commit`.
    void write(const void* data, size_t count);
    void write(std::string_view text) { write(text.data(), text.size()); }
    // The permission bits the finished file gets (otherwise those of a new file), where the
    // platform has them.
    void keep_mode(unsigned mode) { mode_ = mode; }
    // The user and group the finished file gets, as far as the process may give them
    // (otherwise those of a new file).
    void keep_owner(const FileOwner& owner) { owner_ = owner; }
    // Closes and renames over the target. False on any failure, with the reason in
    // `error_number`; the temporary file is then gone and the target untouched.
    bool commit(int& error_number);

  private:
    AtomicFile(std::string target, std::string temporary, std::FILE* file);
    void discard();

    std::string target_;
    std::string temporary_;
    std::unique_ptr<char[]> buffer_;  // the stream's, freed after it is closed
    std::FILE* file_ = nullptr;
    int write_error_ = 0;
    std::optional<unsigned> mode_;
    std::optional<FileOwner> owner_;
};

// What a replaced file keeps of the one it replaces, as far as the platform and the process
// allow (see AtomicFile::keep_mode and keep_owner); otherwise it is a new file's.
struct FileKeeping {
    std::optional<unsigned> mode;
    std::optional<FileOwner> owner;
};

// Where the write of a whole file failed: making its temporary beside the target, or
// finishing it (a write, the close or the rename).
enum class WriteStep { create, commit };
struct WriteFault {
    WriteStep step = WriteStep::create;
    int error_number = 0;
};

// Writes `parts` one after another as the whole new contents of `target` through an
// AtomicFile. Nothing when it was written; otherwise the fault, and the target is as it was.
std::optional<WriteFault> write_file(const std::string& target,
                                     std::initializer_list<std::span<const uint8_t>> parts,
                                     WriteMode mode = WriteMode::binary,
                                     const FileKeeping& keeping = {});

// What is at `target` against the contents write_file would give it (`parts` in `mode`):
// `absent` when no file is there (or a folder, which write_file then refuses with its
// reason), `same` when it holds exactly those bytes, `differs` otherwise, also when it cannot
// be read. Reads no more than the file when its size tells it differs.
enum class TargetContents { absent, same, differs };
TargetContents compare_target(const std::string& target,
                              std::initializer_list<std::span<const uint8_t>> parts,
                              WriteMode mode = WriteMode::binary);

// Writes `bytes` as the whole new contents of `target`. False on any failure, with the reason
// in `error_number`; the target is then as it was.
bool write_whole_file(const std::string& target, std::string_view bytes, WriteMode mode,
                      int& error_number);

}  // namespace walsmith
