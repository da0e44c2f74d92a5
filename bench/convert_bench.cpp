// SPDX-License-Identifier: GPL-2.0-or-later
// One 1024 x 1024 24-bit texture end to end (read, quantise, mips, write), on the fast paths
// and on the reference functions.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_images.h"
#include "common/message_sink.h"
#include "core/palette/nearest_color.h"
#include "programs/walsmith/run_options.h"
#include "runs/conversion/convert_texture.h"

using namespace walsmith;

namespace {

// Times whole conversions of two generated 1024 x 1024 pictures, each with the reference and the
// fast matcher. Every benchmark goes through convert, which writes the picture as a TGA file into
// a shared temporary folder, prepares the matcher and the run, and then times only repeated
// convert_texture calls. Messages go to a sink that drops them, so printing them costs nothing in
// the measurement.
class DiscardSink final : public MessageSink {
  public:
    void out(std::string_view) override {}
    void err(std::string_view) override {}
};

// A folder of its own under the system's temporary folder, removed at exit.
class BenchFolder {
  public:
    BenchFolder() {
        // mkdtemp overwrites the X characters in place, so it needs a writable string, and path_
        // takes the finished name afterwards.
        std::string pattern = "/tmp/walsmith-bench-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~BenchFolder() {
        // rmdir removes only an empty folder, so each file made there has to be registered through
        // file() first. A name listed twice or never created just makes remove fail, which is
        // ignored.
        for (const auto& name : written_) {
            std::remove((path_ + "/" + name).c_str());
        }
        rmdir(path_.c_str());
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::string file(const std::string& name) {
        written_.push_back(name);
        return path_ + "/" + name;
    }

  private:
    std::string path_;
    std::vector<std::string> written_;
};

BenchFolder& folder() {
    // Created at the first call and shared by the benchmarks; its destructor runs at normal exit.
    static BenchFolder instance;
    return instance;
}

std::string write_texture(const std::string& name, const BenchImage& image) {
    const std::string path = folder().file(name + ".tga");
    // Registered only for cleanup; convert derives this same path itself.
    folder().file(name + ".wal");
    const auto bytes = tga_file(image, false);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a conversion reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

void convert(benchmark::State& state, const BenchImage& image, const std::string& name,
             MatchMethod method) {
    const std::string tga = write_texture(name, image);
    const std::string wal = tga.substr(0, tga.size() - 4) + ".wal";
    const ConversionSettings settings;
    const ColorMatcher matcher(builtin_q2_palette, method);
    DiscardSink sink;
    const GameFolder game = locate_game_folder(tga.substr(0, tga.rfind('/')));
    ConversionRun run{settings, matcher, sink, game};
    // Counted before the loop, so it stays out of the timing.
    state.counters["distinct_colours"] = static_cast<double>(distinct_colours(image));
    for (auto _ : state) {
        if (!convert_texture(tga, wal, run)) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("conversion failed");
            break;
        }
    }
}

const BenchImage& typical() {
    // Both matchers get the same picture, built once on first use.
    static const BenchImage image = typical_texture(1024, 1024, 1, false);
    return image;
}

const BenchImage& photographic() {
    static const BenchImage image = photographic_texture(1024, 1024, 1, false);
    return image;
}

void BM_ConvertTypical_Reference(benchmark::State& state) {
    convert(state, typical(), "typical_reference", MatchMethod::reference);
}

void BM_ConvertTypical_Fast(benchmark::State& state) {
    convert(state, typical(), "typical_fast", MatchMethod::fast);
}

void BM_ConvertPhotographic_Reference(benchmark::State& state) {
    convert(state, photographic(), "photographic_reference", MatchMethod::reference);
}

void BM_ConvertPhotographic_Fast(benchmark::State& state) {
    convert(state, photographic(), "photographic_fast", MatchMethod::fast);
}

}  // namespace

BENCHMARK(BM_ConvertTypical_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertTypical_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertPhotographic_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertPhotographic_Fast)->Unit(benchmark::kMillisecond);
