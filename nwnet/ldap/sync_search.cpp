// RFC 4533 on libldap's BER routines: the sync request control, each
// entry's sync state control, and the syncInfo messages that end the
// refresh or name deleted entries.
#include "sync_search.h"

#include <memory>

#include "ldap_session.h"

namespace nwnet::ldap {
namespace {

struct BerFree {
    void operator()(BerElement* ber) const { ber_free(ber, 1); }
};
using Ber = std::unique_ptr<BerElement, BerFree>;

}  // namespace

SyncSearch::Started SyncSearch::Start(LDAP* ld, const std::string& base, const char* filter, std::string& error) {
    ld_ = ld;
    Ber ber(ber_alloc_t(LBER_USE_DER));
    // No cookie: every connection starts with the whole content.
    if (!ber || ber_printf(ber.get(), "{e}", static_cast<ber_int_t>(LDAP_SYNC_REFRESH_AND_PERSIST)) < 0) {
        error = "cannot make the sync request";
        return Started::Failed;
    }
    berval value{0, nullptr};
    if (ber_flatten2(ber.get(), &value, 0) < 0) {
        error = "cannot make the sync request";
        return Started::Failed;
    }
    LDAPControl control{const_cast<char*>(LDAP_CONTROL_SYNC), value, 1};
    LDAPControl* controls[] = {&control, nullptr};
    const int code = ldap_search_ext(ld, base.c_str(), LDAP_SCOPE_SUBTREE, filter, const_cast<char**>(kEntryAttributes),
                                     0, controls, nullptr, nullptr, 0, &msgid_);
    if (code != LDAP_SUCCESS) {
        error = "cannot start the sync search (" + ResultText(ld, code) + ")";
        return Started::Failed;
    }
    // Whether the server takes the control shows in its first reply.
    LDAPMessage* first = nullptr;
    timeval timeout{static_cast<time_t>(kNetworkTimeout.count()), 0};
    const int got = ldap_result(ld, msgid_, LDAP_MSG_ONE, &timeout, &first);
    if (got <= 0) {
        int code = LDAP_SERVER_DOWN;
        if (got < 0) ldap_get_option(ld, LDAP_OPT_RESULT_CODE, &code);
        error = got == 0 ? std::string("the server does not answer the sync search")
                         : "the sync search failed (" + ResultText(ld, code) + ")";
        ldap_msgfree(first);
        return Started::Failed;
    }
    if (got == LDAP_RES_SEARCH_RESULT) {
        int result = LDAP_OTHER;
        ldap_parse_result(ld, first, &result, nullptr, nullptr, nullptr, nullptr, 1);
        if (result == LDAP_UNAVAILABLE_CRITICAL_EXTENSION || result == LDAP_UNWILLING_TO_PERFORM ||
            result == LDAP_INSUFFICIENT_ACCESS || result == LDAP_PROTOCOL_ERROR)
            return Started::Unsupported;
        error = std::string("the sync search failed (") + ldap_err2string(result) + ")";
        return Started::Failed;
    }
    // The first reply is content: it is taken with the rest.
    pending_ = first;
    return Started::Running;
}

bool SyncSearch::Receive(std::chrono::milliseconds wait, const LineOf& lineOf, bool& changed, std::string& error) {
    changed = false;
    const bool wasRefreshed = refreshed_;
    auto handle = [&](LDAPMessage* message) -> bool {
        for (LDAPMessage* m = ldap_first_message(ld_, message); m; m = ldap_next_message(ld_, m)) {
            switch (ldap_msgtype(m)) {
            case LDAP_RES_SEARCH_ENTRY: Apply(m, lineOf, changed); break;
            case LDAP_RES_INTERMEDIATE: Intermediate(m, changed); break;
            case LDAP_RES_SEARCH_RESULT: {
                int result = LDAP_OTHER;
                ldap_parse_result(ld_, m, &result, nullptr, nullptr, nullptr, nullptr, 0);
                endedWith_ = result == LDAP_SUCCESS ? LDAP_OTHER : result;
                error = std::string("the server ended the sync search (") + ldap_err2string(result) + ")";
                return false;
            }
            default: break;
            }
        }
        return true;
    };
    if (pending_) {
        LDAPMessage* first = pending_;
        pending_ = nullptr;
        const bool ok = handle(first);
        ldap_msgfree(first);
        if (!ok) return false;
    }
    timeval timeout{static_cast<time_t>(wait.count() / 1000), static_cast<suseconds_t>((wait.count() % 1000) * 1000)};
    for (;;) {
        LDAPMessage* message = nullptr;
        const int got = ldap_result(ld_, msgid_, LDAP_MSG_RECEIVED, &timeout, &message);
        if (got == 0) break;  // nothing more within the wait
        if (got < 0) {
            int code = LDAP_SERVER_DOWN;
            ldap_get_option(ld_, LDAP_OPT_RESULT_CODE, &code);
            error = "the sync search failed (" + ResultText(ld_, code) + ")";
            return false;
        }
        const bool ok = handle(message);
        ldap_msgfree(message);
        if (!ok) return false;
        timeout = {0, 0};  // drain what is already here, then report
    }
    if (!refreshed_)
        changed = false;
    else if (!wasRefreshed)
        changed = true;
    return true;
}

void SyncSearch::Apply(LDAPMessage* entry, const LineOf& lineOf, bool& changed) {
    LDAPControl** controls = nullptr;
    if (ldap_get_entry_controls(ld_, entry, &controls) != LDAP_SUCCESS) return;
    LDAPControl* state = ldap_control_find(LDAP_CONTROL_SYNC_STATE, controls, nullptr);
    if (!state) {
        ldap_controls_free(controls);
        return;
    }
    ber_int_t kind = -1;
    berval uuid{0, nullptr};
    Ber ber(ber_init(&state->ldctl_value));
    const bool parsed = ber && ber_scanf(ber.get(), "{em", &kind, &uuid) != LBER_ERROR;
    const std::string id = parsed ? std::string(uuid.bv_val, uuid.bv_len) : std::string();
    ber.reset();
    ldap_controls_free(controls);
    if (!parsed) return;
    if (kind == LDAP_SYNC_DELETE) {
        Erase(id, changed);
        return;
    }
    if (kind != LDAP_SYNC_ADD && kind != LDAP_SYNC_MODIFY) return;  // present: unchanged
    const std::string line = lineOf(ld_, entry);
    if (line.empty()) {
        Erase(id, changed);  // a modify may have spoilt it
        return;
    }
    auto [at, added] = orderOf_.try_emplace(id, nextOrder_);
    if (added) ++nextOrder_;
    std::string& stored = lines_[at->second];
    if (stored != line) {
        stored = line;
        changed = true;
    }
}

void SyncSearch::Erase(const std::string& uuid, bool& changed) {
    const auto at = orderOf_.find(uuid);
    if (at == orderOf_.end()) return;
    lines_.erase(at->second);
    orderOf_.erase(at);
    changed = true;
}

void SyncSearch::Intermediate(LDAPMessage* message, bool& changed) {
    char* oid = nullptr;
    berval* data = nullptr;
    if (ldap_parse_intermediate(ld_, message, &oid, &data, nullptr, 0) != LDAP_SUCCESS) return;
    const bool syncInfo = oid && std::string(oid) == LDAP_SYNC_INFO;
    ldap_memfree(oid);
    if (!syncInfo || !data) {
        ber_bvfree(data);
        return;
    }
    Ber ber(ber_init(data));
    ber_len_t length = 0;
    const ber_tag_t tag = ber ? ber_peek_tag(ber.get(), &length) : LBER_ERROR;
    if (tag == LDAP_TAG_SYNC_REFRESH_PRESENT || tag == LDAP_TAG_SYNC_REFRESH_DELETE) {
        // { cookie OPTIONAL, refreshDone BOOLEAN DEFAULT TRUE }
        ber_int_t done = 1;
        ber_scanf(ber.get(), "{");
        if (ber_peek_tag(ber.get(), &length) == LDAP_TAG_SYNC_COOKIE) ber_scanf(ber.get(), "x");
        if (ber_peek_tag(ber.get(), &length) == LDAP_TAG_REFRESHDONE) ber_scanf(ber.get(), "b", &done);
        if (done) refreshed_ = true;
    } else if (tag == LDAP_TAG_SYNC_ID_SET) {
        // { cookie OPTIONAL, refreshDeletes BOOLEAN DEFAULT FALSE, syncUUIDs SET OF }
        ber_int_t deletes = 0;
        ber_scanf(ber.get(), "{");
        if (ber_peek_tag(ber.get(), &length) == LDAP_TAG_SYNC_COOKIE) ber_scanf(ber.get(), "x");
        if (ber_peek_tag(ber.get(), &length) == LDAP_TAG_REFRESHDELETES) ber_scanf(ber.get(), "b", &deletes);
        BerVarray uuids = nullptr;
        if (ber_scanf(ber.get(), "[W]", &uuids) != LBER_ERROR && uuids && deletes)
            for (BerVarray u = uuids; u->bv_val; ++u) Erase(std::string(u->bv_val, u->bv_len), changed);
        ber_bvarray_free(uuids);
    }
    ber.reset();
    ber_bvfree(data);
}

std::string SyncSearch::Text() const {
    std::string text;
    for (const auto& [order, line] : lines_) {
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace nwnet::ldap
