// The environment and the folders it names.
#include "platform/Environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "support/MailEnvironment.h"

using fixtures::Bytes;

// Without a default, unset and set-to-nothing both read "". With a default they differ: a variable
// set to nothing still reads "", and only an unset one gives the default.
TEST(Environment, AnUnsetVariableReadsEmpty) {
    setenv("VANTORO_TEST_VALUE", "a b", 1);
    EXPECT_EQ(platform::EnvironmentValue("VANTORO_TEST_VALUE"), "a b");
    setenv("VANTORO_TEST_VALUE", "", 1);
    EXPECT_EQ(platform::EnvironmentValue("VANTORO_TEST_VALUE", "unset"), "") << "set to nothing";
    unsetenv("VANTORO_TEST_VALUE");
    EXPECT_EQ(platform::EnvironmentValue("VANTORO_TEST_VALUE"), "");
    EXPECT_EQ(platform::EnvironmentValue("VANTORO_TEST_VALUE", "unset"), "unset");
}

// The download folder that a sandboxed mail program's copy goes to: XDG_DOWNLOAD_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs, in the one form that file has, else ~/Downloads.
TEST(Environment, TheDownloadFolderIsReadFromUserDirs) {
    struct Row {
        const char* what;
        const char* text;      // user-dirs.dirs, or null for none
        std::string expected;  // under the home folder when it starts with "/" not
    };
    // Only the quoted form counts. The unquoted, relative and commented-out rows all fall back to
    // Downloads, as if the file were not there.
    const Row rows[] = {
        {"no file", nullptr, "Downloads"},
        {"under $HOME", "XDG_DOWNLOAD_DIR=\"$HOME/Files\"\n", "Files"},
        {"with a space", "XDG_DOWNLOAD_DIR=\"$HOME/My Downloads\"\n", "My Downloads"},
        {"among comments and other folders",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOWNLOAD_DIR=\"$HOME/T\xC3\xA9l\xC3\xA9"
         "chargements\"\nXDG_MUSIC_DIR=\"$HOME/"
         "Music\"\n",
         "T\xC3\xA9l\xC3\xA9"
         "chargements"},
        {"an absolute path", "XDG_DOWNLOAD_DIR=\"/srv/incoming\"\n", "/srv/incoming"},
        {"without quotes", "XDG_DOWNLOAD_DIR=$HOME/Files\n", "Downloads"},
        {"a relative path", "XDG_DOWNLOAD_DIR=\"Files\"\n", "Downloads"},
        {"commented out", "#XDG_DOWNLOAD_DIR=\"$HOME/Files\"\n", "Downloads"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a fresh MailEnvironment, so its home is new and the mkdir just below
        // cannot fail on a folder left by an earlier row.
        fixtures::MailEnvironment desktop;
        const std::string config = desktop.Home() + "/own-config";
        ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
        // This points DownloadFolder at this row's own config folder, not at the real user's one.
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        if (row.text != nullptr) {
            const std::string text = row.text;
            ASSERT_TRUE(
                fixtures::WriteFile(config + "/user-dirs.dirs", Bytes(text.begin(), text.end())));
        }
        // "Files" becomes Home() + "/Files", while "/srv/incoming" starts with "/" and is compared
        // unchanged.
        const std::string expected =
            row.expected[0] == '/' ? row.expected : desktop.Home() + "/" + row.expected;
        EXPECT_EQ(platform::DownloadFolder(), expected);
    }
}
