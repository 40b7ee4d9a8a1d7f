// The polling side of the directory's copy: syncprov's contextCSN, which
// moves with every change, and a paged search of every bindery entry.
#include "directory_poll.h"

#include <algorithm>
#include <vector>

#include "ldap_session.h"

namespace nwnet::ldap {
namespace {

constexpr int kPageSize = 1000;

}  // namespace

int ReadChangeMark(LDAP* ld, const std::string& dn, std::string& mark) {
    timeval timeout{static_cast<time_t>(kNetworkTimeout.count()), 0};
    const char* attributes[] = {"contextCSN", nullptr};
    LDAPMessage* message = nullptr;
    const int code = ldap_search_ext_s(ld, dn.c_str(), LDAP_SCOPE_BASE, "(objectClass=*)",
                                       const_cast<char**>(attributes), 0, nullptr, nullptr, &timeout, 1, &message);
    if (code == LDAP_SUCCESS) {
        if (LDAPMessage* entry = ldap_first_entry(ld, message)) {
            if (berval** values = ldap_get_values_len(ld, entry, "contextCSN")) {
                std::vector<std::string> csns;
                for (berval** v = values; *v; ++v) csns.emplace_back((*v)->bv_val, (*v)->bv_len);
                ldap_value_free_len(values);
                std::sort(csns.begin(), csns.end());  // one a provider, in no set order
                for (const auto& csn : csns) mark += csn + "\n";
            }
        }
    }
    ldap_msgfree(message);
    return code;
}

Walk WalkEntries(LDAP* ld, const DirectoryConfig& config, const LineOfEntry& lineOf) {
    Walk result;
    berval* cookie = nullptr;
    timeval timeout{static_cast<time_t>(kNetworkTimeout.count()), 0};
    for (;;) {
        LDAPControl* page = nullptr;
        if (ldap_create_page_control(ld, kPageSize, cookie, 0, &page) != LDAP_SUCCESS) {
            result.error = config.uri + ": cannot make a paged search";
            break;
        }
        ber_bvfree(cookie);
        cookie = nullptr;
        LDAPControl* controls[] = {page, nullptr};
        LDAPMessage* message = nullptr;
        const int code =
            ldap_search_ext_s(ld, config.base.c_str(), LDAP_SCOPE_SUBTREE, kBinderyFilter,
                              const_cast<char**>(kEntryAttributes), 0, controls, nullptr, &timeout, 0, &message);
        ldap_control_free(page);
        if (code != LDAP_SUCCESS) {
            result.error = config.uri + ": search under " + config.base + " failed (" + ResultText(ld, code) + ")";
            ldap_msgfree(message);
            break;
        }
        for (LDAPMessage* entry = ldap_first_entry(ld, message); entry; entry = ldap_next_entry(ld, entry)) {
            const std::string line = lineOf(ld, entry);
            if (line.empty()) continue;
            result.text += line;
            result.text += '\n';
            ++result.objects;
        }
        LDAPControl** answered = nullptr;
        int resultCode = LDAP_SUCCESS;
        ldap_parse_result(ld, message, &resultCode, nullptr, nullptr, nullptr, &answered, 0);
        ldap_msgfree(message);
        if (LDAPControl* response = ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, answered, nullptr)) {
            ber_int_t estimate = 0;
            berval next{0, nullptr};
            if (ldap_parse_pageresponse_control(ld, response, &estimate, &next) == LDAP_SUCCESS && next.bv_len)
                cookie = ber_bvdup(&next);
            ber_memfree(next.bv_val);
        }
        ldap_controls_free(answered);
        if (!cookie) break;  // the last page, or a server without paging
    }
    ber_bvfree(cookie);
    return result;
}

}  // namespace nwnet::ldap
