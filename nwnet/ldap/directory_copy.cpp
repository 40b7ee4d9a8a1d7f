// The copy's thread. Where the server runs slapd's syncprov overlay, a
// content synchronization (RFC 4533 refreshAndPersist, sync_search.cpp) on a
// connection of its own sends the entries once and then each change as it
// happens, and a small search on a second connection each second tells
// whether the server still answers. Elsewhere the thread polls: each second
// it reads the contextCSN of the base's suffix where the server keeps one
// (it moves with every add, modify and delete, dds expiry too, but not with
// a TTL refresh) and walks the entries (a paged search) only when it moved,
// once a minute, or, where there is no such mark, at every poll. While the
// server does not answer, the last copy stays; that is said once on stderr,
// and once more when the server answers again.
#include "directory_copy.h"

#include <signal.h>

#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "directory_poll.h"
#include "ldap_entries.h"
#include "ldap_session.h"
#include "sync_search.h"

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

// However still the mark, the whole walk is made this often.
constexpr std::chrono::seconds kFullWalkInterval{60};

class CopyThread {
public:
    explicit CopyThread(std::shared_ptr<DirectoryCopy::Shared> shared) : shared_(std::move(shared)) {}

    void Run() {
        while (!Stopped()) {
            std::string why;
            if (!session_) {
                session_ = OpenSession(shared_->config, why);
                changeDn_.reset();
                lastMark_.clear();
                trySync_ = true;
            }
            if (session_ && !sync_ && trySync_) StartSync(why);
            if (session_ && why.empty()) {
                if (sync_)
                    SyncRound(why);
                else
                    Poll(why);
            }
            if (!why.empty()) {
                sync_.reset();
                syncSession_.reset();
                session_.reset();
                Failed(why);
            }
            // A sync round has already waited for changes.
            if (!sync_) Sleep();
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

    void StartSync(std::string& why) {
        syncSession_ = OpenSession(shared_->config, why);
        if (!syncSession_) return;
        sync_ = std::make_unique<SyncSearch>();
        switch (sync_->Start(syncSession_.get(), shared_->config.base, kBinderyFilter, why)) {
        case SyncSearch::Started::Running: return;
        case SyncSearch::Started::Unsupported:
            trySync_ = false;  // polled, until the next connection
            break;
        case SyncSearch::Started::Failed: why = shared_->config.uri + ": " + why; break;
        }
        sync_.reset();
        syncSession_.reset();
    }

    // Changes for up to a poll interval, then whether the server answers.
    void SyncRound(std::string& why) {
        bool changed = false;
        if (!sync_->Receive(kPollInterval, LineFunction(), changed, why)) {
            if (sync_->EndedWith() != 0 && !sync_->Refreshed()) {
                // Refused before it was complete (a size limit for this
                // reader, say): this connection polls instead.
                if (!toldNoSync_) std::cerr << "nwnet: " << shared_->config.uri << ": " << why << "; polling instead\n";
                toldNoSync_ = true;
                why.clear();
                trySync_ = false;
                sync_.reset();
                syncSession_.reset();
                return;
            }
            why = shared_->config.uri + ": " + why;
            return;
        }
        if (changed) Publish({sync_->Text(), sync_->Objects(), {}});
        std::string ignored;
        const int code = ReadChangeMark(session_.get(), shared_->config.base, ignored);
        if (code != LDAP_SUCCESS) {
            why = shared_->config.uri + ": cannot read " + shared_->config.base + " (" +
                  ResultText(session_.get(), code) + ")";
            return;
        }
        if (sync_->Refreshed()) Answered();
    }

    // One poll: the change mark, and the whole walk when it moved.
    void Poll(std::string& why) {
        const auto now = std::chrono::steady_clock::now();
        std::string mark;
        if (!ChangeMark(mark, why)) return;
        const bool due = now - lastWalk_ >= kFullWalkInterval;
        if (!mark.empty() && mark == lastMark_ && !due) {
            Answered();
            return;
        }
        Walk result = WalkEntries(session_.get(), shared_->config, LineFunction());
        if (!result.error.empty()) {
            why = result.error;
            return;
        }
        lastMark_ = mark;  // read before the walk: a change during it is seen next time
        lastWalk_ = now;
        Publish(std::move(result));
    }

    // The contextCSN values of the database that holds the base, or empty
    // where the server keeps none. False and `why` when the server fails.
    bool ChangeMark(std::string& mark, std::string& why) {
        LDAP* ld = session_.get();
        const auto now = std::chrono::steady_clock::now();
        if (!changeDn_ || (changeDn_->empty() && now - lastLookForMark_ >= kFullWalkInterval)) {
            lastLookForMark_ = now;
            changeDn_ = std::string();
            // The base, then each of its parents: the suffix holds the mark.
            LDAPDN dn = nullptr;
            if (ldap_str2dn(shared_->config.base.c_str(), &dn, LDAP_DN_FORMAT_LDAP) != LDAP_SUCCESS) return true;
            for (int k = 0; dn[k]; ++k) {
                char* text = nullptr;
                if (ldap_dn2str(&dn[k], &text, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS) break;
                const std::string candidate = text;
                ldap_memfree(text);
                std::string found;
                const int code = ReadChangeMark(session_.get(), candidate, found);
                if (code == LDAP_SUCCESS && !found.empty()) {
                    changeDn_ = candidate;
                    mark = found;
                    break;
                }
                if (code != LDAP_SUCCESS && code != LDAP_NO_SUCH_OBJECT && code != LDAP_INSUFFICIENT_ACCESS) {
                    ldap_dnfree(dn);
                    changeDn_.reset();
                    why = shared_->config.uri + ": cannot read " + candidate + " (" + ResultText(ld, code) + ")";
                    return false;
                }
            }
            ldap_dnfree(dn);
            return true;
        }
        if (changeDn_->empty()) return true;
        const int code = ReadChangeMark(session_.get(), *changeDn_, mark);
        if (code != LDAP_SUCCESS) {
            why = shared_->config.uri + ": cannot read " + *changeDn_ + " (" + ResultText(ld, code) + ")";
            return false;
        }
        return true;
    }

    LineOfEntry LineFunction() {
        return [this](LDAP* ld, LDAPMessage* entry) { return LineOf(ld, entry); };
    }

    // The entry's bindery line, or empty; what is wrong with it said once.
    std::string LineOf(LDAP* ld, LDAPMessage* entry) {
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
        return line;
    }

    // The server answered a poll: an outage, if there was one, is over.
    void Answered() {
        if (outage_) {
            std::cerr << "nwnet: " << shared_->config.uri
                      << ": the directory server answers again; the bindery is current\n";
            outage_ = false;
        }
    }

    void Publish(Walk result) {
        Answered();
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
                std::cerr << "serving the last copy of the bindery (" << objects_
                          << " objects) until the server answers\n";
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
    Session session_;      // polls, and tells whether the server answers
    Session syncSession_;  // carries the sync search
    std::unique_ptr<SyncSearch> sync_;
    bool trySync_ = true;
    bool toldNoSync_ = false;
    std::optional<std::string> changeDn_;  // where the mark is; empty: nowhere; nullopt: not looked for
    std::string lastMark_;                 // at the last walk
    std::chrono::steady_clock::time_point lastWalk_{}, lastLookForMark_{};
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
