// SPDX-License-Identifier: GPL-2.0-or-later
// tga_needs_fix and fix_tga on an arbitrary TGA file. Whatever the rewrite writes must be
// a file that validation accepts and that a second classification leaves alone.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "common/message_sink.h"
#include "core/source/tga_gate.h"
#include "runs/repair/repair_format.h"
#include "runs/repair/repair_rewrite.h"
#include "runs/repair/repair_verdict.h"
#include "scratch_folder.h"

using namespace walsmith;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source = write_scratch_file("in.tga", data, size);
    const std::string destination = scratch_folder() + "/out.tga";
    remove_scratch_file("out.tga");
    BufferSink sink;
    WriteFailures failures;
    tga_needs_fix(source, sink);
    // The rewrite is tried on every input, not only on those the classification picks.
    if (!fix_tga(source, destination, sink, failures)) {
        if (std::filesystem::exists(destination)) {
            std::abort();  // a failed rewrite must not leave an output behind
        }
        return 0;
    }
    std::array<uint8_t, kTgaHeaderSize> head{};
    std::copy_n(data, head.size(), head.begin());  // a rewrite needs a whole header
    const TgaHeader header = parse_tga_header(head);
    std::error_code error;
    const auto written = std::filesystem::file_size(destination, error);
    if (error || written != 18 + tga_pixel_count(header) * repaired_pixel_size(header) ||
        !validate_tga(destination, sink) ||
        tga_needs_fix(destination, sink) != RepairVerdict::left_alone) {
        std::abort();
    }
    return 0;
}
