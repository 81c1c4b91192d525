// The wrapper's host context and event list for the VST3 plug-in it drives.
#include "platform/aaxwrapper/aaxwrapper_vst3.h"

using namespace Steinberg;

namespace {

bool sameId(const TUID a, const FUID& b) { return b.equals(a); }

} // namespace

tresult PLUGIN_API AAXWrapper_HostApplication::findInterface(const TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (sameId(interfaceId, FUnknown::iid) || sameId(interfaceId, Vst::IHostApplication::iid)) {
        addReference();
        *obj = static_cast<Vst::IHostApplication*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API AAXWrapper_HostApplication::addReference() { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32 PLUGIN_API AAXWrapper_HostApplication::releaseReference()
{
    const uint32 left = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

tresult PLUGIN_API AAXWrapper_HostApplication::getName(String128 name)
{
    if (name == nullptr)
        return kInvalidArgument;
    int i = 0;
    for (; kName[i] != '\0'; ++i)
        name[i] = static_cast<char16>(kName[i]);
    name[i] = 0;
    return kResultOk;
}

tresult PLUGIN_API AAXWrapper_HostApplication::createInstance(TUID /*cid*/, TUID /*iid*/, void** obj)
{
    if (obj != nullptr)
        *obj = nullptr;
    return kResultFalse;
}

tresult PLUGIN_API AAXWrapper_EventList::findInterface(const TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (sameId(interfaceId, FUnknown::iid) || sameId(interfaceId, Vst::IEventList::iid)) {
        *obj = static_cast<Vst::IEventList*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API AAXWrapper_EventList::getEvent(int32 index, Vst::Event& e)
{
    if (index < 0 || index >= count_)
        return kInvalidArgument;
    e = events_[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API AAXWrapper_EventList::addEvent(Vst::Event& e)
{
    if (count_ >= capacity())
        return kResultFalse;
    events_[static_cast<std::size_t>(count_++)] = e;
    return kResultOk;
}

void AAXWrapper_EventList::sortBySampleOffset()
{
    // Insertion sort: stable, in place, and the events of one node already
    // arrive in order, so it is close to linear.
    for (int32 i = 1; i < count_; ++i) {
        const Vst::Event e = events_[static_cast<std::size_t>(i)];
        int32 j = i;
        for (; j > 0 && events_[static_cast<std::size_t>(j - 1)].sampleOffset > e.sampleOffset; --j)
            events_[static_cast<std::size_t>(j)] = events_[static_cast<std::size_t>(j - 1)];
        events_[static_cast<std::size_t>(j)] = e;
    }
}
