// Reads and checks one nwBinderyObject entry: cn, nwObjectType,
// nwNetAddress, nwRfbAddress.
#include "ldap_entries.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "bindery_file.h"
#include "ldap_charset.h"

namespace nwnet::ldap {
namespace {

constexpr size_t kMaxNameLength = 47;

// The values of one attribute, as text.
std::vector<std::string> Values(LDAP* ld, LDAPMessage* entry, const char* attribute) {
    std::vector<std::string> out;
    berval** values = ldap_get_values_len(ld, entry, attribute);
    if (!values) return out;
    for (berval** v = values; *v; ++v) out.emplace_back((*v)->bv_val, (*v)->bv_len);
    ldap_value_free_len(values);
    return out;
}

// The one value of a single-valued attribute; nullopt when there is none,
// `many` set when there are more.
std::optional<std::string> OneValue(LDAP* ld, LDAPMessage* entry, const char* attribute, bool& many) {
    std::vector<std::string> values = Values(ld, entry, attribute);
    many = values.size() > 1;
    if (values.empty()) return std::nullopt;
    return std::move(values.front());
}

const char* NameProblem(std::string_view name) {
    if (name.empty()) return "cn is empty";
    if (name.size() > kMaxNameLength) return "cn is longer than 47 characters";
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F) return "cn holds a blank or a control character";
    }
    // The text form would read such a name as a comment.
    if (name.front() == '#') return "cn begins with '#'";
    return nullptr;
}

bool IsHex(std::string_view text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

}  // namespace

const char* const kEntryAttributes[] = {"cn", "nwObjectType", "nwNetAddress", "nwRfbAddress", nullptr};

std::string EntryLine(LDAP* ld, LDAPMessage* entry, std::string& problem, std::string& remark) {
    bool many = false;
    const std::optional<std::string> utf8Name = OneValue(ld, entry, "cn", many);
    if (!utf8Name) return problem = "no cn", std::string();
    if (many) return problem = "more than one cn", std::string();
    std::string name;
    if (!Utf8ToWindows1252(*utf8Name, name)) return problem = "cn holds a character Windows-1252 lacks", std::string();
    if (const char* why = NameProblem(name)) return problem = why, std::string();

    const std::optional<std::string> typeText = OneValue(ld, entry, "nwObjectType", many);
    if (!typeText) return problem = "no nwObjectType", std::string();
    unsigned type = 0;
    const auto [end, error] = std::from_chars(typeText->data(), typeText->data() + typeText->size(), type);
    if (error != std::errc() || end != typeText->data() + typeText->size() || type > 0xFFFF)
        return problem = "nwObjectType is not a number from 0 to 65535", std::string();

    char typeHex[8];
    std::snprintf(typeHex, sizeof typeHex, "%04X", type);
    std::string line = name + " " + typeHex;
    const std::optional<std::string> address = OneValue(ld, entry, "nwNetAddress", many);
    if (address) {
        if (address->size() % 2 != 0 || address->empty() || !IsHex(*address))
            return problem = "nwNetAddress is not an even number of hexadecimal digits", std::string();
        if (address->size() / 2 > kAddressBytes)
            return problem = "nwNetAddress is longer than 128 bytes", std::string();
        line += " " + *address;
    }
    if (const std::optional<std::string> rfb = OneValue(ld, entry, "nwRfbAddress", many)) {
        if (const char* why = RfbAddressProblem(*rfb))
            remark = std::string("nwRfbAddress ") + why;
        else
            line += " rfb=" + *rfb;
    }
    return line;
}

}  // namespace nwnet::ldap
