// The program's own work on the headless platform: the refresh of the list
// from a bindery file, a floor that does the same work with plain C++, and
// the launch of the viewer. One task runs for the whole binary; each
// benchmark runs its loop on the task's thread.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gdi/font.h"
#include "gdi/gdi_internal.h"
#include "user/controls/collation.h"
#include "user/menu/menu_internal.h"
#include "user/user_internal.h"
#include "w16/testing.h"
#include "bindery_gen.h"
#include "txr.h"

namespace fs = std::filesystem;

namespace {

struct BenchWorld {
    std::string folder;
    std::string emptyPath;  // a PATH with no viewer.exe on it
    std::map<int, std::string> binderies;
    std::unique_ptr<w16::testing::Task> task;

    const std::string& Bindery(int n) {
        auto it = binderies.find(n);
        if (it == binderies.end()) {
            std::string path = folder + "/bindery-" + std::to_string(n) + ".txt";
            txrbench::WriteBindery(path, n);
            it = binderies.emplace(n, path).first;
        }
        return it->second;
    }
    void UseBindery(int n) { setenv("NWNET_BINDERY", Bindery(n).c_str(), 1); }
};

BenchWorld* world = nullptr;

constexpr int kSizes[] = {0, 8, 9, 64, 512, 2728};

void CheckListed(benchmark::State& state, int n) {
    if (wRemoteCount != n) state.SkipWithError("the refresh did not list every station");
}

void BM_Refresh(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    world->UseBindery(n);
    world->task->Call([&] {
        BuildViewServerList();  // the table at its final size, as a running program has it
        for (auto _ : state) BuildViewServerList();
        CheckListed(state, n);
        if (SendMessage(hWndClient, LB_GETCOUNT, 0, 0L) != n) state.SkipWithError("list box count differs");
    });
    state.SetItemsProcessed(state.iterations() * n);
}

// The floor: the same lines, in the same order, with the same widest
// extent, made as plainly as the work allows: one read() of the file, a
// pointer scan over it, fixed records, an upper-case hex table, pointers
// sorted, and each line still measured with GetTabbedTextExtent. Checked at
// start against the program's lines and extent, so it cannot do less.
constexpr size_t kLineBytes = 40;  // 13 name characters, two tabs, 20 digits, NUL

// The file's bytes, by one read() into a buffer kept from the last call.
struct FileBytes {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
    size_t size = 0;
    const char* data() const { return bytes.get(); }
};

bool FloorRead(const std::string& path, FileBytes& file) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    fstat(fd, &st);
    const size_t wanted = static_cast<size_t>(st.st_size) + 1;
    if (file.capacity < wanted) {
        file.bytes = std::make_unique_for_overwrite<char[]>(wanted);
        file.capacity = wanted;
    }
    const ssize_t got = read(fd, file.bytes.get(), file.capacity);
    close(fd);
    file.size = got > 0 ? static_cast<size_t>(got) : 0;
    return true;
}

struct FloorWork {
    FileBytes file;
    std::vector<std::array<char, kLineBytes>> lines = std::vector<std::array<char, kLineBytes>>(MAX_STATIONS);
    std::vector<const char*> sorted = std::vector<const char*>(MAX_STATIONS);
    size_t count = 0;
    WORD widest = 0;
};

constexpr std::array<std::array<char, 2>, 256> MakeHexPairs() {
    std::array<std::array<char, 2>, 256> pairs{};
    const char* digits = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) pairs[b] = {digits[b >> 4], digits[b & 15]};
    return pairs;
}
constexpr auto kHexPairs = MakeHexPairs();

constexpr std::array<int8_t, 256> MakeHexValues() {
    std::array<int8_t, 256> values{};
    for (auto& v : values) v = -1;
    for (int c = 0; c < 10; ++c) values['0' + c] = static_cast<int8_t>(c);
    for (int c = 0; c < 6; ++c) values['A' + c] = values['a' + c] = static_cast<int8_t>(10 + c);
    return values;
}
constexpr auto kHexValues = MakeHexValues();

