// The two bindery calls of NWNETAPI over the bindery file named by
// NWNET_BINDERY or the client's configuration file. A scan that starts from object ID -1 takes a fresh snapshot
// of the file; the rest of that scan, and property reads, use the snapshot.
#include "nwnetapi.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>

#include "bindery_file.h"
#include "config.h"

namespace {

struct BinderyState {
    std::mutex mutex;
    std::optional<nwnet::Bindery> snapshot;
    nwnet::BinderySource source;

    const nwnet::Bindery& Refresh() {
        snapshot = nwnet::LoadBindery(source.Path(std::cerr), std::cerr);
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

}  // namespace

extern "C" uint16_t ScanBinderyObject(const char* searchName, uint16_t objectType, int32_t* objectID,
                                      char* objectName, uint16_t* objectType2, uint8_t* objectHasProperties,
                                      uint8_t* objectFlag, uint8_t* objectSecurity) {
    if (!searchName || !objectID) return NW_NO_SUCH_OBJECT;
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const uint32_t after = static_cast<uint32_t>(*objectID);
    const nwnet::Bindery& bindery = after == 0xFFFFFFFFu ? state.Refresh() : state.Current();

    size_t start = 0;
    if (after != 0xFFFFFFFFu) {
        auto found = bindery.byId.find(after);
        if (found == bindery.byId.end()) return NW_NO_SUCH_OBJECT;  // not an object of this snapshot
        start = found->second + 1;
    }
    for (size_t k = start; k < bindery.objects.size(); ++k) {
        const auto& object = bindery.objects[k];
        if (!TypeMatches(objectType, object.type) || !nwnet::MatchesPattern(searchName, object.name)) continue;
        *objectID = static_cast<int32_t>(object.id);
        if (objectName) std::memcpy(objectName, object.name.c_str(), object.name.size() + 1);
        if (objectType2) *objectType2 = object.type;
        if (objectHasProperties) *objectHasProperties = object.hasAddress ? 0xFF : 0x00;
        if (objectFlag) *objectFlag = 0x00;      // static object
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
    const auto* object = FindObject(state.Current(), objectName, objectType);
    if (!object) return NW_NO_SUCH_OBJECT;
    if (!object->hasAddress || !nwnet::SameName(propertyName, kNetAddress)) return NW_NO_SUCH_PROPERTY;
    if (segmentNumber != 1) return NW_NO_SUCH_SEGMENT;
    if (propertyValue) std::memcpy(propertyValue, object->address.data(), object->address.size());
    if (moreSegments) *moreSegments = 0x00;
    if (propertyFlags) *propertyFlags = 0x00;  // static item property
    return NW_SUCCESSFUL;
}
