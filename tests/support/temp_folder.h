// A folder of its own for one test, removed with everything in it when the
// test is done.
#pragma once

#include <string>

namespace txrtest {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "txr-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Writes `text` to the file `name` in the folder; returns its path.
    std::string Write(const std::string& name, const std::string& text) const;
    // The file's bytes ("" when it cannot be read).
    std::string Read(const std::string& name) const;

private:
    std::string path_;
};

}  // namespace txrtest
