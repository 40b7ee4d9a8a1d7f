// The two bindery calls of NWNETAPI over the bindery that NWNET_BINDERY or
// the client's configuration names: a text file, or a directory server. A
// scan that starts from object ID -1 takes a fresh snapshot; the rest of that
// scan, and property reads, use the snapshot.
#include "nwnetapi.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bindery_backend.h"
#include "bindery_file.h"
#include "config.h"
#include "futex_lock.h"

namespace {

struct BinderyState {
    nwnet::FutexLock mutex;
    std::optional<nwnet::Bindery> snapshot;
    nwnet::BinderySource source;
    std::unique_ptr<nwnet::BinderyBackend> file, directory;
    const nwnet::BinderyBackend* madeBy = nullptr;  // of the snapshot
    size_t lastFound = 0;                           // index of the object the scan gave last
    uint32_t lastFoundId = 0;

    nwnet::BinderyBackend& Backend() {
        if (const nwnet::DirectoryConfig* server = source.Directory(std::cerr)) {
            if (!directory) directory = nwnet::OpenDirectoryBackend(*server);
            return *directory;
        }
        if (!file) file = nwnet::OpenFileBackend(source);
        return *file;
    }

    const nwnet::Bindery& Refresh() {
        nwnet::BinderyBackend& backend = Backend();
        // The old snapshot's storage is read into: no scan is still using it.
        nwnet::Bindery last = snapshot ? std::move(*snapshot) : nwnet::Bindery();
        snapshot = backend.Snapshot(std::move(last), madeBy == &backend, std::cerr);
        madeBy = &backend;
        lastFoundId = 0;
        return *snapshot;
    }
    const nwnet::Bindery& Current() { return snapshot ? *snapshot : Refresh(); }
};

BinderyState& State() {
    static BinderyState state;
    return state;
}

bool TypeMatches(uint16_t wanted, uint16_t type) { return wanted == OT_WILD || wanted == type; }

const nwnet::BinderyObject* FindObject(const nwnet::Bindery& bindery, const char* name, uint16_t type) {
    return bindery.Find(name, type, type == OT_WILD);
}

constexpr std::string_view kNetAddress = "NET_ADDRESS";
constexpr std::string_view kRfbAddress = "RFB_ADDRESS";

bool IsProperty(const char* asked, std::string_view name) { return asked == name || nwnet::SameName(asked, name); }

}  // namespace

extern "C" uint16_t ScanBinderyObject(const char* searchName, uint16_t objectType, int32_t* objectID, char* objectName,
                                      uint16_t* objectType2, uint8_t* objectHasProperties, uint8_t* objectFlag,
                                      uint8_t* objectSecurity) {
    if (!searchName || !objectID) return NW_NO_SUCH_OBJECT;
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const uint32_t after = static_cast<uint32_t>(*objectID);
    const nwnet::Bindery& bindery = after == 0xFFFFFFFFu ? state.Refresh() : state.Current();

    size_t start = 0;
    if (after != 0xFFFFFFFFu) {
        // A scan asks for the object after the one it was just given.
        if (after != 0 && after == state.lastFoundId) {
            start = state.lastFound + 1;
        } else {
            auto found = bindery.IndexOf(after);
            if (!found) return NW_NO_SUCH_OBJECT;  // not an object of this snapshot
            start = *found + 1;
        }
    }
    const std::string_view pattern(searchName);
    for (size_t k = start; k < bindery.objects.size(); ++k) {
        const auto& object = bindery.objects[k];
        if (!TypeMatches(objectType, object.type) || !nwnet::MatchesPattern(pattern, object.name)) continue;
        state.lastFound = k;
        state.lastFoundId = object.id;
        *objectID = static_cast<int32_t>(object.id);
        if (objectName) {
            std::memcpy(objectName, object.name.data(), object.name.size());
            objectName[object.name.size()] = '\0';
        }
        if (objectType2) *objectType2 = object.type;
        if (objectHasProperties) *objectHasProperties = object.hasAddress || !object.rfb.empty() ? 0xFF : 0x00;
        if (objectFlag) *objectFlag = 0x00;          // static object
        if (objectSecurity) *objectSecurity = 0x31;  // read by anyone logged in, written by the supervisor
        return NW_SUCCESSFUL;
    }
    return NW_NO_SUCH_OBJECT;
}

extern "C" int16_t ReadPropertyValue(const char* objectName, uint16_t objectType, const char* propertyName,
                                     int16_t segmentNumber, uint8_t* propertyValue, uint8_t* moreSegments,
                                     uint8_t* propertyFlags) {
    if (!objectName || !propertyName) return NW_NO_SUCH_OBJECT;
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const nwnet::Bindery& bindery = state.Current();
    // Most reads ask for the object the scan has just given.
    const nwnet::BinderyObject* object = nullptr;
    if (state.lastFoundId != 0 && state.lastFound < bindery.objects.size()) {
        const auto& last = bindery.objects[state.lastFound];
        // Usually the very name the scan wrote out.
        const std::string_view name(objectName);
        if (objectType == last.type && name.size() == last.name.size() &&
            (name == last.name || nwnet::SameName(name, last.name)))
            object = &last;
    }
    if (!object) object = FindObject(bindery, objectName, objectType);
    if (!object) return NW_NO_SUCH_OBJECT;
    const bool netAddress = object->hasAddress && IsProperty(propertyName, kNetAddress);
    const bool rfbAddress = !netAddress && !object->rfb.empty() && IsProperty(propertyName, kRfbAddress);
    if (!netAddress && !rfbAddress) return NW_NO_SUCH_PROPERTY;
    if (segmentNumber != 1) return NW_NO_SUCH_SEGMENT;
    if (propertyValue) {
        if (netAddress)
            bindery.CopyAddress(*object, propertyValue);
        else
            nwnet::Bindery::CopyRfbAddress(*object, propertyValue);
    }
    if (moreSegments) *moreSegments = 0x00;
    if (propertyFlags) *propertyFlags = 0x00;  // static item property
    return NW_SUCCESSFUL;
}
