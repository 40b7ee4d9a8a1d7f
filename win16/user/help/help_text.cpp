// Reading the help file's markup, and the linear reflow of its paragraphs.
#include "user/help/help_text.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace w16::help {
namespace {

std::string ExpandTabs(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == '\t')
            out.append(8 - out.size() % 8, ' ');
        else
            out.push_back(c);
    }
    return out;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

struct PendingJump {
    size_t topicRun;  // index into the block's runs
    std::string target;
};

// Splits a line into plain text and jumps; jumps are resolved by title once
// every topic is known.
void AddRuns(const std::string& line, Block* block, std::vector<PendingJump>* jumps) {
    size_t i = 0;
    while (i < line.size()) {
        const size_t open = line.find('{', i);
        const size_t close = open == std::string::npos ? std::string::npos : line.find('}', open);
        if (close == std::string::npos) {
            block->runs.push_back(Run{line.substr(i), -1});
            return;
        }
        if (open > i) block->runs.push_back(Run{line.substr(i, open - i), -1});
        const std::string inside = line.substr(open + 1, close - open - 1);
        const size_t bar = inside.find('|');
        const std::string text = bar == std::string::npos ? inside : inside.substr(0, bar);
        jumps->push_back(PendingJump{block->runs.size(), bar == std::string::npos ? inside : inside.substr(bar + 1)});
        block->runs.push_back(Run{text, -1});
        i = close + 1;
    }
}

}  // namespace

HelpText ParseHelp(const std::vector<std::string>& lines) {
    HelpText help;
    help.title = lines.empty() ? std::string() : lines.front();
    const bool marked = std::any_of(lines.begin() + (lines.empty() ? 0 : 1), lines.end(),
                                    [](const std::string& l) { return l.rfind("# ", 0) == 0; });
    struct Pending {
        size_t topic, block;
        PendingJump jump;
    };
    std::vector<Pending> pending;
    bool inParagraph = false;
    if (!marked) help.topics.push_back(Topic{help.title, {}});
    for (size_t n = 1; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (marked && line.rfind("# ", 0) == 0) {
            help.topics.push_back(Topic{line.substr(2), {}});
            inParagraph = false;
            continue;
        }
        if (help.topics.empty()) continue;  // nothing belongs before the first topic
        Topic& topic = help.topics.back();
        std::vector<PendingJump> jumps;
        if (line.find_first_not_of(" \t") == std::string::npos) {
            // Blank lines are one blank line on the screen, and none at a topic's start.
            if (!topic.blocks.empty() && !topic.blocks.back().runs.empty()) topic.blocks.emplace_back();
            inParagraph = false;
            continue;
        }
        if (Blank(line[0]) || !marked) {
            topic.blocks.push_back(Block{Blank(line[0]), {}});
            AddRuns(Blank(line[0]) ? ExpandTabs(line) : line, &topic.blocks.back(), &jumps);
            inParagraph = false;
        } else {
            if (!inParagraph) topic.blocks.push_back(Block{false, {}});
            Block& block = topic.blocks.back();
            // The line break inside a paragraph is a blank between words.
            if (!block.runs.empty()) block.runs.push_back(Run{" ", -1});
            AddRuns(line, &block, &jumps);
            inParagraph = true;
        }
        for (PendingJump& j : jumps) pending.push_back(Pending{help.topics.size() - 1, topic.blocks.size() - 1, j});
    }
    if (help.topics.empty()) help.topics.push_back(Topic{help.title, {}});
    for (Topic& topic : help.topics)
        while (!topic.blocks.empty() && topic.blocks.back().runs.empty()) topic.blocks.pop_back();
    // A jump leads to the first topic of its title: an index, so that a file
    // of many topics and jumps is read in time linear in its size.
    std::unordered_map<std::string_view, int> byTitle;
    byTitle.reserve(help.topics.size());
    for (size_t t = 0; t < help.topics.size(); ++t) byTitle.try_emplace(help.topics[t].title, static_cast<int>(t));
    for (const Pending& p : pending) {
        if (const auto found = byTitle.find(p.jump.target); found != byTitle.end())
            help.topics[p.topic].blocks[p.block].runs[p.jump.topicRun].topic = found->second;
    }
    return help;
}

