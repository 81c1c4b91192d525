// The wrapper's host context, event lists and parameter-change lists for
// the VST3 plug-in it drives.
#include "platform/aaxwrapper/aaxwrapper_vst3.h"

#include <algorithm>

using namespace Steinberg;

namespace {

bool sameId(const TUID a, const FUID& b) { return b.equals(a); }

// findInterface of an object that offers FUnknown and I alone.
template <class I>
tresult offerOnly(I* self, const TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (sameId(interfaceId, FUnknown::iid) || sameId(interfaceId, I::iid)) {
        // Counted before the pointer goes out, so the caller owes one releaseReference for each
        // kResultOk.
        self->addReference();
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

} // namespace

tresult PLUGIN_API AAXWrapper_HostApplication::findInterface(const TUID interfaceId, void** obj)
{
    return offerOnly(static_cast<Vst::IHostApplication*>(this), interfaceId, obj);
}

// Relaxed order is enough, since whoever adds a reference already holds one that keeps the object
// alive.
uint32 PLUGIN_API AAXWrapper_HostApplication::addReference() { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32 PLUGIN_API AAXWrapper_HostApplication::releaseReference()
{
    // fetch_sub returns the count before the subtraction, hence the - 1. Acquire-release order
    // makes what other threads did before their releases visible to the one that deletes.
    const uint32 left = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    // Returns the local copy, because refCount_ may be gone by now.
    return left;
}

tresult PLUGIN_API AAXWrapper_HostApplication::getName(String128 name)
{
    if (name == nullptr)
        return kInvalidArgument;
    int i = 0;
    // Ten characters and the closing zero take 11 of the 128 places. Widening by cast holds only
    // while kName is plain ASCII.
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
    return offerOnly(static_cast<Vst::IEventList*>(this), interfaceId, obj);
}

tresult PLUGIN_API AAXWrapper_EventList::getEvent(int32 index, Vst::Event& e)
{
    if (index < 0 || index >= count_)
        return kInvalidArgument;
    e = events_[index];
    return kResultOk;
}

tresult PLUGIN_API AAXWrapper_EventList::addEvent(Vst::Event& e)
{
    // A list that was never assigned has capacity 0 and so refuses every event.
    if (count_ >= capacity_)
        return kResultFalse;
    events_[count_++] = e;
    return kResultOk;
}

void AAXWrapper_SortBySampleOffset(Vst::Event* events, int32 count, Vst::Event* scratch) noexcept
{
    // The events of one node nearly always arrive in order: check first.
    bool ordered = true;
    for (int32 i = 1; i < count && ordered; ++i)
        ordered = events[i - 1].sampleOffset <= events[i].sampleOffset;
    if (ordered)
        return;

    // Bottom-up merge sort, ping-ponging between the two arrays. Taking from
    // the left run while its offset is not greater keeps equal offsets in
    // their arrival order.
    Vst::Event* from = events;
    Vst::Event* to = scratch;
    // Offsets 30, 10, 20, 10, 5 become 10 30 | 10 20 | 5 at width 1, 10 10 20 30 | 5 at width 2,
    // and 5 10 10 20 30 at width 4.
    for (int32 width = 1; width < count; width *= 2) {
        for (int32 lo = 0; lo < count; lo += 2 * width) {
            // Clipped to count for a short tail: with count 5, width 2 and lo 4, mid and hi are
            // both 5, so the right run is empty and the lone event is just copied across.
            const int32 mid = std::min(lo + width, count);
            const int32 hi = std::min(lo + 2 * width, count);
            int32 a = lo, b = mid, out = lo;
            while (a < mid && b < hi)
                to[out++] = from[b].sampleOffset < from[a].sampleOffset ? from[b++] : from[a++];
            while (a < mid)
                to[out++] = from[a++];
            while (b < hi)
                to[out++] = from[b++];
        }
        std::swap(from, to);
    }
    // After an odd number of passes, such as the three for five events, the sorted run lies in
    // scratch.
    if (from != events)
        std::copy(from, from + count, events);
}

tresult PLUGIN_API AAXWrapper_DiscardingQueue::findInterface(const TUID interfaceId, void** obj)
{
    return offerOnly(static_cast<Vst::IParamValueQueue*>(this), interfaceId, obj);
}

tresult PLUGIN_API AAXWrapper_DiscardingQueue::getPoint(int32 /*index*/, int32& sampleOffset, Vst::ParamValue& value)
{
    sampleOffset = 0;
    value = 0;
    return kResultFalse;
}

tresult PLUGIN_API AAXWrapper_DiscardingQueue::addPoint(int32 /*sampleOffset*/, Vst::ParamValue /*value*/, int32& index)
{
    index = 0;
    return kResultOk;
}

tresult PLUGIN_API AAXWrapper_ParameterChanges::findInterface(const TUID interfaceId, void** obj)
{
    return offerOnly(static_cast<Vst::IParameterChanges*>(this), interfaceId, obj);
}

Vst::IParamValueQueue* PLUGIN_API AAXWrapper_ParameterChanges::getParameterData(int32 /*index*/) { return nullptr; }

Vst::IParamValueQueue* PLUGIN_API AAXWrapper_ParameterChanges::addParameterData(const Vst::ParamID& id, int32& index)
{
    if (direction_ == Direction::kInput) {
        index = -1;
        return nullptr;
    }
    // One queue serves every parameter, so this call also changes the id seen through a pointer
    // returned earlier.
    queue_.setParameterId(id);
    index = 0;
    return &queue_;
}