// Lines of the stations the program lists, in file order, into `work.lines`.
void FloorScan(FloorWork& work) {
    const char* at = work.file.data();
    const char* const end = at + work.file.size;
    work.count = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (at < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', end - at));
        if (!lineEnd) lineEnd = end;
        const char* p = at;
        at = lineEnd + 1;
        while (p < lineEnd && blank(*p)) ++p;
        if (p == lineEnd || *p == '#') continue;
        const char* name = p;
        while (p < lineEnd && !blank(*p)) ++p;
        const size_t nameLength = p - name;
        while (p < lineEnd && blank(*p)) ++p;
        if (lineEnd - p < 4 || std::memcmp(p, "0458", 4) != 0) continue;
        p += 4;
        while (p < lineEnd && blank(*p)) ++p;
        const char* hex = p;
        while (p < lineEnd && !blank(*p) && *p != '\r') ++p;
        if (p == hex) continue;  // no address: not listed
#if TXR_EDITION == TXR_CORVALE
        if (name[0] == 'S') continue;
#endif
        // A line with a digit that is not one is skipped, as the client skips it.
        int8_t bad = 0;
        for (const char* d = hex; d < p; ++d) bad |= kHexValues[static_cast<unsigned char>(*d)];
        if (bad < 0) continue;
        if (work.count == MAX_STATIONS) break;
        char* out = work.lines[work.count++].data();
        const size_t shown = nameLength > 2 ? std::min<size_t>(nameLength - 2, 13) : 0;
        std::memcpy(out, name + 2, shown);
        out += shown;
        *out++ = '\t';
        const size_t given = static_cast<size_t>(p - hex) / 2;
        for (size_t b = 0; b < 10; ++b) {
            const int byte = b < given ? kHexValues[static_cast<unsigned char>(hex[2 * b])] << 4 |
                                             kHexValues[static_cast<unsigned char>(hex[2 * b + 1])]
                                       : 0;
            std::memcpy(out, kHexPairs[static_cast<unsigned char>(byte)].data(), 2);
            out += 2;
            if (b == 3) *out++ = '\t';
        }
        *out = '\0';
    }
}

// The list box's own order: the platform's collation, which ignores case
// and puts punctuation, digits and letters as Windows does.
bool Before(const char* a, const char* b) { return w16::controls::CollateCompare(a, b) < 0; }

void FloorRefresh(const std::string& path, FloorWork& work, HDC dc, LPINT tabs) {
    if (!FloorRead(path, work.file)) return;
    FloorScan(work);
    for (size_t i = 0; i < work.count; ++i) work.sorted[i] = work.lines[i].data();
    std::stable_sort(work.sorted.begin(), work.sorted.begin() + work.count, Before);
    WORD widest = 0;
    for (size_t i = 0; i < work.count; ++i) {
        const char* line = work.sorted[i];
        widest = std::max<WORD>(widest, LOWORD(GetTabbedTextExtent(dc, line, (int)std::strlen(line), 2, tabs)));
    }
    work.widest = widest;
}

// The physical floor: the least work that still gives the program's lines,
// order and extent. One read; a scalar parse straight into fixed records;
// a sort of (collation key prefix, index) pairs, the full collation only
// where two prefixes tie; widths summed from the font's advance table with
// the two tab stops resolved once. Checked at start as the floor is.
struct PhysicalFloor {
    FileBytes file;
    struct Line {
        char text[kLineBytes];
        uint8_t length;
    };
    std::vector<Line> lines = std::vector<Line>(MAX_STATIONS);
    struct Key {
        uint32_t prefix;
        uint32_t index;
    };
    std::vector<Key> keys = std::vector<Key>(MAX_STATIONS);
    size_t count = 0;
    WORD widest = 0;
    std::array<uint16_t, 256> advance{};
    int stop0 = 0, stop1 = 0, step = 1;

