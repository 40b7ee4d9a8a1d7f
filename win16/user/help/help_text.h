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
    int topic = -1;  // a jump's target topic, -1 for plain text
};

struct Block {
    bool preformatted = false;
    std::vector<Run> runs;  // a paragraph's words, or a preformatted line's pieces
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
// A preformatted line's columns: the text after a run of two or more blanks
// starts at its character position on a grid of average character widths,
// so that a table written with blanks stays aligned in a proportional font.
struct Column {
    size_t begin = 0;  // first character of the column's text
    int cell = 0;      // its character position in the line as written
};
struct ShownLine {
    std::string text;
    std::vector<Jump> jumps;
    std::vector<Column> columns;  // preformatted lines only; the text before the first flows from the margin
};

// Pixels from the line's start to its character `index`.
int OffsetOf(const ShownLine& line, size_t index, int cellWidth, const std::function<int(const char*, int)>& measure);

// Pixel width of `count` characters; a text is as wide as its characters.
using Measure = std::function<int(const char* text, int count)>;

// The topic's lines for `width` pixels. Work is linear in the topic's text:
// each word is measured once, and a word wider than the window once more
// character by character where it is cut.
std::vector<ShownLine> LayOut(const Topic& topic, int width, const Measure& measure);

}  // namespace w16::help
