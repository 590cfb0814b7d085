// Startup ids for the programs started for a click: unique, plain, and carrying the click's time.
#include "platform/StartupId.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(StartupId, IsNewForEachStartAndEndsInTheClicksTime) {
    struct Row {
        const char* program;
        uint32_t time;
        const char* name;    // the program's part of the id
        const char* ending;  // what the id ends with
    };
    std::set<std::string> ids;
    for (const Row& row : {Row{"/usr/bin/xdg-email", 1234, "-xdg-email-", "_TIME1234"},
                           Row{"xdg-email", 1234, "-xdg-email-", "_TIME1234"},
                           Row{"thunderbird", 4294967295u, "-thunderbird-", "_TIME4294967295"},
                           Row{"/opt/My Mail/mail app", 7, "-mail_app-", "_TIME7"}}) {
        const std::string id = platform::NewStartupId(row.program, row.time);
        EXPECT_EQ(id.rfind("vantoro-", 0), 0u) << id;
        EXPECT_NE(id.find(row.name), std::string::npos) << id;
        const std::string ending = row.ending;
        ASSERT_GE(id.size(), ending.size());
        EXPECT_EQ(id.substr(id.size() - ending.size()), ending) << id;
        EXPECT_EQ(id.find_first_of(" \t\n\"\\"), std::string::npos)
            << id << ": a startup message would need it quoted";
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 4u) << "each start has an id of its own";
}
