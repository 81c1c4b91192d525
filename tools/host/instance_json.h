// The host's report of one instance run as JSON: its results, the latency
// it told the host, peak and RMS per channel, and its MIDI output.
#pragma once

#include "tools/host/instance_host.h"
#include "tools/host/json_writer.h"

namespace host {

// Writes the report's members into the object that writer has open.
void WriteInstance(JsonWriter& writer, const InstanceReport& report);

} // namespace host