namespace {

struct Word {
    std::string text;
    int topic;
    bool blankBefore;  // a blank separates it from the word before
};

// A paragraph's runs as words; a jump's words keep its topic.
std::vector<Word> Words(const Block& block) {
    std::vector<Word> words;
    bool blank = false;
    for (const Run& run : block.runs) {
        size_t i = 0;
        while (i < run.text.size()) {
            if (Blank(run.text[i])) {
                blank = true;
                ++i;
                continue;
            }
            size_t end = i;
            while (end < run.text.size() && !Blank(run.text[end])) ++end;
            if (!blank && !words.empty() && words.back().topic == run.topic)
                words.back().text += run.text.substr(i, end - i);
            else
                words.push_back(Word{run.text.substr(i, end - i), run.topic, blank && !words.empty()});
            blank = false;
            i = end;
        }
    }
    return words;
}

class LineBuilder {
public:
    explicit LineBuilder(std::vector<ShownLine>* out) : out_(out) {}

    bool Empty() const { return line_.text.empty(); }
    int Width() const { return width_; }

    void Add(const std::string& text, int topic, int width) {
        if (text.empty()) return;
        const size_t begin = line_.text.size();
        line_.text += text;
        if (topic >= 0) {
            if (!line_.jumps.empty() && line_.jumps.back().topic == topic && line_.jumps.back().end == begin)
                line_.jumps.back().end = line_.text.size();
            else
                line_.jumps.push_back(Jump{begin, line_.text.size(), topic});
        }
        width_ += width;
    }

    void Finish() {
        out_->push_back(std::move(line_));
        line_ = ShownLine{};
        width_ = 0;
    }

private:
    std::vector<ShownLine>* out_;
    ShownLine line_;
    int width_ = 0;
};

void FlowParagraph(const Block& block, int width, const Measure& measure, std::vector<ShownLine>* out) {
    const int blankWidth = measure(" ", 1);
    LineBuilder line(out);
    int lastTopic = -1;
    for (const Word& word : Words(block)) {
        const int wordWidth = measure(word.text.data(), static_cast<int>(word.text.size()));
        const int gap = line.Empty() ? 0 : (word.blankBefore ? blankWidth : 0);
        if (!line.Empty() && line.Width() + gap + wordWidth > width) line.Finish();
        // The blank between two words of one jump belongs to the jump.
        if (!line.Empty() && word.blankBefore) line.Add(" ", lastTopic == word.topic ? word.topic : -1, blankWidth);
        lastTopic = word.topic;
        if (line.Width() + wordWidth <= width) {
            line.Add(word.text, word.topic, wordWidth);
            continue;
        }
        // Wider than the window: cut where it overflows, each character
        // measured once.
        size_t start = 0;
        int pieceWidth = 0;
        for (size_t i = 0; i < word.text.size(); ++i) {
            const int w = measure(word.text.data() + i, 1);
            if (i > start && line.Width() + pieceWidth + w > width) {
                line.Add(word.text.substr(start, i - start), word.topic, pieceWidth);
                line.Finish();
                start = i;
                pieceWidth = 0;
            }
            pieceWidth += w;
        }
        line.Add(word.text.substr(start), word.topic, pieceWidth);
    }
    if (!line.Empty()) line.Finish();
}

// Columns begin after the indentation and after two or more blanks; the
// cells count the characters as written (a jump's markup not included).
void MarkColumns(ShownLine* line) {
    const std::string& text = line->text;
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return;
    if (i > 0) line->columns.push_back(Column{i, static_cast<int>(i)});
    for (; i + 1 < text.size(); ++i) {
        if (text[i] != ' ' || text[i + 1] != ' ') continue;
        size_t next = i;
        while (next < text.size() && text[next] == ' ') ++next;
        if (next < text.size()) line->columns.push_back(Column{next, static_cast<int>(next)});
        i = next;
    }
}

}  // namespace

int OffsetOf(const ShownLine& line, size_t index, int cellWidth, const std::function<int(const char*, int)>& measure) {
    size_t from = 0;
    int x = 0;
    for (const Column& c : line.columns) {
        if (c.begin > index) break;
        from = c.begin;
        x = c.cell * cellWidth;
    }
    return x + measure(line.text.data() + from, static_cast<int>(std::min(index, line.text.size()) - from));
}

std::vector<ShownLine> LayOut(const Topic& topic, int width, const Measure& measure) {
    std::vector<ShownLine> out;
    width = std::max(1, width);
    for (const Block& block : topic.blocks) {
        if (block.runs.empty()) {
            out.emplace_back();
        } else if (block.preformatted) {
            LineBuilder line(&out);
            for (const Run& run : block.runs) line.Add(run.text, run.topic, 0);
            line.Finish();
            MarkColumns(&out.back());
        } else {
            FlowParagraph(block, width, measure, &out);
        }
    }
    return out;
}

}  // namespace w16::help
