// The text bindery as a backend: read afresh at each scan, into the buffer
// the snapshot before last was read into.
#include <iostream>
#include <string>

#include "bindery_backend.h"

namespace nwnet {
namespace {

class FileBackend final : public BinderyBackend {
public:
    explicit FileBackend(BinderySource& source) : source_(source) {}

    Bindery Snapshot(Bindery last, bool, std::ostream& messages) override {
        const std::string& path = source_.Path(messages);
        LoadResult loaded = LoadBindery(path, stamp_, messages, std::move(last), spare_);
        if (!loaded.unreadable.empty()) source_.Unreadable(path, loaded.unreadable, messages);
        return std::move(loaded.bindery);
    }

private:
    BinderySource& source_;
    FileStamp stamp_;  // of the file last read, whose warnings are given
    ReadBuffer spare_;
};

}  // namespace

std::unique_ptr<BinderyBackend> OpenFileBackend(BinderySource& source) { return std::make_unique<FileBackend>(source); }

}  // namespace nwnet
