// The resource registry: generated tables register here during static
// initialisation, the loaders look them up by name at run time.
#include "w16/resources.h"

#include <map>
#include <mutex>
#include <optional>

namespace w16::res {
namespace {

// Resource names compare as the platform compares them: ASCII letters
// without regard to case.
struct CaseInsensitiveLess {
    using is_transparent = void;
    static char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
    bool operator()(std::string_view a, std::string_view b) const {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            const char x = Fold(a[i]), y = Fold(b[i]);
            if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        }
        return a.size() < b.size();
    }
};

template <class T>
using Table = std::map<std::string, T, CaseInsensitiveLess>;

struct Registry {
    std::mutex lock;
    Table<MenuTemplate> menus;
    Table<AcceleratorTable> accelerators;
    Table<DialogTemplate> dialogs;
    Table<IconImage> icons;
    std::optional<ModuleDefinition> module;
};

// Built on first use, so registrars in other translation units may run first.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// A later registration of the same name replaces the table in place, so a
// pointer handed out earlier stays valid (std::map nodes never move).
template <class T>
void Store(Table<T>& table, std::string_view name, T value) {
    std::lock_guard guard(TheRegistry().lock);
    auto it = table.find(name);
    if (it == table.end())
        table.emplace(std::string(name), std::move(value));
    else
        it->second = std::move(value);
}

template <class T>
const T* Lookup(const Table<T>& table, std::string_view name) {
    std::lock_guard guard(TheRegistry().lock);
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace

void Register(std::string_view name, MenuTemplate menu) { Store(TheRegistry().menus, name, std::move(menu)); }
void Register(std::string_view name, AcceleratorTable table) {
    Store(TheRegistry().accelerators, name, std::move(table));
}
void Register(std::string_view name, DialogTemplate dialog) { Store(TheRegistry().dialogs, name, std::move(dialog)); }
void Register(std::string_view name, IconImage icon) { Store(TheRegistry().icons, name, std::move(icon)); }

void Register(ModuleDefinition module) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    if (r.module)
        *r.module = std::move(module);
    else
        r.module.emplace(std::move(module));
}

const MenuTemplate* FindMenu(std::string_view name) { return Lookup(TheRegistry().menus, name); }
const AcceleratorTable* FindAccelerators(std::string_view name) { return Lookup(TheRegistry().accelerators, name); }
const DialogTemplate* FindDialog(std::string_view name) { return Lookup(TheRegistry().dialogs, name); }
const IconImage* FindIcon(std::string_view name) { return Lookup(TheRegistry().icons, name); }

std::string IntegerName(unsigned id) { return "#" + std::to_string(id); }

const ModuleDefinition* Module() {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    return r.module ? &*r.module : nullptr;
}

}  // namespace w16::res
