// Station announcements in a directory server: each station is the entry
// cn=<name>,<base> of class nwBinderyObject. Where the server keeps dynamic
// objects (RFC 2589, slapd's dds overlay) the entry is one, and the refresh
// operation renews its time to live; otherwise it is a plain entry, added and
// deleted.
#include <cstdio>
#include <string>
#include <vector>

#include "ldap_charset.h"
#include "ldap_escape.h"
#include "ldap_session.h"
#include "station_directory.h"

namespace nwnet {
namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        out += pair;
    }
    return out;
}

// The modification list of an entry: attribute name and its values.
class Modifications {
public:
    void Add(const char* attribute, std::vector<std::string> values, int op = LDAP_MOD_ADD) {
        items_.push_back({attribute, std::move(values), op, {}});
    }
    LDAPMod** Get() {
        mods_.clear();
        pointers_.clear();
        mods_.reserve(items_.size());
        for (auto& item : items_) {
            item.raw.clear();
            for (auto& v : item.values) item.raw.push_back(v.data());
            item.raw.push_back(nullptr);
            LDAPMod mod{};
            mod.mod_op = item.op;
            mod.mod_type = const_cast<char*>(item.attribute);
            mod.mod_values = item.raw.data();
            mods_.push_back(mod);
        }
        for (auto& mod : mods_) pointers_.push_back(&mod);
        pointers_.push_back(nullptr);
        return pointers_.data();
    }

private:
    struct Item {
        const char* attribute;
        std::vector<std::string> values;
        int op;
        std::vector<char*> raw;
    };
    std::vector<Item> items_;
    std::vector<LDAPMod> mods_;
    std::vector<LDAPMod*> pointers_;
};

class LdapStationDirectory final : public StationDirectory {
public:
    LdapStationDirectory(const DirectoryConfig& config, ldap::Session session)
        : config_(config), session_(std::move(session)) {}

    bool Announce(const StationEntry& entry, std::chrono::seconds ttl, std::string& error) override {
        const ldap::PipeGuard pipeGuard;
        if (!Connected(error)) return false;
        const std::string dn = Dn(entry);
        // A station that announces again replaces its entry: the old one may
        // be static, or hold other values.
        const int gone = ldap_delete_ext_s(session_.get(), dn.c_str(), nullptr, nullptr);
        if (gone != LDAP_SUCCESS && gone != LDAP_NO_SUCH_OBJECT) return Failed("cannot replace " + dn, gone, error);
        if (dynamic_) {
            const int added = Add(entry, dn, true);
            if (added == LDAP_SUCCESS) return Renew(dn, ttl, error);
            // Without dds the server knows no dynamic objects.
            if (added != LDAP_OBJECT_CLASS_VIOLATION && added != LDAP_UNWILLING_TO_PERFORM &&
                added != LDAP_CONSTRAINT_VIOLATION && added != LDAP_UNDEFINED_TYPE && added != LDAP_INVALID_SYNTAX)
                return Failed("cannot add " + dn, added, error);
            dynamic_ = false;
        }
        const int added = Add(entry, dn, false);
        if (added != LDAP_SUCCESS) return Failed("cannot add " + dn, added, error);
        return true;
    }

    bool Refresh(const StationEntry& entry, std::chrono::seconds ttl, std::string& error) override {
        const ldap::PipeGuard pipeGuard;
        if (!Connected(error)) return false;
        const std::string dn = Dn(entry);
        if (dynamic_) {
            const int code = RefreshTtl(dn, ttl);
            if (code == LDAP_SUCCESS) return true;
            if (code != LDAP_NO_SUCH_OBJECT) {
                // A server that restarted may have lost the connection.
                if (code == LDAP_SERVER_DOWN || code == LDAP_TIMEOUT) session_.reset();
                return Failed("cannot refresh " + dn, code, error);
            }
            // Expired, or removed by someone: announced again.
            return Announce(entry, ttl, error);
        }
        LDAPMessage* found = nullptr;
        timeval timeout{static_cast<time_t>(ldap::kNetworkTimeout.count()), 0};
        const char* noAttributes[] = {LDAP_NO_ATTRS, nullptr};
        // The entry at the DN, and only when it is this station's object.
        const std::string filter =
            "(&(objectClass=nwBinderyObject)(cn=" + ldap::FilterValue(ldap::Windows1252ToUtf8(entry.name)) +
            ")(nwObjectType=" + std::to_string(entry.type) + "))";
        const int code = ldap_search_ext_s(session_.get(), dn.c_str(), LDAP_SCOPE_BASE, filter.c_str(),
                                           const_cast<char**>(noAttributes), 1, nullptr, nullptr, &timeout, 1, &found);
        const bool there = code == LDAP_SUCCESS && ldap_count_entries(session_.get(), found) == 1;
        ldap_msgfree(found);
        if (there) return true;
        if (code != LDAP_SUCCESS && code != LDAP_NO_SUCH_OBJECT) {
            session_.reset();
            return Failed("cannot look " + dn + " up", code, error);
        }
        return Announce(entry, ttl, error);
    }

