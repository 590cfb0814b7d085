// Replays every file of the regression corpus through the picture commands the way an opened
// file goes (open, then Shrink at 10%, 30% and 100%), and checks that it ends in the outcome its
// README line names, within a bound. A file that opens must also shrink: every percentage gives
// an encoded picture of the new size, unless a new side would be 0 pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "PictureCommands.h"
#include "imaging/Geometry.h"
#include "support/JpegFixtures.h"

#ifndef VANTORO_CORPUS_DIR
#error "VANTORO_CORPUS_DIR must name the corpus folder"
#endif

namespace {

// file name -> outcome, from the table rows "| file | outcome | what it is |" of the README.
std::map<std::string, std::string> ExpectedOutcomes() {
    std::map<std::string, std::string> expected;
    std::ifstream readme(std::string(VANTORO_CORPUS_DIR) + "/README.md");
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("| `", 0) != 0)
            continue;
        std::stringstream cells(line);
        std::string skip, file, outcome;
        std::getline(cells, skip, '|');
        std::getline(cells, file, '|');
        std::getline(cells, outcome, '|');
        const auto trim = [](std::string s) {
            const auto first = s.find_first_not_of(" `");
            const auto last = s.find_last_not_of(" `");
            return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
        };
        expected[trim(file)] = trim(outcome);
    }
    return expected;
}

// Why Shrink at percent did not give what it should for source; empty when it did: an Ok result,
// the new size and a non-empty encoding, or TooSmall exactly when a new side is 0 pixels.
std::string ShrinkFault(JpegImage& source, int percent) {
    const picture::ShrunkPicture shrunk = picture::Shrink(source, percent);
    const int width = imaging::ShrunkSide(source.Width(), percent);
    const int height = imaging::ShrunkSide(source.Height(), percent);
    std::ostringstream fault;
    fault << "at " << percent << "%: ";
    if (width <= 0 || height <= 0) {
        if (shrunk.result != picture::Result{picture::Reason::TooSmall})
            fault << "a side of 0 pixels is not refused as too small";
        else
            return {};
    } else if (!shrunk.result.Ok()) {
        fault << "failed with reason " << static_cast<int>(shrunk.result.reason) << ", errno "
              << shrunk.result.error;
    } else if (!shrunk.image || shrunk.image->Width() != width ||
               shrunk.image->Height() != height) {
        fault << "no picture of " << width << " x " << height;
    } else if (shrunk.encodedSize == 0) {
        fault << "an empty encoding";
    } else {
        return {};
    }
    return fault.str();
}

// The README's name for how the picture commands ended with bytes. A file that opens but does
// not shrink as it should ends in "shrink failed", with the faults.
std::string Replay(const fixtures::Bytes& bytes) {
    platform::MemoryStream stream;
    if (!bytes.empty())
        (void)stream.Write(bytes.data(), bytes.size());
    (void)stream.SetPosition(0);
    const picture::OpenedPicture opened = picture::OpenStream(stream);
    switch (opened.result.reason) {
        case picture::Reason::None:
            break;
        case picture::Reason::FileTooLarge:
        case picture::Reason::PictureTooLarge:
            return "too-large";
        case picture::Reason::TooManyScans:
            return "too-complex";
        case picture::Reason::Hollow:
            return "hollow";
        default:
            return "not-jpeg";
    }
    std::string faults;
    for (const int percent : {10, 30, 100}) {
        const std::string fault = ShrinkFault(*opened.image, percent);
        if (!fault.empty())
            faults += "; " + fault;
    }
    if (!faults.empty())
        return "shrink failed" + faults;
    return opened.image->Incomplete() ? "partial" : "shrunk";
}

}  // namespace

TEST(Corpus, EveryFileEndsInItsDocumentedOutcome) {
    const auto expected = ExpectedOutcomes();
    ASSERT_FALSE(expected.empty());
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VANTORO_CORPUS_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name == "README.md")
            continue;
        ++files;
        const auto it = expected.find(name);
        ASSERT_NE(it, expected.end()) << name << " has no line in the README";
        const fixtures::Bytes bytes = fixtures::ReadFile(entry.path().string());
        EXPECT_LT(bytes.size(), 64u * 1024) << name;
        const auto start = std::chrono::steady_clock::now();
        const std::string outcome = Replay(bytes);
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(outcome, it->second) << name;
        // A guard against hangs, not a speed goal: sanitizer builds are many times slower.
        EXPECT_LT(seconds, 20.0) << name;
    }
    EXPECT_EQ(files, expected.size()) << "the README names files that are missing";
}
