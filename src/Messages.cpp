/*
 * Builds the sentences the user sees from the plain values that the picture commands and the mail
 * hand-off return, plus the size report and the two pane descriptions for screen readers. The
 * After functions pick their text by the result's reason or the outcome's failure, and return an
 * empty string when there is nothing to tell, so a caller shows a box only for non-empty text.
 * Three local helpers are shared: quotes around a name, the cause behind a failed open or write,
 * and a picture's pixel size.
 */
#include "Messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

using picture::Reason;
using picture::Result;

// Kilobytes are byteCount shifted right by 10, and hundredths are the remainder times 100 divided
// by 1024, both cut off. For example, 2560 bytes gives 2 and 512 * 100 / 1024 = 50, so the report
// says "2.50 Kb". The remainder stays below 1024, so multiplying it by 100 cannot overflow.
std::string FormatSizeReport(int width, int height, uint32_t byteCount) {
    char text[96];
    std::snprintf(text, sizeof text, "Size: %dx%d , %u.%02u Kb", width, height, byteCount >> 10,
                  ((byteCount % 1024) * 100) / 1024);
    return text;
}

namespace messages {

namespace {

// Wraps name in the typographic double quotes U+201C and U+201D, leaving the name itself as it is.
std::string Quoted(const std::string& name) {
    return "\u201C" + name + "\u201D";
}

// Why a file was not written: the encoder's failure, or the system's words for the errno behind
// the result, where a failure that left none is an input/output error.
std::string Cause(const Result& result) {
    if (result.reason == Reason::CannotEncode)
        return "it could not be encoded as JPEG";
    return std::strerror(result.error != 0 ? result.error : EIO);
}

std::string PixelSize(const JpegImage& image) {
    return std::to_string(image.Width()) + " x " + std::to_string(image.Height()) + " pixels";
}

}  // namespace

// Reasons not listed here, success among them, give an empty string. The PictureTooLarge and
// Hollow texts dereference opened.image, which OpenFile and OpenStream create before anything can
// fail.
std::string AfterOpen(const std::string& name, const picture::OpenedPicture& opened) {
    const Result& result = opened.result;
    switch (result.reason) {
        case Reason::CannotOpen:
            return "Vantoro could not open " + Quoted(name) + ": " + Cause(result) + ".";
        case Reason::CannotRead:
            return "Vantoro could not read all of " + Quoted(name) + ": " + Cause(result) + ".";
        case Reason::NotJpeg:
            return Quoted(name) + " is not a JPEG picture that Vantoro can read.";
        case Reason::FileTooLarge:
            return Quoted(name) +
                   " is too large to open: the file does not fit in the memory this computer "
                   "can spare.";
        case Reason::PictureTooLarge:
            return Quoted(name) + " is too large to open: its picture of " +
                   PixelSize(*opened.image) + " needs more memory than this computer can spare.";
        case Reason::TooManyScans:
            return Quoted(name) +
                   " was refused: it is made of more scans than any real photo, and decoding it "
                   "would take too long.";
        case Reason::Undecodable:
            return "The picture in " + Quoted(name) + " could not be decoded.";
        case Reason::Hollow:
            return Quoted(name) + " is damaged: it holds far too little data for its picture of " +
                   PixelSize(*opened.image) + ".";
        default:
            return "";
    }
}

// Only TooSmall and OutOfMemory get a text. When the source has no bitmap, Shrink passes on the
// source's own problem, and its reason falls to the default branch.
std::string AfterShrink(const Result& result, int percent) {
    switch (result.reason) {
        case Reason::TooSmall:
            return "The picture is too small to shrink to " + std::to_string(percent) + "%.";
        case Reason::OutOfMemory:
            return "There is not enough memory to shrink the picture.";
        default:
            return "";
    }
}

std::string NoPercentChosen() {
    return "Choose a percentage from the list first.";
}

// SameFile is tested before Ok(), so the refusal is shown whatever Ok() reports for it. Any other
// failure is explained through Cause.
std::string AfterSave(const std::string& name, const Result& result) {
    if (result.reason == Reason::SameFile)
        return "Save better with different name (old file has better quality).";
    if (result.Ok())
        return "";
    return "The picture was not saved to " + Quoted(name) + ": " + Cause(result) + ".";
}

std::string AfterMailPreparation(const Result& result) {
    if (result.Ok())
        return "";
    return "The picture could not be prepared for mail: " + Cause(result) + ".";
}

// told phrases every failure as a headline, then the reason in parentheses, then the attachment's
// path, so the user can always attach the picture by hand. outcome.code is read as an errno for
// the copy, start and wait failures, but as the exit status for ExitCode.
std::string AfterSend(const mail::SendOutcome& outcome, const std::string& path) {
    using mail::HandOffFailure;
    const auto told = [&path](const char* what, const std::string& why) {
        return std::string(what) + " (" + why +
               "). The picture is ready to attach by hand: " + path;
    };
    const char* noProgram = "No mail program is set up";
    const char* cannotRead = "The mail program cannot read the picture";
    const char* cannotTake = "The mail program could not take the picture";
    const std::string& client = outcome.client;
    // Every sandbox value other than Flatpak reads as a Snap. The text appears only in the two
    // sandbox cases.
    const std::string sandbox = outcome.sandbox == mail::Sandbox::Flatpak ? "a Flatpak" : "a Snap";
    switch (outcome.failure) {
        case HandOffFailure::None:
            break;
        case HandOffFailure::NoXdgEmail:
            return told(noProgram, "xdg-email was not found; the package xdg-utils provides it");
        case HandOffFailure::ProgramMissing:
            return told(noProgram, "the default mail program " + client + " (" + outcome.program +
                                       ") is not installed");
        case HandOffFailure::XdgEmailNoProgram:
            return told(noProgram, "xdg-email found no mail program");
        case HandOffFailure::SandboxCannotRead:
            return told(cannotRead, client + " runs in " + sandbox +
                                        " sandbox that may not read the picture's folder");
        case HandOffFailure::SandboxCopyFailed:
            return told(cannotRead,
                        client + " runs in " + sandbox +
                            " sandbox, and the picture could not be copied where it can read it: " +
                            std::strerror(outcome.code));
        case HandOffFailure::XdgEmailCannotRead:
            return told(cannotRead, "xdg-email could not read the picture");
        case HandOffFailure::CannotStart:
            return told(cannotTake,
                        client + " could not be started: " + std::strerror(outcome.code));
        case HandOffFailure::CannotWait:
            return told(cannotTake, client + " was started but could not be waited for: " +
                                        std::strerror(outcome.code));
        case HandOffFailure::ExitCode:
            return told(cannotTake,
                        client + " ended with exit code " + std::to_string(outcome.code));
    }
    // Reached for None, and for any failure value the switch does not list.
    return "";
}

// A picture that is empty or has a problem is named without its pixel size.
std::string DescribeSourcePane(const JpegImage* source, const std::string& name) {
    if (source == nullptr)
        return "No picture opened";
    if (source->IsEmpty() || !source->Problem().Ok())
        return name + " cannot be shown";
    return name + ", " + PixelSize(*source);
}

// Any non-null result is described by its own pixel size and the source's name, with no problem
// check.
std::string DescribeResultPane(const JpegImage* result, const std::string& name) {
    if (result == nullptr)
        return "No shrunk picture";
    return PixelSize(*result) + ", shrunk from " + name;
}

}  // namespace messages
