// Every text the commands show the user, made from the plain values the picture commands
// return. The window layer only puts them into message boxes.
#pragma once

#include <cstdint>
#include <string>

#include "PictureCommands.h"
#include "mail/MailService.h"

/// The size report: "Size: WxH , K.HH Kb", whole kilobytes and hundredths of a kilobyte, both cut
/// off.
[[nodiscard]] std::string FormatSizeReport(int width, int height, uint32_t byteCount);

namespace messages {

/// What Open tells about the file name it opened; empty when the picture is shown.
[[nodiscard]] std::string AfterOpen(const std::string& name, const picture::OpenedPicture& opened);

/// What Shrink at percent tells; empty when it made a result or has nothing to add to what Open
/// said about the source.
[[nodiscard]] std::string AfterShrink(const picture::Result& result, int percent);

/// What Shrink tells when no percentage is chosen: the window refuses before any work.
[[nodiscard]] std::string NoPercentChosen();

/// What Save to name tells: the refusal to write over the opened file, or why nothing was
/// written; empty when the file was written.
[[nodiscard]] std::string AfterSave(const std::string& name, const picture::Result& result);

/// What Send by e-mail tells when the attachment could not be written.
[[nodiscard]] std::string AfterMailPreparation(const picture::Result& result);

/// What Send by e-mail tells after a send that went as outcome says, naming the attachment's
/// path so that the user can attach it by hand: what failed and why ("No mail program is set up
/// (xdg-email found no mail program)"); empty when the message was handed over.
[[nodiscard]] std::string AfterSend(const mail::SendOutcome& outcome, const std::string& path);

/// What the source pane shows, for a screen reader: "No picture opened" without a picture,
/// else the file's name with its pixel size, or that it cannot be shown.
[[nodiscard]] std::string DescribeSourcePane(const JpegImage* source, const std::string& name);

/// What the result pane shows, for a screen reader: "No shrunk picture" without a result, else
/// its pixel size and the name of the file it was shrunk from.
[[nodiscard]] std::string DescribeResultPane(const JpegImage* result, const std::string& name);

}  // namespace messages
