// What a plug-in library declared to the recording host at registration, as
// plain data: the package, every effect added to the collection with its
// components, context fields, properties, procedures, resources and meters,
// and every failed-assertion report and trace the library sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/aax/AAX_HostRegistration.h"

namespace host {

struct PropertyRecord {
    AAX_CPropertyID id = 0;
    AAX_CPropertyValue value = 0;
};

struct FieldRecord {
    enum class Kind { PrivateData, AudioBufferLength, AudioIn, AudioOut, SideChainIn, MidiNode, AuxOutputStem, Meters };
    Kind kind = Kind::PrivateData;
    AAX_CFieldIndex field = 0;
    std::int32_t size = 0;    // PrivateData
    std::int32_t options = 0; // PrivateData
    std::int32_t nodeType = 0;       // MidiNode
    std::uint32_t channelMask = 0;   // MidiNode
    std::string name;                // MidiNode, AuxOutputStem
    std::int32_t stemFormat = 0;     // AuxOutputStem
    std::vector<AAX_CTypeID> meterIds; // Meters
};

struct ProcessProcRecord {
    AAX_CProcessProc proc = nullptr;
    bool hasProperties = false;
    std::vector<PropertyRecord> properties; // in the order they were added
};

struct ComponentRecord {
    std::vector<FieldRecord> fields; // in the order they were added
    std::vector<ProcessProcRecord> processProcs;
};

struct ProcedureRecord {
    AAX_CProcPtrID id = 0;
    void* fn = nullptr; // valid while the library is loaded
};

struct ResourceRecord {
    std::int32_t type = 0;
    std::string info;
};

struct MeterRecord {
    AAX_CTypeID id = 0;
    std::string name;
    bool hasProperties = false;
    std::vector<PropertyRecord> properties;
};

struct EffectRecord {
    std::string effectId;
    std::vector<std::string> names;
    std::vector<std::uint32_t> categories; // one per AddCategory call
    std::vector<ComponentRecord> components;
    std::vector<ProcedureRecord> procedures;
    std::vector<ResourceRecord> resources;
    std::vector<MeterRecord> meters;
};

struct AssertRecord {
    std::string file;
    std::int32_t line = 0;
    std::string note;
};

struct TraceRecord {
    std::int32_t priority = 0;
    std::string message;
};

// Results of the library's entry points as the host called them; empty for
// one that was not called.
struct EntryPointResults {
    std::optional<AAX_Result> startup;
    std::optional<AAX_Result> registerPlugin;
    std::optional<AAX_Result> shutdown;
    std::optional<AAX_Result> canUnloadNow;
};

struct RegistrationRecord {
    EntryPointResults results;
    bool registrationHandedBack = false; // the collection's registration interface came back
    int hostReferencesHeld = 0;          // references on host objects the library still holds
    int descriptorsMade = 0;             // effect descriptors handed to the library
    std::optional<std::string> manufacturer;
    std::vector<std::string> packageNames;
    std::optional<std::uint32_t> packageVersion;
    std::vector<EffectRecord> effects; // in the order they were added
    std::vector<AssertRecord> failedAssertions;
    std::vector<TraceRecord> traces;
};

} // namespace host