    // The font and the tab stops stay as they are for a program's life.
    void Prepare(LPINT tabs) {
        for (int c = 0; c < 256; ++c)
            advance[c] = static_cast<uint16_t>(w16::gdi::detail::AdvanceOf(static_cast<unsigned char>(c)));
        stop0 = tabs[0];
        stop1 = tabs[1];
        step = std::max(1, 8 * static_cast<int>(w16::gdi::SystemFontMetrics().tmAveCharWidth));
    }
    int Tab(int x) const {
        if (stop0 > x) return stop0;
        if (stop1 > x) return stop1;
        return (x / step + 1) * step;  // past the last stop; x is never negative here
    }
};

void PhysicalRefresh(const std::string& path, PhysicalFloor& work) {
    if (!FloorRead(path, work.file)) return;
    const char* at = work.file.data();
    const char* const end = at + work.file.size;
    size_t count = 0;
    int widest = 0;
    while (at < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', end - at));
        if (!lineEnd) lineEnd = end;
        const char* p = at;
        at = lineEnd + 1;
        while (p < lineEnd && (*p == ' ' || *p == '\t')) ++p;
        if (p == lineEnd || *p == '#') continue;
        const char* name = p;
        while (p < lineEnd && *p != ' ' && *p != '\t') ++p;
        const size_t nameLength = p - name;
        while (p < lineEnd && (*p == ' ' || *p == '\t')) ++p;
        if (lineEnd - p < 4 || std::memcmp(p, "0458", 4) != 0) continue;
        p += 4;
        while (p < lineEnd && (*p == ' ' || *p == '\t')) ++p;
        const char* hex = p;
        while (p < lineEnd && *p != ' ' && *p != '\t' && *p != '\r') ++p;
        if (p == hex) continue;
#if TXR_EDITION == TXR_CORVALE
        if (name[0] == 'S') continue;
#endif
        if (count == MAX_STATIONS) break;
        PhysicalFloor::Line& line = work.lines[count];
        char* out = line.text;
        const size_t shown = nameLength > 2 ? std::min<size_t>(nameLength - 2, 13) : 0;
        int x = 0;
        for (size_t i = 0; i < shown; ++i) x += work.advance[static_cast<unsigned char>(out[i] = name[2 + i])];
        out += shown;
        *out++ = '\t';
        x = work.Tab(x);
        const size_t given = static_cast<size_t>(p - hex) / 2;
        int8_t bad = 0;
        for (size_t b = 0; b < 10; ++b) {
            int byte = 0;
            if (b < given) {
                const int8_t high = kHexValues[static_cast<unsigned char>(hex[2 * b])];
                const int8_t low = kHexValues[static_cast<unsigned char>(hex[2 * b + 1])];
                bad |= high | low;
                byte = (high << 4 | low) & 0xFF;
            }
            const auto& pair = kHexPairs[byte];
            out[0] = pair[0];
            out[1] = pair[1];
            x += work.advance[static_cast<unsigned char>(pair[0])] + work.advance[static_cast<unsigned char>(pair[1])];
            out += 2;
            if (b == 3) {
                *out++ = '\t';
                x = work.Tab(x);
            }
        }
        for (size_t b = 10; b < given && bad >= 0; ++b)
            bad |= kHexValues[static_cast<unsigned char>(hex[2 * b])] |
                   kHexValues[static_cast<unsigned char>(hex[2 * b + 1])];
        if (bad < 0) continue;  // a digit that is not one: the client skips the line
        *out = '\0';
        line.length = static_cast<uint8_t>(out - line.text);
        work.keys[count] = {w16::controls::CollatePrefix(std::string_view(line.text, line.length)),
                            static_cast<uint32_t>(count)};
        widest = std::max(widest, x & 0xFFFF);
        ++count;
    }
    std::sort(
        work.keys.begin(), work.keys.begin() + count, [&](const PhysicalFloor::Key& a, const PhysicalFloor::Key& b) {
            if (a.prefix != b.prefix) return a.prefix < b.prefix;
            const int order =
                w16::controls::CollateCompare(std::string_view(work.lines[a.index].text, work.lines[a.index].length),
                                              std::string_view(work.lines[b.index].text, work.lines[b.index].length));
            return order != 0 ? order < 0
                              : a.index < b.index;  // equal but for case: file order, as the list box keeps it
        });
    work.count = count;
    work.widest = static_cast<WORD>(widest);
}

