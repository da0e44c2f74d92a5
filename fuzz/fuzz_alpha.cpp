// analyze_alpha on an arbitrary TGA file.
#include <cstdint>
#include <cstdlib>

#include "common/message_sink.h"
#include "maintenance/alpha_analysis.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BufferSink sink;
    const AlphaUse use = analyze_alpha(write_scratch_file("in.tga", data, size), sink);
    if (!use.read && (use.has_alpha || use.is_semi)) {
        std::abort();  // a file that was not read to its end has no alpha facts
    }
    return 0;
}
