// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "runs/preview/png_writer.h"

namespace walsmith {

class MessageSink;

// The output folder as one texture's pictures go into it: each PNG written whole or not at
// all, every file written remembered (for the list the next run cleans up by), every failure
// reported on `sink` and counted.
class PictureFolder {
  public:
    PictureFolder(const std::string& folder, MessageSink& sink, PngCompressor& compressor)
        : folder_(folder), sink_(sink), compressor_(compressor) {}

    bool write(const std::string& file, const PngLayout& layout, const PngRows& rows);
    bool write(const std::string& file, const RgbaImage& image);

    std::vector<std::string>& written() { return written_; }
    int failures() const { return failures_; }

  private:
    bool done(const std::string& file, bool written, int error_number);

    const std::string& folder_;
    MessageSink& sink_;
    PngCompressor& compressor_;
    std::vector<std::string> written_;
    int failures_ = 0;
};

}  // namespace walsmith