void BM_PhysicalFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = world->Bindery(n);
    PhysicalFloor work;
    world->task->Call([&] { work.Prepare((LPINT)wHeaderTabStops); });
    for (auto _ : state) {
        PhysicalRefresh(path, work);
        benchmark::DoNotOptimize(work.widest);
    }
    if (work.count != static_cast<size_t>(n))
        state.SkipWithError("the physical floor read a different number of stations");
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Floor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = world->Bindery(n);
    world->task->Call([&] {
        LPINT tabs = (LPINT)wHeaderTabStops;
        FloorWork work;
        HDC dc = GetDC(MainhWnd);
        for (auto _ : state) {
            FloorRefresh(path, work, dc, tabs);
            benchmark::DoNotOptimize(work.widest);
        }
        ReleaseDC(MainhWnd, dc);
        if (work.count != static_cast<size_t>(n)) state.SkipWithError("the floor read a different number of stations");
    });
    state.SetItemsProcessed(state.iterations() * n);
}

std::vector<std::string> ListLines() {
    std::vector<std::string> lines;
    const int count = (int)SendMessage(hWndClient, LB_GETCOUNT, 0, 0L);
    char text[256];
    for (int i = 0; i < count; ++i) {
        SendMessage(hWndClient, LB_GETTEXT, (WPARAM)i, LPARAM_PTR(text));
        lines.emplace_back(text);
    }
    return lines;
}

// The floor and the program give the same lines in the same order and the
// same extent, for every size; otherwise the table would compare unlike work.
bool CheckFloor() {
    bool same = true;
    world->task->Call([&] {
        LPINT tabs = (LPINT)wHeaderTabStops;
        HDC dc = GetDC(MainhWnd);
        WORD extent = wExtent;  // never shrinks, so the sizes go up
        for (int n : kSizes) {
            world->UseBindery(n);
            BuildViewServerList();
            FloorWork work;
            FloorRefresh(world->Bindery(n), work, dc, tabs);
            std::vector<std::string> floor(work.sorted.begin(), work.sorted.begin() + work.count);
            if (work.count > 0) extent = std::max<WORD>(extent, work.widest + AveCharWidth);
            if (ListLines() != floor || wExtent != extent) {
                std::fprintf(stderr,
                             "bench: the floor differs from the program at N=%d (%zu lines, extent %u against %u)\n", n,
                             work.count, extent, wExtent);
                same = false;
            }
        }
        ReleaseDC(MainhWnd, dc);
    });
    return same;
}

// The physical floor gives the program's lines in its order, and the same
// widest extent, at every size.
bool CheckPhysicalFloor() {
    bool same = true;
    world->task->Call([&] {
        PhysicalFloor work;
        work.Prepare((LPINT)wHeaderTabStops);
        WORD extent = wExtent;
        for (int n : kSizes) {
            world->UseBindery(n);
            BuildViewServerList();
            PhysicalRefresh(world->Bindery(n), work);
            std::vector<std::string> floor;
            for (size_t i = 0; i < work.count; ++i) floor.emplace_back(work.lines[work.keys[i].index].text);
            if (work.count > 0) extent = std::max<WORD>(extent, work.widest + AveCharWidth);
            if (ListLines() != floor || wExtent != extent) {
                std::fprintf(
                    stderr,
                    "bench: the physical floor differs from the program at N=%d (%zu lines, extent %u against %u)\n", n,
                    work.count, extent, wExtent);
                same = false;
            }
        }
    });
    return same;
}

