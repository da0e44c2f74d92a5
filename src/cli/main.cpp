#include <cstdio>
#include <exception>

#include "cli/walsmith_main.h"
#include "common/message_sink.h"

int main(int argc, char** argv) {
    StdioSink sink;
    try {
        return walsmith_main(argc, argv, sink);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Error: %s\n", failure.what());
    }
    return 1;
}
