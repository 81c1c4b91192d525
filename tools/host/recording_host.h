// A recording AAX host: the host object handed to the library's entry
// points, offering a collection (with its descriptors and property maps)
// and host services that record every call. Host calls can be made to fail
// on demand to check how a library copes.
#pragma once

#include <memory>
#include <set>

#include "platform/aax/AAX_EntryPoints.h"
#include "platform/aax/AAX_HostRegistration.h"
#include "tools/host/registration_record.h"

namespace host {

// Which host calls fail. The numbers are 0-based counts of that call over
// the whole registration (the second NewDescriptor is number 1).
struct FailurePlan {
    std::set<int> newDescriptor;          // returns null
    std::set<int> addEffect;              // returns failureCode, effect not added
    std::set<int> newComponentDescriptor; // returns null
    std::set<int> componentPropertyMap;   // component's NewPropertyMap returns null
    std::set<int> effectPropertyMap;      // effect descriptor's NewPropertyMap returns null
    std::set<int> addComponent;           // returns failureCode, component not added
    std::set<int> addProcPtr;             // returns failureCode, procedure not added
    // A component's calls: each returns failureCode and adds no field (or
    // no audio callback). MIDI nodes count inputs and outputs together.
    std::set<int> addPrivateData;
    std::set<int> addAudioBufferLength;
    std::set<int> addAudioIn;
    std::set<int> addAudioOut;
    std::set<int> addSideChainIn;
    std::set<int> addMIDINode;
    std::set<int> addAuxOutputStem;
    std::set<int> addMeters;
    std::set<int> addProcessProc;
    AAX_Result failureCode = AAX_ERROR_ACF_ERROR;
    bool offerCollection = true;
    bool offerServices = true;
    bool offerRegistration = true; // the collection's IID_AAX_IACFPluginRegistration
    // Throws std::runtime_error from NewDescriptor: only for a library in the
    // same binary, to check its catch-all.
    bool throwFromNewDescriptor = false;
};

class RecordingHost {
public:
    explicit RecordingHost(FailurePlan plan = {});
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // The host object for the library's entry points; owned by this host.
    AAX_IACFUnknown* hostObject();
    // Everything recorded so far (results and hand-back are the caller's).
    RegistrationRecord record() const;
    // References the library holds on the host's objects beyond the host's own.
    int referencesHeld() const;
    // True for the collection's registration interface.
    bool isRegistration(const AAX_IACFUnknown* object) const;

    struct State;
    struct Objects;

private:
    std::unique_ptr<State> state_;
    std::unique_ptr<Objects> objects_;
};

// Calls registerPlugin against host, releases the interface handed back and
// returns the record with the registration's result filled in.
RegistrationRecord RegisterWith(RecordingHost& host, ACFRegisterPluginProc registerPlugin);

} // namespace host