// The list box's part of a refresh: N lines, in table order, into the sorted
// list with their item data, redraw off.
void BM_Insert(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    FloorWork work;
    FloorRead(world->Bindery(n), work.file);
    FloorScan(work);
    world->task->Call([&] {
        for (auto _ : state) {
            SendMessage(hWndClient, WM_SETREDRAW, FALSE, 0L);
            SendMessage(hWndClient, LB_RESETCONTENT, 0, 0L);
            for (size_t i = 0; i < work.count; ++i) {
                const int pos = (int)SendMessage(hWndClient, LB_ADDSTRING, 0, LPARAM_PTR(work.lines[i].data()));
                SendMessage(hWndClient, LB_SETITEMDATA, (WPARAM)pos, (LPARAM)i);
            }
        }
        // Redraw back on (and the scroll bars' repaint) is not part of the insert.
        SendMessage(hWndClient, WM_SETREDRAW, TRUE, 0L);
        if (SendMessage(hWndClient, LB_GETCOUNT, 0, 0L) != n) state.SkipWithError("list box count differs");
    });
    state.SetItemsProcessed(state.iterations() * n);
}

// Its floor: each line copied into a record of its own, item data beside it,
// and the record's pointer put in place in a sorted array.
struct SortedLines {
    struct Record {
        DWORD data;
        uint32_t prefix;  // the collation key's first characters: most compares end there
        char text[kLineBytes];
    };
    std::vector<Record> records = std::vector<Record>(MAX_STATIONS);
    std::vector<Record*> order;
    void Insert(const char* line, DWORD data) {
        Record* record = &records[order.size()];
        record->data = data;
        std::strcpy(record->text, line);
        record->prefix = w16::controls::CollatePrefix(record->text);
        const auto at = std::upper_bound(order.begin(), order.end(), record, [](const Record* a, const Record* b) {
            return a->prefix != b->prefix ? a->prefix < b->prefix : Before(a->text, b->text);
        });
        order.insert(at, record);
    }
};

