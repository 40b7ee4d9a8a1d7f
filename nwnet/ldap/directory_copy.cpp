// The copy's thread: a paged search of every nwBinderyObject under the base
// each poll interval, published when it differs from the last. While the
// server does not answer, the last copy stays; that is said once on stderr,
// and once more when the server answers again.
#include "directory_copy.h"

#include <signal.h>

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "ldap_entries.h"
#include "ldap_session.h"

namespace nwnet::ldap {

struct DirectoryCopy::Shared {
    const DirectoryConfig config;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    CopyVersion latest;
    bool firstDone = false;  // the first search answered or failed
    bool stop = false;

    explicit Shared(DirectoryConfig c) : config(std::move(c)) {}
};

namespace {

constexpr int kPageSize = 1000;
constexpr const char* kFilter = "(objectClass=nwBinderyObject)";

// What one walk through the server's entries found.
struct SearchResult {
    std::string text;
    size_t objects = 0;
    std::string error;  // empty when the search succeeded
};

class CopyThread {
public:
    explicit CopyThread(std::shared_ptr<DirectoryCopy::Shared> shared) : shared_(std::move(shared)) {}

    void Run() {
        while (!Stopped()) {
            std::string why;
            if (!session_) session_ = OpenSession(shared_->config, why);
            if (session_) {
                SearchResult result = SearchAll();
                if (result.error.empty()) {
                    Publish(std::move(result));
                } else {
                    why = result.error;
                    session_.reset();
                }
            }
            if (!why.empty()) Failed(why);
            Sleep();
        }
    }

private:
    bool Stopped() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->stop;
    }

    void Sleep() {
        std::unique_lock lock(shared_->mutex);
        shared_->changed.wait_for(lock, kPollInterval, [&] { return shared_->stop; });
    }

    SearchResult SearchAll() {
        SearchResult result;
        LDAP* ld = session_.get();
        berval* cookie = nullptr;
        timeval timeout{static_cast<time_t>(kNetworkTimeout.count()), 0};
        for (;;) {
            LDAPControl* page = nullptr;
            if (ldap_create_page_control(ld, kPageSize, cookie, 0, &page) != LDAP_SUCCESS) {
                result.error = shared_->config.uri + ": cannot make a paged search";
                break;
            }
            ber_bvfree(cookie);
            cookie = nullptr;
            LDAPControl* controls[] = {page, nullptr};
            LDAPMessage* message = nullptr;
            const int code = ldap_search_ext_s(ld, shared_->config.base.c_str(), LDAP_SCOPE_SUBTREE, kFilter,
                                               const_cast<char**>(kEntryAttributes), 0, controls, nullptr,
                                               &timeout, 0, &message);
            ldap_control_free(page);
            if (code != LDAP_SUCCESS) {
                result.error = shared_->config.uri + ": search under " + shared_->config.base + " failed (" + ResultText(ld, code) + ")";
                ldap_msgfree(message);
                break;
            }
            for (LDAPMessage* entry = ldap_first_entry(ld, message); entry; entry = ldap_next_entry(ld, entry))
                AddEntry(ld, entry, result);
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

    void AddEntry(LDAP* ld, LDAPMessage* entry, SearchResult& result) {
        std::string problem, remark;
        const std::string line = EntryLine(ld, entry, problem, remark);
        if (!problem.empty() || !remark.empty()) {
            char* dn = ldap_get_dn(ld, entry);
            const std::string name = dn ? dn : "(an entry without a DN)";
            ldap_memfree(dn);
            const std::string& what = problem.empty() ? remark : problem;
            // One warning an entry and problem, not one a poll.
            if (warned_.insert(name + "\n" + what).second)
                std::cerr << "nwnet: " << shared_->config.uri << ": " << name << ": " << what
                          << (problem.empty() ? "; the object has no RFB_ADDRESS\n" : "; entry skipped\n");
        }
        if (line.empty()) return;
        result.text += line;
        result.text += '\n';
        ++result.objects;
    }

    void Publish(SearchResult result) {
        if (outage_) {
            std::cerr << "nwnet: " << shared_->config.uri << ": the directory server answers again; the bindery is current\n";
            outage_ = false;
        }
        objects_ = result.objects;
        std::lock_guard lock(shared_->mutex);
        if (!shared_->latest.text || *shared_->latest.text != result.text) {
            shared_->latest.text = std::make_shared<const std::string>(std::move(result.text));
            ++shared_->latest.generation;
        }
        shared_->firstDone = true;
        shared_->changed.notify_all();
    }

    void Failed(const std::string& why) {
        if (!outage_) {
            std::cerr << "nwnet: " << why << "; ";
            if (everAnswered())
                std::cerr << "serving the last copy of the bindery (" << objects_ << " objects) until the server answers\n";
            else
                std::cerr << "the bindery is empty until the server answers\n";
            outage_ = true;
        }
        std::lock_guard lock(shared_->mutex);
        shared_->firstDone = true;
        shared_->changed.notify_all();
    }

    bool everAnswered() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->latest.text != nullptr;
    }

    std::shared_ptr<DirectoryCopy::Shared> shared_;
    Session session_;
    bool outage_ = false;
    size_t objects_ = 0;
    std::set<std::string> warned_;
};

}  // namespace

DirectoryCopy::DirectoryCopy(const DirectoryConfig& config) : shared_(std::make_shared<Shared>(config)) {
    std::thread([shared = shared_] {
        // A write to a server that has gone raises SIGPIPE in the writing
        // thread; blocked here, the write fails instead of ending the program.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        CopyThread(shared).Run();
    }).detach();
}

DirectoryCopy::~DirectoryCopy() {
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
    shared_->changed.notify_all();
}

CopyVersion DirectoryCopy::Latest() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->latest;
}

bool DirectoryCopy::WaitForFirst(std::chrono::milliseconds limit) const {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait_for(lock, limit, [&] { return shared_->firstDone; });
    return shared_->latest.text != nullptr;
}

}  // namespace nwnet::ldap
