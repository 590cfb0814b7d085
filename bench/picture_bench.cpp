// Times the picture core on a 24-megapixel photo: header load, full decode, the 30% stretch,
// the encode of the result, and preview paints at one, 1.5 and 2 device pixels per logical
// pixel; and djpeg decoding the same file, in the same run, as the floor everything is
// measured against. Each row gives wall-clock and processor time, as the cores may be shared.
//
//   picture-bench [PHOTO.jpg]     (without a path it makes a photo-like 6000 x 4000 picture)

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TJpegObj.h"
#include "Timing.h"
#include "imaging/Geometry.h"
#include "imaging/HalftoneStretch.h"

using imaging::Bitmap;
using imaging::PixelFormat;
using platform::MemoryStream;

extern char** environ;

namespace {

constexpr int kRuns = 7;

std::unique_ptr<MemoryStream> ReadWhole(const std::string& path) {
    auto file = platform::FileReadStream::Open(path);
    if (!file.stream)
        return nullptr;
    const uint64_t size = file.stream->Size();
    auto memory = std::make_unique<MemoryStream>();
    if (!memory->SetSize(size))
        return nullptr;
    if (file.stream->Read(memory->Memory(), static_cast<size_t>(size)).count != size)
        return nullptr;
    return memory;
}

// A smooth picture with fine texture, so that it encodes like a photo.
std::unique_ptr<MemoryStream> MakePhoto(const std::string& path) {
    const int w = 6000, h = 4000;
    auto bitmap = Bitmap::Create(w, h, PixelFormat::Bgr24).bitmap;
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bitmap->Row(y);
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = static_cast<int>(noise >> 28) - 8;
            row[x * 3 + 0] = static_cast<uint8_t>(std::clamp(60 + 120 * y / h + n, 0, 255));
            row[x * 3 + 1] = static_cast<uint8_t>(std::clamp(40 + 160 * x / w + n, 0, 255));
            row[x * 3 + 2] = static_cast<uint8_t>(
                std::clamp(128 + ((x / 40 + y / 40) % 2 ? 50 : -50) + n, 0, 255));
        }
    }
    auto image = CreateJpegImage();
    image->AssignBitmap(*bitmap);
    if (!image->SaveToFile(path))
        return nullptr;
    return ReadWhole(path);
}

// djpeg's times decoding path, its processor time counted as the process's waited-for child;
// none when djpeg does not run to a clean end.
std::optional<bench::Times> DjpegTimes(const std::string& path) {
    bool ran = true;
    const bench::Times times = bench::MedianTimes(kRuns, [&] {
        const char* argv[] = {"djpeg", "-outfile", "/dev/null", path.c_str(), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ran = false;
    });
    if (!ran)
        return std::nullopt;
    return times;
}

bench::Times operator+(bench::Times a, bench::Times b) {
    return {a.wall + b.wall, a.processor + b.processor};
}

void Report(const std::string& stage, bench::Times t, double megapixels, bench::Times decode,
            bench::Times djpeg) {
    std::printf("%-50s %8.1f ms %8.1f ms  %7.1f MP/s  %5.2f x decode  %5.2f x djpeg\n",
                stage.c_str(), t.wall * 1000, t.processor * 1000, megapixels / t.processor,
                t.processor / decode.processor, t.processor / djpeg.processor);
}

}  // namespace

int main(int argc, char** argv) {
    std::string path = argc > 1 ? argv[1] : "/tmp/vantoro-bench-24mp.jpg";
    auto file = argc > 1 ? ReadWhole(path) : MakePhoto(path);
    if (!file) {
        std::fprintf(stderr, "cannot read or make %s\n", path.c_str());
        return 2;
    }

    auto load = [&] {
        (void)file->SetPosition(0);
        auto image = CreateJpegImage();
        image->LoadFromStream(*file);
        return image;
    };
    const bench::Times loadTimes = bench::MedianTimes(kRuns, [&] { (void)load(); });
    auto source = load();
    if (source->IsEmpty() || source->Bitmap() == nullptr) {
        std::fprintf(stderr, "%s does not decode\n", path.c_str());
        return 2;
    }
    const int w = source->Width(), h = source->Height();
    const double mp = static_cast<double>(w) * h / 1e6;
    const bench::Times decodeTimes = bench::MedianTimes(kRuns, [&] { (void)load()->Bitmap(); });
    const std::optional<bench::Times> djpeg = DjpegTimes(path);
    if (!djpeg) {
        std::fprintf(stderr, "djpeg is missing or fails (Debian package libjpeg-turbo-progs)\n");
        return 2;
    }
    const bench::Times djpegTimes = *djpeg;

    const Bitmap& bitmap = *source->Bitmap();
    const int tw = w * 30 / 100, th = h * 30 / 100;
    auto target = Bitmap::Create(tw, th, PixelFormat::Bgrx32).bitmap;
    const bench::Times stretchTimes = bench::MedianTimes(kRuns, [&] {
        (void)imaging::StretchHalftone(bitmap, {0, 0, w, h}, *target, {0, 0, tw, th});
    });
    const bench::Times encodeTimes = bench::MedianTimes(kRuns, [&] {
        auto result = CreateJpegImage();
        result->AssignBitmap(*target);
        MemoryStream out;
        result->SaveToStream(out);
    });
    // A preview paint: the fit in logical pixels, then the stretch to the device pixels of the
    // fitted rectangle, as the panes do it.
    struct Paint {
        int paneWidth, paneHeight;
        double ratio;
    };
    const Paint paints[] = {{385, 438, 1}, {1900, 1000, 1}, {1900, 1000, 1.5}, {1900, 1000, 2}};
    std::vector<std::pair<std::string, bench::Times>> paintRows;
    for (const Paint& p : paints) {
        const imaging::Size fitted = imaging::FitInside(p.paneWidth, p.paneHeight, w, h);
        const imaging::Rect device =
            imaging::DeviceRect({0, 0, fitted.width, fitted.height}, p.ratio);
        char stage[96];
        std::snprintf(stage, sizeof stage, "preview paint into %d x %d at %.3g (%d x %d)",
                      p.paneWidth, p.paneHeight, p.ratio, device.width, device.height);
        paintRows.emplace_back(stage, bench::MedianTimes(kRuns, [&] {
                                   const imaging::Rect d = imaging::DeviceRect(
                                       {0, 0, fitted.width, fitted.height}, p.ratio);
                                   (void)imaging::StretchWhole(bitmap, d.width, d.height);
                               }));
    }

    std::printf("picture: %s, %d x %d (%.1f MP), %llu bytes; medians of %d runs, one thread\n",
                path.c_str(), w, h, mp, static_cast<unsigned long long>(file->Size()), kRuns);
    std::printf("%-50s %11s %11s  %12s  (ratios of processor time)\n", "", "wall", "processor", "");
    const auto report = [&](const std::string& stage, bench::Times t) {
        Report(stage, t, mp, decodeTimes, djpegTimes);
    };
    report("djpeg to /dev/null", djpegTimes);
    report("load (header only)", loadTimes);
    report("decode (Bitmap)", decodeTimes);
    report("stretch to 30% (32-bit target)", stretchTimes);
    report("assign + encode the 30% result", encodeTimes);
    report("Shrink (stretch + assign + encode)", stretchTimes + encodeTimes);
    for (const auto& [stage, t] : paintRows)
        report(stage, t);
    std::printf("peak resident memory: %.0f MiB\n", bench::PeakResidentMiB());
    return 0;
}
