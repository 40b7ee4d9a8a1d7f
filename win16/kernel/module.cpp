// The module of the running task: its program file and instance handle.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "kernel/kernel_internal.h"
#include "kernel/trace.h"

namespace fs = std::filesystem;

namespace {

struct RunningModule {
    std::mutex mutex;
    std::string hostPath;
    HINSTANCE instance = 0;
    bool set = false;
};

RunningModule& Module() {
    static RunningModule module;
    return module;
}

std::string AbsoluteHostPath(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::string OwnExecutable() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

}  // namespace

namespace w16::kernel {

void SetModule(const std::string& hostProgramPath, HINSTANCE instance) {
    RunningModule& module = Module();
    std::lock_guard guard(module.mutex);
    module.hostPath = AbsoluteHostPath(hostProgramPath);
    module.instance = instance;
    module.set = true;
}

const std::string& ModuleHostPath() {
    RunningModule& module = Module();
    std::lock_guard guard(module.mutex);
    if (!module.set && module.hostPath.empty()) module.hostPath = OwnExecutable();
    return module.hostPath;
}

HINSTANCE ModuleInstance() {
    RunningModule& module = Module();
    std::lock_guard guard(module.mutex);
    return module.instance;
}

}  // namespace w16::kernel

int WINAPI GetModuleFileName(HINSTANCE inst, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    HINSTANCE own = w16::kernel::ModuleInstance();
    // There is one module per process; another instance handle names nothing.
    if (own != 0 && inst != 0 && inst != own) {
        buffer[0] = '\0';
        return 0;
    }
    auto dos = w16::kernel::ToDosPath(w16::kernel::ModuleHostPath());
    if (!dos) {
        buffer[0] = '\0';
        W16_TRACE(Kernel, "GetModuleFileName: %s has no DOS form", w16::kernel::ModuleHostPath().c_str());
        return 0;
    }
    size_t copied = std::min(dos->size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, dos->data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}