void BM_InsertFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    FloorWork work;
    FloorRead(world->Bindery(n), work.file);
    FloorScan(work);
    SortedLines sorted;
    sorted.order.reserve(MAX_STATIONS);
    for (auto _ : state) {
        sorted.order.clear();
        for (size_t i = 0; i < work.count; ++i) sorted.Insert(work.lines[i].data(), (DWORD)i);
        benchmark::DoNotOptimize(sorted.order.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

bool CheckInsertFloor() {
    bool same = true;
    for (int n : kSizes) {
        FloorWork work;
        FloorRead(world->Bindery(n), work.file);
        FloorScan(work);
        SortedLines sorted;
        for (size_t i = 0; i < work.count; ++i) sorted.Insert(work.lines[i].data(), (DWORD)i);
        world->task->Call([&] {
            SendMessage(hWndClient, LB_RESETCONTENT, 0, 0L);
            for (size_t i = 0; i < work.count; ++i) {
                const int pos = (int)SendMessage(hWndClient, LB_ADDSTRING, 0, LPARAM_PTR(work.lines[i].data()));
                SendMessage(hWndClient, LB_SETITEMDATA, (WPARAM)pos, (LPARAM)i);
            }
            const std::vector<std::string> lines = ListLines();
            for (size_t i = 0; i < sorted.order.size(); ++i) {
                if (i >= lines.size() || lines[i] != sorted.order[i]->text ||
                    (DWORD)SendMessage(hWndClient, LB_GETITEMDATA, (WPARAM)i, 0L) != sorted.order[i]->data)
                    same = false;
            }
            if (lines.size() != sorted.order.size()) same = false;
        });
        if (!same) {
            std::fprintf(stderr, "bench: the insert floor differs from the list box at N=%d\n", n);
            return false;
        }
    }
    return true;
}

// One repaint of the menu bar: DrawMenuBar, as the refresh ends (it
// repaints the window's whole frame), against a floor that paints the bar
// alone plainly: its face, each item's text at its place with the
// mnemonic's underline, the line below. Checked to leave the same pixels.
struct BarPainter {
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_MENU));
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    ~BarPainter() {
        DeleteObject(face);
        DeleteObject(frame);
    }

    void Paint(HWND hwnd) const {
        RECT window, bar = w16::user::MenuBarRect(hwnd);
        GetWindowRect(hwnd, &window);
        OffsetRect(&bar, -window.left, -window.top);
        const auto* menu = w16::menu::detail::Find(GetMenu(hwnd));
        if (!menu || IsRectEmpty(&bar)) return;
        HDC dc = GetWindowDC(hwnd);
        FillRect(dc, &bar, face);
        SetBkMode(dc, TRANSPARENT);
        const TEXTMETRIC tm = w16::gdi::SystemFontMetrics();
        const std::vector<RECT> places = w16::menu::detail::LayoutBar(*menu, bar.right - bar.left);
        const int pad = w16::menu::detail::TextPadding();
        for (size_t i = 0; i < menu->items.size(); ++i) {
            const auto& item = menu->items[i];
            const COLORREF color = GetSysColor((item.flags & MF_GRAYED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
            int at = -1;
            const std::string shown = w16::menu::detail::Displayed(w16::menu::detail::LeftPart(item.text), &at);
            const int x = bar.left + places[i].left + pad, y = bar.top + places[i].top + 1;
            SetTextColor(dc, color);
            TextOut(dc, x, y, shown.data(), (int)shown.size());
            if (at >= 0) {
                HBRUSH ink = CreateSolidBrush(color);
                const RECT line{x + w16::gdi::TextWidth(shown.data(), at), y + tm.tmAscent + 1,
                                x + w16::gdi::TextWidth(shown.data(), at + 1), y + tm.tmAscent + 2};
                FillRect(dc, &line, ink);
                DeleteObject(ink);
            }
        }
        const RECT below{bar.left, bar.bottom - 1, bar.right, bar.bottom};
        FillRect(dc, &below, frame);
        ReleaseDC(hwnd, dc);
    }
};

void BM_MenuBar(benchmark::State& state) {
    world->task->Call([&] {
        // The bar skips a drawing that would change nothing: each round
        // says it was drawn over, so each DrawMenuBar paints it.
        const HMENU bar = GetMenu(MainhWnd);
        for (auto _ : state) {
            w16::menu::BarDrawnOver(bar);
            DrawMenuBar(MainhWnd);
        }
    });
}

void BM_MenuBarFloor(benchmark::State& state) {
    world->task->Call([&] {
        const BarPainter painter;
        for (auto _ : state) painter.Paint(MainhWnd);
    });
}

bool CheckMenuBarFloor() {
    bool same = false;
    world->task->Call([&] {
        const w16::gdi::Surface* surface = w16::user::SurfaceOf(MainhWnd);
        if (!surface) return;
        DrawMenuBar(MainhWnd);
        const w16::gdi::Pixels program = surface->pixels;
        // The bar blanked, then painted by the floor.
        RECT window, bar = w16::user::MenuBarRect(MainhWnd);
        GetWindowRect(MainhWnd, &window);
        OffsetRect(&bar, -window.left, -window.top);
        HDC dc = GetWindowDC(MainhWnd);
        FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(MainhWnd, dc);
        const bool blanked = surface->pixels != program;
        BarPainter().Paint(MainhWnd);
        same = blanked && surface->pixels == program;
    });
    if (!same) std::fprintf(stderr, "bench: the menu bar floor differs from DrawMenuBar\n");
    return same;
}

// Cost against size: each of these at N and 2N, so that bench/run can show
// time at 2N / time at N (about 2 for work linear in its input).

// A whole scan through the two bindery calls, as the refresh makes it.
size_t ScanThroughTheApi(uint16_t type) {
    int32_t id = -1;
    char name[90];
    uint16_t gotType;
    uint8_t b1, b2, b3, buffer[128];
    size_t found = 0;
    while (ScanBinderyObject("*", type, &id, name, &gotType, &b1, &b2, &b3) == 0) {
        ReadPropertyValue(name, gotType, "NET_ADDRESS", 1, buffer, &b1, &b2);
        ++found;
    }
    return found;
}

std::string CostFile(const std::string& name, const std::string& text) {
    const std::string path = world->folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The client library does not parse a file it has just read again, and the
// parse is what the cost rows measure: two copies, named in turn. Each is a
// new file to the library, so a line it skips would be warned about at
// every scan: the copies hold none.
void ReadInTurn(const std::string (&copies)[2], int& turn) {
    setenv("NWNET_BINDERY", copies[turn].c_str(), 1);
    turn ^= 1;
}

std::string WithoutBadDigits(const std::string& text) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        const std::string_view line(text.data() + at, end - at);
        if (!line.starts_with("ABBADDIGIT")) kept += line;
        at = end;
    }
    return kept;
}

// Plain: N stations with the usual mix of other objects.
void BM_CostBinderyPlain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = WithoutBadDigits(txrbench::BinderyText(n));
    const std::string copies[2] = {CostFile("plain-a-" + std::to_string(n) + ".txt", text),
                                   CostFile("plain-b-" + std::to_string(n) + ".txt", text)};
    size_t found = 0;
    int turn = 0;
    for (auto _ : state) {
        ReadInTurn(copies, turn);
        found = ScanThroughTheApi(REMOTE_OBJECT_TYPE);
    }
    if (found != static_cast<size_t>(n) + (n + 6) / 13 + txrbench::SNamedStations(n))
        state.SkipWithError("the scan missed objects");
}

