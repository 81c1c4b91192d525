// What the wrapper hands to the VST3 plug-in it drives and how it holds the
// plug-in's objects: an owning interface pointer, the host context passed
// to initialize(), and the fixed-capacity event list of process().
#pragma once

#include <memory>

#include <atomic>
#include <utility>
#include <vector>

#include "platform/vst3/pluginterfaces/vst/ivstevents.h"
#include "platform/vst3/pluginterfaces/vst/ivsthostapplication.h"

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

// The events of one process() call, in storage reserved up front so that
// the audio thread never allocates: addEvent refuses (kResultFalse) once
// the capacity is reached. Owned by its wrapper; its reference counting
// does not free it, so the plug-in must not keep it beyond process().
class AAXWrapper_EventList final : public Steinberg::Vst::IEventList {
public:
    // The slots are left uninitialised: only the first count_ are ever read,
    // and zeroing them would cost an instance more than the rest of its making.
    explicit AAXWrapper_EventList(Steinberg::int32 capacity)
        : events_(new Steinberg::Vst::Event[static_cast<std::size_t>(capacity)]), capacity_(capacity)
    {
    }
    ~AAXWrapper_EventList() = default;
    AAXWrapper_EventList(const AAXWrapper_EventList&) = delete;
    AAXWrapper_EventList& operator=(const AAXWrapper_EventList&) = delete;

    void clear() { count_ = 0; }
    Steinberg::int32 capacity() const { return capacity_; }
    Steinberg::Vst::Event& at(Steinberg::int32 index) { return events_[static_cast<std::size_t>(index)]; }

    Steinberg::tresult PLUGIN_API findInterface(const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addReference() override { return 1; }
    Steinberg::uint32 PLUGIN_API releaseReference() override { return 1; }
    Steinberg::int32 PLUGIN_API getEventCount() override { return count_; }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    // Orders the events by sampleOffset, keeping the order of equal offsets.
    void sortBySampleOffset();

private:
    std::unique_ptr<Steinberg::Vst::Event[]> events_;
    Steinberg::int32 capacity_;
    Steinberg::int32 count_ = 0;
};
