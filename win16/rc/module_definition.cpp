#include "module_definition.h"

#include <cctype>
#include <map>
#include <optional>

namespace w16rc {
namespace {

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IsCIdentifier(std::string_view s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

struct Word {
    std::string text;
    bool quoted = false;
};

// Words of one line: '=' and '@' stand alone, quotes ('...' or "...", a
// doubled quote inside standing for one) make one word, ';' ends the line.
std::vector<Word> SplitLine(std::string_view line, const Location& where) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == ';') {
            break;
        } else if (c == '=' || c == '@') {
            words.push_back({std::string(1, c), false});
            ++i;
        } else if (c == '\'' || c == '"') {
            std::string text;
            ++i;
            while (true) {
                if (i >= line.size()) throw Error(where, "text in quotes not closed before the end of the line");
                if (line[i] == c) {
                    if (i + 1 < line.size() && line[i + 1] == c) {
                        text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += line[i++];
            }
            words.push_back({std::move(text), true});
        } else {
            const size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '=' &&
                   line[i] != '@' && line[i] != ';' && line[i] != '\'' && line[i] != '"')
                ++i;
            words.push_back({std::string(line.substr(start, i - start)), false});
        }
    }
    return words;
}

std::optional<uint32_t> Number(std::string_view s) {
    uint64_t v = 0;
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return std::nullopt;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
            d = std::toupper(c) - 'A' + 10;
        else
            return std::nullopt;
        v = v * base + d;
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

enum class Section { None, Exports, Imports, Segments };

class DefReader {
public:
    explicit DefReader(std::string fileName) : file_(std::move(fileName)) {}

    ModuleDefinition Run(const std::string& text) {
        int lineNo = 0;
        size_t pos = 0;
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            std::string_view line(text.data() + pos, end - pos);
            pos = end + 1;
            ++lineNo;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            Line(SplitLine(line, {file_, lineNo}), {file_, lineNo});
        }
        if (!sawName_) throw Error(Location{file_, 1}, "the module definition has no NAME statement");
        return std::move(module_);
    }

private:
    void Line(std::vector<Word> words, const Location& where) {
        if (words.empty()) return;
        const std::string keyword = words[0].quoted ? "" : Upper(words[0].text);
        static constexpr std::string_view kIgnored[] = {"EXETYPE",  "STUB",     "CODE",      "DATA",
                                                        "PROTMODE", "REALMODE", "APPLOADER", "OLD"};
        auto args = std::vector<Word>(words.begin() + 1, words.end());
        if (keyword == "EXPORTS" || keyword == "IMPORTS" || keyword == "SEGMENTS") {
            section_ = keyword == "EXPORTS"   ? Section::Exports
                       : keyword == "IMPORTS" ? Section::Imports
                                              : Section::Segments;
            if (!args.empty()) SectionLine(args, where);
            return;
        }
        if (keyword == "NAME" || keyword == "LIBRARY") {
            section_ = Section::None;
            if (sawName_) throw Error(where, "a second " + keyword + " statement");
            if (args.empty()) throw Error(where, keyword + " without a module name");
            module_.name = args[0].text;
            sawName_ = true;
            return;
        }
        if (keyword == "DESCRIPTION") {
            section_ = Section::None;
            if (args.size() != 1 || !args[0].quoted) throw Error(where, "DESCRIPTION needs one text in quotes");
            module_.description = args[0].text;
            return;
        }
        if (keyword == "HEAPSIZE" || keyword == "STACKSIZE") {
            section_ = Section::None;
            std::optional<uint32_t> n = args.size() == 1 ? Number(args[0].text) : std::nullopt;
            if (!n || *n > 0xFFFF) throw Error(where, keyword + " needs a number of bytes from 0 to 65535");
            (keyword == "HEAPSIZE" ? module_.heapSize : module_.stackSize) = *n;
            return;
        }
        for (auto k : kIgnored)
            if (keyword == k) {
                section_ = Section::None;
                return;
            }
        if (section_ == Section::None)
            throw Error(where, "unknown statement '" + words[0].text + "' in the module definition");
        SectionLine(words, where);
    }

    void SectionLine(const std::vector<Word>& w, const Location& where) {
        if (section_ == Section::Segments) return;
        if (section_ == Section::Imports) return Import(w, where);
        Export(w, where);
    }

    // name[=procedure] [@ordinal] [RESIDENTNAME|NONAME] [NODATA] [words]
    void Export(const std::vector<Word>& w, const Location& where) {
        ModuleDefinition::Export e;
        e.where = where;
        size_t i = 0;
        e.name = e.procedure = w[i++].text;
        if (i < w.size() && w[i].text == "=") {
            if (i + 1 >= w.size()) throw Error(where, "export '" + e.name + "=' without the procedure's name");
            e.procedure = w[i + 1].text;
            i += 2;
        }
        if (!IsCIdentifier(e.procedure)) throw Error(where, "'" + e.procedure + "' is not a procedure name");
        if (i < w.size() && w[i].text == "@") {
            std::optional<uint32_t> n = i + 1 < w.size() ? Number(w[i + 1].text) : std::nullopt;
            if (!n || *n == 0 || *n > 0xFFFF) throw Error(where, "the ordinal of '" + e.name + "' must be 1 to 65535");
            e.ordinal = static_cast<uint16_t>(*n);
            i += 2;
        }
        for (; i < w.size(); ++i) {
            const std::string flag = Upper(w[i].text);
            if (flag != "RESIDENTNAME" && flag != "NONAME" && flag != "NODATA" && !Number(flag))
                throw Error(where, "unexpected '" + w[i].text + "' in the export of '" + e.name + "'");
        }
        if (auto it = exportLines_.find(Upper(e.name)); it != exportLines_.end())
            throw Error(where, "'" + e.name + "' is exported twice (also at line " + std::to_string(it->second) + ")");
        if (e.ordinal) {
            if (auto it = ordinalLines_.find(e.ordinal); it != ordinalLines_.end())
                throw Error(where, "ordinal @" + std::to_string(e.ordinal) + " is used twice (also at line " +
                                       std::to_string(it->second) + ")");
            ordinalLines_[e.ordinal] = where.line;
        }
        exportLines_[Upper(e.name)] = where.line;
        module_.exports.push_back(std::move(e));
    }

    // [internal=]MODULE.entry, MODULE.ordinal, or MODULE alone
    void Import(const std::vector<Word>& w, const Location& where) {
        std::string ref = w[0].text;
        if (w.size() >= 3 && w[1].text == "=")
            ref = w[2].text;
        else if (w.size() != 1)
            throw Error(where, "an import is written MODULE.entry or name=MODULE.entry");
        const std::string moduleName = ref.substr(0, ref.find('.'));
        if (moduleName.empty() || (ref.find('.') != std::string::npos && ref.find('.') + 1 == ref.size()))
            throw Error(where, "malformed import '" + ref + "'");
        for (const std::string& known : module_.imports)
            if (Upper(known) == Upper(moduleName)) return;
        module_.imports.push_back(moduleName);
    }

    std::string file_;
    ModuleDefinition module_;
    bool sawName_ = false;
    Section section_ = Section::None;
    std::map<std::string, int> exportLines_;
    std::map<uint16_t, int> ordinalLines_;
};

}  // namespace

ModuleDefinition ReadModuleDefinition(const std::string& text, const std::string& fileName) {
    return DefReader(fileName).Run(text);
}

}  // namespace w16rc