// Adversarial: one name under N types (a name's objects once stood in a
// chain that each new type walked).
void BM_CostBinderyOneNameManyTypes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string text;
    char line[64];
    for (int t = 0; t < n; ++t) {
        std::snprintf(line, sizeof line, "ABSAMENAME %04X 00000001000000000001\n", t);
        text += line;
    }
    const std::string copies[2] = {CostFile("types-a-" + std::to_string(n) + ".txt", text),
                                   CostFile("types-b-" + std::to_string(n) + ".txt", text)};
    size_t found = 0;
    int turn = 0;
    for (auto _ : state) {
        ReadInTurn(copies, turn);
        found = ScanThroughTheApi(OT_WILD);
    }
    if (found != static_cast<size_t>(n)) state.SkipWithError("the scan missed objects");
}

// The help window wrapping one word of N characters (WinHelp reads the file
// again and wraps it for the open window at every call).
void BM_CostHelpWrap(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = CostFile("word-" + std::to_string(n) + ".hlp", "Title\n" + std::string(n, 'W') + "\n");
    world->task->Call([&] {
        w16::help::ShowWindowWhenHeadless(true);
        for (auto _ : state) WinHelp(MainhWnd, path.c_str(), HELP_CONTENTS, 0);
        if (!w16::help::Window()) state.SkipWithError("no help window");
        WinHelp(MainhWnd, path.c_str(), HELP_QUIT, 0);
        w16::help::ShowWindowWhenHeadless(false);
    });
}

// The profile reader: the last key of a section of N keys.
void BM_CostProfile(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string text = "[GENERAL]\n";
    for (int k = 0; k < n; ++k) text += "Key" + std::to_string(k) + "=value " + std::to_string(k) + "\n";
    const std::string path = CostFile("profile-" + std::to_string(n) + ".ini", text);
    const std::string last = "Key" + std::to_string(n - 1);
    char value[64] = "";
    world->task->Call([&] {
        for (auto _ : state) GetPrivateProfileString("GENERAL", last.c_str(), "", value, sizeof value, path.c_str());
    });
    if (std::string(value) != "value " + std::to_string(n - 1)) state.SkipWithError("the profile read the wrong value");
}

