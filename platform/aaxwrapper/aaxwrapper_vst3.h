// What the wrapper hands to the VST3 plug-in it drives and how it holds the
// plug-in's objects: an owning interface pointer, the host context passed
// to initialize(), and the event list and parameter-change lists of
// process().
#pragma once

#include <atomic>
#include <utility>

#include "platform/vst3/pluginterfaces/vst/ivstevents.h"
#include "platform/vst3/pluginterfaces/vst/ivsthostapplication.h"
#include "platform/vst3/pluginterfaces/vst/ivstparameterchanges.h"

// Owns one reference of a VST3 interface and gives it back when destroyed.
template <class T>
class AAXWrapper_VstPtr {
public:
    AAXWrapper_VstPtr() = default;
    // Takes over a reference the caller already holds.
    static AAXWrapper_VstPtr adopt(T* p)
    {
        AAXWrapper_VstPtr ptr;
        ptr.p_ = p;
        return ptr;
    }
    AAXWrapper_VstPtr(AAXWrapper_VstPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    AAXWrapper_VstPtr& operator=(AAXWrapper_VstPtr&& other) noexcept
    {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    AAXWrapper_VstPtr(const AAXWrapper_VstPtr&) = delete;
    AAXWrapper_VstPtr& operator=(const AAXWrapper_VstPtr&) = delete;
    ~AAXWrapper_VstPtr() { reset(); }

    void reset()
    {
        if (T* p = std::exchange(p_, nullptr))
            p->releaseReference();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// Asks object for interface I; an empty pointer when it has none.
template <class I, class From>
AAXWrapper_VstPtr<I> AAXWrapper_QueryInterface(From* object)
{
    if (object == nullptr)
        return {};
    void* out = nullptr;
    if (object->findInterface(I::iid.data(), &out) != Steinberg::kResultOk || out == nullptr)
        return {};
    return AAXWrapper_VstPtr<I>::adopt(static_cast<I*>(out));
}

// The host context given to the plug-in's initialize(): it names the host
// "AAXWrapper" and creates no host objects. Reference counted; freed with
// its last reference, so a plug-in that keeps it past terminate() is safe.
class AAXWrapper_HostApplication final : public Steinberg::Vst::IHostApplication {
public:
    // Made with one reference for the caller.
    AAXWrapper_HostApplication() = default;

    Steinberg::tresult PLUGIN_API findInterface(const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addReference() override;
    Steinberg::uint32 PLUGIN_API releaseReference() override;
    // Writes "AAXWrapper". Any thread.
    Steinberg::tresult PLUGIN_API getName(Steinberg::String128 name) override;
    // The wrapper offers no host-side objects: *obj null, kResultFalse.
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID classId, Steinberg::TUID interfaceId, void** obj) override;

    static constexpr const char* kName = "AAXWrapper";

private:
    ~AAXWrapper_HostApplication() = default;
    std::atomic<Steinberg::uint32> refCount_{1};
};

// The events of one process() call over storage that its wrapper owns and
// makes before processing starts, so that the audio thread never allocates:
// addEvent refuses (kResultFalse) once the capacity is reached. Its
// reference counting frees nothing, so the plug-in must not keep it beyond
// process().
class AAXWrapper_EventList final : public Steinberg::Vst::IEventList {
public:
    AAXWrapper_EventList() = default;
    AAXWrapper_EventList(const AAXWrapper_EventList&) = delete;
    AAXWrapper_EventList& operator=(const AAXWrapper_EventList&) = delete;

    // Makes the list the count events at storage, with room for capacity
    // (at least count) events there. The slots past count need not be
    // initialised: only the first count are ever read.
    void assign(Steinberg::Vst::Event* storage, Steinberg::int32 count, Steinberg::int32 capacity)
    {
        events_ = storage;
        count_ = count;
        capacity_ = capacity;
    }
    Steinberg::Vst::Event& at(Steinberg::int32 index) { return events_[index]; }

    Steinberg::tresult PLUGIN_API findInterface(const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addReference() override { return 1; }
    Steinberg::uint32 PLUGIN_API releaseReference() override { return 1; }
    Steinberg::int32 PLUGIN_API getEventCount() override { return count_; }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

private:
    Steinberg::Vst::Event* events_ = nullptr;
    Steinberg::int32 capacity_ = 0;
    Steinberg::int32 count_ = 0;
};

// Orders count events by sampleOffset, keeping the order of equal offsets,
// with a merge sort that uses scratch (room for count events) and
// allocates nothing. Linear when the events are in order already.
void AAXWrapper_SortBySampleOffset(Steinberg::Vst::Event* events, Steinberg::int32 count,
                                   Steinberg::Vst::Event* scratch) noexcept;

// A parameter's queue in the output list: takes every point and keeps none.
class AAXWrapper_DiscardingQueue final : public Steinberg::Vst::IParamValueQueue {
public:
    void setParameterId(Steinberg::Vst::ParamID id) { id_ = id; }

    Steinberg::tresult PLUGIN_API findInterface(const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addReference() override { return 1; }
    Steinberg::uint32 PLUGIN_API releaseReference() override { return 1; }
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id_; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return 0; }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

private:
    Steinberg::Vst::ParamID id_ = 0;
};

// The parameter changes of one process() call. The wrapper publishes no
// parameters, so the input list is always empty; the output list hands the
// plug-in a queue for every parameter it reports and drops what it writes.
// Owned by the wrapper and reference counted like the event list; no call
// allocates, so the audio thread may make them all.
class AAXWrapper_ParameterChanges final : public Steinberg::Vst::IParameterChanges {
public:
    enum class Direction { kInput, kOutput };
    explicit AAXWrapper_ParameterChanges(Direction direction) : direction_(direction) {}
    AAXWrapper_ParameterChanges(const AAXWrapper_ParameterChanges&) = delete;
    AAXWrapper_ParameterChanges& operator=(const AAXWrapper_ParameterChanges&) = delete;

    Steinberg::tresult PLUGIN_API findInterface(const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addReference() override { return 1; }
    Steinberg::uint32 PLUGIN_API releaseReference() override { return 1; }
    // Always 0: nothing is kept.
    Steinberg::int32 PLUGIN_API getParameterCount() override { return 0; }
    // Always null.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    // Input: null, index -1. Output: the discarding queue for id, index 0.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

private:
    Direction direction_;
    AAXWrapper_DiscardingQueue queue_;
};
