// lookup_texture_info and the ini scan on an arbitrary textureinfo.ini. The texture names
// looked up are fixed ones plus the text of the file's first line.
#include <algorithm>
#include <cstdint>
#include <string>

#include "common/message_sink.h"
#include "maintenance/scan_walk.h"
#include "scratch_folder.h"
#include "wal/texture_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string present = write_scratch_file("ini/wall1.tga", nullptr, 0);
    (void)present;
    write_scratch_file("ini/textureinfo.ini", data, size);
    const std::string folder = scratch_folder() + "/ini";

    const auto line_end = std::find(data, data + size, uint8_t{'\n'});
    const std::string first_line(data + (size > 0 && data[0] == '[' ? 1 : 0), line_end);
    BufferSink sink;
    for (const std::string& name : {std::string("wall1"), std::string("e1u1/wall1"), first_line}) {
        TextureInfo info;
        bool ini_found = false;
        lookup_texture_info(folder, name, info, ini_found, sink);
    }
    ScanWalk walk{{}, sink, {}};
    scan_ini_tree(folder, walk);
    return 0;
}
