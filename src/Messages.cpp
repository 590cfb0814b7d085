#include "Messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "mail/SimpleMapi.h"

using picture::Reason;
using picture::Result;

std::string FormatSizeReport(int width, int height, uint32_t byteCount) {
    char text[96];
    std::snprintf(text, sizeof text, "Size: %dx%d , %u.%02u Kb", width, height, byteCount >> 10,
                  ((byteCount % 1024) * 100) / 1024);
    return text;
}

namespace messages {

namespace {

std::string Quoted(const std::string& name) {
    return "\u201C" + name + "\u201D";
}

// The system's words for the errno behind a result; a failure that left none is an
// input/output error.
std::string Cause(const Result& result) {
    return std::strerror(result.error != 0 ? result.error : EIO);
}

std::string PixelSize(const JpegImage& image) {
    return std::to_string(image.Width()) + " x " + std::to_string(image.Height()) + " pixels";
}

}  // namespace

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

std::string HandOffReason(const mail::HandOff& handOff) {
    using mail::HandOffFailure;
    const std::string sandbox = handOff.sandbox == mail::Sandbox::Flatpak ? "a Flatpak" : "a Snap";
    switch (handOff.failure) {
        case HandOffFailure::None:
            break;
        case HandOffFailure::NoXdgEmail:
            return "xdg-email was not found; the package xdg-utils provides it";
        case HandOffFailure::ProgramMissing:
            return "the default mail program " + handOff.client + " (" + handOff.program +
                   ") is not installed";
        case HandOffFailure::SandboxCannotRead:
            return handOff.client + " runs in " + sandbox +
                   " sandbox that may not read the picture's folder";
        case HandOffFailure::SandboxCopyFailed:
            return handOff.client + " runs in " + sandbox +
                   " sandbox, and the picture could not be copied where it can read it: " +
                   std::strerror(handOff.code);
        case HandOffFailure::CannotStart:
            return handOff.client + " could not be started: " + std::strerror(handOff.code);
        case HandOffFailure::CannotWait:
            return handOff.client +
                   " was started but could not be waited for: " + std::strerror(handOff.code);
        case HandOffFailure::XdgEmailCannotRead:
            return "xdg-email could not read the picture";
        case HandOffFailure::XdgEmailNoProgram:
            return "xdg-email found no mail program";
        case HandOffFailure::ExitCode:
            return handOff.client + " ended with exit code " + std::to_string(handOff.code);
    }
    return "";
}

std::string AfterSend(uint32_t code, const mail::HandOff& handOff, const std::string& path) {
    if (code == mail::SUCCESS_SUCCESS)
        return "";
    const std::string reason = HandOffReason(handOff);
    const std::string why = reason.empty() ? "" : " (" + reason + ")";
    const std::string byHand = ". The picture is ready to attach by hand: " + path;
    if (code == mail::MAPI_E_USER_ABORT || code == mail::MAPI_E_NOT_SUPPORTED)
        return "No mail program is set up" + why + byHand;
    if (code == mail::MAPI_E_ATTACHMENT_NOT_FOUND)
        return "The mail program cannot read the picture" + why + byHand;
    return "The mail program could not take the picture" + why + byHand;
}

std::string DescribeSourcePane(const JpegImage* source, const std::string& name) {
    if (source == nullptr)
        return "No picture opened";
    if (source->IsEmpty() || !source->Problem().Ok())
        return name + " cannot be shown";
    return name + ", " + PixelSize(*source);
}

std::string DescribeResultPane(const JpegImage* result, const std::string& name) {
    if (result == nullptr)
        return "No shrunk picture";
    return PixelSize(*result) + ", shrunk from " + name;
}

}  // namespace messages
