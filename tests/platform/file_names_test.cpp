// The parts of a file's name (only "/" separates folders), and of a list such as PATH.
#include "platform/FileNames.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/SplitList.h"

TEST(FileNames, OnlyASlashSeparatesFolders) {
    struct Row {
        const char* path;
        const char* folder;
        const char* name;
    };
    for (const Row& row : {Row{"/home/anna/beach.jpg", "/home/anna", "beach.jpg"},
                           Row{"/beach.jpg", "/", "beach.jpg"}, Row{"beach.jpg", ".", "beach.jpg"},
                           Row{"/tmp/Trip: day 1\\2.jpg", "/tmp", "Trip: day 1\\2.jpg"},
                           Row{"C:\\Photos\\beach.jpg", ".", "C:\\Photos\\beach.jpg"},
                           Row{"/tmp/folder/", "/tmp/folder", ""}}) {
        EXPECT_EQ(platform::FolderPart(row.path), row.folder) << row.path;
        EXPECT_EQ(platform::FileNamePart(row.path), row.name) << row.path;
    }
}

// Every part is kept, empty ones too: in PATH an empty part is the current folder.
TEST(SplitList, KeepsEveryPartEmptyOnesToo) {
    using List = std::vector<std::string>;
    EXPECT_EQ(platform::SplitList("/usr/bin:/bin", ':'), (List{"/usr/bin", "/bin"}));
    EXPECT_EQ(platform::SplitList("a::b:", ':'), (List{"a", "", "b", ""}));
    EXPECT_EQ(platform::SplitList("", ':'), (List{""}));
    EXPECT_EQ(platform::SplitList("xdg-download:rw;~/.thunderbird;", ';'),
              (List{"xdg-download:rw", "~/.thunderbird", ""}));
}
