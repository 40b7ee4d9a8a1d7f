// The help file's markup and the reflow of its paragraphs, measured with a
// fixed width per character so that every break can be predicted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "user/help/help_text.h"

using w16::help::HelpText;
using w16::help::LayOut;
using w16::help::ParseHelp;
using w16::help::ShownLine;

namespace {

// Each character one pixel wide; counts the characters it was asked about.
struct CountingMeasure {
    long long* measured;
    int operator()(const char*, int count) const {
        *measured += count;
        return count;
    }
};

std::vector<std::string> Texts(const std::vector<ShownLine>& lines) {
    std::vector<std::string> out;
    for (const ShownLine& l : lines) out.push_back(l.text);
    return out;
}

std::vector<std::string> LaidOut(const HelpText& help, size_t topic, int width) {
    long long measured = 0;
    return Texts(LayOut(help.topics.at(topic), width, CountingMeasure{&measured}));
}

const std::vector<std::string> kFile = {
    "Sample Help",
    "# Contents",
    "  {The list}",
    "  {Settings|The settings file}",
    "  {Nowhere}",
    "# The list",
    "The list shows",
    "every station",
    "",
    "",
    "and sorts them. See {The settings file}.",
    "  Name    Address",
    "\tTabbed",
    "# The settings file",
    "Kept in TXR.INI.",
    "",
};

TEST(HelpText, TopicsParagraphsPreformattedLinesAndJumps) {
    const HelpText help = ParseHelp(kFile);
    EXPECT_EQ(help.title, "Sample Help");
    ASSERT_EQ(help.topics.size(), 3u);
    EXPECT_EQ(help.topics[0].title, "Contents");
    EXPECT_EQ(help.topics[1].title, "The list");
    EXPECT_EQ(help.topics[2].title, "The settings file");

    // Hard breaks inside a paragraph are blanks; blank lines are one empty
    // line; preformatted lines keep their blanks (tabs expanded); trailing
    // blank lines go.
    EXPECT_EQ(LaidOut(help, 1, 1000),
              (std::vector<std::string>{"The list shows every station", "", "and sorts them. See The settings file.",
                                        "  Name    Address", "        Tabbed"}));
    EXPECT_EQ(LaidOut(help, 2, 1000), (std::vector<std::string>{"Kept in TXR.INI."}));

    long long measured = 0;
    const std::vector<ShownLine> contents = LayOut(help.topics[0], 1000, CountingMeasure{&measured});
    ASSERT_EQ(contents.size(), 3u);
    struct Case {
        std::string text;
        int topic;  // -1: a jump to a topic that does not exist is plain text
    } cases[] = {{"  The list", 1}, {"  Settings", 2}, {"  Nowhere", -1}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(contents[i].text, cases[i].text);
        if (cases[i].topic < 0) {
            EXPECT_TRUE(contents[i].jumps.empty());
            continue;
        }
        ASSERT_EQ(contents[i].jumps.size(), 1u);
        EXPECT_EQ(contents[i].jumps[0].begin, 2u);
        EXPECT_EQ(contents[i].jumps[0].end, cases[i].text.size());
        EXPECT_EQ(contents[i].jumps[0].topic, cases[i].topic);
    }
    // A jump inside a paragraph keeps its place when the paragraph reflows.
    const std::vector<ShownLine> list = LayOut(help.topics[1], 1000, CountingMeasure{&measured});
    ASSERT_EQ(list[2].jumps.size(), 1u);
    EXPECT_EQ(list[2].text.substr(list[2].jumps[0].begin, list[2].jumps[0].end - list[2].jumps[0].begin),
              "The settings file");
    EXPECT_EQ(list[2].jumps[0].topic, 2);
}

// A table written with blanks stays aligned in a proportional font: the
// text after the indentation and after two or more blanks starts on a grid of
// character cells, whatever the text before it measures.
// A jump leads to the first topic of its title, wherever the jump stands;
// a title that no topic has leaves plain text.
TEST(HelpText, JumpsLeadToTheFirstTopicOfTheirTitle) {
    std::vector<std::string> file = {"Many", "# Start", "{Twice} {Last} {Missing} {Start}"};
    for (int t = 0; t < 2000; ++t) {
        file.push_back("# Topic " + std::to_string(t));
        file.push_back("{Topic " + std::to_string(1999 - t) + "} {Nowhere " + std::to_string(t) + "}");
    }
    file.insert(file.end(), {"# Twice", "first", "# Twice", "second", "# Last", "{Start}"});
    const HelpText help = ParseHelp(file);
    ASSERT_EQ(help.topics.size(), 2004u);
    std::vector<int> targets;
    for (const auto& run : help.topics[0].blocks.at(0).runs)
        if (run.text != " ") targets.push_back(run.topic);
    EXPECT_EQ(targets, (std::vector<int>{2001, 2003, -1, 0}));
    for (int t = 0; t < 2000; ++t) {
        const auto& runs = help.topics[1 + t].blocks.at(0).runs;
        ASSERT_EQ(runs.front().topic, 1 + (1999 - t)) << "topic " << t;
        ASSERT_EQ(runs.back().topic, -1) << "topic " << t;
    }
}

TEST(HelpText, PreformattedColumnsStartOnTheCharacterGrid) {
    const HelpText help =
        ParseHelp({"T", "# T", "  Name     the name,", "           continued", "  Node {Address|T}  12"});
    long long measured = 0;
    const std::vector<ShownLine> lines = LayOut(help.topics[0], 1000, CountingMeasure{&measured});
    ASSERT_EQ(lines.size(), 3u);
    // Letters twice as wide as blanks, cells 5 pixels.
    auto wide = [](const char* text, int count) {
        int w = 0;
        for (int i = 0; i < count; ++i) w += text[i] == ' ' ? 3 : 6;
        return w;
    };
    struct Case {
        size_t line;
        size_t index;
        int x;
    } cases[] = {
        {0, 2, 10},   // "Name" at cell 2
        {0, 11, 55},  // "the name," at cell 11
        {0, 15, 55 + 3 * 6 + 3},
        {1, 11, 55},             // its continuation under it
        {2, 7, 10 + 4 * 6 + 3},  // the jump flows after "Node "
        {2, 16, 80},             // "12" at cell 16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.index));
        EXPECT_EQ(w16::help::OffsetOf(lines[c.line], c.index, 5, wide), c.x);
    }
    ASSERT_EQ(lines[2].jumps.size(), 1u);
    EXPECT_EQ(lines[2].text.substr(lines[2].jumps[0].begin, lines[2].jumps[0].end - lines[2].jumps[0].begin),
              "Address");
}

TEST(HelpText, APlainFileIsOneTopicOfOneParagraphALine) {
    const HelpText help = ParseHelp({"Plain", "First line", "", "Second line"});
    ASSERT_EQ(help.topics.size(), 1u);
    EXPECT_EQ(help.topics[0].title, "Plain");
    EXPECT_EQ(LaidOut(help, 0, 1000), (std::vector<std::string>{"First line", "", "Second line"}));
    EXPECT_EQ(ParseHelp({}).topics.size(), 1u);
}

TEST(HelpText, ParagraphsFillEachLineAndCutOnlyAWordWiderThanTheWindow) {
    const HelpText help = ParseHelp({"T", "# T", "aa bbb", "cc dddddddddddd e", "  preformatted lines are never cut"});
    struct Case {
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {9, {"aa bbb cc", "ddddddddd", "ddd e", "  preformatted lines are never cut"}},
        {6, {"aa bbb", "cc", "dddddd", "dddddd", "e", "  preformatted lines are never cut"}},
        {1, {"a", "a", "b", "b", "b", "c", "c",
             "d", "d", "d", "d", "d", "d", "d",
             "d", "d", "d", "d", "d", "e", "  preformatted lines are never cut"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(LaidOut(help, 0, c.width), c.lines);
    }
}

// A word of 32k characters in a narrow window: every character is measured
// a bounded number of times, where cutting by trial measured each prefix
// again for every piece (cubic in the word's length).
TEST(HelpText, AVeryLongWordIsLaidOutInLinearWork) {
    const std::string word(32768, 'x');
    const HelpText help = ParseHelp({"T", "# T", "before " + word + " after"});
    long long measured = 0;
    const std::vector<ShownLine> lines = LayOut(help.topics[0], 100, CountingMeasure{&measured});
    EXPECT_LE(measured, 3LL * static_cast<long long>(word.size()));
    ASSERT_EQ(lines.size(), 1u + 32768 / 100 + 1);
    EXPECT_EQ(lines.front().text, "before");
    for (size_t i = 1; i + 1 < lines.size(); ++i) ASSERT_EQ(lines[i].text, std::string(100, 'x')) << i;
    EXPECT_EQ(lines.back().text, std::string(32768 % 100, 'x') + " after");
}

}  // namespace
