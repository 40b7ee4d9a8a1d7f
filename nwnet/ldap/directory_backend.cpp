// The directory server as a backend: a scan reads the background copy, and
// parses it only when the copy has changed since the last scan. The copy is
// made by the directory module, loaded here at the first server a process
// reads.
#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "bindery_backend.h"
#include "directory_module.h"

namespace nwnet {
namespace {

// The first scan of a process waits this long for the server's first
// answer, so that a program starting with the list fills it at once; a
// server that does not answer costs that wait once, and never again.
constexpr std::chrono::milliseconds kFirstCopyWait{1500};

// The module beside this library, loaded once a process and never unloaded:
// a copy's thread may outlive the copy. Null, with why, when it cannot be.
ldap::OpenDirectoryCopyFn LoadDirectoryModule(std::string& why) {
    static std::string failure;
    static const ldap::OpenDirectoryCopyFn open = []() -> ldap::OpenDirectoryCopyFn {
        Dl_info self{};
        if (!dladdr(reinterpret_cast<void*>(&LoadDirectoryModule), &self) || !self.dli_fname) {
            failure = "cannot find where the library itself lies";
            return nullptr;
        }
        const std::string path =
            (std::filesystem::path(self.dli_fname).parent_path() / ldap::kDirectoryModuleFile).string();
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!module) {
            const char* error = dlerror();
            failure = error ? error : path + ": cannot be loaded";
            return nullptr;
        }
        auto entry = reinterpret_cast<ldap::OpenDirectoryCopyFn>(dlsym(module, ldap::kDirectoryModuleEntry));
        if (!entry) failure = path + " has no " + ldap::kDirectoryModuleEntry;
        return entry;
    }();
    why = failure;
    return open;
}

class DirectoryBackend final : public BinderyBackend {
public:
    explicit DirectoryBackend(const DirectoryConfig& config) : uri_(config.uri) {
        if (ldap::OpenDirectoryCopyFn open = LoadDirectoryModule(why_)) copy_.reset(open(&config));
    }

    Bindery Snapshot(Bindery last, bool lastIsMine, std::ostream& messages) override {
        if (!copy_) {
            // Said once; the list stays empty, as while a server never answers.
            if (!why_.empty())
                messages << "nwnet: " << uri_ << ": the directory module cannot be used (" << why_
                         << "); no objects are read from the server\n";
            why_.clear();
            return Bindery();
        }
        if (!waited_) {
            copy_->WaitForFirst(kFirstCopyWait);
            waited_ = true;
        }
        const ldap::CopyVersion latest = copy_->Latest();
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
    std::string uri_, why_;
    std::unique_ptr<ldap::CopySource> copy_;
    uint64_t generation_ = 0;
    bool waited_ = false;
};

}  // namespace

std::unique_ptr<BinderyBackend> OpenDirectoryBackend(const DirectoryConfig& config) {
    return std::make_unique<DirectoryBackend>(config);
}

}  // namespace nwnet
