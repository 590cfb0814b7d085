// Startup ids for the programs started for a click: unique, plain, and carrying the click's time.
#include "platform/StartupId.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

TEST(StartupId, IsNewForEachStartAndEndsInTheClicksTime) {
    struct Row {
        const char* program;
        uint32_t time;
        const char* ending;
    };
    std::set<std::string> ids;
    for (const Row& row : {Row{"/usr/bin/xdg-email", 1234, "-xdg-email-\\d+_TIME1234"},
                           Row{"xdg-email", 1234, "-xdg-email-\\d+_TIME1234"},
                           Row{"thunderbird", 4294967295u, "-thunderbird-\\d+_TIME4294967295"},
                           Row{"/opt/My Mail/mail app", 7, "-mail_app-\\d+_TIME7"}}) {
        const std::string id = platform::NewStartupId(row.program, row.time);
        EXPECT_TRUE(std::regex_match(id, std::regex(std::string("vantoro-\\d+-.*") + row.ending)))
            << id;
        EXPECT_EQ(id.find_first_of(" \t\n\"\\"), std::string::npos)
            << id << ": a startup message would need it quoted";
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 4u) << "each start has an id of its own";
}