    bool Withdraw(const StationEntry& entry, std::string& error) override {
        const ldap::PipeGuard pipeGuard;
        if (!Connected(error)) return false;
        const std::string dn = Dn(entry);
        const int code = ldap_delete_ext_s(session_.get(), dn.c_str(), nullptr, nullptr);
        if (code == LDAP_SUCCESS || code == LDAP_NO_SUCH_OBJECT) return true;
        return Failed("cannot delete " + dn, code, error);
    }

    std::string Where() const override { return config_.uri + " (" + config_.base + ")"; }

private:
    // The entry's name is the bindery's, in Windows-1252; the directory's is UTF-8.
    std::string Dn(const StationEntry& entry) const {
        return "cn=" + ldap::DnValue(ldap::Windows1252ToUtf8(entry.name)) + "," + config_.base;
    }

    // After a failure the session is made again on the next call.
    bool Connected(std::string& error) {
        if (session_) return true;
        session_ = ldap::OpenSession(config_, error);
        return session_ != nullptr;
    }

    bool Failed(const std::string& what, int code, std::string& error) {
        error = config_.uri + ": " + what + " (" + ldap::ResultText(session_.get(), code) + ")";
        if (code == LDAP_SERVER_DOWN || code == LDAP_TIMEOUT || code == LDAP_CONNECT_ERROR) session_.reset();
        return false;
    }

    int Add(const StationEntry& entry, const std::string& dn, bool dynamic) {
        Modifications mods;
        std::vector<std::string> classes{"nwBinderyObject"};
        if (dynamic) classes.push_back("dynamicObject");
        mods.Add("objectClass", classes);
        mods.Add("cn", {ldap::Windows1252ToUtf8(entry.name)});
        mods.Add("nwObjectType", {std::to_string(entry.type)});
        if (!entry.netAddress.empty()) mods.Add("nwNetAddress", {Hex(entry.netAddress)});
        if (!entry.rfbAddress.empty()) mods.Add("nwRfbAddress", {entry.rfbAddress});
        return ldap_add_ext_s(session_.get(), dn.c_str(), mods.Get(), nullptr, nullptr);
    }

    bool Renew(const std::string& dn, std::chrono::seconds ttl, std::string& error) {
        const int code = RefreshTtl(dn, ttl);
        if (code != LDAP_SUCCESS) return Failed("cannot set the time to live of " + dn, code, error);
        return true;
    }

    int RefreshTtl(const std::string& dn, std::chrono::seconds ttl) {
        berval name{dn.size(), const_cast<char*>(dn.data())};
        ber_int_t granted = 0;
        return ldap_refresh_s(session_.get(), &name, static_cast<ber_int_t>(ttl.count()), &granted, nullptr, nullptr);
    }

    DirectoryConfig config_;
    ldap::Session session_;
    bool dynamic_ = true;  // until the server refuses dynamic objects
};

}  // namespace

std::unique_ptr<StationDirectory> OpenLdapStationDirectory(const DirectoryConfig& config, std::string& error) {
    const ldap::PipeGuard pipeGuard;
    ldap::Session session = ldap::OpenSession(config, error);
    if (!session) return nullptr;
    return std::make_unique<LdapStationDirectory>(config, std::move(session));
}

}  // namespace nwnet
