// The whole job of Open, the first source paint and Shrink, as one process:
//
//   shrink-job IN.jpg PERCENT OUT.jpg [--no-paints]
//
// Runs the picture commands the window runs: opens the file (load and decode), shrinks the
// picture to PERCENT (the "stretch" stage, then the encode in memory) and writes the encoding
// to OUT.jpg as Save does. Prints each stage's time and the peak resident memory, then times
// preview paints of the source into a 385 x 438 and a 1900 x 1000 pane (skipped with
// --no-paints, so that timing the whole process times just the job). Exits 0 when it wrote a
// result, 2 (with the reason on standard error) when the picture or the request was refused.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Messages.h"
#include "PictureCommands.h"
#include "Timing.h"
#include "imaging/HalftoneStretch.h"

using imaging::Bitmap;

namespace {

int Refuse(const std::string& reason) {
    std::fprintf(stderr, "shrink-job: %s\n", reason.c_str());
    return 2;
}

// The time each step of the commands took, in the order they ran.
class StageClock final : public picture::StepObserver {
public:
    void StepDone(picture::Step step) override {
        const double now = bench::Now();
        seconds_[static_cast<int>(step)] = now - last_;
        last_ = now;
    }
    // Starts timing the next step from now.
    void Restart() { last_ = bench::Now(); }
    double Of(picture::Step step) const { return seconds_[static_cast<int>(step)]; }
    double Total() const {
        double total = 0;
        for (const double seconds : seconds_)
            total += seconds;
        return total;
    }

private:
    double seconds_[5] = {};
    double last_ = bench::Now();
};

void Stage(const char* name, double seconds, double megapixels) {
    std::printf("%-8s %9.2f ms %10.1f MP/s\n", name, seconds * 1000,
                seconds > 0 ? megapixels / seconds : 0.0);
}

double TimePaint(const Bitmap& source, int paneWidth, int paneHeight) {
    const double start = bench::Now();
    (void)imaging::StretchToFit(source, paneWidth, paneHeight);
    return bench::Now() - start;
}

}  // namespace

int main(int argc, char** argv) {
    const bool skipPaints = argc == 5 && std::strcmp(argv[4], "--no-paints") == 0;
    if (argc != 4 && !skipPaints)
        return Refuse("usage: shrink-job IN.jpg PERCENT OUT.jpg [--no-paints]");
    const bool paints = !skipPaints;
    char* end = nullptr;
    const long percent = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || percent < 1 || percent > 100) {
        return Refuse("PERCENT must be a whole number from 1 to 100");
    }

    using picture::Step;
    StageClock clock;
    picture::OpenedPicture opened = picture::OpenFile(argv[1], &clock);
    if (!opened.result.Ok())
        return Refuse(messages::AfterOpen(argv[1], opened));
    const Bitmap& bitmap = *opened.image->Bitmap();
    const double mp = static_cast<double>(bitmap.Width()) * bitmap.Height() / 1e6;

    clock.Restart();
    const picture::ShrunkPicture shrunk =
        picture::Shrink(*opened.image, static_cast<int>(percent), &clock);
    if (!shrunk.result.Ok())
        return Refuse(messages::AfterShrink(shrunk.result, static_cast<int>(percent)));

    clock.Restart();
    const picture::Result saved = picture::WriteResult(*shrunk.image, argv[3], &clock);
    if (!saved.Ok())
        return Refuse(messages::AfterSave(argv[3], saved));

    const double paintSmall = paints ? TimePaint(bitmap, 385, 438) : 0;
    const double paintLarge = paints ? TimePaint(bitmap, 1900, 1000) : 0;

    std::printf("source   %d x %d (%.1f MP), result %d x %d, %llu bytes\n", bitmap.Width(),
                bitmap.Height(), mp, shrunk.image->Width(), shrunk.image->Height(),
                static_cast<unsigned long long>(shrunk.encodedSize));
    Stage("load", clock.Of(Step::Load), mp);
    Stage("decode", clock.Of(Step::Decode), mp);
    Stage("stretch", clock.Of(Step::Stretch), mp);
    Stage("encode", clock.Of(Step::Encode), mp);
    Stage("write", clock.Of(Step::Write), mp);
    Stage("total", clock.Total(), mp);
    if (paints) {
        Stage("paint385", paintSmall, mp);
        Stage("paint1900", paintLarge, mp);
    }
    std::printf("peak     %.1f MiB resident\n", bench::PeakResidentMiB());
    return 0;
}
