// The help file's text: topics read from a small markup, and their lines laid
// out for a window's width.
//
//   first line            the help file's title
//   # Title               starts a topic; the first topic is the contents
//   text lines            a paragraph, up to a blank line: reflowed to the width
//   <blank or tab>text    a preformatted line (a table row): shown as written
//   {Title}  {text|Title} a jump to the topic of that title, shown green and
//                         underlined, as its title or as the text
//
// A file without a topic line is one topic under the file's title, each of
// its lines a paragraph of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace w16::help {

struct Run {
    std::string text;
    int topic = -1;             // a jump's target topic, -1 for plain text
};

struct Block {
    bool preformatted = false;
    std::vector<Run> runs;      // a paragraph's words, or a preformatted line's pieces
};

struct Topic {
    std::string title;
    std::vector<Block> blocks;  // an empty block is a blank line
};

struct HelpText {
    std::string title;
    std::vector<Topic> topics;  // never empty
};

HelpText ParseHelp(const std::vector<std::string>& lines);

// A line on the screen, and where its jumps lie in it.
struct Jump {
    size_t begin = 0, end = 0;  // characters of the line's text
    int topic = -1;
};
struct ShownLine {
    std::string text;
    std::vector<Jump> jumps;
};

// Pixel width of `count` characters; a text is as wide as its characters.
using Measure = std::function<int(const char* text, int count)>;

// The topic's lines for `width` pixels. Work is linear in the topic's text:
// each word is measured once, and a word wider than the window once more
// character by character where it is cut.
std::vector<ShownLine> LayOut(const Topic& topic, int width, const Measure& measure);

}  // namespace w16::help
