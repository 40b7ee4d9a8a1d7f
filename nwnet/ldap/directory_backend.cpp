// The directory server as a backend: a scan reads the background copy, and
// parses it only when the copy has changed since the last scan.
#include <cstring>
#include <memory>
#include <ostream>

#include "bindery_backend.h"
#include "directory_copy.h"

namespace nwnet {
namespace {

// The first scan of a process waits this long for the server's first
// answer, so that a program starting with the list fills it at once; a
// server that does not answer costs that wait once, and never again.
constexpr std::chrono::milliseconds kFirstCopyWait{1500};

class DirectoryBackend final : public BinderyBackend {
public:
    explicit DirectoryBackend(const DirectoryConfig& config) : copy_(config) {}

    Bindery Snapshot(Bindery last, bool lastIsMine, std::ostream&) override {
        if (!waited_) {
            copy_.WaitForFirst(kFirstCopyWait);
            waited_ = true;
        }
        const ldap::CopyVersion latest = copy_.Latest();
        if (lastIsMine && latest.generation == generation_) return last;
        generation_ = latest.generation;
        if (!latest.text) return Bindery();
        // The room of the last snapshot is reused for a copy of about its size.
        size_t capacity = latest.text->size();
        std::unique_ptr<char[]> text = last.TakeStorage(capacity);
        if (!text) {
            capacity = latest.text->size();
            text = std::make_unique_for_overwrite<char[]>(capacity ? capacity : 1);
        }
        std::memcpy(text.get(), latest.text->data(), latest.text->size());
        // The copy's thread has already warned about every entry it left out.
        return ParseBinderyText(std::move(text), capacity, latest.text->size(), {}, nullptr, std::move(last));
    }

private:
    ldap::DirectoryCopy copy_;
    uint64_t generation_ = 0;
    bool waited_ = false;
};

}  // namespace

std::unique_ptr<BinderyBackend> OpenDirectoryBackend(const DirectoryConfig& config) {
    return std::make_unique<DirectoryBackend>(config);
}

}  // namespace nwnet
