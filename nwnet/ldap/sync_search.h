// A content synchronization (RFC 4533, refreshAndPersist) of the bindery's
// entries: the server sends them all once, then each change as it happens.
// Needs slapd's syncprov overlay; without it Start() says so and the copy
// polls instead.
#pragma once

#include <ldap.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "ldap_entries.h"

namespace nwnet::ldap {

class SyncSearch {
public:
    SyncSearch() = default;
    ~SyncSearch() { ldap_msgfree(pending_); }
    SyncSearch(const SyncSearch&) = delete;
    SyncSearch& operator=(const SyncSearch&) = delete;

    using LineOf = LineOfEntry;

    enum class Started { Running, Unsupported, Failed };
    // Sends the search on `ld`, which the sync then owns the replies of.
    Started Start(LDAP* ld, const std::string& base, const char* filter, std::string& error);

    // Takes what arrived within `wait`; true when the copy changed and the
    // first full refresh is done. False with `error` when the search ended
    // or the connection failed.
    bool Receive(std::chrono::milliseconds wait, const LineOf& lineOf, bool& changed, std::string& error);

    bool Refreshed() const { return refreshed_; }
    // The result code the server ended the search with; 0 while it runs.
    int EndedWith() const { return endedWith_; }
    // The objects as bindery text, in the order the server first sent them.
    std::string Text() const;
    size_t Objects() const { return lines_.size(); }

private:
    void Apply(LDAPMessage* entry, const LineOf& lineOf, bool& changed);
    void Intermediate(LDAPMessage* message, bool& changed);
    void Erase(const std::string& uuid, bool& changed);

    LDAP* ld_ = nullptr;
    int msgid_ = -1;
    LDAPMessage* pending_ = nullptr;  // the first reply, read by Start()
    bool refreshed_ = false;
    int endedWith_ = 0;
    uint64_t nextOrder_ = 0;
    std::map<std::string, uint64_t> orderOf_;  // entryUUID -> when first seen
    std::map<uint64_t, std::string> lines_;    // in that order
};

}  // namespace nwnet::ldap