// ViewRemoteStation with no viewer.exe to be found: everything up to the
// WinExec call, which then fails at once.
void BM_LaunchToWinExec(benchmark::State& state) {
    world->UseBindery(64);
    const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", world->emptyPath.c_str(), 1);
    world->task->Call([&] {
        BuildViewServerList();
        SendMessage(hWndClient, LB_SETCURSEL, 10, 0L);
        for (auto _ : state) ViewRemoteStation();
    });
    setenv("PATH", savedPath.c_str(), 1);
}

// The start of the real viewer process on its own (WinExec returns once
// the child is spawned; it does not wait for it).
void BM_WinExecViewer(benchmark::State& state) {
    const std::string viewerDir = TXR_BUILD_DIR "/corvale";
    if (!fs::exists(viewerDir + "/viewer.exe")) {
        state.SkipWithError("no viewer.exe in the build folder");
        return;
    }
    const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", viewerDir.c_str(), 1);
    // The viewer prints a line per start; keep it out of the table.
    fflush(stdout);
    const int savedOut = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    close(devNull);
    UINT failed = 0;
    world->task->Call([&] {
        const char* line = "viewer.exe 000300001A2B0000C04E129F8138000003A101024512084512045414084E3108531F0840001000";
        for (auto _ : state) {
            if (WinExec(line, SW_SHOWNORMAL) < 32) ++failed;
        }
    });
    dup2(savedOut, 1);
    close(savedOut);
    setenv("PATH", savedPath.c_str(), 1);
    if (failed) state.SkipWithError("WinExec failed");
}

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/txr-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    BenchWorld w;
    w.folder = pattern;
    w.emptyPath = w.folder + "/empty-bin";
    fs::create_directories(w.emptyPath);
    fs::create_directories(w.folder + "/windows");
    setenv("W16_WINDIR", (w.folder + "/windows").c_str(), 1);
    world = &w;

    for (int n : kSizes) {
        benchmark::RegisterBenchmark("refresh", BM_Refresh)->Arg(n)->UseRealTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("floor", BM_Floor)->Arg(n)->UseRealTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("physical_floor", BM_PhysicalFloor)
            ->Arg(n)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    for (int n : {64, 2728}) {
        benchmark::RegisterBenchmark("insert", BM_Insert)->Arg(n)->UseRealTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("insert_floor", BM_InsertFloor)
            ->Arg(n)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("menu_bar", BM_MenuBar)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("menu_bar_floor", BM_MenuBarFloor)->UseRealTime()->Unit(benchmark::kMicrosecond);
    for (int n : {20000, 40000})
        benchmark::RegisterBenchmark("cost_bindery_plain", BM_CostBinderyPlain)
            ->Arg(n)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    for (int n : {16000, 32000})
        benchmark::RegisterBenchmark("cost_bindery_types", BM_CostBinderyOneNameManyTypes)
            ->Arg(n)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    for (int n : {1000, 2000})
        benchmark::RegisterBenchmark("cost_help_wrap", BM_CostHelpWrap)
            ->Arg(n)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    for (int n : {5000, 10000})
        benchmark::RegisterBenchmark("cost_profile", BM_CostProfile)
            ->Arg(n)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("launch_to_winexec", BM_LaunchToWinExec)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("winexec_viewer", BM_WinExecViewer)->UseRealTime()->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    w16::testing::TaskOptions options;
    options.programPath = w.folder + "/txrem";
    w.task = std::make_unique<w16::testing::Task>(WinMain, options);
    w.task->Start();
    if (!CheckFloor() || !CheckPhysicalFloor() || !CheckInsertFloor() || !CheckMenuBarFloor()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w.task.reset();
    world = nullptr;
    fs::remove_all(w.folder);
    return 0;
}
