// Folders of the program's own for files it hands to other programs.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/Result.h"

namespace mail {

class SendFolder;

/// A folder that SendFolder::Create made, or, without one, the reason.
struct [[nodiscard]] NewSendFolder {
    std::unique_ptr<SendFolder> folder;
    /// Ok, or CannotWrite with the errno.
    platform::Result result;
};

/// A new folder, private to the user (mode 0700), made for one file handed to another program.
/// Each one is new, so no later hand-off, in this run or another, can replace a file given
/// earlier while a program may still read it. The folder and its file are never deleted while
/// the program runs; folders of earlier runs go once they are a few days old.
class SendFolder {
public:
    /// Makes a new folder "vantoro-mail-XXXXXX" inside parent (made 0700 first when missing).
    /// The first time in a run for each parent, clears that parent of its own folders that are
    /// older than kSendFolderMaxAgeSeconds.
    [[nodiscard]] static NewSendFolder Create(const std::string& parent);
    ~SendFolder();
    SendFolder(const SendFolder&) = delete;
    SendFolder& operator=(const SendFolder&) = delete;

    /// The folder's full path.
    [[nodiscard]] const std::string& Path() const { return path_; }
    /// The full path of name inside the folder.
    [[nodiscard]] std::string File(const std::string& name) const { return path_ + "/" + name; }

    /// Creates the file name (which must hold no "/") inside the folder with the given bytes.
    /// Never follows a link and never replaces anything. Ok, or CannotWrite with the errno.
    [[nodiscard]] platform::Result WriteNewFile(const std::string& name, const void* data,
                                                size_t size);
    /// Creates the file name inside the folder as a copy of the regular file at from (which is
    /// not followed when it is a link). Ok, CannotOpen or CannotRead with the errno when from
    /// cannot be read, or what WriteNewFile tells.
    [[nodiscard]] platform::Result CopyNewFile(const std::string& name, const std::string& from);

private:
    SendFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::string path_;
    int fd_;
};

/// Removes, inside parent, the folders named "vantoro-mail-..." that belong to this user and
/// were last changed more than maxAgeSeconds ago, together with what they hold. Links and
/// anything that is not the user's own are left alone; nothing is followed.
void ClearOldSendFolders(const std::string& parent, long maxAgeSeconds);

/// How old a send folder of an earlier run must be before it is cleared: a compose window is
/// not expected to stay open that long.
inline constexpr long kSendFolderMaxAgeSeconds = 3L * 24 * 60 * 60;

}  // namespace mail
