// RFC 4515 and RFC 4514 escaping.
#include "ldap_escape.h"

namespace nwnet::ldap {
namespace {

void AppendHex(std::string& out, unsigned char c) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += '\\';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
}

}  // namespace

std::string FilterValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '*' || c == '(' || c == ')' || c == '\\' || c < 0x20 || c >= 0x7F)
            AppendHex(out, c);
        else
            out += ch;
    }
    return out;
}

std::string DnValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 || c == 0x7F) {
            AppendHex(out, c);
            continue;
        }
        const bool special = c == ',' || c == '+' || c == '"' || c == '\\' || c == '<' || c == '>' || c == ';' ||
                             c == '=' || (i == 0 && (c == '#' || c == ' ')) || (i + 1 == value.size() && c == ' ');
        if (special) out += '\\';
        out += value[i];
    }
    return out;
}

}  // namespace nwnet::ldap
